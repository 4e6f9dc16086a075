#include "frame/clsColorTable.h"
#include "frame/modSkin.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

QColor skin(int index)
{
    return modSkin::SkinColor(index);
}

// A form holding one control of each kind the skin tells apart.
struct Form {
    QWidget form;
    QLineEdit *txt = new QLineEdit(&form);
    QLabel *lbl = new QLabel(QStringLiteral("Label"), &form);
    QPushButton *cmd = new QPushButton(QStringLiteral("OK"), &form);
    QTreeWidget *tv = new QTreeWidget(&form);
    QListWidget *lv = new QListWidget(&form);
    QComboBox *cboList = new QComboBox(&form);
    QComboBox *cboEdit = new QComboBox(&form);
    QCheckBox *chk = new QCheckBox(QStringLiteral("Check"), &form);
    QGroupBox *fra = new QGroupBox(QStringLiteral("Frame"), &form);
    QLabel *inFrame = new QLabel(QStringLiteral("In frame"), fra);
    QFrame *pic = new QFrame(&form);
    ctl::RichTextBox *rtf = new ctl::RichTextBox(&form);
    ctl::HFlexGrid *mfg = new ctl::HFlexGrid(&form);
    QStatusBar *sb = new QStatusBar(&form);
    QLabel *panel = new QLabel(QStringLiteral("Done."), sb);

    Form()
    {
        const QList<QPair<QWidget *, const char *>> names{
            {txt, "txt"}, {lbl, "lbl"}, {cmd, "cmd"}, {tv, "TV"}, {lv, "lv"}, {cboList, "cboList"},
            {cboEdit, "cboEdit"}, {chk, "chk"}, {fra, "fra"}, {inFrame, "lblInFrame"}, {pic, "pic"},
            {rtf, "rtf"}, {mfg, "mfg"}, {sb, "SB"}, {panel, "SB_Panel1"}};
        auto *layout = new QVBoxLayout(&form);
        for (const auto &[w, name] : names) {
            w->setObjectName(QString::fromLatin1(name));
            if (w != inFrame && w != panel)
                layout->addWidget(w);
        }
        cboEdit->setEditable(true);
        tv->setHeaderHidden(true);
        pic->setMinimumHeight(20);
        new QTreeWidgetItem(tv, {QStringLiteral("node")});
        mfg->SetCols(3);
        mfg->SetRows(2);
        mfg->SetFixedRows(1);
        mfg->SetFixedCols(1);
        form.resize(500, 900);
    }
};

