#include "sql_text/modDataShape.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/NameQuoting.h"
#include "tests/support/QwTest.h"

class TestStatementUtils : public QObject {
    Q_OBJECT
private slots:
    void splitStatements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("blank only") << "  \r\n \r\n\r\n" << QStringList{};
        QTest::newRow("one statement, inner line break")
            << "SELECT 1\r\nFROM t" << QStringList{"SELECT 1\r\nFROM t"};
        QTest::newRow("one blank line") << "A\r\n\r\nB" << QStringList{"A", "B"};
        QTest::newRow("two blank lines") << "A\r\n\r\n\r\n\r\nB" << QStringList{"A", "B"};
        QTest::newRow("line of one blank") << "A\r\n \r\nB" << QStringList{"A", "B"};
        QTest::newRow("line of many blanks") << "A\r\n     \r\nB" << QStringList{"A", "B"};
        QTest::newRow("three line breaks keep one") << "A\r\n\r\n\r\nB" << QStringList{"A", "\r\nB"};
        QTest::newRow("four blanks become two outside quotes")
            << "SELECT    'a    b'" << QStringList{"SELECT  'a    b'"};
        QTest::newRow("quoted literals and names kept as typed")
            << "UPDATE  [My    Table] SET \"a    b\"  =  'x  ''  y   \r\nz' "
            << QStringList{"UPDATE [My    Table] SET \"a    b\" = 'x  ''  y   \r\nz' "};
        QTest::newRow("trailing blanks inside a literal kept")
            << "INSERT INTO t VALUES ('a  \r\nb')" << QStringList{"INSERT INTO t VALUES ('a  \r\nb')"};
        QTest::newRow("quote in a comment opens no literal")
            << "-- don't\r\nSELECT  'a  b'   FROM t" << QStringList{"-- don't\r\nSELECT 'a  b'  FROM t"};
        QTest::newRow("line of a tab is no blank line") << "A\r\n\t\r\nB" << QStringList{"A\r\n\t\r\nB"};
        QTest::newRow("piece of tabs is a statement")
            << "A\r\n\r\n\t\t\r\n\r\nB" << QStringList{"A", "\t\t", "B"};
        QTest::newRow("semicolon and GO do not split")
            << "A;\r\nGO\r\nB" << QStringList{"A;\r\nGO\r\nB"};
        QTest::newRow("three statements")
            << "A\r\n\r\nB\r\n\r\nC\r\n" << QStringList{"A", "B", "C\r\n"};
    }

    void splitStatements()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        int last = 99;
        QCOMPARE(modDataShape::SplitStatements(text, last), expected);
        QCOMPARE(last, int(expected.size()) - 1);
    }

    void keys() { QCOMPARE(modDataShape::StatementKey(0), QStringLiteral("K0")); QCOMPARE(modDataShape::StatementKey(12), QStringLiteral("K12")); }

    // The whole-word test reads literals, quoted names and comments too (it
    // errs on the side of asking); the test of a statement's code, which
    // tells the run where its result goes, leaves them out.
    void isAltering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("altering");
        QTest::addColumn<bool>("inCode");
        QTest::newRow("select") << "SELECT * FROM t" << false << false;
        QTest::newRow("update at the start, any case") << "uPdAtE t SET a=1" << true << true;
        QTest::newRow("word at the very end") << "SELECT 1, drop" << true << true;
        QTest::newRow("inside a string literal") << "SELECT * FROM t WHERE Name = 'Lemon Drop'" << true << false;
        QTest::newRow("inside a doubled-quote literal") << "SELECT 'it''s an update' FROM t" << true << false;
        QTest::newRow("inside a line comment") << "SELECT 1 -- then drop\r\nFROM t" << true << false;
        QTest::newRow("inside a block comment") << "SELECT /* insert\r\nhere */ 1" << true << false;
        QTest::newRow("after a comment") << "-- cleanup\r\nDELETE FROM t" << true << true;
        QTest::newRow("after a literal") << "SELECT 'x';\r\nUPDATE t SET a=1" << true << true;
        QTest::newRow("after a block comment") << "/* x */DELETE FROM t" << true << true;
        QTest::newRow("quote in a comment opens no literal") << "-- don't\r\nDROP TABLE t" << true << true;
        QTest::newRow("inside an identifier") << "SELECT LastUpdated, Creator FROM Inserts" << false << false;
        QTest::newRow("after a semicolon") << "SELECT 1;DROP TABLE t" << false << false;
        QTest::newRow("after a tab") << "SELECT 1\tDELETE" << false << false;
        QTest::newRow("after a bracket") << "SELECT [Delete] FROM t" << false << false;
        QTest::newRow("after a parenthesis") << "EXEC(Delete)" << true << true;
        QTest::newRow("after a comma") << "SELECT a,insert" << true << true;
        QTest::newRow("on its own line") << "SELECT 1\r\nCREATE\r\nTABLE" << true << true;
        QTest::newRow("updatetext") << "UPDATETEXT t.c" << true << true;
        QTest::newRow("twice side by side") << "DropDrop" << true << true;
        QTest::newRow("empty") << "" << false << false;
    }

    void isAltering()
    {
        QFETCH(QString, text);
        QFETCH(bool, altering);
        QFETCH(bool, inCode);
        QCOMPARE(modDataShape::IsAlteringSQL(text), altering);
        QCOMPARE(modDataShape::IsAlteringCode(text, ado::DbmsKind::Unknown), inCode);
    }

    void quoteName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Orders" << "Orders";
        QTest::newRow("blank") << "Order Details" << "[Order Details]";
        QTest::newRow("dashes and a comment mark") << "dash--dash" << "[dash--dash]";
        QTest::newRow("dot is part of the name") << "main.victim" << "[main.victim]";
        QTest::newRow("semicolon") << "y;DROP/**/TABLE/**/victim" << "[y;DROP/**/TABLE/**/victim]";
        QTest::newRow("already bracketed is a name too") << "[Order Details]" << "[[Order Details]]]";
        QTest::newRow("reserved word") << "order" << "[order]";
        QTest::newRow("leading digit") << "1st" << "[1st]";
        QTest::newRow("non-ASCII") << "Bücher" << "[Bücher]";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("closing bracket inside") << "a] b" << "[a]] b]";
        QTest::newRow("a query is a name here") << "select * from t" << "[select * from t]";
    }

    void quoteName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(modSQLMaipulation::QuoteName(name), expected);
    }

    // A source typed where a query may stand.
    void quoteSource()
    {
        QCOMPARE(modSQLMaipulation::QuoteSource(QStringLiteral("select * from t")), QStringLiteral("(select * from t)"));
        QCOMPARE(modSQLMaipulation::QuoteSource(QStringLiteral("SELECT a FROM t")), QStringLiteral("(SELECT a FROM t)"));
        QCOMPARE(modSQLMaipulation::QuoteSource(QStringLiteral("Order Details")), QStringLiteral("[Order Details]"));
        QCOMPARE(modSQLMaipulation::QuoteSource(QStringLiteral("Orders")), QStringLiteral("Orders"));
    }

    // Each database's own quote, and the names it reads unquoted as written.
    void dialects_data()
    {
        QTest::addColumn<QString>("dbms");
        QTest::addColumn<QString>("quoteChar");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("postgres lower") << "PostgreSQL" << "\"" << "orders" << "orders";
        QTest::newRow("postgres mixed case") << "PostgreSQL" << "\"" << "MixedOrders" << "\"MixedOrders\"";
        QTest::newRow("postgres dotted") << "PostgreSQL" << "\"" << "public.victim" << "\"public.victim\"";
        QTest::newRow("postgres quote inside") << "PostgreSQL" << "\"" << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("postgres reserved") << "PostgreSQL" << "\"" << "user" << "\"user\"";
        QTest::newRow("sqlite mixed case") << "SQLite" << "\"" << "MixedOrders" << "MixedOrders";
        QTest::newRow("sqlite bracket inside") << "SQLite" << "\"" << "a]b" << "\"a]b\"";
        QTest::newRow("sqlite braces") << "SQLite" << "\"" << "{v}" << "\"{v}\"";
        QTest::newRow("oracle folds up") << "Oracle" << "\"" << "ORDERS" << "ORDERS";
        QTest::newRow("oracle lower") << "Oracle" << "\"" << "orders" << "\"orders\"";
        QTest::newRow("sql server") << "Microsoft SQL Server" << "\"" << "a]b" << "[a]]b]";
        QTest::newRow("mysql") << "MySQL" << "`" << "a`b c" << "`a``b c`";
        QTest::newRow("unknown, driver's quote") << "Other" << "\"" << "a b" << "\"a b\"";
        QTest::newRow("unknown, no quote") << "Other" << " " << "a b" << "[a b]";
    }

    void dialects()
    {
        QFETCH(QString, dbms);
        QFETCH(QString, quoteChar);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ado::QuoteIdentifier(name, ado::NameDialectFor(dbms, quoteChar)), expected);
    }
};

QW_TEST_MAIN(TestStatementUtils)
#include "tst_statementutils.moc"
