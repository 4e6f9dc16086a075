// Statement ends, literals, bodies and first keywords as PostgreSQL's
// scanner and parser and SQLite's sqlite3_complete read them, in the
// session's dialect, and the statement list and altering tests that build
// on them.

#include "sql_text/AlteringVerdict.h"
#include "sql_text/StatementGrammar.h"
#include "sql_text/modDataShape.h"
#include "tests/support/QwTest.h"

#include <QRegularExpression>

using ado::DbmsKind;

Q_DECLARE_METATYPE(DbmsKind)
Q_DECLARE_METATYPE(sqlgrammar::Reading)

namespace {

// A PostgreSQL session with standard_conforming_strings off.
sqlgrammar::Reading escapingSession()
{
    sqlgrammar::Reading reading(DbmsKind::PostgreSQL);
    reading.standardStrings = false;
    return reading;
}

} // namespace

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
        // The parser keeps a body's statements in it; where it cannot read
        // the text, the scanner's tokens do the same.
        QTest::newRow("pg atomic body") << pg << "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC "
                                                "SELECT CASE WHEN true THEN 1 END; SELECT 2; END; SELECT 3"
                                        << QStringList{"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC "
                                                       "SELECT CASE WHEN true THEN 1 END; SELECT 2; END",
                                                       "SELECT 3"};
        QTest::newRow("pg atomic body, misspelt text")
            << pg << "x; CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; END; y"
            << QStringList{"x", "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; END", "y"};
        QTest::newRow("sqlite trigger body") << lite << "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; END;END"
                                             << QStringList{"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; END",
                                                            "END"};
        QTest::newRow("sqlite quotes") << lite << "SELECT ';', `;`, \";\", [;];\rCOMMIT"
                                       << QStringList{"SELECT ';', `;`, \";\", [;]", "COMMIT"};
        // Where SQLite itself ends a comment and a bracketed name: a lone CR
        // does not end a line comment, and "]]" is no escaped bracket.
        QTest::newRow("sqlite comment past a lone CR") << lite << "SELECT 1 -- a\r; SELECT 2\n;SELECT 3"
                                                       << QStringList{"SELECT 1 -- a\r; SELECT 2", "SELECT 3"};
        QTest::newRow("sqlite bracket closes at the first ]") << lite << "SELECT [a]];SELECT 2"
                                                              << QStringList{"SELECT [a]]", "SELECT 2"};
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
        QVERIFY(modDataShape::IsAlteringCode(text, DbmsKind::PostgreSQL));
        const QList<SqlSpan> spans = sqlgrammar::Spans(text, DbmsKind::PostgreSQL);
        QCOMPARE(spans.last().kind, SqlSpan::Quoted);
        QCOMPARE(spans.last().begin, text.indexOf(QLatin1Char('$')));
    }

    // With standard_conforming_strings off the session reads a backslash in
    // a plain literal as an escape, which the scanner does not: such a text
    // cannot be read, whatever it holds, and a text without one reads as
    // ever. backslash_quote off refuses \' in an escaping literal.
    void sessionDialect_data()
    {
        QTest::addColumn<sqlgrammar::Reading>("reading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hides");
        sqlgrammar::Reading noBackslashQuote(DbmsKind::PostgreSQL);
        noBackslashQuote.backslashQuote = false;
        const QString escaped = QStringLiteral("SELECT 'a\\' , '; DELETE FROM t; -- '");
        QTest::newRow("escape, setting off") << escapingSession() << escaped << true;
        QTest::newRow("escape, setting on") << sqlgrammar::Reading(DbmsKind::PostgreSQL) << escaped << false;
        QTest::newRow("no backslash, setting off") << escapingSession() << "SELECT 'it''s'; SELECT 2" << false;
        QTest::newRow("E string, setting off") << escapingSession() << "SELECT E'a\\';' ; SELECT 2" << false;
        QTest::newRow("unicode literal, setting off") << escapingSession() << "SELECT U&'d\\0061t'" << true;
        QTest::newRow("backslash quote refused") << noBackslashQuote << "SELECT E'a\\'b'" << true;
        QTest::newRow("backslash quote, none") << noBackslashQuote << "SELECT E'a\\\\b'" << false;
        QTest::newRow("SQLite has no such setting") << sqlgrammar::Reading(DbmsKind::SQLite) << escaped << false;
        // Another client encoding may read a byte of a character outside
        // ASCII with the byte after it; text without one reads as ever.
        sqlgrammar::Reading sjis(DbmsKind::PostgreSQL);
        sjis.utf8 = false;
        QTest::newRow("encoding, character in a literal") << sjis << "SELECT E'\u00C3\\'; TRUNCATE t; -- '" << true;
        QTest::newRow("encoding, character in a name") << sjis << "SELECT 1 AS \u00E9t\u00E9" << true;
        QTest::newRow("encoding, ASCII only") << sjis << "SELECT E'a\\\\'; SELECT 'b'" << false;
        QTest::newRow("UTF8, character in a literal")
            << sqlgrammar::Reading(DbmsKind::PostgreSQL) << "SELECT E'\u00C3\\'; TRUNCATE t; -- '" << false;
    }

    void sessionDialect()
    {
        QFETCH(sqlgrammar::Reading, reading);
        QFETCH(QString, text);
        QFETCH(bool, hides);
        QCOMPARE(sqlgrammar::DialectHides(text, reading), hides);
        QString error;
        const QStringList statements = sqlgrammar::Statements(text, reading, &error);
        QCOMPARE(statements.isEmpty(), hides);
        QCOMPARE(error.isEmpty(), !hides);
        // Unreadable text counts as changing data.
        if (hides)
            QVERIFY(modDataShape::IsAlteringCode(text, reading));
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

    // Only code counts for where a run's statement goes: a word in a
    // literal, quoted name or comment is no word of it.
    void alteringCode_data()
    {
        QTest::addColumn<DbmsKind>("dbms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("altering");
        const DbmsKind pg = DbmsKind::PostgreSQL;
        QTest::newRow("dollar quote hides nothing") << pg << "SELECT $$'$$ AS q;\r\nDELETE FROM r2; --'" << true;
        QTest::newRow("word in a dollar quote") << pg << "SELECT $f$ DELETE $f$" << false;
        QTest::newRow("word in a quoted name") << pg << "SELECT \"drop\" FROM t" << false;
        QTest::newRow("sqlite back quotes") << DbmsKind::SQLite << "SELECT `'`;\r\nDELETE FROM r2; --'" << true;
        QTest::newRow("pg tabs around the word") << pg << "SELECT \"a;b\"\tFROM\tt;\tdelete\tFROM\tt" << true;
        QTest::newRow("sqlite form feed before the word") << DbmsKind::SQLite << "SELECT 1;\fdelete FROM t" << true;
        QTest::newRow("pg tab inside a quoted name") << pg << "SELECT \"x\tdelete\tFROM\" FROM t" << false;
        QTest::newRow("sqlite comment past a lone CR") << DbmsKind::SQLite << "SELECT 1 -- x\rDELETE\nFROM t"
                                                       << false;
    }

    void alteringCode()
    {
        QFETCH(DbmsKind, dbms);
        QFETCH(QString, text);
        QFETCH(bool, altering);
        QCOMPARE(modDataShape::IsAlteringCode(text, dbms), altering);
    }

    // The question before a run, as far as it needs no session: the word
    // test over the whole text and over each statement of the database's
    // split, then PostgreSQL's parse tree. Functions are left for the
    // session to vouch for.
    void questionWithoutSession_data()
    {
        QTest::addColumn<sqlgrammar::Reading>("reading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QStringList>("functions");
        const sqlgrammar::Reading pg(DbmsKind::PostgreSQL);
        const sqlgrammar::Reading lite(DbmsKind::SQLite);
        const QStringList none;
        QTest::newRow("pg word after a semicolon") << pg << "SELECT 1;DELETE FROM t" << true << none;
        QTest::newRow("sqlite word after a semicolon") << lite << "SELECT 1;DROP TABLE r1" << true << none;
        QTest::newRow("sqlite word after a tab") << lite << "SELECT 1;\tdelete FROM t" << true << none;
        QTest::newRow("word in a literal") << pg << "SELECT 'update me'" << true << none;
        QTest::newRow("word in a comment after the statements") << pg << "SELECT 1; -- drop t later" << true << none;
        QTest::newRow("do block") << pg << "DO $$ BEGIN PERFORM 1; END $$" << true << none;
        QTest::newRow("truncate") << pg << "TRUNCATE t" << true << none;
        QTest::newRow("call") << pg << "CALL p()" << true << none;
        QTest::newRow("set") << pg << "SET work_mem = '7MB'" << true << none;
        QTest::newRow("copy") << pg << "COPY t TO STDOUT" << true << none;
        QTest::newRow("begin") << pg << "BEGIN" << true << none;
        QTest::newRow("row lock") << pg << "SELECT * FROM t FOR UPDATE" << true << none;
        QTest::newRow("row lock in a subquery") << pg << "SELECT * FROM (SELECT * FROM t FOR SHARE) s" << true << none;
        QTest::newRow("select into") << pg << "SELECT 1 AS a INTO t2" << true << none;
        QTest::newRow("explain analyze") << pg << "EXPLAIN (ANALYZE) SELECT 1" << true << none;
        QTest::newRow("another schema's function") << pg << "SELECT public.f()" << true << none;
        QTest::newRow("text the parser cannot read") << pg << "SELEC 1" << true << none;
        QTest::newRow("unreadable in the session") << escapingSession() << "SELECT 'a\\' , 'x'" << true << none;
        QTest::newRow("plain select") << pg << "SELECT a FROM t WHERE b = 'x'" << false << none;
        QTest::newRow("values, show, explain") << pg << "VALUES (1); SHOW work_mem; EXPLAIN (ANALYZE off) SELECT 1"
                                               << false << none;
        QTest::newRow("functions for the session")
            << pg << "SELECT count(*), pg_catalog.lower('A'), setval('s', 1) FROM t" << false
            << QStringList{"count", "lower", "setval"};
        QTest::newRow("sqlite select: the session decides") << lite << "REPLACE INTO t VALUES (1)" << false << none;
    }

    void questionWithoutSession()
    {
        QFETCH(sqlgrammar::Reading, reading);
        QFETCH(QString, text);
        QFETCH(bool, asks);
        QFETCH(QStringList, functions);
        int last = -1;
        const QStringList blocks = modDataShape::SplitStatements(text, last, reading);
        const sqlgrammar::AlteringVerdict verdict = sqlgrammar::AlteringWithoutSession(text, blocks, reading);
        QCOMPARE(verdict.altering, asks);
        if (!asks)
            QCOMPARE(verdict.functions, functions);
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
        // Nor inside a body of statements.
        const QString atomic = QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC\r\n"
                                              "SELECT 1;\r\n\r\n  \r\nDELETE FROM r2;\r\n\r\nEND");
        QTest::newRow("pg atomic body") << DbmsKind::PostgreSQL << atomic + QStringLiteral(";\r\n\r\nSELECT 2") << 2;
        QTest::newRow("pg atomic body, text without semicolons")
            << DbmsKind::PostgreSQL << QStringLiteral("SELECT 1\r\n\r\n") + atomic + QStringLiteral("\r\n\r\nSELECT 2")
            << 3;
        QTest::newRow("sqlite trigger body")
            << DbmsKind::SQLite
            << "CREATE TRIGGER tr AFTER INSERT ON r1 BEGIN\r\n\r\nDELETE FROM r2 WHERE a = 1;\r\n\r\nEND;"
               "\r\n\r\nSELECT 2"
            << 2;
        QTest::newRow("sqlite trigger, no closing semicolon")
            << DbmsKind::SQLite << "SELECT 1\r\n\r\nCREATE TRIGGER tr AFTER INSERT ON r1 BEGIN\r\n\r\nSELECT 1;"
                                   "\r\n\r\nEND\r\n\r\nSELECT 2"
            << 3;
    }

    void blankLinesInLiteralsAndComments()
    {
        QFETCH(DbmsKind, dbms);
        QFETCH(QString, text);
        QFETCH(int, count);
        int last = -1;
        const QStringList blocks = modDataShape::SplitStatements(text, last, dbms);
        QCOMPARE(blocks.size(), count);
        QCOMPARE(last, count - 1);
        // Nothing lost but repeated blanks: words stay apart.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QCOMPARE(blocks.join(QLatin1Char(' ')).replace(blanks, QStringLiteral(" ")).trimmed(),
                 QString(text).replace(blanks, QStringLiteral(" ")).trimmed());
    }
};

QW_TEST_MAIN(TestStatementGrammar)
#include "tst_statementgrammar.moc"
