// The recording session of the test support, around sessions in the real
// recordset server: scripted texts are answered, others reach the database,
// and each statement is recorded with the connection it ran on.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"

using namespace ado;

class TestRecordingSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        ipc::UseRecordsetServer();
    }

    void scriptedAndRealStatements()
    {
        const QString db = qwtest::copySampleDb(m_dir.path());
        qwtest::RecordingScope scope;
        scope.script().answerText(QStringLiteral("SET SHOWPLAN_ALL ON"), {});
        scope.script().answerWhen([](const QString &sql) { return sql.contains(QLatin1String("PLAN_TABLE")); },
                                  qwtest::ScriptedAnswer::table({QStringLiteral("Operation"), QStringLiteral("Options")},
                                                                {{QStringLiteral("TABLE ACCESS"), QStringLiteral("FULL")}}));
        scope.script().answerText(QStringLiteral("bad"), qwtest::ScriptedAnswer::failure(-2147217900, QStringLiteral("No such thing")));
        scope.script().setProperty(QStringLiteral("DBMS Name"), QStringLiteral("Oracle"));

        Connection first;
        first.Open(qwtest::sqliteConnectionString(db));
        Connection second;
        second.Open(qwtest::sqliteConnectionString(db));

        first.Execute(QStringLiteral(" set showplan_all on "));
        RecordsetPtr plan = second.Execute(QStringLiteral("SELECT * FROM PLAN_TABLE"));
        QVERIFY(!plan->Eof());
        QCOMPARE(plan->Fields()[QStringLiteral("Options")].Value().toString(), QStringLiteral("FULL"));
        // Unscripted texts reach the real database.
        RecordsetPtr real = first.Execute(QStringLiteral("SELECT 40 + 2"));
        QCOMPARE(real->Fields()[0].Value().toInt(), 42);
        QVERIFY_THROWS_EXCEPTION(rt::Error, first.Execute(QStringLiteral("bad")));
        QCOMPARE(first.session().property(QStringLiteral("DBMS Name")).toString(), QStringLiteral("Oracle"));

        QCOMPARE(scope.script().statements(QStringLiteral("connection 1")),
                 QStringList({QStringLiteral(" set showplan_all on "), QStringLiteral("SELECT 40 + 2"), QStringLiteral("bad")}));
        QCOMPARE(scope.script().statements(QStringLiteral("connection 2")), QStringList{QStringLiteral("SELECT * FROM PLAN_TABLE")});
    }

private:
    QTemporaryDir m_dir;
};

QW_TEST_MAIN(TestRecordingSession)
#include "tst_recordingsession.moc"
