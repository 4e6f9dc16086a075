#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "tests/platform/ado/AdoTestDb.h"
#include "tests/support/QwTest.h"

using namespace ado;
using adotest::TestDb;

namespace {

// The values of one column from the current record to the end, as text.
QStringList column(Recordset &rs, const QString &name)
{
    QStringList values;
    while (!rs.Eof()) {
        const QVariant v = rs.Fields().Item(name).Value();
        values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        rs.MoveNext();
    }
    return values;
}

// A keyed table with three rows.
QString makePeople(TestDb &db)
{
    const QString table = db.table(QStringLiteral("people"));
    db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(40), score DECIMAL(8,2))").arg(table));
    db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)").arg(table),
                      {1, QStringLiteral("Ann"), QStringLiteral("Oslo"), QStringLiteral("1.50"),
                       2, QStringLiteral("Bob"), QVariant(), QStringLiteral("2.25"),
                       3, QStringLiteral("Cy O'Neil"), QStringLiteral("Bergen"), QVariant()});
    return table;
}

} // namespace

class TestRecordset : public QObject {
    Q_OBJECT

private slots:
    void navigationAndPositions()
    {
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path())));
        RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT * FROM categories ORDER BY category_id"));
        const qint64 count = rs->RecordCount();
        QVERIFY(count >= 2);
        QVERIFY(!rs->Bof() && !rs->Eof());
        QCOMPARE(rs->AbsolutePosition(), 1);
        rs->MovePrevious();
        QVERIFY(rs->Bof());
        QCOMPARE(rs->AbsolutePosition(), qint64(adPosBOF));
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->Fields().Item(0).Value());
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->MovePrevious());
        rs->MoveLast();
        QCOMPARE(rs->AbsolutePosition(), count);
        rs->MoveNext();
        QVERIFY(rs->Eof());
        QCOMPARE(rs->AbsolutePosition(), qint64(adPosEOF));
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->MoveNext());
        rs->setAbsolutePosition(2);
        const QVariant second = rs->Fields().Item(QStringLiteral("CATEGORY_ID")).Value();
        rs->MoveFirst();
        rs->Move(1);
        QCOMPARE(rs->Fields().Item(QStringLiteral("category_id")).Value(), second);
        QCOMPARE(rs->Fields().Item(QStringLiteral("category_id")).Value().typeId(), int(QMetaType::Int));
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->Fields().Item(QStringLiteral("no_such_field")));
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->Fields().Item(99));
        // A clone shares the rows and moves on its own.
        RecordsetPtr clone = rs->Clone();
        QCOMPARE(clone->AbsolutePosition(), 1);
        clone->MoveLast();
        QCOMPARE(rs->AbsolutePosition(), 2);
        QCOMPARE(clone->RecordCount(), count);
        rs->Close();
        QCOMPARE(rs->State(), adStateClosed);
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->RecordCount());
        QCOMPARE(clone->RecordCount(), count);
    }

    void filterExpressions_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("names");
        QTest::newRow("equals") << "Table_Name='orders'" << "orders";
        QTest::newRow("blanks around =") << "TABLE_TYPE = 'VIEW'" << "order_totals";
        QTest::newRow("text compares without case") << "table_name='ORDERS'" << "orders";
        QTest::newRow("or") << "Table_Type='TABLE' AND (Table_Name='orders' OR Table_Name='products')" << "orders,products";
        QTest::newRow("pk or fk") << "Table_Name='orders' OR Table_Name='order_totals'" << "order_totals,orders";
        QTest::newRow("and") << "Table_Type='TABLE' AND Table_Name='orders'" << "orders";
        QTest::newRow("and binds before or") << "Table_Name='orders' OR Table_Name='employees' AND Table_Type='VIEW'" << "orders";
        QTest::newRow("not equal") << "Table_Type<>'TABLE'" << "order_totals";
        QTest::newRow("like") << "Table_Name LIKE 'ORDER*'" << "order_lines,order_totals,orders";
        QTest::newRow("matches nothing") << "Table_Name='none'" << "";
        QTest::newRow("null") << "TABLE_SCHEMA = NULL" << "categories,customers,employees,order_lines,order_totals,orders,products";
    }
    void filterExpressions()
    {
        QFETCH(QString, filter);
        QFETCH(QString, names);
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path())));
        RecordsetPtr rs = conn.OpenSchema(adotest::SchemaTables);
        const qint64 all = rs->RecordCount();
        rs->setFilter(filter);
        QCOMPARE(rs->Filter(), filter);
        QStringList got = column(*rs, QStringLiteral("TABLE_NAME"));
        got.sort();
        QCOMPARE(got.join(QLatin1Char(',')), names);
        QCOMPARE(rs->RecordCount(), qint64(got.size()));
        rs->setFilter(QString());
        QCOMPARE(rs->RecordCount(), all);
    }

    void badFiltersAreRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unknown field") << "Nope='x'";
        QTest::newRow("quote inside the name's literal") << "Table_Name='O'Neil'";
        QTest::newRow("unterminated") << "Table_Name='abc";
        QTest::newRow("no operator") << "Table_Name 'abc'";
    }
    void badFiltersAreRefused()
    {
        QFETCH(QString, filter);
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path())));
        RecordsetPtr rs = conn.OpenSchema(adotest::SchemaTables);
        const qint64 all = rs->RecordCount();
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->setFilter(filter));
        QCOMPARE(rs->RecordCount(), all);
    }

    void aFabricatedSet()
    {
        Recordset rs;
        rs.Fields().Append(QStringLiteral("Table1"), adVarChar, 50);
        rs.Fields().Append(QStringLiteral("Index"), adInteger);
        QCOMPARE(rs.State(), adStateClosed);
        rs.Open();
        QVERIFY(rs.Eof() && rs.Bof());
        QCOMPARE(rs.AbsolutePosition(), qint64(adPosUnknown));
        for (int i = 1; i <= 3; ++i) {
            rs.AddNew();
            rs.Fields().Item(QStringLiteral("table1")).setValue(QStringLiteral("t%1").arg(i));
            rs.Fields().Item(QStringLiteral("Index")).setValue(QString::number(i * 10));
            rs.Update();
        }
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.Fields().Item(1).Value(), QVariant(30));
        QCOMPARE(rs.Fields().Item(0).Type(), int(adVarChar));
        QCOMPARE(rs.Fields().Item(0).DefinedSize(), 50);
        rs.setFilter(QStringLiteral("Index = 20"));
        QCOMPARE(rs.RecordCount(), 1);
        rs.Delete();
        rs.setFilter(adFilterNone);
        rs.MoveFirst();
        QCOMPARE(column(rs, QStringLiteral("Table1")), QStringList({QStringLiteral("t1"), QStringLiteral("t3")}));
        // Changing a field and moving on keeps the change.
        rs.MoveFirst();
        rs.Fields().Item(0).setValue(QStringLiteral("changed"));
        rs.MoveNext();
        rs.MoveFirst();
        QCOMPARE(rs.Fields().Item(0).Value().toString(), QStringLiteral("changed"));
        // An AddNew without a value keeps Null, not empty text.
        rs.AddNew();
        rs.Update();
        QVERIFY(rs.Fields().Item(0).Value().isNull());
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs.Fields().Item(1).setValue(QStringLiteral("not a number")));
        rs.UpdateBatch();
        QCOMPARE(rs.RecordCount(), 3);
    }

    void deleteLeavesTheCursorOnTheNextRecord()
    {
        Recordset rs;
        rs.Fields().Append(QStringLiteral("n"), adInteger);
        rs.Open();
        for (int i = 1; i <= 4; ++i) {
            rs.AddNew();
            rs.Fields().Item(0).setValue(i);
            rs.Update();
        }
        rs.MoveFirst();
        QStringList kept;
        while (!rs.Eof()) {
            if (rs.Fields().Item(0).Value().toInt() % 2 == 0)
                rs.Delete();
            else
                kept << rs.Fields().Item(0).Value().toString();
            rs.MoveNext();
        }
        QCOMPARE(kept, QStringList({QStringLiteral("1"), QStringLiteral("3")}));
        QCOMPARE(rs.RecordCount(), 2);
    }

    void updateBatchInsertsUpdatesAndDeletes_data() { qwtest::addBackendRows(); }
    void updateBatchInsertsUpdatesAndDeletes()
    {
        ADOTEST_OPEN(db);
        const QString table = makePeople(db);
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), db.conn(), adOpenDynamic, adLockBatchOptimistic);
        QCOMPARE(rs.RecordCount(), 3);
        // Update Bob, delete Ann, add Dee; nothing reaches the table yet.
        rs.setAbsolutePosition(2);
        rs.Fields().Item(QStringLiteral("city")).setValue(QStringLiteral("Trondheim"));
        rs.Fields().Item(QStringLiteral("score")).setValue(7.5);
        rs.MoveFirst();
        rs.Delete();
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("id")).setValue(4);
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Dee ü"));
        rs.Update();
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE city = 'Trondheim'").arg(table))->RecordCount(), 0);
        rs.UpdateBatch();

        RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT id, name, city, score FROM %1 ORDER BY id").arg(table));
        QCOMPARE(column(*check, QStringLiteral("name")),
                 QStringList({QStringLiteral("Bob"), QStringLiteral("Cy O'Neil"), QStringLiteral("Dee ü")}));
        check->MoveFirst();
        QCOMPARE(check->Fields().Item(QStringLiteral("city")).Value().toString(), QStringLiteral("Trondheim"));
        QCOMPARE(check->Fields().Item(QStringLiteral("score")).Value().toDouble(), 7.5);
        // Nothing is pending any more; a second batch writes nothing.
        rs.UpdateBatch();
        // A later edit of a written row uses the values it was written with.
        rs.MoveFirst();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Robert"));
        rs.UpdateBatch();
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE name = 'Robert'").arg(table))->RecordCount(), 1);
    }

    void aRowAddedWithoutItsKeyCanBeEditedAgain_data() { qwtest::addBackendRows(); }
    void aRowAddedWithoutItsKeyCanBeEditedAgain()
    {
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("serial"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id %2 PRIMARY KEY, name VARCHAR(20))")
                    .arg(table, db.isPostgres() ? QStringLiteral("serial") : QStringLiteral("INTEGER")));
        Recordset rs;
        rs.Open(table, db.conn(), adOpenDynamic, adLockBatchOptimistic);
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("first"));
        rs.Update();
        rs.UpdateBatch();
        QVERIFY(!rs.Fields().Item(QStringLiteral("id")).Value().isNull());
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("second"));
        rs.UpdateBatch();
        RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT name FROM %1").arg(table));
        QCOMPARE(check->RecordCount(), 1);
        QCOMPARE(check->Fields().Item(0).Value().toString(), QStringLiteral("second"));
    }

    void aTextKeyMadeByTheDatabaseIsReadBack()
    {
        // On SQLite only an INTEGER primary key is the row id; any other key
        // the database fills in must be read back as it is.
        adotest::TestDb db(QStringLiteral("sqlite"));
        const QString table = db.table(QStringLiteral("textkey"));
        db.exec(QStringLiteral("CREATE TABLE %1 (code TEXT PRIMARY KEY DEFAULT 'made-here', name VARCHAR(20))")
                    .arg(table));
        Recordset rs;
        rs.Open(table, db.conn(), adOpenDynamic, adLockBatchOptimistic);
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("first"));
        rs.Update();
        rs.UpdateBatch();
        QCOMPARE(rs.Fields().Item(QStringLiteral("code")).Value().toString(), QStringLiteral("made-here"));
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("second"));
        rs.UpdateBatch();
        RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT code, name FROM %1").arg(table));
        QCOMPARE(check->RecordCount(), 1);
        QCOMPARE(check->Fields().Item(1).Value().toString(), QStringLiteral("second"));
    }

    void aFieldSetToNullIsInsertedAsNull_data() { qwtest::addBackendRows(); }
    void aFieldSetToNullIsInsertedAsNull()
    {
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("defaults"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, city VARCHAR(20) DEFAULT 'Nowhere', "
                               "score INTEGER DEFAULT 5, note VARCHAR(20) DEFAULT 'none')")
                    .arg(table));
        Recordset rs;
        rs.Open(table, db.conn(), adOpenDynamic, adLockBatchOptimistic);
        // city: set to Null; score: emptied, which is Null for a number;
        // note: never set, so it takes its default.
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("id")).setValue(1);
        rs.Fields().Item(QStringLiteral("city")).setValue(QStringLiteral("Oslo"));
        rs.Fields().Item(QStringLiteral("city")).setValue(QVariant());
        rs.Fields().Item(QStringLiteral("score")).setValue(QString());
        rs.Update();
        // A row added and then edited before the batch keeps what the add set.
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("id")).setValue(2);
        rs.Fields().Item(QStringLiteral("city")).setValue(QVariant());
        rs.Update();
        rs.Fields().Item(QStringLiteral("note")).setValue(QStringLiteral("later"));
        rs.Update();
        rs.UpdateBatch();
        RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT id, city, score, note FROM %1 ORDER BY id").arg(table));
        QCOMPARE(column(*check, QStringLiteral("city")), QStringList({QStringLiteral("<null>"), QStringLiteral("<null>")}));
        check->MoveFirst();
        QCOMPARE(column(*check, QStringLiteral("score")), QStringList({QStringLiteral("<null>"), QStringLiteral("5")}));
        check->MoveFirst();
        QCOMPARE(column(*check, QStringLiteral("note")), QStringList({QStringLiteral("none"), QStringLiteral("later")}));
    }

    void typedTextIsStoredAsTheFieldsType_data() { qwtest::addBackendRows(); }
    void typedTextIsStoredAsTheFieldsType()
    {
        ADOTEST_OPEN(db);
        // Typed text is read by the desktop's rules; these are US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString table = db.table(QStringLiteral("typed"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, i INTEGER, n NUMERIC(10,2), d DATE, t TIMESTAMP)")
                    .arg(table));
        Recordset rs;
        rs.Open(table, db.conn(), adOpenDynamic, adLockBatchOptimistic);
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("id")).setValue(QStringLiteral("1"));
        rs.Fields().Item(QStringLiteral("i")).setValue(QStringLiteral("2.5"));
        rs.Fields().Item(QStringLiteral("n")).setValue(QStringLiteral("1,234.56"));
        rs.Fields().Item(QStringLiteral("d")).setValue(QStringLiteral("03/15/2024"));
        rs.Fields().Item(QStringLiteral("t")).setValue(QStringLiteral("3/15/2024 1:30 PM"));
        rs.Update();
        rs.UpdateBatch();
        RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT i, n, d, t FROM %1").arg(table));
        QCOMPARE(check->Fields().Item(0).Value(), QVariant(2));
        QCOMPARE(check->Fields().Item(1).Value().toDouble(), 1234.56);
        QCOMPARE(check->Fields().Item(2).Value(), adotest::clock("2024-03-15"));
        QCOMPARE(check->Fields().Item(3).Value(), adotest::clock("2024-03-15 13:30:00"));
    }

    void cancelBatchDiscardsEveryPendingChange_data() { qwtest::addBackendRows(); }
    void cancelBatchDiscardsEveryPendingChange()
    {
        ADOTEST_OPEN(db);
        const QString table = makePeople(db);
        Recordset rs;
        rs.Open(table, db.conn(), adOpenDynamic, adLockBatchOptimistic);
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Changed"));
        rs.MoveNext();
        rs.Delete();
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("id")).setValue(9);
        rs.Update();
        rs.CancelBatch();
        rs.MoveFirst();
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.Fields().Item(QStringLiteral("name")).Value().toString(), QStringLiteral("Ann"));
        rs.UpdateBatch();
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE name = 'Ann'").arg(table))->RecordCount(), 1);
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM ") + table)->RecordCount(), 3);
    }

    void aRowThatChangedUnderneathIsAnError_data() { qwtest::addBackendRows(); }
    void aRowThatChangedUnderneathIsAnError()
    {
        ADOTEST_OPEN(db);
        const QString table = makePeople(db);
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), db.conn(), adOpenDynamic, adLockBatchOptimistic);
        // Someone else removes Ann before the batch is sent.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE id = 1").arg(table));
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Anna"));
        rs.MoveNext();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Bobby"));
        try {
            rs.UpdateBatch();
            QFAIL("an update that touched no row passed");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), ErrorNumber::RowNotFound);
        }
        // The other row was written; the failed one stays pending.
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE name = 'Bobby'").arg(table))->RecordCount(), 1);
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs.UpdateBatch());
        rs.CancelBatch();
        rs.UpdateBatch();
    }

    // Changed rows are saved a block at a time, each row only where it
    // still holds what was read (a Null included): a row another user
    // changed meanwhile, in the middle of the block, is found and refused
    // by itself. The all-or-nothing save then writes nothing; the row by
    // row save writes the others and keeps it pending.
    void aRowChangedByAnotherSessionInABlock_data() { qwtest::addBackendRows(); }
    void aRowChangedByAnotherSessionInABlock()
    {
        ADOTEST_OPEN(db);
        const QString table = makePeople(db);
        db.exec(QStringLiteral("INSERT INTO %1 (id, name, city) VALUES (4, 'Dee', NULL), (5, 'Eve', 'Molde')")
                    .arg(table));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), db.conn(), adOpenDynamic,
                adLockBatchOptimistic);
        for (; !rs.Eof(); rs.MoveNext())
            rs.Fields().Item(QStringLiteral("city")).setValue(QStringLiteral("Moved ") +
                                                               rs.Fields().Item(QStringLiteral("name")).Value().toString());
        rs.Update();
        const auto cities = [&] {
            RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT id, city FROM %1 ORDER BY id").arg(table));
            return column(*check, QStringLiteral("city"));
        };
        // The other user, on a connection of their own, moves Cy.
        Connection other;
        other.Open(db.connectionString());
        other.Execute(QStringLiteral("UPDATE %1 SET city = 'Stavanger' WHERE id = 3").arg(table));
        other.Close();

        try {
            rs.UpdateBatchAllOrNothing();
            QFAIL("a save over a row changed meanwhile passed");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), ErrorNumber::RowNotFound);
        }
        QCOMPARE(cities(), QStringList({QStringLiteral("Oslo"), QStringLiteral("<null>"), QStringLiteral("Stavanger"),
                                        QStringLiteral("<null>"), QStringLiteral("Molde")}));
        // Cy's row alone is refused (a failure of several would say how
        // many); the others are written and no longer pending.
        const QString refusedAlone = QStringLiteral(
            "Row cannot be located for updating. Some values may have been changed since it was last read.");
        for (int save = 0; save < 2; ++save) {
            try {
                rs.UpdateBatch();
                QFAIL("a save over a row changed meanwhile passed");
            } catch (const rt::Error &e) {
                QCOMPARE(e.Number(), ErrorNumber::RowNotFound);
                QCOMPARE(e.Description(), refusedAlone);
            }
            QCOMPARE(cities(), QStringList({QStringLiteral("Moved Ann"), QStringLiteral("Moved Bob"),
                                            QStringLiteral("Stavanger"), QStringLiteral("Moved Dee"),
                                            QStringLiteral("Moved Eve")}));
        }
        rs.CancelBatch();
        rs.UpdateBatch();
    }

    void aKeylessSourceRefusesUpdateBatch_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("source");
        for (const QString &backend : adotest::backends()) {
            QTest::addRow("%s: table without a key", qPrintable(backend)) << backend << "SELECT * FROM {log}";
            QTest::addRow("%s: key not selected", qPrintable(backend)) << backend << "SELECT name FROM {people}";
            QTest::addRow("%s: join", qPrintable(backend)) << backend << "SELECT a.name FROM {people} a JOIN {log} b ON a.name = b.name";
        }
    }
    void aKeylessSourceRefusesUpdateBatch()
    {
        QFETCH(QString, source);
        ADOTEST_OPEN(db);
        const QString people = makePeople(db);
        const QString log = db.table(QStringLiteral("log"));
        db.exec(QStringLiteral("CREATE TABLE %1 (name VARCHAR(40))").arg(log));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES ('Ann')").arg(log));
        Recordset rs;
        rs.Open(QString(source).replace(QLatin1String("{people}"), people).replace(QLatin1String("{log}"), log), db.conn(), adOpenDynamic, adLockBatchOptimistic);
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Zed"));
        try {
            rs.UpdateBatch();
            QFAIL("a keyless source was updated");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().startsWith(QLatin1String("Insufficient key column information")), qPrintable(e.Description()));
        }
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE name = 'Zed'").arg(people))->RecordCount(), 0);
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE name = 'Zed'").arg(log))->RecordCount(), 0);
    }

    void aKeylessTableTakesNewRowsOnly_data() { qwtest::addBackendRows(); }
    void aKeylessTableTakesNewRowsOnly()
    {
        ADOTEST_OPEN(db);
        const QString log = db.table(QStringLiteral("log"));
        db.exec(QStringLiteral("CREATE TABLE %1 (name VARCHAR(40), n INTEGER DEFAULT 1)").arg(log));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES ('Ann', 0)").arg(log));
        const auto names = [&] {
            RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT name, n FROM %1 ORDER BY name").arg(log));
            QStringList rows;
            for (; !check->Eof(); check->MoveNext())
                rows << check->Fields().Item(0).Value().toString() + QLatin1Char('|') + check->Fields().Item(1).Value().toString();
            return rows;
        };
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM %1").arg(log), db.conn(), adOpenDynamic, adLockBatchOptimistic);
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Zed"));
        rs.Update();
        rs.UpdateBatch();
        QCOMPARE(names(), QStringList({QStringLiteral("Ann|0"), QStringLiteral("Zed|1")}));

        // A change to a row needs a key to find it: refused, while a new row
        // of the same batch is written.
        rs.MoveFirst();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Anna"));
        rs.Update();
        rs.AddNew();
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Amy"));
        rs.Update();
        try {
            rs.UpdateBatch();
            QFAIL("a row of a keyless table was updated");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().startsWith(QLatin1String("Insufficient key column information")), qPrintable(e.Description()));
        }
        QCOMPARE(names(), QStringList({QStringLiteral("Amy|1"), QStringLiteral("Ann|0"), QStringLiteral("Zed|1")}));
    }

    void readOnlySetsRefuseEdits()
    {
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path())));
        RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT * FROM categories"));
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->Fields().Item(0).setValue(5));
        QVERIFY_THROWS_EXCEPTION(rt::Error, rs->AddNew());
    }

    void optimisticSetsWriteEachUpdate_data() { qwtest::addBackendRows(); }
    void optimisticSetsWriteEachUpdate()
    {
        ADOTEST_OPEN(db);
        const QString table = makePeople(db);
        Recordset rs;
        rs.Open(table, db.conn(), adOpenKeyset, adLockOptimistic);
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("Annie"));
        rs.Update();
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE name = 'Annie'").arg(table))->RecordCount(), 1);
        rs.Delete();
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM ") + table)->RecordCount(), 2);
    }
};

QW_TEST_MAIN(TestRecordset)
#include "tst_recordset.moc"
