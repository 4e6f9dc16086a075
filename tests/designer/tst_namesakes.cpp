// Tables of one name in several PostgreSQL schemas, in the real main window
// through the real recordset server: the relationships walk, the diagram's
// Add All and Add Linked, the object tree's key marks and the table picker
// each act on and show exactly the table picked, never a namesake.

#include "designer/frmDiagram.h"
#include "designer/frmLink.h"
#include "designer/ucTableMap.h"
#include "editor/frmSQL.h"
#include "editor/ucIconMaker.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/ListView.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "schema/modSchemaStructure.h"
#include "session_state/frmGetSelection.h"
#include "tests/designer/MapContents.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "transfer/MappingMenu.h"
#include "transfer/frmImportFlatFile.h"
#include "viewers/frmGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace shelltest;

namespace {

const QString kDatabase = QStringLiteral("qw_namesakes");

// A table t in four schemas, each with columns of its own so that what a
// window shows tells which t it is (public's mid is no key, its namesakes'
// are); keys between the schemas; a view and a
// materialized view named t; and al_t in public and in app for the search
// path "app, public". One row each, so that every join the program builds
// finds exactly one row.
const char *const kSchema[] = {
    "CREATE SCHEMA \"my schema\"",
    "CREATE SCHEMA \"a.b\"",
    "CREATE SCHEMA \"q\"\"uote\"",
    "CREATE SCHEMA v",
    "CREATE SCHEMA mv",
    "CREATE SCHEMA app",
    "CREATE TABLE public.t (id INTEGER PRIMARY KEY, label VARCHAR(10), mid INTEGER)",
    "CREATE TABLE \"my schema\".t (mid INTEGER PRIMARY KEY, pid INTEGER REFERENCES public.t (id))",
    "CREATE TABLE \"a.b\".t (abid INTEGER PRIMARY KEY, mref INTEGER REFERENCES \"my schema\".t (mid))",
    "CREATE TABLE \"q\"\"uote\".t (qid INTEGER PRIMARY KEY, mid INTEGER REFERENCES \"my schema\".t (mid))",
    "CREATE TABLE \"my schema\".child2 (cid INTEGER PRIMARY KEY, tid INTEGER REFERENCES public.t (id), "
    "mid INTEGER REFERENCES \"my schema\".t (mid))",
    "CREATE VIEW v.t AS SELECT id, label FROM public.t",
    "CREATE MATERIALIZED VIEW mv.t AS SELECT mid, pid FROM \"my schema\".t",
    "CREATE TABLE public.al_t (pub_col INTEGER)",
    "CREATE TABLE app.al_t (app_col INTEGER)",
    "INSERT INTO public.t VALUES (1, 'one', 0)",
    "INSERT INTO \"my schema\".t VALUES (10, 1)",
    "INSERT INTO \"a.b\".t VALUES (100, 10)",
    "INSERT INTO \"q\"\"uote\".t VALUES (1000, 10)",
    "INSERT INTO \"my schema\".child2 VALUES (5, 1, 10)",
};

// The picker's item of exactly this text is chosen; none is cancelled.
void pickExactly(rt::DialogScript &script, const QString &text)
{
    script.answerModal([text](QDialog &dialog) {
        auto &pick = static_cast<frmGetSelection &>(dialog);
        for (int i = 0; i < pick.lvResults->topLevelItemCount(); ++i)
            if (pick.lvResults->topLevelItem(i)->text(0) == text)
                pick.lvResults->setCurrentItem(pick.lvResults->topLevelItem(i));
        if (!pick.lvResults->currentItem() || pick.lvResults->currentItem()->text(0) != text) {
            pick.reject();
            return;
        }
        pick.cmdOK->click();
    });
}

QStringList column(const ctl::HFlexGrid *grid, int col, bool sorted = false)
{
    QStringList out;
    for (int r = 1; r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, col);
    if (sorted)
        out.sort();
    return out;
}

// The middle grid as its header and columns: which table the window shows.
QString shown(const frmLink &w)
{
    return w.mfg->TextMatrix(0, 0) + QStringLiteral(": ") + column(w.mfg, 0).join(QLatin1Char(' '));
}

// Each box as its title and columns, sorted.
QStringList boxes(const ucTableMap &map)
{
    QStringList out = maptest::boxes(map);
    out.sort();
    return out;
}

QStringList conditions(const ucTableMap &map)
{
    QStringList out = map.GetJoinStatement(false).split(QStringLiteral("\r\n AND "), Qt::SkipEmptyParts);
    out.sort();
    return out;
}

} // namespace

class TestNamesakes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_window;

    QAction *item(const char *name) const { return m_window->MenuItem(QString::fromLatin1(name)); }
    ctl::CommandBarButton *button(const char *key) const { return m_window->cb->Button(QString::fromLatin1(key)); }

    // The Table Links command on the table picked.
    frmLink *links(const QString &table)
    {
        rt::DialogScript script;
        pickExactly(script, table);
        item("mnuTableLinks")->trigger();
        return activeWindowOf<frmLink>(*m_window);
    }

    // A new diagram with the table picked (none when empty).
    frmDiagram *diagram(const QString &firstTable)
    {
        rt::DialogScript script;
        pickExactly(script, firstTable);
        item("mnuTableDiagram")->trigger();
        return activeWindowOf<frmDiagram>(*m_window);
    }

