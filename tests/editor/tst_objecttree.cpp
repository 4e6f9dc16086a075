// The SQL editor's object tree on real databases through the recordset
// server: what the load shows, the column details that arrive when a table
// is expanded, tool tips, the object menus, copy, the search, and the
// history group of the side bar.

#include "editor/ObjectMenuHook.h"
#include "editor/frmFind.h"
#include "editor/ucIconMaker.h"
#include "platform/ado/Connection.h"
#include "platform/controls/ImageList.h"
#include "platform/ipc/clsFieldDef.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/ShellEvents.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"
#include "tests/editor/EditorFrame.h"
#include "tests/support/RecordsetServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

using modMain::kNodeImageRole;
using modMain::kNodeTagRole;

// A schema with keys of every kind: orders refer to customers, an order's
// extra row is keyed by the order it belongs to (a primary key that is also
// a foreign key), two tables without keys share a column name, one view.
QStringList schema(bool pg)
{
    QStringList sql;
    if (pg)
        sql << QStringLiteral("CREATE SCHEMA qw_tree") << QStringLiteral("SET search_path TO qw_tree, public");
    sql << QStringLiteral("CREATE TABLE qw_customers (id INTEGER PRIMARY KEY, name VARCHAR(40))")
        << QStringLiteral("CREATE TABLE qw_orders (id INTEGER PRIMARY KEY, amount NUMERIC(18,2), placed DATE, "
                          "customer_id INTEGER REFERENCES qw_customers(id), note VARCHAR(50))")
        << QStringLiteral("CREATE TABLE qw_order_extra (order_id INTEGER PRIMARY KEY REFERENCES qw_orders(id), "
                          "memo VARCHAR(10))")
        << QStringLiteral("CREATE TABLE qw_plain (v NUMERIC(18,2))")
        << QStringLiteral("CREATE TABLE qw_dated (v DATE)")
        << QStringLiteral("CREATE VIEW qw_order_view AS SELECT id, amount FROM qw_orders");
    if (pg)
        sql << QStringLiteral("CREATE FUNCTION qw_tree.qw_double(x integer) RETURNS integer AS 'SELECT 2 * x' "
                              "LANGUAGE sql");
    return sql;
}

QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

QTreeWidgetItem *child(QTreeWidgetItem *node, const QString &text)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

} // namespace

class TestObjectTree : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Frame> m_frame;
    frmSQL *m_editor = nullptr;
    int m_db = 0;

    struct MenuCall {
        QString menu, tag, object;
    };
    QList<MenuCall> m_menus;

    // Opens the backend's schema and an editor on it in a main window.
    bool open(const QString &backend)
    {
        const bool pg = backend == QLatin1String("postgres");
        if (pg) {
            // The tree lists every schema's objects, and other test programs
            // create tables in the shared database while this one runs.
            if (!modMain::OpenConnection(qwtest::postgresConnectionString()))
                return false;
            modMain::gConn->Execute(QStringLiteral("DROP DATABASE IF EXISTS qw_objtree"));
            modMain::gConn->Execute(QStringLiteral("CREATE DATABASE qw_objtree"));
        }
        const QString cs = pg ? qwtest::postgresConnectionString(QStringLiteral("qw_objtree"))
                              : qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("tree%1.db").arg(++m_db)));
        if (!modMain::OpenConnection(cs))
            return false;
        for (const QString &sql : schema(pg))
            modMain::gConn->Execute(sql);
        m_frame = std::make_unique<Frame>();
        m_editor = m_frame->openEditor(QString(), QString());
        return true;
    }

    QTreeWidgetItem *node(const QString &key) const { return modMain::FindNode(m_editor->tv, key); }
    QString imageKey(const QTreeWidgetItem *n) const
    {
        return m_editor->imDB->IL->Key(n->data(0, kNodeImageRole).toInt());
    }
    QString tipOver(QTreeWidgetItem *n) const
    {
        m_editor->tv->scrollToItem(n);
        const QPoint at = m_editor->tv->visualItemRect(n).center();
        QMouseEvent move(QEvent::MouseMove, at, m_editor->tv->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_editor->tv->viewport(), &move);
        return m_editor->tv->toolTip();
    }
    void rightClick(QTreeWidgetItem *n)
    {
        QPoint at(2, m_editor->tv->viewport()->height() - 2);
        if (n) {
            m_editor->tv->scrollToItem(n);
            at = m_editor->tv->visualItemRect(n).center();
        }
        QTest::mouseClick(m_editor->tv->viewport(), Qt::RightButton, {}, at);
    }
    // Expands a table or view and waits until its columns are decorated.
    bool expandAndWait(QTreeWidgetItem *n)
    {
        n->setExpanded(true);
        return QTest::qWaitFor([n] { return n->data(0, kNodeTagRole).toString().endsWith(QLatin1Char(' ')); }, 20000);
    }
    int pendingRequests() const { return int(m_editor->findChildren<halyard::clsFieldDef *>().size()); }

