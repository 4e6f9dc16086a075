// The quiet statement runner on the global connection.

#include "sql_text/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/DialogScript.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"

class TestOpenRecordset : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void withoutConnection()
    {
        modMain::gConn.reset();
        rt::DialogScript script; // any box would end the test
        QVERIFY(!modDataShape::OpenRecordset(QStringLiteral("SELECT 1")));
        modMain::gConn = std::make_shared<ado::Connection>(); // made, never opened
        QVERIFY(!modDataShape::OpenRecordset(QStringLiteral("SELECT 1")));
        QVERIFY(script.prompts().isEmpty());
    }

    void onTheSampleDatabase()
    {
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        rt::DialogScript script;
        QVERIFY(!modDataShape::OpenRecordset(QStringLiteral("SELEC nothing FROM nowhere")));
        const ado::RecordsetPtr rec = modDataShape::OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM employees"));
        QVERIFY(rec);
        QVERIFY(rec->Fields().Item(0).Value().toInt() > 0);
        QVERIFY(script.prompts().isEmpty());
        modMain::gConn.reset();
    }
};

QW_TEST_MAIN(TestOpenRecordset)
#include "tst_openrecordset.moc"
