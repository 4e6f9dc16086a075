// Blocks of rows for a load are bounded by bytes as well as rows: wide rows
// end a block early, a row wider than the bound goes alone, and a row too
// wide to send at all is refused by its line.

#include "tests/support/QwTest.h"

#include "transfer/RowWriter.h"

namespace {

// The blocks a run of rows of the given sizes (bytes of text) makes, as
// the dialogs make them: rows are added until the block is full.
struct Cut {
    QList<int> blockRows;
    QList<qint64> refusedLines;
};

Cut cut(const QList<int> &sizes, const transfer::BlockLimits &limits)
{
    Cut result;
    int next = 0;
    while (next < sizes.size()) {
        transfer::RowBlock block(1, limits);
        while (next < sizes.size() && !block.full()) {
            block.add({QString(sizes[next], QLatin1Char('x'))}, next + 1);
            ++next;
        }
        result.blockRows << block.rows.rowCount();
        for (const transfer::RowError &error : block.errors) {
            result.refusedLines << error.line;
            if (!error.description.contains(QStringLiteral("was not stored")))
                qWarning("unexpected refusal: %s", qPrintable(error.description));
        }
        if (block.lines.size() != block.rows.rowCount())
            qFatal("a block's lines and rows differ");
    }
    return result;
}

} // namespace

class TestRowBlocks : public QObject {
    Q_OBJECT
private slots:
    void cutByBytes_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("blockRows");
        QTest::addColumn<QList<qint64>>("refused");
        // Bound: 3 rows, 1,000 bytes; a row of more than 2,000 bytes cannot go.
        QTest::newRow("narrow rows: the row count") << QList<int>{10, 10, 10, 10} << QList<int>{3, 1} << QList<qint64>{};
        QTest::newRow("wide rows end blocks early")
            << QList<int>{600, 600, 10, 10} << QList<int>{2, 2} << QList<qint64>{};
        QTest::newRow("a row over the bound goes alone")
            << QList<int>{1500, 10, 10} << QList<int>{1, 2} << QList<qint64>{};
        QTest::newRow("a row too wide to send is refused by its line")
            << QList<int>{10, 2500, 10} << QList<int>{2} << QList<qint64>{2};
    }
    void cutByBytes()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, blockRows);
        QFETCH(QList<qint64>, refused);
        const Cut got = cut(sizes, {3, 1000, 2000});
        QCOMPARE(got.blockRows, blockRows);
        QCOMPARE(got.refusedLines, refused);
    }
};

QW_TEST_MAIN(TestRowBlocks)
#include "tst_row_blocks.moc"
