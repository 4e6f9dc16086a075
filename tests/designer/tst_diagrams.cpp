// The database diagram and table relationships windows in the real main
// window on real databases: the diagram mode of the main window's menu and
// buttons, the diagram's commands, its pictures saved, printed and copied,
// the reconnection refresh; the relationships grids, their connectors and
// the walk from table to table.

#include "designer/frmDiagram.h"
#include "designer/frmLink.h"
#include "designer/ucPathFinder.h"
#include "designer/ucTableMap.h"
#include "frame/WindowMakers.h"
#include "frame/modSkin.h"
#include "platform/controls/Colors.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Twips.h"
#include "session_state/frmGetSelection.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"

#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTemporaryDir>

using namespace shelltest;

namespace {

// Patrons <- Bookings <- Booking Lines; Shifts refers to Vaults twice;
// a table whose name holds a quote refers to Patrons.
const char *const kSchema[] = {
    "CREATE TABLE Patrons (PatronID INTEGER PRIMARY KEY, Name VARCHAR(40))",
    "CREATE TABLE Bookings (BookingID INTEGER PRIMARY KEY, PatronID INTEGER REFERENCES Patrons(PatronID), "
    "BookedOn VARCHAR(20))",
    "CREATE TABLE \"Booking Lines\" (BookingID INTEGER REFERENCES Bookings(BookingID), ProductID INTEGER, Qty INTEGER)",
    "CREATE TABLE Vaults (VaultID INTEGER PRIMARY KEY, Owner VARCHAR(40), Opened VARCHAR(20))",
    "CREATE TABLE Shifts (ShiftID INTEGER PRIMARY KEY, FromVault INTEGER REFERENCES Vaults(VaultID), "
    "ToVault INTEGER REFERENCES Vaults(VaultID))",
    "CREATE TABLE \"Ann's Notes\" (NoteID INTEGER PRIMARY KEY, PatronID INTEGER REFERENCES Patrons(PatronID))",
};

// The next table picker chooses the table typed, or is cancelled.
void pickTable(rt::DialogScript &script, const QString &typed)
{
    script.answerModal([typed](QDialog &dialog) {
        auto &list = static_cast<frmGetSelection &>(dialog);
        if (typed.isEmpty()) {
            list.reject();
            return;
        }
        list.txtCri->setText(typed);
        list.cmdOK->click();
    });
}

int boxCount(const ucTableMap &map)
{
    int n = 0;
    for (int i = 1; i <= map.highestBoxIndex(); ++i)
        n += map.box(i) != nullptr;
    return n;
}

QStringList column(const ctl::HFlexGrid *grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, col);
    return out;
}

int count(const frmLink &w, frmLink::Shape::Kind kind)
{
    int n = 0;
    for (const frmLink::Shape &s : w.shapes())
        n += s.kind == kind;
    return n;
}

} // namespace

