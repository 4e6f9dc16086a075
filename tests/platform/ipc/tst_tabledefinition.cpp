// The table definition reader through the real recordset server: key roles
// of composite primary keys and foreign keys, the caller's token, and the
// program's own column collection that resolves types in the server.

#include "tests/support/QwTest.h"

#include "platform/ado/Connection.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/ipc/clsFieldDef.h"

using halyard::clsFieldDef;
using halyard::clsFields;
using halyard::FieldsPtr;

namespace {

struct Definitions {
    explicit Definitions(clsFieldDef &reader)
    {
        QObject::connect(&reader, &clsFieldDef::GotTableDefinition, &reader,
                         [this](FieldsPtr fields, const QVariant &node) { received.append({fields, node}); });
    }
    QVector<std::pair<FieldsPtr, QVariant>> received;
};

// "name:PK,FK,FKTable" for each column, in order.
QStringList describe(const clsFields &fields)
{
    QStringList out;
    fields.forEach([&out](const halyard::clsField &f) {
        out.append(QStringLiteral("%1:%2%3%4").arg(f.Name.toLower(), f.PK ? QStringLiteral("P") : QString(),
                                                   f.FK ? QStringLiteral("F") : QString(), f.FKTable.toLower()));
    });
    return out;
}

} // namespace

class TestTableDefinition : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        ipc::UseRecordsetServer();
    }

    // Runs first, while the server has read no definition yet.
    void ownCollectionNeedsTheServersCatalogue()
    {
        clsFields history;
        try {
            history.Add(QStringLiteral("orders"), 131, QStringLiteral("T-orders"));
            QFAIL("the server has no catalogue before its first table definition");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), 91L);
        }
        QCOMPARE(history.Count(), 0);

        auto conn = open(QStringLiteral("sqlite"));
        clsFieldDef reader;
        reader.GetTableFieldCOL(conn, QStringLiteral("no_such_table"));

        halyard::clsField &entry = history.Add(QStringLiteral("orders"), 131, QStringLiteral("T-orders"));
        entry.FKTable = QStringLiteral("T-orders");
        QCOMPARE(history.Item(QStringLiteral("t-ORDERS")).FKTable, QStringLiteral("T-orders"));
        QCOMPARE(history.Item(1).FieldType.ShortName, QStringLiteral("Numeric"));
        QCOMPARE(history.Add(QStringLiteral("x"), 201).FieldType.Name, QStringLiteral("UnKnown"));
        QVERIFY_THROWS_EXCEPTION(rt::Error, history.Add(QStringLiteral("again"), 131, QStringLiteral("T-ORDERS")));
        QCOMPARE(history.Count(), 2);
        history.Remove(QStringLiteral("T-orders"));
        QCOMPARE(history.Count(), 1);
        QVERIFY_THROWS_EXCEPTION(rt::Error, history.Remove(QStringLiteral("T-orders")));
        QVERIFY_THROWS_EXCEPTION(rt::Error, history.Item(5));
    }

    void keyRoles_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        for (const char *backend : {"sqlite", "postgres"}) {
            QTest::addRow("%s composite primary key, referenced", backend)
                << backend << "parent" << QStringList{"a:P", "b:P", "label:"};
            QTest::addRow("%s foreign keys", backend)
                << backend << "child" << QStringList{"id:P", "pa:Fchild", "pb:Fchild", "note:"};
            QTest::addRow("%s key column that is also a foreign key", backend)
                << backend << "both" << QStringList{"pa:PFboth", "pb:Fboth", "x:P"};
            QTest::addRow("%s referenced column outside the primary key", backend)
                << backend << "uq" << QStringList{"k:P", "code:P"};
            QTest::addRow("%s self reference marks only the referenced side", backend)
                << backend << "tree" << QStringList{"id:P", "parent_id:"};
            QTest::addRow("%s no keys", backend) << backend << "plain" << QStringList{"v:", "w:"};
            QTest::addRow("%s missing table", backend) << backend << "no_such_table" << QStringList{};
        }
    }
    void keyRoles()
    {
        QFETCH(QString, backend);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        auto conn = open(backend);
        const QString qualified = backend == QLatin1String("postgres") ? prefix() + table : table;
        clsFieldDef reader;
        Definitions got(reader);
        const QVariant node = QVariant::fromValue(reinterpret_cast<quintptr>(&got));
        reader.GetTableFieldDef(conn, qualified, node);
        QVERIFY(got.received.isEmpty());
        QTRY_COMPARE(got.received.size(), 1);
        QCOMPARE(got.received.at(0).second, node);
        const clsFields &fields = *got.received.at(0).first;
        QStringList described = describe(fields);
        described.replaceInStrings(prefix(), QString());
        QCOMPARE(described, expected);
        fields.forEach([](const halyard::clsField &f) { QVERIFY(!f.Nullable); });
    }

    void typesAndSizes()
    {
        auto conn = open(QStringLiteral("sqlite"));
        clsFieldDef reader;
        Definitions got(reader);
        reader.GetTableFieldDef(conn, QStringLiteral("child"), QStringLiteral("node"));
        QTRY_COMPARE(got.received.size(), 1);
        const clsFields &fields = *got.received.at(0).first;
        // Looked up by name in any letter case.
        const halyard::clsField &note = fields.Item(QStringLiteral("NOTE"));
        QCOMPARE(note.FieldType.Category, QStringLiteral("A"));
        QVERIFY(note.FieldType.RequiresSizeDefinition);
        QCOMPARE(note.DefinedSize, 20);
        QCOMPARE(fields.Item(QStringLiteral("Id")).FieldType.Category, QStringLiteral("N"));
    }

    void tokenOfTheLatestCallComesBackWithEveryAnswer()
    {
        auto conn = open(QStringLiteral("sqlite"));
        clsFieldDef reader;
        Definitions got(reader);
        reader.GetTableFieldDef(conn, QStringLiteral("parent"), QStringLiteral("first node"));
        reader.GetTableFieldDef(conn, QStringLiteral("plain"), QStringLiteral("second node"));
        QTRY_COMPARE(got.received.size(), 2);
        QCOMPARE(got.received.at(0).second.toString(), QStringLiteral("second node"));
        QCOMPARE(got.received.at(1).second.toString(), QStringLiteral("second node"));
        QCOMPARE(got.received.at(0).first->Count(), 3);
        QCOMPARE(got.received.at(1).first->Count(), 2);
    }

    void namesAreQuotedWhole()
    {
        auto conn = open(QStringLiteral("sqlite"));
        clsFieldDef reader;
        Definitions got(reader);
        reader.GetTableFieldDef(conn, QStringLiteral("odd name"), 1);
        reader.GetTableFieldDef(conn, QStringLiteral("[odd name]"), 2);
        QTRY_COMPARE(got.received.size(), 2);
        QCOMPARE(describe(*got.received.at(0).first), QStringList{"c:P"});
        // Brackets typed around a name are part of it: no such table.
        QCOMPARE(describe(*got.received.at(1).first), QStringList{});
    }

    void cleanupTestCase()
    {
        if (!m_pgReady)
            return;
        auto conn = open(QStringLiteral("postgres"));
        for (const char *table : {"both", "child", "uqref", "uq", "tree", "plain", "parent"})
            conn->Execute(QStringLiteral("DROP TABLE %1%2").arg(prefix(), QLatin1String(table)));
    }

