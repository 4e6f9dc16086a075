#pragma once

// Shared test fixture support: an isolated settings/data folder per test run,
// the sample database, and the PostgreSQL server started by scripts/test.sh.

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class QLabel;
class QWidget;

namespace qwtest {

// Points the per-user config, data and cache folders at a fresh temporary
// folder for the life of the test program, so settings and the connection
// file never touch the user's own. Create it before the QApplication.
// The folder is also the temporary folder of the program and of every
// process it starts, so what a helper that crashes leaves behind goes with it.
class Environment {
public:
    Environment();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Application identity the program uses (settings live under it).
void configureApplication();

// The folder holding the built programs and read-only files (bin/).
QString binDir();

// The embedded sample database as built; copy it before writing to it.
QString sampleDbPath();
// Copies the sample database into dir and returns the copy's path.
QString copySampleDb(const QString &dir);

// ODBC connection string for an SQLite file.
QString sqliteConnectionString(const QString &file);

// ODBC connection string for the test PostgreSQL server, or "" when the
// test command did not start one.
QString postgresConnectionString();
// The same for another database of that server (tests that must see only
// their own objects create one; the shared database holds other tests' tables).
QString postgresConnectionString(const QString &database);
// Parts of it, for tests that build their own strings (wrong password etc.).
QString postgresHost();
QString postgresPort();
QString postgresUser();
QString postgresPassword();
QString postgresDatabase();

// True when the run must not skip for want of a server (CI=true).
bool mustHaveServers();

// The rows "sqlite" and "postgres" of a test's column "backend"; of those
// only the backends this run is given (see backendWanted).
void addBackendRows();

// A program whose rows take long runs as several CTest entries
// (qw_add_test_part), each a part of its test functions and back ends. The
// back ends of this part: QW_TEST_BACKENDS, comma-separated; every one when
// it is unset. A test's data function adds the rows of a wanted back end only.
bool backendWanted(const QString &backend);

// The name of the part this run is (QW_TEST_PART), "" when the program runs
// whole: what a part makes in a shared server carries it in its name, so
// that the parts running at once keep out of each other's way.
QString testPart();

// The arguments Qt Test is given: the program's own, and when
// QW_TEST_EXCEPT (comma-separated test functions) is set, every test
// function of the object but those, so that a part "the rest" takes in a
// function added later.
QStringList testArguments(int argc, char **argv, const QObject &tests);

// The two rows of a test run both ways of a switch: the bool column
// `column`, false in the row `offRow` and true in `onRow`.
void addSwitchRows(const char *column, const char *offRow, const char *onRow);

// Runs the event loop until a shown window and its children keep their
// geometry for a few rounds: what a user sees once the window has settled.
void settle(QWidget *window);

// The text a label shows: a label reads markup in its text unless told
// that the text is plain.
QString shownText(const QLabel *label);

} // namespace qwtest

// Skips the current test when no PostgreSQL server was started, except under
// CI where a missing server is a failure.
#define QW_REQUIRE_POSTGRES()                                                                   \
    do {                                                                                        \
        if (qwtest::postgresConnectionString().isEmpty()) {                                     \
            if (qwtest::mustHaveServers())                                                      \
                QFAIL("CI=true but no PostgreSQL server: run the tests through scripts/test.sh"); \
            QSKIP("No PostgreSQL server: run the tests through scripts/test.sh");              \
        }                                                                                       \
    } while (0)

// Declares the connection string `var` for the row's "backend": the test
// server for "postgres" (skipping as QW_REQUIRE_POSTGRES does), else the
// SQLite file `sqliteFile`.
#define QW_BACKEND_CONNECTION(var, sqliteFile)                                                  \
    QFETCH(QString, backend);                                                                   \
    QString var;                                                                                \
    if (backend == QLatin1String("postgres")) {                                                 \
        QW_REQUIRE_POSTGRES();                                                                  \
        var = qwtest::postgresConnectionString();                                               \
    } else {                                                                                    \
        var = qwtest::sqliteConnectionString(sqliteFile);                                       \
    }

namespace qwtest {

// Runs the tests of TestClass in an environment of their own, after setUp
// (what every test of the program needs before the first one) when given.
template<typename TestClass>
int runTests(int argc, char **argv, void (*setUp)() = nullptr)
{
    Environment environment;
    QApplication app(argc, argv);
    configureApplication();
    if (setUp)
        setUp();
    TestClass tc;
    return QTest::qExec(&tc, testArguments(argc, argv, tc));
}

} // namespace qwtest

#define QW_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char **argv)                                                             \
    {                                                                                           \
        return qwtest::runTests<TestClass>(argc, argv);                                         \
    }
