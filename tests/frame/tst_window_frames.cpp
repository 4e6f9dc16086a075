#include "designer/frmJoin.h"
#include "editor/frmCode.h"
#include "editor/frmSQL.h"
#include "editor/frmFind.h"
#include "editor/frmGetSQLStructure.h"
#include "frame/modSkin.h"
#include "platform/controls/Chart.h"
#include "platform/controls/RichTextBox.h"
#include "shell/SqlEditorHook.h"
#include "shell/frmNewConnection.h"
#include "session_state/frmGetSelection.h"
#include "shell/mdiMother.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"
#include "transfer/frmImportFlatFile.h"
#include "viewers/ShowChildWindow.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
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

// How far a caption stands out from what it is drawn on, read from the
// pixels of an area of the control: the colour most of them have is the
// background, the one that stands out most is the ink.
double captionContrast(QWidget *control, const QRect &within)
{
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = within & image.rect();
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

// A drop-down list's caption: the field's left half (the arrow is not text).
double captionContrast(QComboBox *list)
{
    return captionContrast(list, QRect(3, 3, list->width() / 2, list->height() - 6));
}

using Maker = std::function<QWidget *()>;
// A dialog filled in as a user would, and the button that this enabled.
using FilledDialog = std::function<std::pair<QWidget *, QPushButton *>()>;

} // namespace

Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(FilledDialog)

class TestWindowFrames : public QObject {
    Q_OBJECT

    // The main window as the program builds it, without a connection.
    mdiMother &mainWindow()
    {
        if (!m_main) {
            QApplication::setStyle(QStringLiteral("Fusion"));
            // A saved connection, so that no first-run help comes up.
            if (modMain::gConns().Count() == 0)
                modMain::gConns().Add(QStringLiteral("DSN=none"), QStringLiteral("One"));
            m_main = std::make_unique<mdiMother>();
            m_main->BuildExplorerBar();
            m_main->BuildCommandBar();
            m_main->resize(1200, 900);
            m_main->show();
            m_main->activateWindow();
            qwtest::settle(m_main.get());
        }
        return *m_main;
    }
    std::unique_ptr<mdiMother> m_main;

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

    // A new chart window shows its chart at the window's design size.
    void chartOpensAtItsDesignSize()
    {
        mdiMother &main = mainWindow();
        auto *chart = new frmChart;
        viewers::ShowChildWindow(chart, nullptr);
        qwtest::settle(&main);
        QCOMPARE(chart->parentWidget()->parentWidget(), main.mdiArea()->viewport());
        QCOMPARE(chart->size(), chart->sizeHint());
        QCOMPARE(chart->Chart->size(), chart->sizeHint());
        main.CloseAllChildForms();
    }

    // "Concat String" opens at its fixed size, also over a maximised editor:
    // its frame holds the window exactly, with no empty area around it, and
    // it offers no maximise button that would bring that area back.
    void fixedChildOpensAtItsOwnSize()
    {
        mdiMother &main = mainWindow();
        auto *editor = qobject_cast<frmSQL *>(sqleditor::OpenEditor(main, QString()));
        QVERIFY(editor);
        main.mdiArea()->activeSubWindow()->showMaximized();
        editor->txtSQL->SetText(QStringLiteral("SELECT 1"));
        editor->ShowCodeString();
        qwtest::settle(&main);
        auto *code = main.findChild<frmCode *>();
        QVERIFY(code);
        auto *sub = qobject_cast<QMdiSubWindow *>(code->parentWidget());
        QVERIFY(sub);
        QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
        QVERIFY(!sub->isMaximized());
        QVERIFY(!sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(code->size(), code->minimumSize());
        QCOMPARE(sub->contentsRect().size(), code->size());
        // Activated again over the maximised editor, it keeps its size.
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(editor->parentWidget()));
        main.mdiArea()->activeSubWindow()->showMaximized();
        main.mdiArea()->setActiveSubWindow(sub);
        qwtest::settle(&main);
        QVERIFY(!sub->isMaximized());
        QCOMPARE(sub->contentsRect().size(), code->size());
        main.CloseAllChildForms();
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

    // A button the dialog enables once the user has filled it in reads as
    // enabled: its caption stands out 4.5:1 at least, as on a button that
    // was never disabled.
    void enabledButtonsReadAsEnabled_data()
    {
        QTest::addColumn<FilledDialog>("fill");
        QTest::newRow("new connection OK") << FilledDialog([] {
            auto *d = new frmNewConnection;
            d->txtName->setText(QStringLiteral("Mine"));
            d->txtCS->setPlainText(QStringLiteral("DSN=mine"));
            return std::pair<QWidget *, QPushButton *>(d, d->cmdOK);
        });
        QTest::newRow("find Replace All") << FilledDialog([] {
            // As the editor opens it for Replace.
            auto *d = new frmFind;
            d->Form_Load();
            d->EnableReplace(true);
            return std::pair<QWidget *, QPushButton *>(d, d->cmdReplaceAll);
        });
        QTest::newRow("import OK") << FilledDialog([] {
            auto *d = new frmImportFlatFile;
            d->cmbDilimiter->setEditText(QStringLiteral(","));
            d->txtFileName->setText(QStringLiteral("/tmp/rows.csv"));
            d->txtTable->setText(QStringLiteral("rows"));
            return std::pair<QWidget *, QPushButton *>(d, d->cmdNext);
        });
        QTest::newRow("chart setup OK") << FilledDialog([] {
            auto *d = new frmChartSetup;
            d->lvFields->Add(QStringLiteral("name"), 0);
            d->lvFields->Add(QStringLiteral("amount"), 1);
            d->lvFields->topLevelItem(0)->setSelected(true);
            d->cmdAddSeries_Click();
            d->lvFields->topLevelItem(0)->setSelected(true);
            d->cmdAddData_Click();
            return std::pair<QWidget *, QPushButton *>(d, d->cmdOK);
        });
    }
    void enabledButtonsReadAsEnabled()
    {
        QFETCH(FilledDialog, fill);
        const auto [dialog, button] = fill();
        const std::unique_ptr<QWidget> owner(dialog);
        QVERIFY(button->isEnabled());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const double ratio = captionContrast(button, button->rect().adjusted(4, 4, -4, -4));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }
};

QW_TEST_MAIN(TestWindowFrames)
#include "tst_window_frames.moc"
