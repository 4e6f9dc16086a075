// The table map on PostgreSQL with two schemas that hold a table of the
// same name: a box shows the table its name stands for, a key's table of
// another schema than the default one is named with its schema, and the
// keys of one schema's table join nothing to its namesake.

#include "tests/designer/MapContents.h"
#include "tests/support/RecordsetServer.h"

namespace {

const QString kDatabase = QStringLiteral("qw_map_schemas");

// qa: orders -> customers. qb: lines -> orders, an orders without a
// customer column. Each join that may be drawn matches one row of data.
const char *const kSchema[] = {
    "CREATE SCHEMA qa",
    "CREATE SCHEMA qb",
    "CREATE TABLE qa.customers (customerid INTEGER PRIMARY KEY, name VARCHAR(40))",
    "CREATE TABLE qa.orders (orderid INTEGER PRIMARY KEY, customerid INTEGER REFERENCES qa.customers(customerid))",
    "CREATE TABLE qb.orders (orderid INTEGER PRIMARY KEY, note VARCHAR(40))",
    "CREATE TABLE qb.lines (lineid INTEGER PRIMARY KEY, orderid INTEGER REFERENCES qb.orders(orderid))",
    "INSERT INTO qa.customers VALUES (1, 'Ann')",
    "INSERT INTO qa.orders VALUES (10, 1)",
    "INSERT INTO qb.orders VALUES (20, 'boxed')",
    "INSERT INTO qb.lines VALUES (1, 20)",
};

} // namespace

class TestTableMapSchemas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QW_REQUIRE_POSTGRES();
        // The map reads the foreign keys of the whole database, and other
        // test programs create tables in the shared one.
        QVERIFY(modMain::OpenConnection(qwtest::postgresConnectionString()));
        modMain::gConn->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + kDatabase);
        modMain::gConn->Execute(QStringLiteral("CREATE DATABASE ") + kDatabase);
        QVERIFY(modMain::OpenConnection(qwtest::postgresConnectionString(kDatabase)));
        for (const char *sql : kSchema)
            modMain::gConn->Execute(QString::fromLatin1(sql));
    }

    void cleanupTestCase() { modMain::gConn.reset(); }

    // Adding all tables, or the tables linked to one (once or twice),
    // under either order of the schemas on the search path.
    void keys_join_only_the_tables_shown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("linkedTo"); // "" adds all tables
        QTest::addColumn<int>("links");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("joins");
        QTest::addColumn<bool>("wholeQuery"); // no two tables of the FROM list share a name

        const QString customers = QStringLiteral("customers: customerid name");
        const QString ordersA = QStringLiteral("orders: orderid customerid");
        const QString ordersB = QStringLiteral("orders: orderid note");
        const QString lines = QStringLiteral("lines: lineid orderid");
        const auto in = [](const char *schema, const QString &box) { return QString::fromLatin1(schema) + '.' + box; };
        QTest::newRow("all, qa first")
            << "qa, qb" << QString() << 1 << QStringList{customers, ordersA, in("qb", ordersB), in("qb", lines)}
            << "customers.customerid = orders.customerid\r\n AND qb.orders.orderid = qb.lines.orderid" << false;
        QTest::newRow("all, qb first")
            << "qb, qa" << QString() << 1 << QStringList{in("qa", customers), in("qa", ordersA), ordersB, lines}
            << "qa.customers.customerid = qa.orders.customerid\r\n AND orders.orderid = lines.orderid" << false;
        QTest::newRow("linked to orders, qa first") << "qa, qb" << "orders" << 1 << QStringList{ordersA, customers}
                                                    << "orders.customerid = customers.customerid" << true;
        QTest::newRow("linked to orders, qb first") << "qb, qa" << "orders" << 1 << QStringList{ordersB, lines}
                                                    << "orders.orderid = lines.orderid" << true;
        // The path finds customers in qa: its key names qa's orders.
        QTest::newRow("linked to customers, qb first")
            << "qb, qa" << "customers" << 1 << QStringList{customers, in("qa", ordersA)}
            << "customers.customerid = qa.orders.customerid" << true;
        QTest::newRow("linked to lines, qa first") << "qa, qb" << "lines" << 1 << QStringList{lines, in("qb", ordersB)}
                                                   << "lines.orderid = qb.orders.orderid" << true;
        // A copy of a table of another schema is joined under its own name.
        QTest::newRow("linked twice to qb.lines, qa first")
            << "qa, qb" << "qb.lines" << 2
            << QStringList{in("qb", lines), in("qb", ordersB), in("qb", QStringLiteral("orders_Copy1: orderid note"))}
            << "qb.lines.orderid = qb.orders.orderid\r\n AND qb.lines.orderid = \"qb.orders_Copy1\".orderid" << true;
    }
    void keys_join_only_the_tables_shown()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(QString, path);
        QFETCH(QString, linkedTo);
        QFETCH(int, links);
        QFETCH(QStringList, shown);
        QFETCH(QString, joins);
        QFETCH(bool, wholeQuery);
        modMain::gConn->Execute(QStringLiteral("SET search_path TO ") + path);

        ucTableMap map;
        map.AllowAllFields = false;
        if (linkedTo.isEmpty()) {
            map.AddAll();
        } else {
            ctl::ListView *from = map.AddTable(linkedTo);
            QVERIFY(from);
            for (int i = 0; i < links; ++i) {
                map.CurrentLV = from;
                map.AddLinked();
            }
        }
        QCOMPARE(maptest::boxes(map), shown);
        const QString statement = map.GetJoinStatement(false);
        QCOMPARE(statement, joins);
        // Every join is one the data answers: one row, not a cross product
        // and not a column of another table.
        for (int rows : maptest::joinedRows(map))
            QCOMPARE(rows, 1);
        if (wholeQuery && !statement.isEmpty()) {
            const ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                                 map.GetTableList() + QStringLiteral(" WHERE ") +
                                                                 statement);
            QCOMPARE(rs->Fields().Item(0).Value().toInt(), 1);
        }
        // A second pass finds every box and join it would add already there.
        if (linkedTo.isEmpty()) {
            map.AddAll();
            QCOMPARE(maptest::boxes(map), shown);
            QCOMPARE(map.GetJoinStatement(false), joins);
        }
    }
};

QW_SERVER_TEST_MAIN(TestTableMapSchemas)
#include "tst_tablemap_schemas.moc"
