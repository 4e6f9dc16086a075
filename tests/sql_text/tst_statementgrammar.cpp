// Statement ends, literals and first keywords as PostgreSQL's scanner and
// SQLite's sqlite3_complete read them, and the statement list and altering
// test that build on them.

#include "sql_text/StatementGrammar.h"
#include "sql_text/modDataShape.h"
#include "tests/support/QwTest.h"

using ado::DbmsKind;

Q_DECLARE_METATYPE(DbmsKind)

class TestStatementGrammar : public QObject {
    Q_OBJECT

private slots:
    void statements_data()
    {
        QTest::addColumn<DbmsKind>("dbms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("statements");
        const DbmsKind pg = DbmsKind::PostgreSQL;
        const DbmsKind lite = DbmsKind::SQLite;
        QTest::newRow("pg dollar quotes") << pg << "SELECT $$it's;$$;\r\nCOMMIT;"
                                          << QStringList{"SELECT $$it's;$$", "COMMIT"};
        QTest::newRow("pg tagged body") << pg << "CREATE FUNCTION f() RETURNS int AS $fn$ BEGIN RETURN 1; END $fn$ "
                                                 "LANGUAGE plpgsql; end"
                                        << QStringList{"CREATE FUNCTION f() RETURNS int AS $fn$ BEGIN RETURN 1; END "
                                                       "$fn$ LANGUAGE plpgsql",
                                                       "end"};
        QTest::newRow("pg E string") << pg << "SELECT E'a\\';DROP' ; x" << QStringList{"SELECT E'a\\';DROP'", "x"};
        QTest::newRow("pg misspelt statements") << pg << "x; SELECT 1; y 'a;b'; SELECT 2;z"
                                                << QStringList{"x", "SELECT 1", "y 'a;b'", "SELECT 2", "z"};
        QTest::newRow("pg nested comments") << pg << "/* a; /* b; */ c; */ SELECT 1;\n-- only a comment;\n"
                                            << QStringList{"/* a; /* b; */ c; */ SELECT 1"};
        QTest::newRow("pg non-ASCII before a quote") << pg << "SELECT 'é😀;';SELECT 2"
                                                     << QStringList{"SELECT 'é😀;'", "SELECT 2"};
        QTest::newRow("sqlite trigger body") << lite << "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; END;END"
                                             << QStringList{"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; END",
                                                            "END"};
        QTest::newRow("sqlite quotes") << lite << "SELECT ';', `;`, \";\", [;];\rCOMMIT"
                                       << QStringList{"SELECT ';', `;`, \";\", [;]", "COMMIT"};
        QTest::newRow("other databases: one statement") << DbmsKind::Unknown << " SELECT 1; COMMIT "
                                                        << QStringList{"SELECT 1; COMMIT"};
    }

    void statements()
    {
        QFETCH(DbmsKind, dbms);
        QFETCH(QString, text);
        QFETCH(QStringList, statements);
        QString error;
        QCOMPARE(sqlgrammar::Statements(text, dbms, &error), statements);
        QVERIFY(error.isEmpty());
    }

    // A quote PostgreSQL cannot close gives no statements to send, the
    // scanner's word for it, and counts as altering.
    void unreadablePostgresText()
    {
        const QString text = QStringLiteral("SELECT 1; SELECT $x$ it's");
        QString error;
        QVERIFY(sqlgrammar::Statements(text, DbmsKind::PostgreSQL, &error).isEmpty());
        QVERIFY2(error.contains(QLatin1String("unterminated dollar-quoted string")), qPrintable(error));
        QVERIFY(modDataShape::IsAlteringSQL(text, DbmsKind::PostgreSQL));
        const QList<SqlSpan> spans = sqlgrammar::Spans(text, DbmsKind::PostgreSQL);
        QCOMPARE(spans.last().kind, SqlSpan::Quoted);
        QCOMPARE(spans.last().begin, text.indexOf(QLatin1Char('$')));
    }

    void transactionControl_data()
    {
        QTest::addColumn<DbmsKind>("dbms");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("control");
        const DbmsKind pg = DbmsKind::PostgreSQL;
        QTest::newRow("end") << pg << "eNd" << true;
        QTest::newRow("after a comment") << pg << "/* x */ -- y\n Commit" << true;
        QTest::newRow("abort") << pg << "ABORT" << true;
        QTest::newRow("start") << pg << "start transaction read only" << true;
        QTest::newRow("commit prepared") << pg << "COMMIT PREPARED 'x'" << true;
        QTest::newRow("prepare transaction") << pg << "PREPARE TRANSACTION 'x'" << true;
        QTest::newRow("prepared statement") << pg << "PREPARE q AS SELECT 1" << false;
        QTest::newRow("quoted name") << pg << "\"end\"" << false;
        QTest::newRow("keyword later") << pg << "UPDATE t SET begin = 1" << false;
        QTest::newRow("sqlite savepoint") << DbmsKind::SQLite << "savepoint a" << true;
        QTest::newRow("other: start alone") << DbmsKind::Unknown << "START SLAVE" << false;
        QTest::newRow("other: save transaction") << DbmsKind::Unknown << "SAVE TRANSACTION s" << true;
    }

    void transactionControl()
    {
        QFETCH(DbmsKind, dbms);
        QFETCH(QString, statement);
        QFETCH(bool, control);
        QCOMPARE(sqlgrammar::IsTransactionControl(statement, dbms), control);
    }

    void altering_data()
    {
        QTest::addColumn<DbmsKind>("dbms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("altering");
        const DbmsKind pg = DbmsKind::PostgreSQL;
        QTest::newRow("dollar quote hides nothing") << pg << "SELECT $$'$$ AS q;\r\nDELETE FROM r2; --'" << true;
        QTest::newRow("word in a dollar quote") << pg << "SELECT $f$ DELETE $f$" << false;
        QTest::newRow("word in a quoted name") << pg << "SELECT \"drop\" FROM t" << false;
        QTest::newRow("sqlite back quotes") << DbmsKind::SQLite << "SELECT `'`;\r\nDELETE FROM r2; --'" << true;
        // Tabs and form feeds are blank space to these lexers.
        QTest::newRow("pg tabs around the word") << pg << "SELECT \"a;b\"\tFROM\tt;\tdelete\tFROM\tt" << true;
        QTest::newRow("sqlite form feed before the word") << DbmsKind::SQLite << "SELECT 1;\fdelete FROM t" << true;
        QTest::newRow("pg tab inside a quoted name") << pg << "SELECT \"x\tdelete\tFROM\" FROM t" << false;
        // The word right after ";" is no word of its own: the rule stays.
        QTest::newRow("pg word after a semicolon") << pg << "SELECT 1;DROP TABLE r1" << false;
        QTest::newRow("sqlite word after a semicolon") << DbmsKind::SQLite << "SELECT 1;DROP TABLE r1" << false;
    }

    void altering()
    {
        QFETCH(DbmsKind, dbms);
        QFETCH(QString, text);
        QFETCH(bool, altering);
        QCOMPARE(modDataShape::IsAlteringSQL(text, dbms), altering);
    }

    // A blank line separates statements only in code.
    void blankLinesInLiteralsAndComments_data()
    {
        QTest::addColumn<DbmsKind>("dbms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        const QString body = QStringLiteral("CREATE FUNCTION f() AS $fn$\r\nBEGIN\r\n\r\nRETURN 1;\r\nEND $fn$");
        QTest::newRow("pg dollar-quoted body") << DbmsKind::PostgreSQL << body + QStringLiteral("\r\n\r\nSELECT 2") << 2;
        QTest::newRow("other: same text") << DbmsKind::Unknown << body << 2;
        QTest::newRow("literal") << DbmsKind::SQLite << "SELECT 'a\r\n\r\nb'\r\n\r\nSELECT 2" << 2;
        QTest::newRow("block comment") << DbmsKind::SQLite << "SELECT 1 /* a\r\n\r\nb */\r\n\r\nSELECT 2" << 2;
    }

    void blankLinesInLiteralsAndComments()
    {
        QFETCH(DbmsKind, dbms);
        QFETCH(QString, text);
        QFETCH(int, count);
        int last = -1;
        QCOMPARE(modDataShape::SplitStatements(text, last, dbms).size(), count);
        QCOMPARE(last, count - 1);
    }
};

QW_TEST_MAIN(TestStatementGrammar)
#include "tst_statementgrammar.moc"
