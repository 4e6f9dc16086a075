// The data-shape builders and the join dialog, on real databases with the
// sessions and the field-type catalogue in the real recordset server.

#include "designer/frmJoin.h"
#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/DialogScript.h"
#include "platform/shape/ShapeCommand.h"
#include "session_state/modMain.h"
#include "tests/support/RecordsetServer.h"
#include "viewers/modDataShapeBuilders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace modDataShape;

namespace {

// Answers every join question with the fields of a list, in order, and
// records the level names asked about.
struct ScriptedJoins {
    QList<JoinChoice> answers;
    QStringList asked;
    ScriptedJoins()
    {
        setJoinAsker([this](const QString &, const QString &pn, const QString &, const QString &cn, JoinChoice &c) {
            asked << pn + QLatin1Char('>') + cn;
            if (answers.isEmpty())
                return false;
            c = answers.takeFirst();
            return true;
        });
    }
    ~ScriptedJoins() { setJoinAsker({}); }
};

} // namespace

class TestShapeBuilders : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        modSQLMaipulation::LoadFieldTypes();
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("b.db"))));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE o (ID BIGINT, Name VARCHAR(50), \"First Name\" TEXT)"));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE d (ID BIGINT, Qty DOUBLE)"));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE g (ID BIGINT, Note VARCHAR(9))"));
    }
    void cleanupTestCase() { modMain::gConn.reset(); }

    void singleStatementComesBackUnchanged()
    {
        ScriptedJoins joins;
        QCOMPARE(MakeShapeSQL(QStringLiteral("SELECT 1")), QStringLiteral("SELECT 1"));
        QCOMPARE(MakeMountShapeSQL(QStringLiteral("SELECT 1")), QStringLiteral("SELECT 1"));
        QCOMPARE(MakeShapeSQL(QString()), QString());
        QVERIFY(joins.asked.isEmpty());
    }

    // Both builders' output for two and three statements, and that it
    // parses as a shape.
    void builds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mount");
        QTest::addColumn<QString>("command");
        const QString two = QStringLiteral("SELECT ID, Name FROM o\r\n\r\nSELECT ID, Qty FROM d");
        const QString three = QStringLiteral("SELECT ID FROM o\r\n\r\nSELECT ID FROM d\r\n\r\nSELECT ID, Note FROM g");
        QTest::newRow("shape, two") << two << false
                                    << "SHAPE {SELECT ID, Name FROM o} APPEND ({SELECT ID, Qty FROM d} RELATE ID TO ID)";
        QTest::newRow("shape, three nest under the predecessor")
            << three << false
            << "SHAPE {SELECT ID FROM o} APPEND ((SHAPE {SELECT ID FROM d} APPEND ({SELECT ID, Note FROM g} RELATE ID TO ID)) RELATE ID TO ID)";
        QTest::newRow("mount, two") << two << true
                                    << "SHAPE APPEND  New adBigInt as ID\r\n, New adVarChar(50) as Name\r\n, ((SHAPE APPEND  New adBigInt as ID\r\n"
                                       "\t, New adDouble as Qty\r\n) RELATE  ID TO ID ) as ChildShp";
        QTest::newRow("mount, three")
            << three << true
            << "SHAPE APPEND  New adBigInt as ID\r\n, ((SHAPE APPEND  New adBigInt as ID\r\n, \t((SHAPE APPEND  New adBigInt as ID\r\n"
               "\t\t, New adVarChar(9) as Note\r\n) RELATE  ID TO ID ) as GrandChildShp) RELATE  ID TO ID ) as ChildShp";
        QTest::newRow("mount, a name with a blank, a text column")
            << QStringLiteral("SELECT \"First Name\" FROM o\r\n\r\nSELECT ID FROM d") << true
            << "SHAPE APPEND  New adUnKnown(65536) as [First Name]\r\n, ((SHAPE APPEND  New adBigInt as ID\r\n) RELATE  ID TO ID ) as ChildShp";
    }
    void builds()
    {
        QFETCH(QString, text);
        QFETCH(bool, mount);
        QFETCH(QString, command);
        ScriptedJoins joins;
        joins.answers = {{QStringLiteral("ID"), QStringLiteral("ID")}, {QStringLiteral("ID"), QStringLiteral("ID")}};
        if (QTest::currentDataTag() == QLatin1String("mount, a name with a blank, a text column"))
            joins.answers = {{QStringLiteral("First Name"), QStringLiteral("ID")}};
        const QString built = mount ? MakeMountShapeSQL(text) : MakeShapeSQL(text);
        if (QTest::currentDataTag() == QLatin1String("mount, a name with a blank, a text column"))
            command.replace(QStringLiteral("RELATE  ID TO"), QStringLiteral("RELATE  [First Name] TO"));
        QCOMPARE(built, command);
        QVERIFY(shape::ParseShape(built));
        if (mount && text.count(QStringLiteral("\r\n\r\n")) == 2)
            QCOMPARE(joins.asked, (QStringList{QStringLiteral("MotherShp>ChildShp"), QStringLiteral("ChildShp>GrandChildShp")}));
    }

    void cancelGivesEmpty()
    {
        // Without an asker (a program that registered no join dialog) every
        // join counts as cancelled.
        QCOMPARE(MakeShapeSQL(QStringLiteral("SELECT ID FROM o\r\n\r\nSELECT ID FROM d")), QString());
        setJoinAsker([](const QString &p, const QString &pn, const QString &c, const QString &cn, JoinChoice &j) {
            return frmJoin::AskFields(p, pn, c, cn, j.parentField, j.childField);
        });
        rt::DialogScript script;
        script.answerModal([](QDialog &d) { static_cast<frmJoin &>(d).cmdCancel->click(); });
        QCOMPARE(MakeShapeSQL(QStringLiteral("SELECT ID FROM o\r\n\r\nSELECT ID FROM d")), QString());
        script.answerModal([](QDialog &d) { d.reject(); });
        QCOMPARE(MakeMountShapeSQL(QStringLiteral("SELECT ID FROM o\r\n\r\nSELECT ID FROM d")), QString());
        setJoinAsker({});
    }

    // An altering statement is never probed, a failing probe says so, and
    // the depth starts at level 1 again after either.
    void failedLevelsAndDepth()
    {
        ScriptedJoins joins;
        joins.answers = {{QStringLiteral("a"), QStringLiteral("b")}};
        const QString built = MakeMountShapeSQL(QStringLiteral("INSERT INTO o VALUES (1, 'x', 'y')\r\n\r\nSELECT nope FROM nowhere"));
        QCOMPARE(built, QStringLiteral("SHAPE APPEND  Critical Error, ((SHAPE APPEND  SQL ERROR) RELATE  a TO b ) as ChildShp"));
        QCOMPARE(modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM o"))->Fields().Item(0).Value().toInt(), 0);
        joins.answers = {{QStringLiteral("ID"), QStringLiteral("ID")}};
        QVERIFY(MakeMountShapeSQL(QStringLiteral("SELECT ID FROM o\r\n\r\nSELECT ID FROM d")).startsWith(QStringLiteral("SHAPE APPEND  New adBigInt as ID\r\n, ((")));
    }

    void levelNamesAndSplitting()
    {
        QCOMPARE(GetShapeLevelName(3), QStringLiteral("GrandChildShp"));
        QCOMPARE(GetShapeLevelName(5), QStringLiteral("GreatGreatGrandChildShp"));
        QCOMPARE(SplitFirstStatement(QStringLiteral("a\r\n \r\nb")), (QStringList{QStringLiteral("a\r"), QStringLiteral(" \r\nb")}));
        QCOMPARE(SplitFirstStatement(QStringLiteral("a\r\n  \r\nb")), (QStringList{QStringLiteral("a\r\n  \r\nb"), QString()}));
    }

    // The join dialog: sorted field lists, a match that minds case, a blank
    // source, a preset join type and OK's results.
    void joinDialog()
    {
        frmJoin dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Join"));
        // Every join type fits its list, and no box overlaps another.
        QVERIFY(dlg.cmbJoin->width() >= dlg.cmbJoin->sizeHint().width());
        const QList<QWidget *> boxes{dlg.txtTable1, dlg.cmbJoin, dlg.txtTable2, dlg.cmbField[0], dlg.cmbOperator,
                                     dlg.cmbField[1], dlg.cmdOK, dlg.cmdCancel};
        for (QWidget *a : boxes) {
            QVERIFY(dlg.rect().contains(a->geometry()));
            for (QWidget *b : boxes)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()), qPrintable(a->objectName() + b->objectName()));
        }
        dlg.LoadFields(QStringLiteral("o"), QStringLiteral("Orders"), 0);
        dlg.LoadFields(QStringLiteral("SELECT id AS x, Qty FROM d"), QStringLiteral("Details"), 1);
        QCOMPARE(dlg.cmbField[0]->count(), 3);
        QCOMPARE(dlg.cmbField[0]->itemText(0), QStringLiteral("First Name"));
        dlg.FindMatch(); // "ID" and "x"/"Qty": nothing in common, first items stay
        QCOMPARE(dlg.cmbField[1]->currentText(), QStringLiteral("Qty"));
        dlg.LoadFields(QStringLiteral("SELECT Name, id AS ID FROM o"), QStringLiteral("Again"), 1);
        dlg.FindMatch();
        QCOMPARE(dlg.cmbField[0]->currentText(), QStringLiteral("ID"));
        QCOMPARE(dlg.cmbField[1]->currentText(), QStringLiteral("ID"));
        dlg.LoadFields(QStringLiteral("  "), QStringLiteral("ignored"), 1);
        QCOMPARE(dlg.cmbField[1]->count(), 0);
        QCOMPARE(dlg.txtTable2->text(), QStringLiteral("Again"));
        dlg.cmbJoin->setCurrentText(QStringLiteral("Left Join"));
        dlg.cmbField[1]->setEditText(QStringLiteral("Qty"));
        dlg.cmdOK->click();
        QVERIFY(!dlg.Canceled);
        QCOMPARE(dlg.Table1 + QLatin1Char('.') + dlg.Field1, QStringLiteral("Orders.ID"));
        QCOMPARE(dlg.Field2, QStringLiteral("Qty"));
        QCOMPARE(dlg.JoinType, QStringLiteral("Left Join"));
    }

    // A statement as a source on PostgreSQL: its probe needs the alias.
    void statementSourceOnPostgres()
    {
        QW_REQUIRE_POSTGRES();
        auto sqlite = modMain::gConn;
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::postgresConnectionString());
        frmJoin dlg;
        dlg.LoadFields(QStringLiteral("SELECT 1 AS b, 2 AS a"), QStringLiteral("Stmt"), 0);
        modMain::gConn = sqlite;
        QCOMPARE(dlg.cmbField[0]->count(), 2);
        QCOMPARE(dlg.cmbField[0]->itemText(0), QStringLiteral("a"));
        QCOMPARE(frmJoin::FieldProbe(QStringLiteral("SELECT 1 AS b")), QStringLiteral("SELECT * FROM (SELECT 1 AS b) TEMP where 1=0"));
    }
};

QW_SERVER_TEST_MAIN(TestShapeBuilders)
#include "tst_shape_builders.moc"
