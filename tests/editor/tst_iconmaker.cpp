// The icon composer: the tree's plain pictures and one picture for every
// key state and data-type category, the second drawn over the first.

#include "editor/ucIconMaker.h"
#include "platform/controls/ImageList.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "tests/support/QwTest.h"

#include <QLabel>

namespace {

QImage imageOf(const QIcon &icon, int side = ucIconMaker::kResultSide)
{
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
}

// True when some pixel of the rectangle is not fully transparent.
bool painted(const QImage &image, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class TestIconMaker : public QObject {
    Q_OBJECT

private slots:
    void composedListInOrder()
    {
        ucIconMaker maker;
        QCOMPARE(maker.GetCount(), 22);
        QCOMPARE(maker.IL, maker.imlResults);
        QStringList keys;
        for (int i = 0; i < maker.GetCount(); ++i)
            keys << maker.IL->Key(i);
        QCOMPARE(keys, (QStringList{"F", "O", "C", "T", "V", "P", "N", "BB", "BU", "BA", "BD", "BN", "FB", "FU",
                                    "FA", "FD", "FN", "PB", "PU", "PA", "PD", "PN"}));
        for (int i = 0; i < maker.GetCount(); ++i)
            QCOMPARE(maker.IL->Image(i).availableSizes().value(0),
                     QSize(ucIconMaker::kResultSide, ucIconMaker::kResultSide));
        // Building again gives the same list, not a longer one.
        maker.MakeIcons();
        QCOMPARE(maker.GetCount(), 22);
    }

    // A composed picture holds both of its parts: the category's badge as the
    // plain column of that category has it, over the key state's picture.
    void compositionsLayTheCategoryOverTheKey()
    {
        ucIconMaker maker;
        const QImage pn = imageOf(maker.GetImage(QStringLiteral("PN")));
        const QImage bn = imageOf(maker.GetImage(QStringLiteral("BN")));
        const QImage pa = imageOf(maker.GetImage(QStringLiteral("PA")));
        const QImage fn = imageOf(maker.GetImage(QStringLiteral("FN")));
        // The badge stands in the upper right quarter, the key lower left.
        const QRect badge(10, 2, 5, 5), key(0, 9, 5, 4);
        QCOMPARE(pn.copy(badge), bn.copy(badge));
        QVERIFY(pn.copy(badge) != pa.copy(badge));
        QVERIFY(pn.copy(key) != bn.copy(key));
        QVERIFY(pn.copy(key) != fn.copy(key));
        QCOMPARE(pn.copy(key), pa.copy(key));
        QCOMPARE(imageOf(maker.GetImage(QStringLiteral("C"))),
                 imageOf(QIcon(maker.imlStatic->Image(2).pixmap(32, 32).scaled(16, 16, Qt::KeepAspectRatio,
                                                                               Qt::SmoothTransformation))));
        QVERIFY(imageOf(maker.GetImage(QStringLiteral("C"))) != imageOf(maker.GetImage(QStringLiteral("O"))));
        try {
            maker.GetImage(QStringLiteral("XX"));
            QFAIL("a key the list lacks must fail");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), 35601L);
        }
    }

    // 22 pictures on a 6 x 6 grid, from column 0 of row 1: the top row and
    // the cells after the last picture stay empty.
    void iconMapGrid()
    {
        ucIconMaker maker;
        QLabel target;
        target.resize(96, 96);
        maker.PaintIconMap(target);
        const QImage map = target.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(map.size(), QSize(96, 96));
        const int cell = 16;
        auto cellRect = [&](int column, int row) { return QRect(column * cell, row * cell, cell, cell); };
        for (int column = 0; column < 6; ++column)
            QVERIFY(!painted(map, cellRect(column, 0)));
        QCOMPARE(map.copy(cellRect(0, 1)), imageOf(maker.GetImage(QStringLiteral("F"))));
        QCOMPARE(map.copy(cellRect(3, 4)), imageOf(maker.GetImage(QStringLiteral("PN"))));
        for (int column = 4; column < 6; ++column)
            QVERIFY(!painted(map, cellRect(column, 4)));
        QVERIFY(!painted(map, cellRect(0, 5)));
    }

    void keepsItsSize()
    {
        ucIconMaker maker;
        const QSize fixed(rt::TwipsToPixelsX(570), rt::TwipsToPixelsY(570));
        QCOMPARE(maker.size(), fixed);
        maker.resize(300, 20);
        QCOMPARE(maker.size(), fixed);
    }
};

QW_TEST_MAIN(TestIconMaker)
#include "tst_iconmaker.moc"