class TestDiagrams : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_window;

    // A main window connected to a fresh database through its connection "One".
    void open(const QString &connection, bool postgres)
    {
        resetState();
        saveConnections({{QStringLiteral("One"), connection}, {QStringLiteral("Two"), connection}});
        m_window = start();
        QVERIFY(m_window);
        QTest::mouseClick(connectionItem(*m_window, QStringLiteral("One")), Qt::LeftButton);
        QVERIFY(modMain::gConn);
        QStringList setup;
        if (postgres)
            setup << QStringLiteral("DROP SCHEMA IF EXISTS qw_diag CASCADE") << QStringLiteral("CREATE SCHEMA qw_diag")
                  << QStringLiteral("SET search_path TO qw_diag");
        for (const char *sql : kSchema)
            setup << QString::fromLatin1(sql);
        for (const QString &sql : setup)
            modMain::gConn->Execute(sql); // unquoted names fold to lower case on PostgreSQL
    }

    // The open windows of a kind (connecting opens an editor beside them).
    template<typename Window>
    int windows() const
    {
        return int(windowsOf<Window>(*m_window).size());
    }

    QAction *item(const char *name) const { return m_window->MenuItem(QString::fromLatin1(name)); }
    ctl::CommandBarButton *button(const char *key) const { return m_window->cb->Button(QString::fromLatin1(key)); }

    // A new diagram window from the Diagram menu, its picker answered.
    frmDiagram *newDiagram(const QString &firstTable)
    {
        rt::DialogScript script;
        pickTable(script, firstTable);
        item("mnuTableDiagram")->trigger();
        return qobject_cast<frmDiagram *>(m_window->ActiveForm());
    }

    // Whether the main window is in diagram mode, checked on every part of it.
    bool diagramMode() const
    {
        const bool on = item("mnuDiagramAddTable")->isEnabled();
        for (const char *name : {"mnuDiagramLinkedTables", "mnuDiagramAddAllTables", "mnuDiagramRemoveTable",
                                 "mnuDiagramClear"})
            if (item(name)->isEnabled() != on)
                return !on; // mixed: neither answer fits, so the caller's comparison fails
        for (const char *key : {"DTBTable", "DTBLinked", "DTBAll", "DTBRemove", "DTBClear", "DTBB2F", "DTBS2B",
                                "DTBB&W"})
            if (button(key)->Locked() == on)
                return !on;
        const QString caption = on ? QStringLiteral("New Diagram Window") : QStringLiteral("Database Diagram");
        return item("mnuTableDiagram")->text() == caption ? on : !on;
    }

