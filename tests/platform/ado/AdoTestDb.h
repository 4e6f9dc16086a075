#pragma once

// Test databases for the data-access tests: a fresh SQLite file or the
// PostgreSQL server of the test command, behind one interface, with names
// made unique so that parallel tests never share a table.

#include "platform/ado/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace adotest {

class TestDb {
public:
    // backend is "sqlite" or "postgres"; sampleData copies the sample
    // database for SQLite (PostgreSQL starts empty).
    explicit TestDb(const QString &backend, bool sampleData = false);
    ~TestDb();

    ado::Connection &conn() { return *m_conn; }
    bool isPostgres() const { return m_postgres; }
    QString connectionString() const { return m_connectionString; }
    // A table name unique to this test run; dropped again at the end.
    QString table(const QString &base);
    // Runs a statement (DDL, inserts).
    void exec(const QString &sql);

private:
    bool m_postgres = false;
    QTemporaryDir m_dir;
    QString m_connectionString;
    QString m_suffix;
    QStringList m_made;
    std::unique_ptr<ado::Connection> m_conn;
};

// The backends every database test runs on.
const QStringList &backends();

// A date, time or timestamp as a field gives it: the text the database
// writes.
QVariant clock(const char *text);

// Makes a commit fail on a constraint checked at the commit, and checks
// that the failure is reported and ends the transaction: nothing of it is
// kept, the next statement is committed at once, and a new transaction can
// begin.
void checkAFailedCommitEndsTheTransaction(TestDb &db);

// A result of several megabytes, which reaches the recordset in many
// batches, with one value in the middle longer than a batch: every value of
// every type comes back as stored, in order, NULLs included. sharedWhileOpen,
// when given, gets the bytes of shared batch mappings held before the result
// is closed.
void checkManyBatchesKeepEveryValue(TestDb &db, qsizetype *sharedWhileOpen = nullptr);

// The columns DescribeEach reads for zero-row probes of many tables at once
// are those Execute gives each probe's recordset, and a probe that fails
// (a table gone, one the user may not read) fails alone, with the same
// error: over names with blanks, quotes and mixed case, a view, declared
// decimals and other types, and on PostgreSQL a schema of its own.
void checkDescribeEachMatchesExecute(TestDb &db);

// ADO schema numbers the tests open.
constexpr int SchemaTables = 20;

} // namespace adotest

// Opens the test database for the current row's backend, skipping when it
// is PostgreSQL and no server runs.
#define ADOTEST_OPEN(var, ...)                                                                      \
    QFETCH(QString, backend);                                                                       \
    if (backend == QLatin1String("postgres"))                                                       \
        QW_REQUIRE_POSTGRES();                                                                      \
    adotest::TestDb var(backend __VA_OPT__(, ) __VA_ARGS__)
