// The field-type catalogue: the server's collection, and the program's
// catalogue and look-ups through the real server.

#include "tests/support/QwTest.h"

#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "platform/ipc/ServerLink.h"
#include "recordset_server/FieldTypeCollection.h"

#include <csignal>

using namespace modSQLMaipulation;

class TestFieldTypes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        QVERIFY(!gFieldTypes);
        // Before the catalogue exists, the look-ups give their failure answers.
        QCOMPARE(GetFieldTypeName(200, true), QStringLiteral("Unknown"));
        LoadFieldTypes();
        QVERIFY(gFieldTypes);
    }

    void lookUps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hasSize");
        QTest::addColumn<bool>("hasScale");
        QTest::addColumn<QString>("longName");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("varchar") << 200 << true << false << "Variable Length Character" << "VarChar";
        QTest::newRow("numeric") << 131 << true << true << "Numeric" << "Numeric";
        QTest::newRow("date") << 7 << false << false << "Date" << "Date";
        QTest::newRow("integer carries a size") << 3 << true << false << "Integer" << "Integer";
        QTest::newRow("currency carries a size") << 6 << true << false << "Currency" << "Currency";
        QTest::newRow("bigint") << 20 << false << false << "Big Integer" << "BigInt";
        QTest::newRow("long wide text") << 203 << true << false << "Long Variable Length WChar" << "LongVarWChar";
        QTest::newRow("201 has no row") << 201 << true << false << "UnKnown" << "UnKnown";
        QTest::newRow("205 has no row") << 205 << true << false << "UnKnown" << "UnKnown";
        QTest::newRow("negative number") << -1 << true << false << "UnKnown" << "UnKnown";
    }
    void lookUps()
    {
        QFETCH(int, type);
        QFETCH(bool, hasSize);
        QFETCH(bool, hasScale);
        QFETCH(QString, longName);
        QFETCH(QString, shortName);
        QCOMPARE(FieldTypeHasSize(type), hasSize);
        QCOMPARE(FieldTypeHasScale(type), hasScale);
        QCOMPARE(GetFieldTypeName(type, true), longName);
        QCOMPARE(GetFieldTypeName(type, false), shortName);
    }

    void catalogueHoldsTheRowsInOrder()
    {
        QCOMPARE(gFieldTypes->Count(), 27);
        const QVector<halyard::clsFieldType> rows = gFieldTypes->Items();
        QCOMPARE(rows.size(), 27);
        QCOMPARE(rows.first().ShortName, QStringLiteral("BigInt"));
        QCOMPARE(rows.last().TypeNumber, 0);
        QSet<QString> categories;
        for (const halyard::clsFieldType &row : rows) {
            QCOMPARE(gFieldTypes->Item(halyard::FieldTypeKey(row.TypeNumber)), row);
            categories.insert(row.Category);
        }
        QCOMPARE(categories, (QSet<QString>{"N", "B", "D", "A", "U"}));
        // Keys are compared without regard to case.
        QCOMPARE(gFieldTypes->Item(QStringLiteral("k202")).ShortName, QStringLiteral("VarWChar"));
        QCOMPARE(gFieldTypes->Item(1).ShortName, QStringLiteral("BigInt"));
        QCOMPARE(gFieldTypes->Item(28).ShortName, QStringLiteral("UnKnown"));
        QCOMPARE(gFieldTypes->Item(0).ShortName, QStringLiteral("UnKnown"));
    }

    void addingAnExistingKeyFailsAndChangesNothing()
    {
        try {
            gFieldTypes->Add(999, QStringLiteral("X"), QStringLiteral("Xylo"), true, false, QStringLiteral("U"),
                             QStringLiteral("K200"));
            QFAIL("a duplicate key must fail");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), rt::ErrorNumber::KeyAlreadyAssociated);
        }
        QCOMPARE(gFieldTypes->Count(), 27);
        QCOMPARE(GetFieldTypeName(200, false), QStringLiteral("VarChar"));
        // Loading again adds nothing: every key is there already.
        LoadFieldTypes();
        QCOMPARE(gFieldTypes->Count(), 27);
    }

    void removeAndDefaults()
    {
        halyard::FieldTypeCollection own;
        const halyard::clsFieldType &row = own.Add(5, QStringLiteral("Double"), QStringLiteral("Double"));
        QVERIFY(row.RequiresSizeDefinition);
        QVERIFY(!row.RequiresPersisionDefinition);
        QCOMPARE(row.Category, QStringLiteral("U"));
        QCOMPARE(own.Count(), 1);
        // Without a "K0" row, a failed look-up fails.
        QVERIFY_THROWS_EXCEPTION(rt::Error, own.Item(QStringLiteral("K5")));
        own.fill();
        QCOMPARE(own.Count(), 28);
        QVERIFY_THROWS_EXCEPTION(rt::Error, own.Remove(QStringLiteral("K999")));
        own.Remove(QStringLiteral("K0"));
        QVERIFY_THROWS_EXCEPTION(rt::Error, own.Item(QStringLiteral("K999")));
        QCOMPARE(own.Item(1).ShortName, QStringLiteral("Double"));
    }

    void catalogueSurvivesTheServer()
    {
        ipc::ServerLink &link = ipc::ServerLink::instance();
        const qint64 pid = link.serverProcessId();
        QVERIFY(pid > 0);
        QSignalSpy lost(&link, &ipc::ServerLink::serverLost);

        // While no server can be started the catalogue cannot be reached.
        ipc::ServerLink::setProgram(QStringLiteral("/nonexistent/halyard"));
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(lost.wait(5000));
        QCOMPARE(FieldTypeHasSize(200), false);
        QCOMPARE(FieldTypeHasScale(131), false);
        QCOMPARE(GetFieldTypeName(200, true), QStringLiteral("Unknown"));

        // The next server gets the rows the catalogue held.
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        QCOMPARE(GetFieldTypeName(200, true), QStringLiteral("Variable Length Character"));
        QVERIFY(link.serverProcessId() != pid);
        QCOMPARE(gFieldTypes->Count(), 27);
    }
};

QW_TEST_MAIN(TestFieldTypes)
#include "tst_fieldtypes.moc"