private slots:
    void initTestCase()
    {
        objectmenus::SetPopper([this](const QString &menu, const QString &tag, const QString &object, const QPoint &) {
            m_menus.append({menu, tag, object});
        });
    }
    void cleanup()
    {
        m_frame.reset();
        m_editor = nullptr;
        if (modMain::gConn && modMain::gConn->ConnectionString() == qwtest::postgresConnectionString())
            modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_tree CASCADE"));
        modMain::gConn.reset();
        m_menus.clear();
    }

    // Four folders with their objects and counts, the total at the end; the
    // folders the load expands show the open picture.
    void loadShowsFoldersObjectsAndCounts_data() { qwtest::addBackendRows(); }
    void loadShowsFoldersObjectsAndCounts()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        QStringList status;
        const QMetaObject::Connection listening = QObject::connect(
            &ShellEvents::instance(), &ShellEvents::StatusText, this, [&](const QString &text) { status << text; });
        const auto stopListening = qScopeGuard([&] { QObject::disconnect(listening); });
        QVERIFY(open(backend));
        QTreeWidget *tv = m_editor->tv;
        const QStringList roots = {QStringLiteral("Tables"), QStringLiteral("Views"), QStringLiteral("Procedures"),
                                   QStringLiteral("Functions")};
        QCOMPARE(tv->topLevelItemCount(), 5);
        long long total = 0;
        const QStringList captions = {QStringLiteral("Table Count = "), QStringLiteral("View Count = "),
                                      QStringLiteral("Procedure Count = "), QStringLiteral("Function Count = ")};
        for (int i = 0; i < 4; ++i) {
            QTreeWidgetItem *folder = tv->topLevelItem(i);
            QCOMPARE(folder->text(0), roots.at(i));
            const long long count = folder->data(0, kNodeTagRole).toLongLong();
            QCOMPARE(count, folder->childCount() - 1);
            QTreeWidgetItem *last = folder->child(folder->childCount() - 1);
            QCOMPARE(last->text(0), captions.at(i) + QString::number(count));
            QVERIFY(last->font(0).bold());
            QCOMPARE(imageKey(folder), i < 2 ? QStringLiteral("O") : QStringLiteral("C"));
            QCOMPARE(folder->isExpanded(), i < 2);
            total += count;
        }
        QTreeWidgetItem *sum = tv->topLevelItem(4);
        QCOMPARE(sum->text(0), QStringLiteral("System Object Count = %1").arg(total));
        QVERIFY(sum->font(0).bold());
        QVERIFY(!sum->data(0, kNodeImageRole).isValid());
        QCOMPARE(tv->topLevelItem(0)->data(0, kNodeTagRole).toLongLong(), 5);
        QCOMPARE(tv->topLevelItem(1)->data(0, kNodeTagRole).toLongLong(), 1);
        if (backend == QLatin1String("postgres"))
            QVERIFY(child(tv->topLevelItem(3), QStringLiteral("qw_double")));

        QCOMPARE(imageKey(node(QStringLiteral("qw_orders"))), QStringLiteral("T"));
        QCOMPARE(imageKey(node(QStringLiteral("qw_order_view"))), QStringLiteral("V"));
        QTreeWidgetItem *amount = node(QStringLiteral("qw_orders-amount"));
        QCOMPARE(imageKey(amount), QStringLiteral("F"));
        QCOMPARE(childTexts(node(QStringLiteral("qw_orders"))),
                 (QStringList{"id", "amount", "placed", "customer_id", "note"}));
        // A column shows no tip until its details have arrived.
        QCOMPARE(tipOver(amount), QString());
        QCOMPARE(tipOver(node(QStringLiteral("qw_orders"))), QStringLiteral("5"));
        QVERIFY(!m_editor->PB->isVisible());
        const QStringList steps = {QStringLiteral("Loading Tables..."), QStringLiteral("Loading Views..."),
                                   QStringLiteral("Loading Procedures..."), QStringLiteral("Loading Functions...")};
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(status.indexOf(steps.at(i - 1)) < status.indexOf(steps.at(i)));
        QVERIFY(status.indexOf(steps.first()) >= 0);
        QCOMPARE(status.last(), QString());
    }

    // Without a connection the tree stays empty and says nothing.
    void withoutConnectionTheTreeStaysEmpty()
    {
        QStringList status;
        const QMetaObject::Connection listening = QObject::connect(
            &ShellEvents::instance(), &ShellEvents::StatusText, this, [&](const QString &text) { status << text; });
        const auto stopListening = qScopeGuard([&] { QObject::disconnect(listening); });
        m_frame = std::make_unique<Frame>();
        m_editor = m_frame->openEditor(QString(), QString());
        QCOMPARE(m_editor->tv->topLevelItemCount(), 0);
        QVERIFY(!m_editor->PB->isVisible());
        QVERIFY(status.isEmpty());
    }

    // The first expansion of a table asks once for its columns; the answer
    // marks the keys, the types and the tool tips; later expansions ask
    // nothing.
    void expansionDecoratesColumns_data() { qwtest::addBackendRows(); }
    void expansionDecoratesColumns()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        QVERIFY(open(backend));
        QTreeWidgetItem *orders = node(QStringLiteral("qw_orders"));
        orders->setExpanded(true);
        QCOMPARE(pendingRequests(), 1);
        orders->setExpanded(false);
        orders->setExpanded(true);
        QCOMPARE(pendingRequests(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(orders->data(0, kNodeTagRole).toString().endsWith(QLatin1Char(' ')), 20000);
        QCOMPARE(orders->data(0, kNodeTagRole).toString(), QStringLiteral("5 "));
        QCOMPARE(orders->childCount(), 5);

        struct Expect {
            const char *key, *image, *tip;
            bool bold, foreign;
        };
        // The drivers report a whole number as a four-byte Integer and a
        // date as a database date; PostgreSQL's reports its text as wide.
        const char *text = backend == QLatin1String("postgres") ? "Variable Length WChar(50)"
                                                                  : "Variable Length Character(50)";
        const Expect expected[] = {
            {"qw_orders-id", "PN", "Integer(4)", true, false},
            {"qw_orders-amount", "BN", "Numeric(18,2)", false, false},
            {"qw_orders-placed", "BD", "Database Date", false, false},
            {"qw_orders-customer_id", "FN", "Integer(4)", false, true},
            {"qw_orders-note", "BA", text, false, false},
        };
        for (const Expect &e : expected) {
            QTreeWidgetItem *column = node(QString::fromLatin1(e.key));
            QVERIFY2(column, e.key);
            QCOMPARE(imageKey(column), QString::fromLatin1(e.image));
            QCOMPARE(tipOver(column), QString::fromLatin1(e.tip));
            QCOMPARE(column->font(0).bold(), e.bold);
            QCOMPARE(column->foreground(0).color() == QColor(206, 234, 255), e.foreign);
        }
        // Over empty space the tip stays.
        QMouseEvent move(QEvent::MouseMove, QPoint(2, m_editor->tv->viewport()->height() - 2), QPointF(), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_editor->tv->viewport(), &move);
        QCOMPARE(m_editor->tv->toolTip(), QString::fromLatin1(text));

        // A key column that is also a foreign key: bold, coloured, "F".
        QVERIFY(expandAndWait(node(QStringLiteral("qw_order_extra"))));
        QTreeWidgetItem *both = node(QStringLiteral("qw_order_extra-order_id"));
        QVERIFY(both->font(0).bold());
        QCOMPARE(both->foreground(0).color(), QColor(206, 234, 255));
        QCOMPARE(imageKey(both), QStringLiteral("FN"));

        orders->setExpanded(false);
        orders->setExpanded(true);
        QCOMPARE(pendingRequests(), 0);

        // A view's columns are read as a table's are.
        QVERIFY(expandAndWait(node(QStringLiteral("qw_order_view"))));
        QCOMPARE(tipOver(node(QStringLiteral("qw_order_view-amount"))), QStringLiteral("Numeric(18,2)"));
    }

    // Two tables expanded before either answer has arrived: each asks once
    // and each answer decorates its own table, though both name their
    // column v.
    void quickExpansionsEachGetTheirOwnColumns()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        QTreeWidgetItem *plain = node(QStringLiteral("qw_plain"));
        QTreeWidgetItem *dated = node(QStringLiteral("qw_dated"));
        plain->setExpanded(true);
        dated->setExpanded(true);
        QCOMPARE(pendingRequests(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(pendingRequests() == 0, 20000);
        for (QTreeWidgetItem *table : {plain, dated}) {
            QCOMPARE(table->data(0, kNodeTagRole).toString(), QStringLiteral("1 "));
            QCOMPARE(childTexts(table), QStringList{QStringLiteral("v")});
        }
        QCOMPARE(imageKey(plain->child(0)), QStringLiteral("BN"));
        QCOMPARE(tipOver(plain->child(0)), QStringLiteral("Numeric(18,2)"));
        QCOMPARE(imageKey(dated->child(0)), QStringLiteral("BD"));
        QCOMPARE(tipOver(dated->child(0)), QStringLiteral("Database Date"));
    }

    // A reload while an answer is on its way drops the answer: the new tree
    // asks again when its table is expanded.
    void reloadDropsAnswersOfTheOldTree()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        node(QStringLiteral("qw_plain"))->setExpanded(true);
        m_editor->RefreshForm(QString());
        QCOMPARE(pendingRequests(), 0);
        QTreeWidgetItem *plain = node(QStringLiteral("qw_plain"));
        QVERIFY(!plain->data(0, kNodeTagRole).toString().endsWith(QLatin1Char(' ')));
        QVERIFY(expandAndWait(plain));
        QCOMPARE(imageKey(plain->child(0)), QStringLiteral("BN"));
    }

    // The right button offers the main window's menu of the node's object
    // kind, with tables and views named in the menu's Tag; folders, counts,
    // columns and empty space offer nothing.
    void menusOnlyOverObjects()
    {
        QW_REQUIRE_POSTGRES();
        QVERIFY(open(QStringLiteral("postgres")));
        rightClick(node(QStringLiteral("qw_orders")));
        rightClick(node(QStringLiteral("qw_order_view")));
        rightClick(node(QStringLiteral("qw_double")));
        QCOMPARE(m_menus.size(), 3);
        QCOMPARE(m_menus.at(0).menu, QStringLiteral("mnuDBTables"));
        QCOMPARE(m_menus.at(0).tag, QStringLiteral("mnuDBTables"));
        QCOMPARE(m_menus.at(0).object, QStringLiteral("qw_orders"));
        QCOMPARE(m_menus.at(1).menu, QStringLiteral("mnuView"));
        QCOMPARE(m_menus.at(1).tag, QStringLiteral("mnuViews"));
        QCOMPARE(m_menus.at(1).object, QStringLiteral("qw_order_view"));
        QCOMPARE(m_menus.at(2).menu, QStringLiteral("mnuProcedureGrp"));
        QCOMPARE(m_menus.at(2).tag, QString());

        QTreeWidgetItem *tables = node(QStringLiteral("Tables"));
        for (QTreeWidgetItem *silent :
             {tables, tables->child(tables->childCount() - 1), node(QStringLiteral("qw_orders-amount")),
              m_editor->tv->topLevelItem(4), static_cast<QTreeWidgetItem *>(nullptr)})
            rightClick(silent);
        QCOMPARE(m_menus.size(), 3);
        // The left button selects, and opens no menu either.
        QTest::mouseClick(m_editor->tv->viewport(), Qt::LeftButton, {},
                          m_editor->tv->visualItemRect(node(QStringLiteral("qw_orders"))).center());
        QCOMPARE(m_editor->tv->currentItem(), node(QStringLiteral("qw_orders")));
        QCOMPARE(m_menus.size(), 3);
    }

    // Ctrl then C copies the selected node's text, once per press of Ctrl;
    // C alone copies nothing.
    void ctrlCCopiesTheNodeOncePerCtrl()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        QTreeWidget *tv = m_editor->tv;
        tv->setFocus();
        tv->setCurrentItem(node(QStringLiteral("qw_customers")));
        // Key by key, as the keyboard sends them: Ctrl goes down once.
        auto send = [tv](QEvent::Type type, int key) {
            const Qt::KeyboardModifiers mods =
                key == Qt::Key_Control && type == QEvent::KeyRelease ? Qt::NoModifier : Qt::ControlModifier;
            QKeyEvent event(type, key, mods, key == Qt::Key_C ? QStringLiteral("c") : QString());
            QApplication::sendEvent(tv, &event);
        };
        rt::ClipboardSetText(QStringLiteral("before"));
        QTest::keyClick(tv, Qt::Key_C);
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("before"));
        tv->setCurrentItem(node(QStringLiteral("qw_customers")));
        send(QEvent::KeyPress, Qt::Key_Control);
        send(QEvent::KeyPress, Qt::Key_C);
        send(QEvent::KeyRelease, Qt::Key_C);
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("qw_customers"));
        rt::ClipboardSetText(QStringLiteral("again"));
        send(QEvent::KeyPress, Qt::Key_C);
        send(QEvent::KeyRelease, Qt::Key_C);
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("again"));
        send(QEvent::KeyRelease, Qt::Key_Control);
        send(QEvent::KeyPress, Qt::Key_Control);
        send(QEvent::KeyPress, Qt::Key_C);
        send(QEvent::KeyRelease, Qt::Key_C);
        send(QEvent::KeyRelease, Qt::Key_Control);
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("qw_customers"));
    }

    // Find in the tree (the tree has the focus): wildcards around the text,
    // each match selected in turn, from the top again after the last, until
    // the dialog is cancelled; exact matches whole names. A search that
    // finds nothing says so and leaves the first node selected.
    void findInTree_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("part of names") << "ORDER_" << false << false
                                       << QStringList{"qw_order_extra", "order_id", "qw_order_view"};
        QTest::newRow("exact") << "QW_PLAIN" << true << false << QStringList{"qw_plain"};
        QTest::newRow("exact with case") << "QW_PLAIN" << true << true << QStringList{};
        QTest::newRow("wildcards") << "qw_?ated" << true << false << QStringList{"qw_dated"};
        QTest::newRow("counts last") << "Count =" << false << false
                                     << QStringList{"Table Count = 5", "View Count = 1", "Procedure Count = 0",
                                                    "Function Count = 0", "System Object Count = 6"};
    }
    void findInTree()
    {
        QFETCH(QString, criteria);
        QFETCH(bool, exact);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, found);
        QVERIFY(open(QStringLiteral("sqlite")));
        m_editor->tv->setFocus();
        m_editor->tv->setCurrentItem(node(QStringLiteral("Tables")));
        QStringList selected;
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &find = static_cast<frmFind &>(dialog);
            find.cmbCri->setEditText(criteria);
            find.chkExact->setChecked(exact);
            find.chkCase->setChecked(caseSensitive);
            find.cmdFind->click();
        });
        for (int i = 0; i <= found.size() && !found.isEmpty(); ++i)
            script.answerModal([&, i](QDialog &dialog) {
                selected << m_editor->tv->currentItem()->text(0);
                auto &find = static_cast<frmFind &>(dialog);
                // The dialog comes back as it was left.
                QCOMPARE(find.cmbCri->currentText(), criteria);
                (i < found.size() ? find.cmdFind : find.cmdCancel)->click();
            });
        if (found.isEmpty())
            script.answerMsgBox(rt::vbOK);
        m_editor->mnuFind();
        QCOMPARE(script.pendingAnswers(), 0);
        if (found.isEmpty()) {
            const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().text, QStringLiteral("No match has been found."));
            QCOMPARE(boxes.first().title, QStringLiteral("Find"));
            QCOMPARE(boxes.first().icon(), int(rt::vbInformation));
            QCOMPARE(m_editor->tv->currentItem(), m_editor->tv->topLevelItem(0));
        } else {
            QCOMPARE(selected, found + found.mid(0, 1));
            QVERIFY(script.prompts(rt::PromptKind::MessageBox).isEmpty());
        }
    }

    // Expanded tables and views are listed once each in the side bar's
    // history group while the editor is active; an entry selects and
    // expands its node. With more than the bar's own two groups the history
    // goes third.
    void historyGroup()
    {
        QVERIFY(open(QStringLiteral("sqlite")));
        ctl::ExplorerBar *eb = m_frame->eb;
        eb->AddGroup(QStringLiteral("CONNS"), QStringLiteral("Connections"));
        eb->AddGroup(QStringLiteral("TOOLS"), QStringLiteral("Tool Bar"));
        // The server's catalogue, which history entries are made with, is
        // there once it has read one definition.
        QVERIFY(expandAndWait(node(QStringLiteral("qw_customers"))));
        QVERIFY(expandAndWait(node(QStringLiteral("qw_orders"))));
        QVERIFY(expandAndWait(node(QStringLiteral("qw_order_view"))));
        node(QStringLiteral("qw_orders"))->setExpanded(false);
        node(QStringLiteral("qw_orders"))->setExpanded(true);
        ctl::ExplorerBarGroup *history = eb->Group(QStringLiteral("DYNA"));
        QVERIFY(history);
        QCOMPARE(history->Title(), QStringLiteral("History Bar"));
        QCOMPARE(eb->GroupAt(2), history);
        QStringList captions;
        for (int i = 0; i < history->ItemCount(); ++i)
            captions << history->ItemAt(i)->Caption();
        QCOMPARE(captions.mid(captions.size() - 2), (QStringList{"qw_orders", "qw_order_view"}));
        QCOMPARE(captions.count(QStringLiteral("qw_orders")), 1);

        // With a log group below them, the history goes before the log.
        eb->RemoveGroup(QStringLiteral("DYNA"));
        eb->AddGroup(QStringLiteral("LOG"), QStringLiteral("Log"));
        QVERIFY(expandAndWait(node(QStringLiteral("qw_plain"))));
        QCOMPARE(eb->GroupAt(2), eb->Group(QStringLiteral("DYNA")));
        QCOMPARE(eb->GroupAt(3), eb->Group(QStringLiteral("LOG")));

        // A table named as a command of another group still gets its entry.
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE RUN (x INTEGER)"));
        eb->Group(QStringLiteral("TOOLS"))->AddItem(QStringLiteral("RUN"), QStringLiteral("Run"));
        m_editor->RefreshForm(QString());
        QVERIFY(expandAndWait(node(QStringLiteral("RUN"))));
        ctl::ExplorerBarGroup *group = eb->Group(QStringLiteral("DYNA"));
        QVERIFY(group);
        ctl::ExplorerBarItem *run = group->ItemAt(group->ItemCount() - 1);
        QCOMPARE(run->Caption(), QStringLiteral("RUN"));

        // An entry brings its node back into view, selected and expanded.
        node(QStringLiteral("RUN"))->setExpanded(false);
        m_editor->tv->setCurrentItem(node(QStringLiteral("Views")));
        m_editor->DynaMenuItemClick(run);
        QCOMPARE(m_editor->tv->currentItem(), node(QStringLiteral("RUN")));
        QVERIFY(node(QStringLiteral("RUN"))->isExpanded());

        // Deactivation takes the group away.
        m_editor->Form_Deactivate();
        QVERIFY(!eb->Group(QStringLiteral("DYNA")));
    }
};

QW_SERVER_TEST_MAIN(TestObjectTree)
#include "tst_objecttree.moc"
