#include "designer/frmJoin.h"
#include "editor/frmFind.h"
#include "editor/frmGetSQLStructure.h"
#include "frame/modSkin.h"
#include "shell/frmGetSelection.h"
#include "tests/support/QwTest.h"
#include "viewers/frmChartSetup.h"

#include <QComboBox>
#include <cmath>
#include <functional>
#include <memory>

namespace {

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far the caption of a drop-down list stands out from its field, read
// from the pixels of the field's left half (the arrow is not text).
double captionContrast(QComboBox *list)
{
    const QImage image = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = QRect(3, 3, list->width() / 2, list->height() - 6) & image.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                             [](auto a, auto b) { return a.second < b.second; })->first;
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

using Maker = std::function<QWidget *()>;

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestWindowFrames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { modSkin::SetSkin(0); }

    // Dialogs of a fixed size ask the window manager for a title and at most
    // a close button: never a minimise or maximise button.
    void dialogsHaveFixedBordersWithoutMinMax_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("join") << Maker([] { return new frmJoin; }) << int(Qt::Dialog) << true;
        QTest::newRow("chart setup") << Maker([] { return new frmChartSetup; }) << int(Qt::Tool) << true;
        QTest::newRow("find") << Maker([] { return new frmFind; }) << int(Qt::Dialog) << false;
        QTest::newRow("pick list") << Maker([] { return new frmGetSelection; }) << int(Qt::Dialog) << true;
        QTest::newRow("sql structure") << Maker([] { return new frmGetSQLStructure; }) << int(Qt::Tool) << true;
    }
    void dialogsHaveFixedBordersWithoutMinMax()
    {
        QFETCH(Maker, make);
        QFETCH(int, type);
        QFETCH(bool, closeButton);
        std::unique_ptr<QWidget> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(int(flags & Qt::WindowType_Mask), type);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closeButton);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }

    // The join type list is enabled and reads so; the operator list beside
    // it is disabled and reads dimmed, so the two no longer look alike.
    void joinTypeReadsEnabledBesideTheDisabledOperator()
    {
        frmJoin join;
        join.show();
        QVERIFY(QTest::qWaitForWindowExposed(&join));
        QVERIFY(join.cmbJoin->isEnabled());
        QVERIFY(!join.cmbOperator->isEnabled());
        const double enabled = captionContrast(join.cmbJoin);
        const double disabled = captionContrast(join.cmbOperator);
        QVERIFY2(enabled >= 4.5, qPrintable(QString::number(enabled)));
        QVERIFY2(disabled < enabled / 1.5, qPrintable(QStringLiteral("%1 against %2").arg(disabled).arg(enabled)));
    }
};

QW_TEST_MAIN(TestWindowFrames)
#include "tst_window_frames.moc"