private:
    QString prefix() const { return QStringLiteral("td%1_").arg(QCoreApplication::applicationPid()); }

    std::shared_ptr<ado::Connection> open(const QString &backend)
    {
        auto conn = std::make_shared<ado::Connection>();
        if (backend == QLatin1String("postgres")) {
            conn->Open(qwtest::postgresConnectionString());
            if (!m_pgReady) {
                createTables(*conn, prefix());
                m_pgReady = true;
            }
        } else {
            if (m_db.isEmpty()) {
                m_db = qwtest::copySampleDb(m_dir.path());
                conn->Open(qwtest::sqliteConnectionString(m_db));
                createTables(*conn, QString());
                conn->Execute(QStringLiteral("CREATE TABLE [odd name] (c INTEGER PRIMARY KEY)"));
            } else {
                conn->Open(qwtest::sqliteConnectionString(m_db));
            }
        }
        return conn;
    }

    static void createTables(ado::Connection &conn, const QString &p)
    {
        const QStringList statements = {
            "CREATE TABLE %1parent (a INTEGER NOT NULL, b INTEGER NOT NULL, label VARCHAR(10), PRIMARY KEY (a, b))",
            "CREATE TABLE %1child (id INTEGER PRIMARY KEY, pa INTEGER, pb INTEGER, note VARCHAR(20), "
            "FOREIGN KEY (pa, pb) REFERENCES %1parent (a, b))",
            "CREATE TABLE %1both (pa INTEGER NOT NULL, pb INTEGER, x INTEGER NOT NULL, PRIMARY KEY (pa, x), "
            "FOREIGN KEY (pa, pb) REFERENCES %1parent (a, b))",
            "CREATE TABLE %1uq (k INTEGER PRIMARY KEY, code INTEGER UNIQUE)",
            "CREATE TABLE %1uqref (code INTEGER REFERENCES %1uq (code))",
            "CREATE TABLE %1tree (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES %1tree (id))",
            "CREATE TABLE %1plain (v INTEGER, w VARCHAR(5))",
        };
        for (const QString &sql : statements)
            conn.Execute(sql.arg(p));
    }

    QTemporaryDir m_dir;
    QString m_db;
    bool m_pgReady = false;
};

QW_TEST_MAIN(TestTableDefinition)
#include "tst_tabledefinition.moc"