private slots:
    void initTestCase()
    {
        QW_REQUIRE_POSTGRES();
        resetState();
        ipc::UseRecordsetServer();
        {
            ado::Connection admin;
            admin.Open(qwtest::postgresConnectionString());
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + kDatabase);
            admin.Execute(QStringLiteral("CREATE DATABASE ") + kDatabase);
            ado::Connection setup;
            setup.Open(qwtest::postgresConnectionString(kDatabase));
            for (const char *sql : kSchema)
                setup.Execute(QString::fromLatin1(sql));
        }
        saveConnections({{QStringLiteral("Namesakes"), qwtest::postgresConnectionString(kDatabase)}});
        m_window = start();
        QVERIFY(m_window);
        QTest::mouseClick(connectionItem(*m_window, QStringLiteral("Namesakes")), Qt::LeftButton);
        QVERIFY(modMain::gConn);
    }

    void cleanup()
    {
        if (!m_window)
            return;
        for (QMdiSubWindow *sub : m_window->mdiArea()->subWindowList())
            if (!qobject_cast<frmSQL *>(sub->widget()))
                sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modMain::gConn->Execute(QStringLiteral("SET search_path TO DEFAULT"));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        modMain::gConn.reset();
    }

    // Each side grid names the related tables whole, and a click walks to
    // exactly the table it names, in whichever schema.
    void relationshipsWalk()
    {
        frmLink *w = links(QStringLiteral("\"my schema\".t"));
        QVERIFY(w);
        QCOMPARE(shown(*w), QStringLiteral("\"my schema\".t: mid pid"));
        QCOMPARE(column(w->mfgPK, 0), QStringList{"t"});
        QCOMPARE(column(w->mfgPK, 2), QStringList{"pid"});
        QCOMPARE(column(w->mfgFK, 0, true),
                 (QStringList{"\"a.b\".t", "\"my schema\".child2", "\"q\"\"uote\".t"}));

        const auto walk = [w](ctl::HFlexGrid *grid, const QString &to) {
            const int row = column(grid, 0).indexOf(to) + 1;
            QVERIFY2(row > 0, qPrintable(to));
            grid->SetRow(row);
            grid == w->mfgPK ? w->mfgPK_Click() : w->mfgFK_Click();
        };
        walk(w->mfgFK, QStringLiteral("\"q\"\"uote\".t"));
        QCOMPARE(shown(*w), QStringLiteral("\"q\"\"uote\".t: qid mid"));
        QCOMPARE(column(w->mfgPK, 0), QStringList{"\"my schema\".t"});
        QCOMPARE(w->mfgFK->Rows(), 1);

        walk(w->mfgPK, QStringLiteral("\"my schema\".t"));
        walk(w->mfgPK, QStringLiteral("t"));
        QCOMPARE(shown(*w), QStringLiteral("t: id label mid"));
        QCOMPARE(column(w->mfgFK, 0, true), (QStringList{"\"my schema\".child2", "\"my schema\".t"}));
        walk(w->mfgFK, QStringLiteral("\"my schema\".child2"));
        QCOMPARE(shown(*w), QStringLiteral("\"my schema\".child2: cid tid mid"));
        QCOMPARE(column(w->mfgPK, 0, true), (QStringList{"\"my schema\".t", "t"}));
        // Every key of the table has its connector.
        int lines = 0;
        for (const frmLink::Shape &s : w->shapes())
            lines += s.kind == frmLink::Shape::Line;
        QCOMPARE(lines, 2);
    }

    // Add All draws every table that takes part in a key, whatever its
    // schema, each join on the columns its key names; Add Linked adds the
    // tables of the picked table's own keys, and again as copies. (The map
    // builds no query here: its tables share the name t.)
    void diagramAddAllAndLinked()
    {
        frmDiagram *d = diagram(QString());
        QVERIFY(d);
        ucTableMap *map = d->TableMap;
        d->ToolBar(button("DTBAll"));
        QCOMPARE(boxes(*map), (QStringList{"\"a.b\".t: abid mref", "\"my schema\".child2: cid tid mid",
                                           "\"my schema\".t: mid pid", "\"q\"\"uote\".t: qid mid", "t: id label mid"}));
        QCOMPARE(conditions(*map), (QStringList{"\"my schema\".t.mid = \"a.b\".t.mref",
                                                "\"my schema\".t.mid = \"my schema\".child2.mid",
                                                "\"my schema\".t.mid = \"q\"\"uote\".t.mid",
                                                "t.id = \"my schema\".child2.tid", "t.id = \"my schema\".t.pid"}));
        QCOMPARE(maptest::joinedRows(*map), QList<int>(5, 1));

        map->ClearMap();
        rt::DialogScript script;
        pickExactly(script, QStringLiteral("\"my schema\".child2"));
        d->ToolBar(button("DTBTable"));
        ctl::ListView *child = map->CurrentLV;
        QVERIFY(child);
        d->ToolBar(button("DTBLinked"));
        QCOMPARE(boxes(*map), (QStringList{"\"my schema\".child2: cid tid mid", "\"my schema\".t: mid pid",
                                           "t: id label mid"}));
        QCOMPARE(conditions(*map), (QStringList{"\"my schema\".child2.mid = \"my schema\".t.mid",
                                                "\"my schema\".child2.tid = t.id"}));
        QCOMPARE(maptest::joinedRows(*map), QList<int>(2, 1));
        // Once more from the same box: a copy of each.
        map->CurrentLV = child;
        d->ToolBar(button("DTBLinked"));
        QCOMPARE(boxes(*map), (QStringList{"\"my schema\".child2: cid tid mid", "\"my schema\".t: mid pid",
                                           "\"my schema\".t_Copy1: mid pid", "t: id label mid",
                                           "t_Copy1: id label mid"}));
        QCOMPARE(maptest::joinedRows(*map), QList<int>(4, 1));
    }

    // Expanding a table marks the keys of that table, not those of its
    // namesakes in other schemas.
    void objectTreeKeyMarks()
    {
        frmSQL *editor = firstWindowOf<frmSQL>(*m_window);
        QVERIFY(editor);
        const auto image = [editor](const QString &key) {
            const QTreeWidgetItem *n = modMain::FindNode(editor->tv, key);
            return n ? editor->imDB->IL->Key(n->data(0, modMain::kNodeImageRole).toInt()) : QStringLiteral("none");
        };
        const struct {
            const char *table;
            QStringList marks; // column:image, in order
        } tables[] = {
            {"t", {"id:PN", "label:BA", "mid:BN"}},
            {"\"my schema\".t", {"mid:PN", "pid:FN"}},
            {"\"q\"\"uote\".t", {"qid:PN", "mid:FN"}},
            {"\"a.b\".t", {"abid:PN", "mref:FN"}},
            {"\"my schema\".child2", {"cid:PN", "tid:FN", "mid:FN"}},
            {"v.t", {"id:BN", "label:BA"}},
        };
        for (const auto &t : tables) {
            const QString table = QString::fromLatin1(t.table);
            QTreeWidgetItem *node = modMain::FindNode(editor->tv, table);
            QVERIFY2(node, t.table);
            node->setExpanded(true);
            QTRY_VERIFY_WITH_TIMEOUT(node->data(0, modMain::kNodeTagRole).toString().endsWith(QLatin1Char(' ')), 20000);
            QStringList marks;
            for (int i = 0; i < node->childCount(); ++i)
                marks << node->child(i)->text(0) + QLatin1Char(':') +
                             image(table + QLatin1Char('-') + node->child(i)->text(0));
            QCOMPARE(marks, t.marks);
        }
    }

    // Under the path "app, public" the picker names public's al_t with its
    // schema, and every command on the pick reads that table, not app's.
    void pickOffTheDefaultSchema()
    {
        modMain::gConn->Execute(QStringLiteral("SET search_path TO app, public"));
        const QString picked = QStringLiteral("\"public\".al_t");

        {
            rt::DialogScript script;
            pickExactly(script, picked);
            item("mnuTableFields")->trigger();
            const frmGrid *grid = activeWindowOf<frmGrid>(*m_window);
            QVERIFY(grid);
            QCOMPARE(grid->windowTitle(), QStringLiteral("Table \"public\".al_t Fields"));
            QCOMPARE(grid->lvResults->ListItemCount(), 1);
        }
        QCOMPARE(shown(*links(picked)), QStringLiteral("\"public\".al_t: pub_col"));
        QCOMPARE(boxes(*diagram(picked)->TableMap), QStringList{"\"public\".al_t: pub_col"});

        // The flat-file import maps and writes the columns of the table picked.
        const QString file = m_dir.filePath(QStringLiteral("al_t.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("pub_col\n7\n");
        out.close();
        frmImportFlatFile dlg;
        dlg.show();
        dlg.cmbDilimiter->setEditText(QStringLiteral(","));
        rt::DialogScript script;
        pickExactly(script, picked);
        dlg.cmdGetTables->click();
        QCOMPARE(dlg.txtTable->text(), picked);
        QCOMPARE(dlg.TableTag, QStringLiteral("pub_col"));
        dlg.txtFileName->setText(file);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.txtFileName, &leave);
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).value(0).text,
                 QStringLiteral("Import complete. 1 record written, 0 rejected, 0 values left out."));
        const ado::RecordsetPtr written = modMain::gConn->Execute(QStringLiteral("SELECT pub_col FROM public.al_t"));
        QCOMPARE(written->Fields().Item(0).Value().toInt(), 7);
        QCOMPARE(modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM app.al_t"))->Fields().Item(0).Value().toInt(), 0);
    }
};

QW_TEST_MAIN(TestNamesakes)
#include "tst_namesakes.moc"