private slots:
    void initTestCase()
    {
        resetState();
        ipc::UseRecordsetServer();
    }
    void cleanup()
    {
        if (m_window)
            m_window->CloseAllChildForms();
        m_window.reset();
        modMain::gConn.reset();
    }

    // Two windows switched both ways keep the diagram mode; closing the last
    // one leaves it. Each window opens its table picker at once.
    void two_windows_keep_the_diagram_mode()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("mode.db"))), false);
        QCOMPARE(diagramMode(), false);
        frmDiagram *first = newDiagram(QStringLiteral("Bookings"));
        QVERIFY(first);
        QCOMPARE(first->TableMap->geometry(), first->rect());
        QCOMPARE(boxCount(*first->TableMap), 1);
        QCOMPARE(diagramMode(), true);
        QVERIFY(m_window->MS() == first->MenuSettings());
        QVERIFY(first->MenuSettings()->blnCanSave && first->MenuSettings()->blnCanPrint &&
                first->MenuSettings()->blnSnapShot && !first->MenuSettings()->blnFind);

        frmDiagram *second = newDiagram(QString());
        QVERIFY(second && second != first);
        QCOMPARE(boxCount(*second->TableMap), 0);
        QCOMPARE(diagramMode(), true);
        for (frmDiagram *target : {first, second, first}) {
            m_window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(target->parentWidget()));
            QCOMPARE(m_window->ActiveForm(), target);
            QCOMPARE(diagramMode(), true);
        }
        // Add Table from the menu reaches the active window.
        {
            rt::DialogScript script;
            pickTable(script, QStringLiteral("Patrons"));
            item("mnuDiagramAddTable")->trigger();
        }
        QCOMPARE(boxCount(*first->TableMap), 2);
        QCOMPARE(boxCount(*second->TableMap), 0);

        first->parentWidget()->close();
        QTRY_COMPARE(windows<frmDiagram>(), 1);
        QCOMPARE(diagramMode(), true);
        second->parentWidget()->close();
        QTRY_COMPARE(windows<frmDiagram>(), 0);
        QCOMPARE(diagramMode(), false);
    }

    // The buttons' commands: Add All and Add Linked, Black and White both
    // ways, Clear answered No then Yes, the menu's Clear, the right click,
    // and the message without a connection.
    void commands_act_on_the_map()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("commands.db"))), false);
        frmDiagram *d = newDiagram(QStringLiteral("Vaults"));
        ucTableMap *map = d->TableMap;
        d->ToolBar(button("DTBLinked"));
        QCOMPARE(boxCount(*map), 3); // Vaults and Shifts twice, one box per key
        d->ToolBar(button("DTBAll"));
        QVERIFY(map->joins().Count() >= 5);
        const int boxes = boxCount(*map);

        ctl::CommandBarButton *bw = button("DTBB&W");
        QVERIFY(bw->Checked() == false);
        bw->SetChecked(true);
        d->ToolBar(bw);
        QCOMPARE(map->overlay(1)->BackColor(), ctl::vbWhite);
        bw->SetChecked(false);
        d->ToolBar(bw);
        QCOMPARE(map->overlay(1)->BackColor(), modSkin::SkinPalette(0));

        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbNo);
            d->ToolBar(button("DTBClear"));
            QCOMPARE(script.prompts().first().text, QStringLiteral("Are you sure you want to clear this diagram?"));
            QCOMPARE(script.prompts().first().title, QStringLiteral("Clear"));
            QCOMPARE(script.prompts().first().buttons, rt::vbYesNo | rt::vbExclamation);
            QCOMPARE(boxCount(*map), boxes);
            // The menu's entry asks the same question.
            script.answerMsgBox(rt::vbYes);
            item("mnuDiagramClear")->trigger();
            QCOMPARE(script.prompts().size(), 2);
            QCOMPARE(boxCount(*map), 0);
            QCOMPARE(map->joins().Count(), 0);
        }
        {
            rt::DialogScript script;
            script.answerPopupMenu(QString());
            emit map->MouseUp(2, 0, 100, 100, false);
            QCOMPARE(script.prompts().first().kind, rt::PromptKind::PopupMenu);
            QCOMPARE(script.prompts().first().objectName, QStringLiteral("mnuDiagram"));
            emit map->MouseUp(1, 0, 100, 100, true); // no menu: an unanswered one would end the test
        }
        modMain::gConn.reset();
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            pickTable(script, QStringLiteral("Bookings"));
            d->ToolBar(button("DTBTable"));
            QCOMPARE(script.prompts().first().text,
                     QStringLiteral("Your connection has failed. Operation cannot be executed."));
            QCOMPARE(script.prompts().first().title, QStringLiteral("Connection"));
            QCOMPARE(script.pendingAnswers(), 1);
        }
        QCOMPARE(boxCount(*map), 0);
    }

    // The picture of the canvas: saved as a bitmap under the name as chosen,
    // printed into a PDF in landscape, copied to the clipboard with a beep.
    void pictures_saved_printed_and_copied()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("pictures.db"))), false);
        frmDiagram *d = newDiagram(QStringLiteral("Bookings"));
        const QSize canvas = d->TableMap->canvas()->size();
        const QString bmp = m_dir.filePath(QStringLiteral("diagram"));
        const QString pdf = m_dir.filePath(QStringLiteral("diagram.pdf"));
        rt::DialogScript script;
        script.answerSave(bmp).answerPrint(pdf).answerSave(QString()).answerPrint(QString());
        d->mnuSave();
        QCOMPARE(script.prompts().first().filter, QStringLiteral("Bitmap [*.bmp]|*.bmp"));
        QVERIFY(!QFile::exists(bmp + QStringLiteral(".bmp")));
        QImageReader reader(bmp);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage saved = reader.read();
        QCOMPARE(saved.size(), canvas);

        d->mnuPrint();
        QCOMPARE(script.prompts(rt::PromptKind::Print).first().title, QStringLiteral("Print"));
        QVERIFY(script.prompts(rt::PromptKind::Print).first().landscape);
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(5) == "%PDF-");
        QVERIFY(printed.size() > 1000);

        // Cancelled dialogs leave the files as they were.
        const QByteArray before = [&] { QFile f(bmp); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        d->mnuSave();
        d->mnuPrint();
        QFile again(bmp);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);

        // A name that cannot be written ends the save without a word; an
        // existing file is replaced without a question.
        script.answerSave(m_dir.filePath(QStringLiteral("no/such/folder/diagram"))).answerSave(bmp);
        d->mnuSave();
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("no/such/folder/diagram"))));
        d->TableMap->MakeGray();
        d->mnuSave();
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 0);
        QVERIFY(QImage(bmp, "bmp") != saved);
        d->TableMap->MakeColor();

        rt::ClipboardClear();
        const int beeps = rt::BeepCount();
        emit m_window->Menu(QStringLiteral("mnuFile"))->aboutToShow(); // as the user drops it down
        QVERIFY(item("mnuFileSnapshot")->isEnabled());
        item("mnuFileSnapshot")->trigger();
        QCOMPARE(rt::BeepCount(), beeps + 1);
        const QImage copied = rt::ClipboardGetImage();
        QCOMPARE(copied.size(), canvas);
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
    }

    // Another connection offers each diagram's picture once, then empties
    // every map; the windows stay open.
    void reconnection_asks_once_per_diagram()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("refresh.db"))), false);
        frmDiagram *first = newDiagram(QStringLiteral("Bookings"));
        frmDiagram *second = newDiagram(QStringLiteral("Patrons"));
        const QString kept = m_dir.filePath(QStringLiteral("kept.bmp"));
        {
            rt::DialogScript script;
            script.answerSave(kept).answerSave(QString());
            QTest::mouseClick(connectionItem(*m_window, QStringLiteral("Two")), Qt::LeftButton);
            QCOMPARE(script.prompts(rt::PromptKind::SaveFile).size(), 2);
            QCOMPARE(script.pendingAnswers(), 0);
        }
        QVERIFY(QFile::exists(kept));
        QCOMPARE(windows<frmDiagram>(), 2);
        QCOMPARE(boxCount(*first->TableMap), 0);
        QCOMPARE(boxCount(*second->TableMap), 0);
    }

    // The three grids of a table, each connector at its rows, the window's
    // height, and the walk: to a related table, on to a table whose name
    // holds a quote, and nowhere from a grid holding its header alone.
    void relationships_data() { qwtest::addBackendRows(); }
    void relationships()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("links.db")));
        const bool pg = backend == QLatin1String("postgres");
        open(connection, pg);
        auto name = [pg](const char *n) { return pg ? QString::fromLatin1(n).toLower() : QString::fromLatin1(n); };
        frame::windowMakers().tableLinks(name("Patrons"));
        auto *w = qobject_cast<frmLink *>(m_window->ActiveForm());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Table Relationships"));
        QCOMPARE(w->mfg->TextMatrix(0, 0), name("Patrons"));
        QCOMPARE(column(w->mfg, 0), QStringList({name("PatronID"), name("Name")}));
        QCOMPARE(w->mfgPK->Rows(), 1);
        QCOMPARE(w->mfgFK->TextMatrix(0, 0), QStringLiteral("Foreign Table"));
        QStringList referring = column(w->mfgFK, 0);
        referring.sort();
        QCOMPARE(referring, QStringList({QStringLiteral("Ann's Notes"), name("Bookings")}));
        QCOMPARE(column(w->mfgFK, 2), QStringList(2, name("PatronID")));
        QCOMPARE(count(*w, frmLink::Shape::Line), 2);
        QCOMPARE(count(*w, frmLink::Shape::Circle), 2);
        // Each line runs from the middle of the key column's row to the middle of the referring row.
        const frmLink::Shape &line = w->shapes().first();
        QCOMPARE(line.line.y1(), w->mfg->RowPos(1) + w->mfg->RowHeight(1) / 2.0);
        QCOMPARE(line.line.x2(), rt::PixelsToTwipsX(w->mfgFK->x()) * 1.0);
        // Few rows: the floor of 15 rows, plus 5.
        QCOMPARE(w->parentWidget()->height(), rt::TwipsToPixelsY(w->mfg->RowHeight(0) * 20.0));

        // A grid holding its header alone does nothing when clicked.
        w->mfgPK->SetRow(0);
        w->mfgPK_Click();
        QCOMPARE(w->mfg->TextMatrix(0, 0), name("Patrons"));

        // To the table whose name holds a quote; a second click during the
        // animation is ignored.
        const int quoted = column(w->mfgFK, 0).indexOf(QStringLiteral("Ann's Notes")) + 1;
        w->mfgFK->SetRow(quoted);
        bool tried = false;
        QTimer::singleShot(0, w, [&] {
            tried = w->animating();
            w->mfgFK->SetRow(quoted == 1 ? 2 : 1);
            w->mfgFK_Click();
        });
        w->mfgFK_Click();
        QVERIFY(tried);
        QCOMPARE(w->mfg->TextMatrix(0, 0), QStringLiteral("Ann's Notes"));
        QCOMPARE(column(w->mfgPK, 0), QStringList({name("Patrons")}));
        QCOMPARE(w->mfgFK->Rows(), 1);
        QCOMPARE(count(*w, frmLink::Shape::Line), 1);

        // On to Vaults through Shifts: two keys to the same parent, two connectors.
        w->LoadTable(name("Shifts"));
        w->DrawLinks();
        QCOMPARE(column(w->mfgPK, 0), QStringList(2, name("Vaults")));
        QStringList via = column(w->mfgPK, 2);
        via.sort();
        QCOMPARE(via, QStringList({name("FromVault"), name("ToVault")}));
        QCOMPARE(count(*w, frmLink::Shape::Line), 2);
        w->mfgPK->SetRow(1);
        w->mfgPK_Click();
        QCOMPARE(w->mfg->TextMatrix(0, 0), name("Vaults"));
        QCOMPARE(column(w->mfgFK, 0), QStringList(2, name("Shifts")));

        // A resize lays the grids out again and keeps every connector.
        w->parentWidget()->resize(900, 500);
        QCOMPARE(w->mfg->x(), rt::TwipsToPixelsX(0.36667 * rt::PixelsToTwipsX(w->width())));
        QCOMPARE(count(*w, frmLink::Shape::Line), 2);

        // Maximised and restored, once the change has settled: the side
        // grids' columns fill what each grid shows (maximised, their headers
        // whole) with no scroll bar, and every connector meets its rows
        // where they are now.
        auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(frame);
        m_window->resize(1600, 1000);
        for (bool maximise : {true, false}) {
            if (maximise)
                frame->showMaximized();
            else
                frame->showNormal();
            qwtest::settle(m_window.get());
            for (ctl::HFlexGrid *side : {w->mfgPK, w->mfgFK}) {
                const int shown = side->viewport()->width();
                QTRY_VERIFY(qAbs(side->columnWidth(0) + side->columnWidth(1) - shown) <= 2);
                QTRY_VERIFY(!side->horizontalScrollBar()->isVisible());
                if (maximise)
                    QVERIFY2(side->fontMetrics().horizontalAdvance(side->TextMatrix(0, 1)) < side->columnWidth(1), side->TextMatrix(0, 1).toLatin1());
            }
            w->repaint();
            int lines = 0;
            for (const frmLink::Shape &shape : w->shapes()) {
                if (shape.kind != frmLink::Shape::Line)
                    continue;
                const int row = ++lines; // one key row a side row, in order
                QCOMPARE(shape.line.y1(), w->mfg->RowPos(1) + w->mfg->RowHeight(1) / 2.0);
                QCOMPARE(shape.line.y2(), w->mfgFK->RowPos(row) + w->mfgFK->RowHeight(row) / 2.0);
                QCOMPARE(shape.line.x2(), rt::PixelsToTwipsX(w->mfgFK->x()) * 1.0);
            }
            QCOMPARE(lines, 2);
        }

        // Another connection closes the window.
        QTest::mouseClick(connectionItem(*m_window, QStringLiteral("Two")), Qt::LeftButton);
        QTRY_COMPARE(windows<frmLink>(), 0);
        if (pg)
            modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_diag CASCADE"));
    }

    // Names holding a line break show on one line each, with a mark for
    // the break, in the header and in the rows; the walk and the
    // connectors still go by the names as they are.
    void namesWithLineBreaksShowOnOneLine()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("breaks.db"))), false);
        for (const char *sql : {"CREATE TABLE \"line\nbreak\" (id INTEGER PRIMARY KEY)",
                                "CREATE TABLE kid (id INTEGER, \"par\r\nent\" INTEGER REFERENCES \"line\nbreak\"(id))"})
            modMain::gConn->Execute(QString::fromLatin1(sql));
        frame::windowMakers().tableLinks(QStringLiteral("kid"));
        QPointer<frmLink> w = qobject_cast<frmLink *>(m_window->ActiveForm());
        QVERIFY(w);
        const auto shown = [](const ctl::HFlexGrid *grid, int row, int col) {
            const QModelIndex index = grid->model()->index(row - grid->FixedRows(), col);
            const auto *delegate = qobject_cast<const QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
            return delegate ? delegate->displayText(index.data(), QLocale()) : index.data().toString();
        };
        const QString mark(QChar(0x21B5));
        QCOMPARE(w->mfgPK->TextMatrix(1, 0), QStringLiteral("line\nbreak"));
        QCOMPARE(shown(w->mfgPK, 1, 0), QStringLiteral("line") + mark + QStringLiteral("break"));
        QCOMPARE(shown(w->mfg, 2, 0), QStringLiteral("par") + mark + QStringLiteral("ent"));
        QCOMPARE(count(*w, frmLink::Shape::Line), 1);
        w->mfgPK->SetRow(1);
        w->mfgPK_Click();
        QVERIFY(w);
        QCOMPARE(w->mfg->TextMatrix(0, 0), QStringLiteral("line") + mark + QStringLiteral("break"));
        QCOMPARE(column(w->mfg, 0), QStringList({QStringLiteral("id")}));
        QCOMPARE(column(w->mfgFK, 0), QStringList({QStringLiteral("kid")}));
        QCOMPARE(shown(w->mfgFK, 1, 1), QStringLiteral("par") + mark + QStringLiteral("ent"));
    }

    // Every step of the walk to another table shows its box on the window
    // between the grids, where before the walk only the connectors were.
    void theWalkShowsItsBox()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("box.db"))), false);
        frame::windowMakers().tableLinks(QStringLiteral("Patrons"));
        QPointer<frmLink> w = qobject_cast<frmLink *>(m_window->ActiveForm());
        QVERIFY(w);
        qwtest::settle(w->window());
        const QRect gap(w->mfg->geometry().right() + 1, 0, w->mfgFK->x() - w->mfg->geometry().right() - 1, w->height());
        QVERIFY(gap.width() > 0);
        const QImage before = w->grab(gap).toImage();
        int withBox = 0, without = 0;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, w, [&] {
            if (!w->animating())
                return;
            (w->grab(gap).toImage() == before ? without : withBox) += 1;
        });
        watch.start();
        w->mfgFK->SetRow(1);
        w->mfgFK_Click();
        watch.stop();
        QVERIFY(withBox > 0);
        QCOMPARE(without, 0);
    }

    // Closing the window while the selection walks to another table: the
    // walk ends there and nothing of the closed window is used again.
    void closedDuringTheWalk()
    {
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("walk.db"))), false);
        frame::windowMakers().tableLinks(QStringLiteral("Patrons"));
        QPointer<frmLink> w = qobject_cast<frmLink *>(m_window->ActiveForm());
        QVERIFY(w);
        w->mfgFK->SetRow(1);
        bool closed = false;
        QTimer::singleShot(0, w, [&] {
            closed = w->parentWidget()->close();
            // What the event loop does with a closed window at its next turn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        w->mfgFK_Click();
        QVERIFY(closed);
        QVERIFY(!w);
        QCOMPARE(windows<frmLink>(), 0);
    }
};

QW_TEST_MAIN(TestDiagrams)
#include "tst_diagrams.moc"
