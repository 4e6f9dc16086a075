#include "platform/ado/AdoEnums.h"
#include "platform/runtime/Error.h"
#include "platform/shape/ShapeCommand.h"
#include "tests/support/QwTest.h"

using namespace shape;

// A parsed shape written back in one line, to compare whole trees in a table:
// statement levels as {text}, fabricated fields as name:type(size|p,s),
// children as [relations -> node] AS name.
static QString describe(const ShapeNode &n)
{
    QStringList parts;
    if (!n.fabricated())
        parts << QLatin1Char('{') + n.command + QLatin1Char('}');
    for (const ColumnSlot &slot : n.columns.isEmpty() ? QVector<ColumnSlot>() : n.columns) {
        if (!slot.isChapter) {
            const FieldDecl &f = n.fields[slot.index];
            QString size = f.size ? QStringLiteral("(%1)").arg(f.size)
                                  : f.precision ? QStringLiteral("(%1,%2)").arg(f.precision).arg(f.scale) : QString();
            parts << QStringLiteral("%1:%2%3").arg(f.name).arg(f.type).arg(size);
        }
    }
    for (const ChildShape &c : n.children) {
        QStringList rel;
        for (const Relation &r : c.relations)
            rel << r.parentField + QStringLiteral(">") + r.childField;
        parts << QStringLiteral("[%1 -> %2] AS %3").arg(rel.join(QLatin1Char(',')), describe(*c.node), c.name);
    }
    return parts.join(QLatin1Char(' '));
}

class TestShapeCommand : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        QTest::newRow("data shape") << "SHAPE {SELECT * FROM Orders} APPEND ({SELECT * FROM Details} RELATE OrderID TO OrderID)"
                                    << "{SELECT * FROM Orders} [OrderID>OrderID -> {SELECT * FROM Details}] AS Chapter1";
        QTest::newRow("keywords in any case, named")
            << "shape {a} Append ({b} relate x to y) as Kids, ({c} RELATE x TO z, w TO v) AS [Other Kids]"
            << "{a} [x>y -> {b}] AS Kids [x>z,w>v -> {c}] AS Other Kids";
        QTest::newRow("braces and quotes inside statements")
            << "SHAPE {SELECT {fn UCASE(n)} AS u, '}' AS b FROM t WHERE d > {d '2001-01-01'}} APPEND ({SELECT \"}{\" FROM c} RELATE u TO u)"
            << "{SELECT {fn UCASE(n)} AS u, '}' AS b FROM t WHERE d > {d '2001-01-01'}} [u>u -> {SELECT \"}{\" FROM c}] AS Chapter1";
        QTest::newRow("three levels, nested under the predecessor")
            << "SHAPE {a} APPEND ((SHAPE {b} APPEND ({c} RELATE q TO r)) RELATE x TO y) AS ChildShp"
            << "{a} [x>y -> {b} [q>r -> {c}] AS Chapter1] AS ChildShp";
        // The fabricated form as the builder writes it, line breaks and tabs included.
        QTest::newRow("fabricated, builder's layout")
            << "SHAPE APPEND  New adBigInt as ID\r\n, New adVarChar(50) as Name\r\n, ((SHAPE APPEND  New adBigInt as ID\r\n"
               "\t, New adNumeric(10,2) as Qty\r\n) RELATE  ID TO ID ) as ChildShp"
            << "ID:20 Name:200(50) [ID>ID -> ID:20 Qty:131(10,2)] AS ChildShp";
        QTest::newRow("adUnKnown is a long text, a name with a blank")
            << "SHAPE APPEND NEW adUnKnown(65536) AS [First Name], NEW ADINTEGER AS k"
            << "First Name:203(65536) k:3";
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        QCOMPARE(describe(*ParseShape(text)), tree);
    }

    void errorsNameWhatIsWrong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed statement") << "SHAPE {SELECT '}' FROM t APPEND" << "the statement in braces is not closed at position 7";
        QTest::newRow("unknown type") << "SHAPE APPEND NEW adVarCar(5) AS n" << "unknown field type \"adVarCar\"";
        QTest::newRow("placeholder left") << "SHAPE APPEND NEW adInteger AS a, ((SHAPE APPEND NEW adInteger AS b) RELATE `~DS1~` TO b) AS c"
                                          << "the placeholder \"~DS1~\" was never replaced";
        QTest::newRow("missing TO") << "SHAPE {a} APPEND ({b} RELATE x y)" << "expected TO, found \"y\"";
        QTest::newRow("trailing text") << "SHAPE {a} APPEND ({b} RELATE x TO y) junk" << "expected the end of the command, found \"junk\"";
        QTest::newRow("empty statement") << "SHAPE { } APPEND ({b} RELATE x TO y)" << "the statement in braces is empty";
        QTest::newRow("mixed levels") << "SHAPE {a} APPEND NEW adInteger AS n" << "NEW fields belong to SHAPE APPEND without a statement";
        QTest::newRow("field list of a failed probe") << "SHAPE APPEND  SQL ERROR, ((SHAPE APPEND  New adInteger as a) RELATE  a TO a ) as ChildShp"
                                                      << "expected NEW or \"(\", found \"SQL\"";
    }
    void errorsNameWhatIsWrong()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            ParseShape(text);
            QFAIL("no error");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().contains(message), qPrintable(e.Description()));
        }
    }

    void recognisesShapeCommands()
    {
        QVERIFY(IsShapeCommand(QStringLiteral("  shape {x}")));
        QVERIFY(!IsShapeCommand(QStringLiteral("SHAPES")));
        QVERIFY(!IsShapeCommand(QStringLiteral("SELECT 1")));
    }
};

QW_TEST_MAIN(TestShapeCommand)
#include "tst_shapecommand.moc"
