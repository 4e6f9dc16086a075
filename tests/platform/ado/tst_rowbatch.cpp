#include "platform/ado/RowBatch.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

using ado::RowBatch;

class TestRowBatch : public QObject {
    Q_OBJECT

private slots:
    void cellsRoundTripThroughTheWireForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("ascii") << QVariant(QStringLiteral("Chai"));
        QTest::newRow("non-ascii") << QVariant(QStringLiteral("Zoë Ŋ 日本 😀"));
        QTest::newRow("zero") << QVariant(qlonglong(0));
        QTest::newRow("negative") << QVariant(qlonglong(-123456789012345));
        QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("int64 min") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("double") << QVariant(-0.125);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff", 3));
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("date") << QVariant(QDate(1999, 12, 31));
        QTest::newRow("old date") << QVariant(QDate(-44, 3, 15));
        QTest::newRow("time") << QVariant(QTime(23, 59, 58, 7));
        QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0, 1, 500)));
    }
    void cellsRoundTripThroughTheWireForm()
    {
        QFETCH(QVariant, value);
        RowBatch batch(3);
        batch.appendRow({QVariant(qlonglong(1)), value, QStringLiteral("after")});
        batch.appendRow({value, QVariant(), value});
        const RowBatch copy = RowBatch::deserialize(batch.serialize());
        QCOMPARE(copy.rowCount(), 2);
        QCOMPARE(copy.columnCount(), 3);
        for (const RowBatch *b : std::initializer_list<const RowBatch *>{&batch, &copy}) {
            QCOMPARE(b->value(0, 1), value);
            QCOMPARE(b->value(0, 1).isNull(), value.isNull());
            QCOMPARE(b->value(0, 2), QVariant(QStringLiteral("after")));
            QCOMPARE(b->value(1, 0), value);
            QCOMPARE(b->value(1, 2), value);
            QVERIFY(b->isNull(1, 1));
        }
    }

    void decimalsKeepTheirExactText()
    {
        RowBatch batch(1);
        batch.beginRow();
        batch.addDecimal("-12345678901234567.89", 21);
        batch.endRow();
        QCOMPARE(RowBatch::deserialize(batch.serialize()).value(0, 0), QVariant(QStringLiteral("-12345678901234567.89")));
    }

    void emptyBatchKeepsItsColumns()
    {
        // An empty schema rowset still has its columns; its batch must cross the wire.
        const RowBatch copy = RowBatch::deserialize(RowBatch(5).serialize());
        QCOMPARE(copy.columnCount(), 5);
        QCOMPARE(copy.rowCount(), 0);
    }

    void malformedWireDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        RowBatch batch(2);
        batch.appendRow({QStringLiteral("abc"), qlonglong(5)});
        const QByteArray good = batch.serialize();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() - 1);
        QTest::newRow("trailing byte") << good + QByteArray(1, '\0');
        QByteArray badTag = good;
        badTag[9] = char(99);
        QTest::newRow("unknown cell type") << badTag;
        QByteArray hugeRows = good;
        hugeRows[5] = char(0xff);
        hugeRows[6] = char(0xff);
        QTest::newRow("row count beyond the data") << hugeRows;
        QByteArray longText = good;
        longText[10] = char(0x7f);
        QTest::newRow("text longer than the data") << longText;
    }
    void malformedWireDataIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(rt::Error, RowBatch::deserialize(bytes));
    }
};

QW_TEST_MAIN(TestRowBatch)
#include "tst_rowbatch.moc"
