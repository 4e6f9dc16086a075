#include "platform/ado/ClockValue.h"
#include "platform/ado/RowBatch.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <memory>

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
        const auto clock = [](const char *text) {
            return QVariant::fromValue(*ado::ClockValue::fromText(QByteArrayView(text)));
        };
        QTest::newRow("date") << clock("1999-12-31");
        QTest::newRow("old date") << clock("0044-03-15 BC");
        QTest::newRow("time") << clock("23:59:58.000007");
        QTest::newRow("timestamp") << clock("2024-02-29T12:00:01.5+05:30");
    }

    // Dates given as Qt's types are kept as their clock fields, as text:
    // none of them is read through a time zone.
    void datesGivenAsFieldsAreKeptAsClockTexts()
    {
        RowBatch batch(4);
        batch.appendRow({QDate(1999, 12, 31), QTime(23, 59, 58, 7),
                         QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC), QDate()});
        const RowBatch copy = RowBatch::deserialize(batch.serialize());
        QCOMPARE(copy.cellType(0, 0), RowBatch::CellType::Clock);
        QCOMPARE(copy.value(0, 0).toString(), QStringLiteral("1999-12-31"));
        QCOMPARE(copy.value(0, 1).toString(), QStringLiteral("23:59:58.007"));
        QCOMPARE(copy.value(0, 2).toString(), QStringLiteral("2024-03-31 02:30:00"));
        QVERIFY(copy.isNull(0, 3));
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

    // Rows past the size at which the cells move to a mapping of their own:
    // growing there, giving the spare room back, copying and the wire keep
    // every cell, and a copy outlives its original.
    void aBatchLargerThanAMappingKeepsEveryCell()
    {
        const auto text = [](int i) { return QStringLiteral("row %1 ë").arg(i) + QString(i % 50, QLatin1Char('x')); };
        constexpr int Rows = 120000; // about 5 MB of cells
        auto batch = std::make_unique<RowBatch>(3);
        for (int i = 0; i < Rows; ++i) {
            batch->beginRow();
            batch->addInteger(qint64(i) * -977);
            const QByteArray utf8 = text(i).toUtf8();
            batch->addUtf8(utf8.constData(), utf8.size());
            batch->addDouble(i / 8.0);
            batch->endRow();
        }
        QVERIFY(batch->dataSize() > 2 * 2 * 1024 * 1024);
        batch->squeeze();
        // Only the last page of the cells may hold spare room.
        const qsizetype spare = batch->byteSize() - batch->dataSize() - batch->rowCount() * qsizetype(sizeof(quint32));
        QVERIFY2(spare >= 0 && spare < 4096, qPrintable(QString::number(spare)));
        const RowBatch wired = RowBatch::deserialize(batch->serialize());
        RowBatch copy(1);
        copy = *batch;
        batch.reset();
        for (const RowBatch *b : std::initializer_list<const RowBatch *>{&wired, &copy}) {
            QCOMPARE(b->rowCount(), Rows);
            for (int i = 0; i < Rows; i += 997) {
                QCOMPARE(b->value(i, 0), QVariant(qlonglong(i) * -977));
                QCOMPARE(b->value(i, 1), QVariant(text(i)));
                QCOMPARE(b->value(i, 2), QVariant(i / 8.0));
            }
            QCOMPARE(b->value(Rows - 1, 1), QVariant(text(Rows - 1)));
        }
    }

    // Batches filled the way a fetch fills them share mappings. Growing one
    // that others follow, squeezing, and freeing them out of order keep
    // every cell of every batch; once all are freed the mappings go back.
    void batchesSharingMappingsKeepTheirCellsAndGiveThemBack()
    {
        struct Filled {
            std::unique_ptr<RowBatch> batch;
            int rows = 0;       // rows of numbers and short text
            bool grown = false; // and after them one long value
        };
        const auto text = [](int id, int row) { return QStringLiteral("b%1 r%2 ë").arg(id).arg(row); };
        const QString longValue(300 * 1024, QLatin1Char('L'));
        const auto check = [&](const Filled &f, int id) {
            const RowBatch &batch = *f.batch;
            QCOMPARE(batch.rowCount(), f.rows + (f.grown ? 1 : 0));
            for (int r = 0; r < f.rows; r += 101) {
                QCOMPARE(batch.value(r, 0), QVariant(qlonglong(id) * 1000003 + r));
                QCOMPARE(batch.value(r, 1), QVariant(text(id, r)));
            }
            QCOMPARE(batch.value(f.rows - 1, 1), QVariant(text(id, f.rows - 1)));
            if (f.grown)
                QCOMPARE(batch.value(f.rows, 1), QVariant(longValue));
        };
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), qsizetype(0));

        std::vector<Filled> filled;
        for (int id = 0; id < 40; ++id) {
            Filled f;
            f.batch = std::make_unique<RowBatch>(2);
            f.batch->reserve(16384, 256 * 1024 + 16 * 1024);
            f.rows = id % 7 == 3 ? 40 : 12000; // now and then a short last batch
            for (int r = 0; r < f.rows; ++r) {
                f.batch->beginRow();
                f.batch->addInteger(qint64(id) * 1000003 + r);
                f.batch->addText(text(id, r));
                f.batch->endRow();
            }
            filled.push_back(std::move(f));
            if (id % 5 == 1) {
                // A batch another follows grows: its cells must move, not run
                // into the next batch's.
                Filled &earlier = filled[size_t(id - 1)];
                earlier.batch->beginRow();
                earlier.batch->addInteger(-1);
                earlier.batch->addText(longValue);
                earlier.batch->endRow();
                earlier.grown = true;
            }
            filled.back().batch->squeeze();
        }
        QVERIFY(ado::RowBatchBuffer::sharedBytes() >= 2 * ado::RowBatchBuffer::SharedSize);
        for (size_t i = 0; i < filled.size(); ++i)
            check(filled[i], int(i));
        // Every third batch goes first, then the others from the last back.
        for (size_t i = 0; i < filled.size(); i += 3)
            filled[i].batch.reset();
        for (size_t i = filled.size(); i-- > 0; ) {
            if (filled[i].batch)
                check(filled[i], int(i));
            filled[i].batch.reset();
        }
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), qsizetype(0));
    }

    // While a result is read, batches passed on and freed one by one fill
    // the same mapping again; once the reading is over and the last batch
    // is gone, so is the mapping.
    void aMappingStaysWhileAResultIsRead()
    {
        const auto passOn = [](int id) {
            RowBatch batch(1);
            batch.reserve(16384, 272 * 1024);
            for (int r = 0; r < 20000; ++r)
                batch.appendRow({QVariant(qlonglong(id) * 100000 + r)});
            batch.squeeze();
            QCOMPARE(batch.value(19999, 0), QVariant(qlonglong(id) * 100000 + 19999));
        };
        RowBatch kept;
        {
            const ado::RowBatchBuffer::Filling filling;
            for (int id = 0; id < 3; ++id) {
                passOn(id);
                QCOMPARE(ado::RowBatchBuffer::sharedBytes(), ado::RowBatchBuffer::SharedSize);
            }
            kept = RowBatch(1);
            kept.reserve(16384, 272 * 1024);
            kept.appendRow({QStringLiteral("last")});
        }
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), ado::RowBatchBuffer::SharedSize);
        kept = RowBatch();
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), qsizetype(0));
        {
            const ado::RowBatchBuffer::Filling filling;
            passOn(3);
        }
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), qsizetype(0));
    }

    // A small batch kept while larger ones come and go does not hold their
    // mapping: it moves to the heap when squeezed.
    void aSmallBatchHoldsNoSharedMapping()
    {
        std::vector<RowBatch> large;
        const auto addLarge = [&] {
            RowBatch batch(1);
            batch.reserve(16384, 300 * 1024);
            batch.beginRow();
            batch.addBytes(QByteArray(280 * 1024, 'x').constData(), 280 * 1024);
            batch.endRow();
            batch.squeeze();
            large.push_back(std::move(batch));
        };
        addLarge();
        RowBatch small(1);
        small.reserve(16384, 300 * 1024);
        small.appendRow({QStringLiteral("kept")});
        small.squeeze();
        for (int i = 0; i < 40; ++i)
            addLarge();
        large.clear();
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), qsizetype(0));
        QCOMPARE(small.value(0, 0), QVariant(QStringLiteral("kept")));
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
        // Dates as fields to the millisecond are not used again.
        QByteArray retired = good;
        retired[9] = char(10);
        QTest::newRow("retired date cell") << retired;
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
