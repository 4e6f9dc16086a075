#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "tests/platform/ado/AdoTestDb.h"
#include "tests/support/QwTest.h"

#include <QScopeGuard>

using namespace ado;
using namespace Qt::StringLiterals;
using adotest::TestDb;

namespace {

// A small schema with every kind of object the rowsets list.
struct Objects {
    QString dept, emp, line, view, index;
};

Objects makeObjects(TestDb &db)
{
    Objects o{db.table(QStringLiteral("dept")), db.table(QStringLiteral("emp")), db.table(QStringLiteral("line")),
              QString(), QString()};
    o.view = db.table(QStringLiteral("v_emp"));
    o.index = QStringLiteral("ix_") + o.emp;
    db.exec(QStringLiteral("CREATE TABLE %1 (dept_id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL)").arg(o.dept));
    db.exec(QStringLiteral("CREATE TABLE %1 (emp_id INTEGER PRIMARY KEY, manager_id INTEGER REFERENCES %1(emp_id), "
                           "dept_id INTEGER REFERENCES %2(dept_id), salary DECIMAL(9,2), bonus NUMERIC(12,4))")
                .arg(o.emp, o.dept));
    db.exec(QStringLiteral("CREATE TABLE %1 (dept_id INTEGER, line_no INTEGER, PRIMARY KEY (dept_id, line_no))").arg(o.line));
    db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (dept_id, manager_id)").arg(o.index, o.emp));
    db.exec(QStringLiteral("CREATE VIEW %1 AS SELECT emp_id FROM %2").arg(o.view, o.emp));
    return o;
}

// Rows of the rowset passing filter, each as the named columns joined by '|'.
QStringList rows(Recordset &rs, const QString &filter, const QStringList &columns)
{
    rs.setFilter(filter);
    QStringList out;
    while (!rs.Eof()) {
        QStringList cells;
        for (const QString &c : columns) {
            const QVariant v = rs.Fields().Item(c).Value();
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    out.sort();
    return out;
}

// Every field of the rows passing filter as type and value, in order.
QStringList wholeRows(Recordset &rs, const QString &filter)
{
    rs.setFilter(filter);
    QStringList out;
    while (!rs.Eof()) {
        QStringList cells;
        for (int i = 0; i < rs.Fields().Count(); ++i) {
            const QVariant v = rs.Fields().Item(i).Value();
            cells << (v.isNull() ? QStringLiteral("-") : QLatin1String(v.typeName()) + QLatin1Char(':') + v.toString());
        }
        out << cells.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    return out;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void rowsetsListTheObjectsUnderOleDbNames_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : adotest::backends())
            QTest::newRow(qPrintable(backend)) << backend;
    }
    void rowsetsListTheObjectsUnderOleDbNames()
    {
        ADOTEST_OPEN(db);
        const Objects o = makeObjects(db);
        const auto lower = [](const QString &s) { return s.toLower(); };

        RecordsetPtr tables = db.conn().OpenSchema(20);
        QCOMPARE(rows(*tables, QStringLiteral("TABLE_NAME='%1' OR TABLE_NAME='%2'").arg(o.dept, o.view),
                      {QStringLiteral("TABLE_NAME"), QStringLiteral("TABLE_TYPE")}),
                 QStringList({lower(o.dept) + QStringLiteral("|TABLE"), lower(o.view) + QStringLiteral("|VIEW")}));
        for (const char *name : {"TABLE_CATALOG", "TABLE_SCHEMA", "DESCRIPTION"})
            QVERIFY(tables->Fields().indexOf(QLatin1String(name)) >= 0);

        RecordsetPtr views = db.conn().OpenSchema(23);
        QCOMPARE(rows(*views, QStringLiteral("Table_Name='%1'").arg(o.view), {QStringLiteral("TABLE_NAME")}),
                 QStringList({lower(o.view)}));

        RecordsetPtr columns = db.conn().OpenSchema(4);
        QCOMPARE(rows(*columns, QStringLiteral("Table_Name='%1'").arg(o.emp),
                      {QStringLiteral("ORDINAL_POSITION"), QStringLiteral("COLUMN_NAME"), QStringLiteral("DATA_TYPE")}),
                 QStringList({QStringLiteral("1|emp_id|3"), QStringLiteral("2|manager_id|3"),
                              QStringLiteral("3|dept_id|3"), QStringLiteral("4|salary|131"),
                              QStringLiteral("5|bonus|131")}));
        QCOMPARE(rows(*columns, QStringLiteral("Table_Name='%1' AND DATA_TYPE=131").arg(o.emp),
                      {QStringLiteral("COLUMN_NAME"), QStringLiteral("NUMERIC_PRECISION"), QStringLiteral("NUMERIC_SCALE")}),
                 QStringList({QStringLiteral("bonus|12|4"), QStringLiteral("salary|9|2")}));
        QCOMPARE(rows(*columns, QStringLiteral("Table_Name='%1'").arg(o.dept),
                      {QStringLiteral("COLUMN_NAME"), QStringLiteral("IS_NULLABLE"), QStringLiteral("CHARACTER_MAXIMUM_LENGTH")}),
                 QStringList({QStringLiteral("dept_id|") + (db.isPostgres() ? QStringLiteral("false|<null>") : QStringLiteral("true|<null>")),
                              QStringLiteral("name|false|20")}));

        RecordsetPtr keys = db.conn().OpenSchema(28);
        QCOMPARE(rows(*keys, QStringLiteral("Table_Name='%1'").arg(o.line), {QStringLiteral("COLUMN_NAME"), QStringLiteral("ORDINAL")}),
                 QStringList({QStringLiteral("dept_id|1"), QStringLiteral("line_no|2")}));

        // Foreign keys without a restriction, the self-reference included.
        RecordsetPtr foreign = db.conn().OpenSchema(27);
        QCOMPARE(rows(*foreign, QStringLiteral("FK_TABLE_NAME = '%1'").arg(o.emp),
                      {QStringLiteral("PK_TABLE_NAME"), QStringLiteral("PK_COLUMN_NAME"), QStringLiteral("FK_TABLE_NAME"),
                       QStringLiteral("FK_COLUMN_NAME")}),
                 QStringList({lower(o.dept) + QStringLiteral("|dept_id|") + lower(o.emp) + QStringLiteral("|dept_id"),
                              lower(o.emp) + QStringLiteral("|emp_id|") + lower(o.emp) + QStringLiteral("|manager_id")}));
        QCOMPARE(rows(*foreign, QStringLiteral("PK_Table_Name='%1' OR FK_Table_Name='%1'").arg(o.dept),
                      {QStringLiteral("FK_TABLE_NAME")}),
                 QStringList({lower(o.emp)}));

        RecordsetPtr indexes = db.conn().OpenSchema(12);
        QCOMPARE(rows(*indexes, QStringLiteral("INDEX_NAME='%1'").arg(o.index),
                      {QStringLiteral("TABLE_NAME"), QStringLiteral("ORDINAL_POSITION"), QStringLiteral("COLUMN_NAME"),
                       QStringLiteral("UNIQUE"), QStringLiteral("PRIMARY_KEY")}),
                 QStringList({lower(o.emp) + QStringLiteral("|1|dept_id|false|false"),
                              lower(o.emp) + QStringLiteral("|2|manager_id|false|false")}));
        // The composite primary key's index is marked as such.
        const QStringList lineIndexes = rows(*indexes, QStringLiteral("Table_Name='%1'").arg(o.line),
                                             {QStringLiteral("COLUMN_NAME"), QStringLiteral("UNIQUE"), QStringLiteral("PRIMARY_KEY")});
        QCOMPARE(lineIndexes, QStringList({QStringLiteral("dept_id|true|true"), QStringLiteral("line_no|true|true")}));
    }

    // Every value of the fields and primary keys of a table whose names need
    // quoting and whose columns have unusual types, defaults and a key of two.
    void fieldsAndKeysKeepEveryValue_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("sqlite") << QStringLiteral("sqlite")
            << QStringList{
                u"QString:|QString:|QString:%1|QString:id|-|-|int:1|bool:true|QString:NULL|-|bool:false|int:3|-|-|-|int:9|int:10|-|QString:INTEGER|-"_s,
                u"QString:|QString:|QString:%1|QString:Teil ü|-|-|int:2|bool:true|QString:NULL|-|bool:false|int:200|-|int:10|int:16384|-|-|-|QString:VARCHAR(10)|-"_s,
                u"QString:|QString:|QString:%1|QString:note|-|-|int:3|bool:true|QString:n/a|-|bool:true|int:201|-|int:0|int:16384|-|-|-|QString:TEXT|-"_s,
                u"QString:|QString:|QString:%1|QString:price|-|-|int:4|bool:true|QString:NULL|-|bool:true|int:131|-|-|-|int:9|int:2|-|QString:DECIMAL(9,2)|-"_s,
                u"QString:|QString:|QString:%1|QString:flag|-|-|int:5|bool:true|QString:NULL|-|bool:true|int:11|-|-|-|-|-|-|QString:BOOLEAN|-"_s,
                u"QString:|QString:|QString:%1|QString:made|-|-|int:6|bool:true|QString:NULL|-|bool:true|int:135|-|-|-|-|-|-|QString:TIMESTAMP|-"_s,
                u"QString:|QString:|QString:%1|QString:data|-|-|int:7|bool:true|QString:NULL|-|bool:true|int:128|-|int:0|int:16384|-|-|-|QString:BLOB|-"_s,
                u"QString:|QString:|QString:%1|QString:ratio|-|-|int:8|bool:true|QString:1.5|-|bool:true|int:5|-|-|-|int:53|int:10|-|QString:DOUBLE PRECISION|-"_s}
            << QStringList{
                u"QString:|QString:|QString:%1|QString:id|-|-|int:1|-"_s,
                u"QString:|QString:|QString:%1|QString:Teil ü|-|-|int:2|-"_s};
        QTest::newRow("postgres") << QStringLiteral("postgres")
            << QStringList{
                u"QString:%2|QString:public|QString:%1|QString:id|-|-|int:1|bool:false|-|-|bool:false|int:3|-|-|-|int:10|int:0|-|QString:int4|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:Teil ü|-|-|int:2|bool:false|-|-|bool:false|int:202|-|int:10|int:20|-|-|-|QString:varchar|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:note|-|-|int:3|bool:true|QString:'n/a'::text|-|bool:true|int:203|-|int:8190|int:16380|-|-|-|QString:text|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:price|-|-|int:4|bool:true|QString:NULL::numeric|-|bool:true|int:131|-|-|-|int:9|int:2|-|QString:numeric|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:flag|-|-|int:5|bool:false|-|-|bool:true|int:200|-|int:5|int:-1|-|-|-|QString:bool|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:made|-|-|int:6|bool:false|-|-|bool:true|int:135|-|-|-|-|-|-|QString:timestamp|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:data|-|-|int:7|bool:false|-|-|bool:true|int:205|-|int:-4|int:-4|-|-|-|QString:bytea|QString:"_s,
                u"QString:%2|QString:public|QString:%1|QString:ratio|-|-|int:8|bool:true|QString:1.5|-|bool:true|int:5|-|-|-|int:17|int:0|-|QString:float8|QString:"_s}
            << QStringList{
                u"QString:%2|QString:public|QString:%1|QString:Teil ü|-|-|int:1|QString:%1_pkey"_s,
                u"QString:%2|QString:public|QString:%1|QString:id|-|-|int:2|QString:%1_pkey"_s};
    }
    void fieldsAndKeysKeepEveryValue()
    {
        ADOTEST_OPEN(db);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, keys);
        const QString table = db.table(QStringLiteral("Odd Tä"));
        db.exec(QStringLiteral("CREATE TABLE \"%1\" (id INTEGER NOT NULL, \"Teil ü\" VARCHAR(10) NOT NULL, "
                               "note TEXT DEFAULT 'n/a', price DECIMAL(9,2) DEFAULT NULL, flag BOOLEAN, made TIMESTAMP, "
                               "data %2, ratio DOUBLE PRECISION DEFAULT 1.5, PRIMARY KEY (\"Teil ü\", id))")
                    .arg(table, db.isPostgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
        // The test database drops its tables by their names unquoted.
        const auto drop = qScopeGuard([&] {
            try {
                db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
            } catch (const rt::Error &) {
            }
        });
        const QString filter = QStringLiteral("TABLE_NAME='%1'").arg(table);
        const RecordsetPtr columns = db.conn().OpenSchema(4);
        const RecordsetPtr primary = db.conn().OpenSchema(28);
        const QStringList f = wholeRows(*columns, filter), k = wholeRows(*primary, filter);
        const auto named = [&](QStringList lines) {
            for (QString &line : lines)
                line.replace(u"%1"_s, table).replace(u"%2"_s, qEnvironmentVariable("QW_PG_DATABASE"));
            return lines;
        };
        QCOMPARE(f, named(fields));
        QCOMPARE(k, named(keys));
    }

    // Names and defaults longer than catalogue names usually are come back
    // whole, in the listing of every table and of one, and the tables listed
    // after them keep theirs.
    void longNamesAndDefaultsAreListedWhole_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("nameLength"); // PostgreSQL cuts names at 63 bytes
        // The default of the table's note column as listed, %1 its text:
        // PostgreSQL's driver marks a long one as cut.
        QTest::addColumn<QString>("longDefault");
        QTest::addColumn<QString>("shortDefault");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << 300 << QStringLiteral("%1") << QStringLiteral("%1");
        QTest::newRow("postgres") << QStringLiteral("postgres") << 63 << QStringLiteral("TRUNCATE")
                                  << QStringLiteral("'%1'::text");
    }
    void longNamesAndDefaultsAreListedWhole()
    {
        ADOTEST_OPEN(db);
        QFETCH(int, nameLength);
        QFETCH(QString, longDefault);
        QFETCH(QString, shortDefault);
        const QString key = QStringLiteral("k").repeated(nameLength);
        const QString text = QStringLiteral("d").repeated(3000);
        const QString longer = db.table(QStringLiteral("lng"));
        const QString plain = db.table(QStringLiteral("pln"));
        db.exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, note TEXT DEFAULT '%3')").arg(longer, key, text));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, note TEXT DEFAULT 'x')").arg(plain));
        const QString both = QStringLiteral("TABLE_NAME='%1' OR TABLE_NAME='%2'").arg(longer, plain);
        const QStringList nameAndColumn{QStringLiteral("TABLE_NAME"), QStringLiteral("COLUMN_NAME")};
        const QStringList keys{longer + u'|' + key, plain + QStringLiteral("|id")};
        QCOMPARE(rows(*db.conn().OpenSchema(28), both, nameAndColumn), keys);
        QCOMPARE(rows(*db.conn().OpenSchema(28, {QVariant(), QVariant(), longer}), both, nameAndColumn), keys.mid(0, 1));

        const QStringList defaults{longer + u'|' + longDefault.replace(u"%1"_s, text),
                                   plain + u'|' + shortDefault.replace(u"%1"_s, u"x"_s)};
        const QStringList nameAndDefault{QStringLiteral("TABLE_NAME"), QStringLiteral("COLUMN_DEFAULT")};
        const QString notes = QStringLiteral("(%1) AND COLUMN_NAME='note'").arg(both);
        QCOMPARE(rows(*db.conn().OpenSchema(4), notes, nameAndDefault), defaults);
        QCOMPARE(rows(*db.conn().OpenSchema(4, {QVariant(), QVariant(), longer}), notes, nameAndDefault),
                 defaults.mid(0, 1));
    }

    void proceduresAndFunctionsAreListed()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const QString function = db.table(QStringLiteral("fn")).toLower();
        const QString procedure = db.table(QStringLiteral("pr")).toLower();
        db.exec(QStringLiteral("CREATE FUNCTION %1(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'").arg(function));
        db.exec(QStringLiteral("CREATE PROCEDURE %1(a integer) LANGUAGE sql AS 'SELECT 1'").arg(procedure));
        RecordsetPtr procs = db.conn().OpenSchema(16);
        const QStringList listed = rows(*procs, QStringLiteral("PROCEDURE_NAME='%1' OR PROCEDURE_NAME='%2'").arg(function, procedure),
                                        {QStringLiteral("PROCEDURE_NAME"), QStringLiteral("PROCEDURE_TYPE")});
        db.exec(QStringLiteral("DROP FUNCTION %1").arg(function));
        db.exec(QStringLiteral("DROP PROCEDURE %1").arg(procedure));
        // The PostgreSQL driver reports procedures as functions too.
        QCOMPARE(listed, QStringList({function + QStringLiteral("|1"), procedure + QStringLiteral("|1")}));
    }

    void everySchemaNumberOpensOrFailsCleanly_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : adotest::backends())
            QTest::newRow(qPrintable(backend)) << backend;
    }
    void everySchemaNumberOpensOrFailsCleanly()
    {
        ADOTEST_OPEN(db, true);
        // The numbers the schema menus offer, 0 to 39.
        QStringList opened;
        for (int kind = 0; kind <= 39; ++kind) {
            try {
                RecordsetPtr rs = db.conn().OpenSchema(kind);
                QCOMPARE(rs->State(), adStateOpen);
                QVERIFY(rs->Fields().Count() > 0);
                opened << QString::number(kind);
            } catch (const rt::Error &e) {
                QVERIFY2(!e.Description().isEmpty(), qPrintable(QString::number(kind)));
            }
        }
        for (const char *kind : {"4", "12", "20", "22", "23", "27", "28"})
            QVERIFY2(opened.contains(QLatin1String(kind)), qPrintable(opened.join(',')));
    }

    void anUnsupportedKindFailsLikeAProvider_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("kind");
        for (const QString &backend : adotest::backends()) {
            QTest::addRow("%s: cubes", qPrintable(backend)) << backend << 32;
            QTest::addRow("%s: asserts", qPrintable(backend)) << backend << 0;
            QTest::addRow("%s: unknown number", qPrintable(backend)) << backend << 999;
        }
    }
    void anUnsupportedKindFailsLikeAProvider()
    {
        QFETCH(int, kind);
        ADOTEST_OPEN(db);
        try {
            db.conn().OpenSchema(kind);
            QFAIL("an unsupported schema rowset opened");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), ErrorNumber::NotSupported);
            QVERIFY(!e.Description().isEmpty());
        }
        // Other kinds still work afterwards.
        QVERIFY(db.conn().OpenSchema(22)->RecordCount() > 0);
        QCOMPARE(db.conn().OpenSchema(1)->State(), adStateOpen);
        QCOMPARE(db.conn().OpenSchema(17)->State(), adStateOpen);
    }

    // Listing the schemas is a catalogue call of its own, not a search for a
    // schema named by the wildcard.
    void schemataListTheServersSchemas()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const RecordsetPtr rs = db.conn().OpenSchema(17);
        const QStringList names = rows(*rs, QString(), {QStringLiteral("SCHEMA_NAME")});
        QVERIFY2(names.contains(QStringLiteral("public")), qPrintable(names.join(',')));
    }

    // A table named without its schema is found in any schema, as the whole
    // rowset finds it, and not only on the search path.
    void oneTableIsFoundOutsideTheSearchPath()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const QString schema = QStringLiteral("qw_hidden_%1").arg(QCoreApplication::applicationPid());
        db.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        db.exec(QStringLiteral("CREATE TABLE %1.qw_p (id INTEGER PRIMARY KEY)").arg(schema));
        db.exec(QStringLiteral("CREATE TABLE %1.qw_c (id INTEGER PRIMARY KEY, p INTEGER REFERENCES %1.qw_p (id))")
                    .arg(schema));
        db.exec(QStringLiteral("CREATE INDEX qw_c_p ON %1.qw_c (p)").arg(schema));
        const QVariant c = QStringLiteral("qw_c");
        const QVariant none;
        const QStringList columns = rows(*db.conn().OpenSchema(4, {none, none, c}), {}, {"TABLE_SCHEMA", "COLUMN_NAME"});
        const QStringList keys = rows(*db.conn().OpenSchema(28, {none, none, c}), {}, {"COLUMN_NAME"});
        const QStringList foreign =
            rows(*db.conn().OpenSchema(27, {none, none, none, none, none, c}), {}, {"PK_TABLE_NAME", "FK_COLUMN_NAME"});
        const QStringList indexes = rows(*db.conn().OpenSchema(12, {none, none, none, none, c}), {}, {"INDEX_NAME"});
        const QStringList referring = rows(*db.conn().OpenSchema(27, {none, none, QStringLiteral("qw_p")}), {},
                                           {"FK_TABLE_NAME", "FK_COLUMN_NAME"});
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        QCOMPARE(referring, QStringList({"qw_c|p"}));
        QCOMPARE(columns, QStringList({schema + "|id", schema + "|p"}));
        QCOMPARE(keys, QStringList({"id"}));
        QCOMPARE(foreign, QStringList({"qw_p|p"}));
        QVERIFY2(indexes.contains(QStringLiteral("qw_c_p")), qPrintable(indexes.join(',')));
    }

    // The whole foreign-key rowset on PostgreSQL comes from one catalogue
    // query: its rows, values and order are those of reading the tables one
    // by one (what a catalogue restriction still does).
    void foreignKeysAtOnceMatchTableByTable()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const QString schema = QStringLiteral("qw_fkall_%1").arg(QCoreApplication::applicationPid());
        db.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        for (const QString &sql : {
                 QStringLiteral("CREATE TABLE %1.b_parent (a INTEGER, b INTEGER, PRIMARY KEY (a, b))"),
                 QStringLiteral("CREATE TABLE %1.a_child (id INTEGER PRIMARY KEY, x INTEGER, y INTEGER, "
                                "up INTEGER REFERENCES %1.a_child (id) ON DELETE CASCADE, "
                                "CONSTRAINT two_cols FOREIGN KEY (y, x) REFERENCES %1.b_parent (a, b) "
                                "ON UPDATE SET NULL DEFERRABLE INITIALLY DEFERRED)"),
                 QStringLiteral("CREATE TABLE %1.\"C Mixed\" (id INTEGER PRIMARY KEY, "
                                "p INTEGER REFERENCES %1.a_child (id) ON DELETE SET DEFAULT, "
                                "q INTEGER REFERENCES %1.a_child (id) ON DELETE RESTRICT)"),
             })
            db.exec(sql.arg(schema));
        const QVariant none;
        const QVariant catalog = db.conn().Execute(QStringLiteral("SELECT current_database()"))->Fields()[0].Value();
        auto all = [&](const QVector<QVariant> &restrictions) {
            return wholeRows(*db.conn().OpenSchema(27, restrictions), QString());
        };
        const QStringList atOnce = all({none, none, none, none, schema, none});
        const QStringList oneByOne = all({none, none, none, catalog, schema, none});
        const QStringList whole = all({});
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        QCOMPARE(atOnce.size(), 5);
        QCOMPARE(atOnce, oneByOne);
        for (const QString &row : atOnce)
            QVERIFY(whole.contains(row));
    }

    void describeEachMatchesExecute_data() { qwtest::addBackendRows(); }
    void describeEachMatchesExecute()
    {
        ADOTEST_OPEN(db);
        adotest::checkDescribeEachMatchesExecute(db);
    }

    // The whole primary-key rowset on PostgreSQL comes from one catalogue
    // query: its rows, values and order are those of reading the tables one
    // by one (what a catalogue restriction still does).
    void primaryKeysAtOnceMatchTableByTable()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const QString schema = QStringLiteral("qw_pkall_%1").arg(QCoreApplication::applicationPid());
        db.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        for (const QString &sql : {
                 QStringLiteral("CREATE TABLE %1.b_two (a INTEGER, b INTEGER, c INTEGER, CONSTRAINT two_key "
                                "PRIMARY KEY (c, a))"),
                 QStringLiteral("CREATE TABLE %1.\"A Mixed\" (gone INTEGER, id INTEGER PRIMARY KEY)"),
                 QStringLiteral("ALTER TABLE %1.\"A Mixed\" DROP COLUMN gone"),
                 QStringLiteral("CREATE TABLE %1.c_none (x INTEGER)"),
                 QStringLiteral("CREATE VIEW %1.d_view AS SELECT * FROM %1.b_two"),
             })
            db.exec(sql.arg(schema));
        const QVariant none;
        const QVariant catalog = db.conn().Execute(QStringLiteral("SELECT current_database()"))->Fields()[0].Value();
        auto all = [&](const QVector<QVariant> &restrictions) {
            return wholeRows(*db.conn().OpenSchema(28, restrictions), QString());
        };
        const QStringList atOnce = all({none, schema, none});
        const QStringList oneByOne = all({catalog, schema, none});
        const QStringList whole = all({});
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        QCOMPARE(atOnce.size(), 3);
        QCOMPARE(atOnce, oneByOne);
        QVERIFY2(atOnce.at(1).contains(QLatin1String(":b_two|QString:c|")), qPrintable(atOnce.join('\n')));
        for (const QString &row : atOnce)
            QVERIFY(whole.contains(row));
    }

    // The whole index rowset on PostgreSQL comes from one catalogue query:
    // its rows, values and order are those of reading the tables one by one
    // (what a catalogue restriction still does).
    void indexesAtOnceMatchTableByTable()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const QString schema = QStringLiteral("qw_ixall_%1").arg(QCoreApplication::applicationPid());
        db.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        for (const QString &sql : {
                 QStringLiteral("CREATE TABLE %1.b_two (a INTEGER, b INTEGER, c TEXT, d INTEGER, "
                                "CONSTRAINT two_key PRIMARY KEY (c, a))"),
                 QStringLiteral("CREATE UNIQUE INDEX b_unique ON %1.b_two (d DESC, b)"),
                 QStringLiteral("CREATE INDEX b_expression ON %1.b_two (lower(c), a)"),
                 QStringLiteral("CREATE INDEX b_partial ON %1.b_two (b) INCLUDE (d) WHERE d > 0"),
                 QStringLiteral("CREATE UNIQUE INDEX b_same ON %1.b_two (a, c)"),
                 QStringLiteral("CREATE TABLE %1.\"A Mixed\" (gone INTEGER, id INTEGER PRIMARY KEY, \"Val\" INTEGER)"),
                 QStringLiteral("ALTER TABLE %1.\"A Mixed\" DROP COLUMN gone"),
                 QStringLiteral("CREATE INDEX \"Ix Mixed\" ON %1.\"A Mixed\" (\"Val\")"),
                 QStringLiteral("CREATE TABLE %1.c_none (x INTEGER)"),
                 QStringLiteral("CREATE TABLE %1.d_hashed (id INTEGER PRIMARY KEY, x INTEGER)"),
                 QStringLiteral("CREATE INDEX d_hash ON %1.d_hashed USING hash (x)"),
                 QStringLiteral("CLUSTER %1.d_hashed USING d_hashed_pkey"),
             })
            db.exec(sql.arg(schema));
        const QVariant none;
        const QVariant catalog = db.conn().Execute(QStringLiteral("SELECT current_database()"))->Fields()[0].Value();
        auto all = [&](const QVector<QVariant> &restrictions) {
            return wholeRows(*db.conn().OpenSchema(12, restrictions), QString());
        };
        const QStringList atOnce = all({none, schema});
        const QStringList oneByOne = all({catalog, schema});
        const QStringList named = all({none, schema, QStringLiteral("b_same")});
        const QStringList namedOneByOne = all({catalog, schema, QStringLiteral("b_same")});
        const QStringList whole = all({});
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        QCOMPARE(atOnce, oneByOne);
        QCOMPARE(named, namedOneByOne);
        QCOMPARE(named.size(), 2);
        QCOMPARE(atOnce.size(), 14);
        for (const QString &row : atOnce)
            QVERIFY(whole.contains(row));
    }

    // The lists read at once on PostgreSQL take a schema restriction as a
    // name, quotes and all: a schema named with a quote is found, and a
    // restriction that reads as SQL matches no schema, also in a session
    // that reads a backslash in a literal as an escape.
    void schemaRestrictionIsOnlyAName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("schemaAt");
        QTest::addColumn<int>("rowsOfSchema");
        QTest::newRow("primary keys") << 28 << 1 << 1;
        QTest::newRow("foreign keys") << 27 << 4 << 1;
        QTest::newRow("indexes") << 12 << 1 << 2;
    }

    void schemaRestrictionIsOnlyAName()
    {
        QFETCH(int, kind);
        QFETCH(int, schemaAt);
        QFETCH(int, rowsOfSchema);
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        const QString schema = QStringLiteral("qw_o'q_%1").arg(QCoreApplication::applicationPid());
        const QString quoted = QStringLiteral("\"qw_o'q_%1\"").arg(QCoreApplication::applicationPid());
        db.exec(QStringLiteral("CREATE SCHEMA %1").arg(quoted));
        db.exec(QStringLiteral("CREATE TABLE %1.t (id INTEGER PRIMARY KEY, up INTEGER REFERENCES %1.t (id))").arg(quoted));
        db.exec(QStringLiteral("CREATE INDEX t_up ON %1.t (up)").arg(quoted));
        auto count = [&](const QString &name) {
            QVector<QVariant> restrictions(schemaAt + 1);
            restrictions[schemaAt] = name;
            return db.conn().OpenSchema(kind, restrictions)->RecordCount();
        };
        const QString victim = db.table(QStringLiteral("victim"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(victim));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1), (2)").arg(victim));
        const qint64 ofSchema = count(schema);
        const qint64 ofSql = count(QStringLiteral("x' OR 'a' = 'a"));
        db.exec(QStringLiteral("SET standard_conforming_strings = off"));
        const qint64 ofEscape = count(QStringLiteral("x\\'; DELETE FROM %1; --").arg(victim));
        db.exec(QStringLiteral("RESET standard_conforming_strings"));
        const qint64 kept =
            db.conn().Execute(QStringLiteral("SELECT count(*) FROM %1").arg(victim))->Fields()[0].Value().toLongLong();
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(quoted));
        QCOMPARE(ofSchema, qint64(rowsOfSchema));
        QCOMPARE(ofSql, qint64(0));
        QCOMPARE(ofEscape, qint64(0));
        QCOMPARE(kept, qint64(2));
    }

    // SQLite knows no schemas: its driver answers the all-schemas request
    // with its tables, which are not schemas.
    void schemataOnSqliteHaveNoRows()
    {
        TestDb db(QStringLiteral("sqlite"), true);
        QVERIFY(db.conn().OpenSchema(20)->RecordCount() > 0);
        const RecordsetPtr rs = db.conn().OpenSchema(17);
        QCOMPARE(rs->RecordCount(), 0);
        QCOMPARE(rs->Fields().Item(1).Name(), QStringLiteral("SCHEMA_NAME"));
    }
};

QW_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