double luminance(const QColor &c)
{
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a caption as drawn: the colour most pixels of the area
// have is its background, the pixel that stands out most is its ink (the
// core of a glyph carries the full text colour).
double drawnContrast(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace

class TestSkin : public QObject {
    Q_OBJECT
private slots:
    // Runs first: nothing has set the skin yet in this program.
    void otherSkinNumbersDoNothing()
    {
        modSkin::SetSkin(1);
        // A window styled before any skin keeps the style's colours.
        Form f;
        const QColor base = f.txt->palette().color(QPalette::Base);
        modSkin::ApplySkin(&f.form);
        QCOMPARE(f.txt->palette().color(QPalette::Base), base);
        QCOMPARE(modSkin::SkinPalette(0), 0L);
        QCOMPARE(modSkin::SkinPalette(15), 0L);
        QCOMPARE(IntColorAll::gColorTable().Count(), 0);
        QVERIFY(IntColorAll::gColorTableRTF.isEmpty());
    }

    void skinZeroSetsPaletteAndColourTable()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        modSkin::SetSkin(0);
        QCOMPARE(modSkin::SkinPalette(0), 0x506E5AL);
        QCOMPARE(modSkin::SkinPalette(4), 0x05C3AFL);
        QCOMPARE(modSkin::SkinPalette(14), 0x00FFFFL);
        QCOMPARE(skin(4), QColor(175, 195, 5));
        QCOMPARE(modSkin::SkinPalette(16), 0L);
        QCOMPARE(IntColorAll::gColorTableRTF,
                 QStringLiteral("{\\colortbl \\red145\\green195\\blue125;\\red125\\green145\\blue195;"
                                "\\red155\\green125\\blue195;\\red195\\green175\\blue125;"
                                "\\red165\\green175\\blue195;\\red247\\green205\\blue108;}"));
        QCOMPARE(IntColorAll::gColorTable().Item(QStringLiteral("d"))->Symbol, QStringLiteral("\\cf0 "));
        QCOMPARE(IntColorAll::gColorTable().Item(QStringLiteral("ERROR"))->Symbol, QStringLiteral("\\cf5 "));
        // A second call keeps the one table.
        modSkin::SetSkin(0);
        QCOMPARE(IntColorAll::gColorTable().Count(), 6);
    }

    void colourTableRefusesADuplicateKey()
    {
        clsColorTable table;
        table.Add(QStringLiteral("\\red1\\green2\\blue3"), QStringLiteral("A"));
        table.Add(QStringLiteral("\\red4\\green5\\blue6"), QString());
        try {
            table.Add(QString(), QStringLiteral("a"));
            QFAIL("a duplicate key was added");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::KeyAlreadyAssociated);
        }
        QCOMPARE(table.Count(), 2);
        QVERIFY(!table.Item(QStringLiteral("B")));
        QVERIFY(!table.Item(3));
        QCOMPARE(table.Item(2)->Format, QStringLiteral("\\red4\\green5\\blue6"));

        // Taking cells out by key (any case) or position; a missing one is an error.
        table.Add(QStringLiteral("\\red7\\green8\\blue9"), QStringLiteral("C"));
        table.Remove(QStringLiteral("a"));
        QStringList formats;
        for (const clsColorCell &cell : table)
            formats << cell.Format;
        QCOMPARE(formats, QStringList({QStringLiteral("\\red4\\green5\\blue6"), QStringLiteral("\\red7\\green8\\blue9")}));
        table.Remove(1);
        QCOMPARE(table.Count(), 1);
        QCOMPARE(table.Item(1)->Key, QStringLiteral("C"));
        const std::pair<std::function<void()>, long> missing[] = {
            {[&] { table.Remove(QStringLiteral("A")); }, rt::ErrorNumber::InvalidProcedureCall},
            {[&] { table.Remove(2); }, rt::ErrorNumber::SubscriptOutOfRange},
        };
        for (const auto &[remove, number] : missing) {
            try {
                remove();
                QFAIL("a missing cell was removed");
            } catch (const rt::Error &e) {
                QCOMPARE(e.Number(), number);
            }
        }
        QCOMPARE(table.Count(), 1);
    }

    // What the user sees: the form, a text box, the tree, the grid's cells,
    // fixed cells and the area outside them.
    void controlsShowTheSkinColours()
    {
        Form f;
        modSkin::ApplySkin(&f.form);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));

        QCOMPARE(pixel(&f.form, QPoint(1, 1)), skin(3));
        QCOMPARE(pixel(f.txt, QPoint(f.txt->width() / 2, f.txt->height() / 2)), skin(7));
        QCOMPARE(pixel(f.rtf->viewport(), QPoint(f.rtf->viewport()->width() - 3, f.rtf->viewport()->height() - 3)),
                 skin(7));
        QCOMPARE(pixel(f.tv->viewport(), QPoint(f.tv->viewport()->width() - 3, f.tv->viewport()->height() - 3)), skin(5));
        QCOMPARE(pixel(f.lv->viewport(), QPoint(5, 5)), skin(1));
        QCOMPARE(pixel(f.pic, QPoint(2, 2)), skin(3));

        QWidget *cells = f.mfg->viewport();
        const QRect firstCell = f.mfg->visualRect(f.mfg->gridModel()->index(0, 0));
        QCOMPARE(pixel(cells, firstCell.center()), skin(5));
        QCOMPARE(pixel(cells, QPoint(cells->width() - 3, cells->height() - 3)), skin(0));
        QCOMPARE(pixel(f.mfg->horizontalHeader(), QPoint(f.mfg->horizontalHeader()->width() / 2, 2)), skin(3));
    }

    // Colours of the kinds that the table tells apart, as the controls hold them.
    void eachControlTypeTakesItsRow()
    {
        Form f;
        modSkin::ApplySkin(&f.form);
        QCOMPARE(f.form.palette().color(QPalette::WindowText), skin(4));
        QCOMPARE(f.txt->palette().color(QPalette::Text), skin(8));
        QCOMPARE(f.lbl->palette().color(QPalette::WindowText), skin(6));
        QCOMPARE(f.inFrame->palette().color(QPalette::WindowText), skin(6));
        QCOMPARE(f.cmd->palette().color(QPalette::Button), skin(2));
        // Tree nodes and the list's caption are lightened where the skin's
        // text colour would not read on its background (checked by pixels).
        QCOMPARE(f.tv->topLevelItem(0)->background(0).color(), skin(5));
        QCOMPARE(f.cboList->palette().color(QPalette::Button), skin(5));
        QCOMPARE(f.cboEdit->palette().color(QPalette::Base), skin(7));
        QCOMPARE(f.cboEdit->palette().color(QPalette::Text), skin(8));
        QCOMPARE(f.fra->palette().color(QPalette::WindowText), skin(4));
        QCOMPARE(f.rtf->lineWrapMode(), QTextEdit::NoWrap);
        QCOMPARE(f.rtf->palette().color(QPalette::Text), skin(8));
        QCOMPARE(f.mfg->BackColor(), skin(5));
        QCOMPARE(f.mfg->BackColorBkg(), skin(0));
        QCOMPARE(f.mfg->BackColorFixed(), skin(3));
        // Status bars and their panels are not the skin's.
        QVERIFY(f.panel->palette().color(QPalette::WindowText) != skin(6));
    }

    // Every caption the skin colours is readable where it is really drawn:
    // at least 4.5:1 against the pixels around it.
    void captionsStandOutFromWhatTheyAreDrawnOn_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : {"chk", "lbl", "lblInFrame", "fra", "cmd", "cboList", "cboEdit", "txt", "TV"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void captionsStandOutFromWhatTheyAreDrawnOn()
    {
        QFETCH(QString, control);
        Form f;
        f.txt->setText(QStringLiteral("Text"));
        f.cboList->addItem(QStringLiteral("Item"));
        f.cboEdit->setEditText(QStringLiteral("Edit"));
        modSkin::ApplySkin(&f.form);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        auto *w = f.form.findChild<QWidget *>(control);
        QVERIFY(w);
        // The caption's own strip: the widget less its frame and any arrow.
        QWidget *painted = w;
        QRect area = w->rect().adjusted(3, 3, -3, -3);
        if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            painted = tree->viewport();
            area = tree->visualItemRect(tree->topLevelItem(0));
        } else if (auto *frame = qobject_cast<QGroupBox *>(w)) {
            area = QRect(0, 0, frame->width(), frame->fontMetrics().height());
        } else if (qobject_cast<QComboBox *>(w)) {
            area.setWidth(area.width() / 2);
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            // Only the caption: the indicator's own frame is not text.
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            area = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check) & check->rect();
        }
        const QImage image = painted->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double ratio = drawnContrast(image, area & image.rect());
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(control).arg(ratio, 0, 'f', 2)));
    }

    void skipListLeavesNamedControlsAlone_data()
    {
        QTest::addColumn<QString>("skipList");
        QTest::addColumn<bool>("treeSkinned");
        QTest::addColumn<bool>("labelSkinned");
        QTest::newRow("empty list") << QString() << true << true;
        QTest::newRow("exact name") << QStringLiteral("TV") << false << true;
        QTest::newRow("other case") << QStringLiteral("tv") << false << true;
        QTest::newRow("ending of a listed name") << QStringLiteral("xlbl,TV") << false << false;
        QTest::newRow("start of a listed name") << QStringLiteral("lblx") << true << true;
    }

    void skipListLeavesNamedControlsAlone()
    {
        QFETCH(QString, skipList);
        QFETCH(bool, treeSkinned);
        QFETCH(bool, labelSkinned);
        Form f;
        const QColor treeBefore = f.tv->palette().color(QPalette::Base);
        modSkin::ApplySkin(&f.form, skipList);
        QCOMPARE(f.tv->palette().color(QPalette::Base), treeSkinned ? skin(5) : treeBefore);
        // A label left alone shows the form's text colour.
        QCOMPARE(f.lbl->palette().color(QPalette::WindowText), labelSkinned ? skin(6) : skin(4));
        QCOMPARE(f.txt->palette().color(QPalette::Base), skin(7));
    }

    void treeKeepsNodesInTheKeptColour()
    {
        QTreeWidget tree;
        auto *plain = new QTreeWidgetItem(&tree, {QStringLiteral("plain")});
        auto *marked = new QTreeWidgetItem(plain, {QStringLiteral("marked")});
        marked->setForeground(0, QColor(Qt::yellow));
        modSkin::SkinTreeView(&tree, modSkin::SkinPalette(5), modSkin::SkinPalette(6), 0x00FFFF);
        const QColor fore = plain->foreground(0).color();
        QVERIFY(fore != QColor(Qt::yellow));
        QCOMPARE(marked->foreground(0).color(), QColor(Qt::yellow));
        QCOMPARE(marked->background(0).color(), skin(5));
        modSkin::SkinTreeView(&tree, modSkin::SkinPalette(5), modSkin::SkinPalette(6), -1);
        QCOMPARE(marked->foreground(0).color(), fore);
    }

    void mdiBackground()
    {
        QMainWindow main;
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(400, 300);
        modSkin::ApplySkin(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(pixel(area->viewport(), QPoint(10, 10)), skin(0));
    }
};

QW_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
