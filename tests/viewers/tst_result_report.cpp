// Printing a result as a columnar report: the columns at the grid's places
// (the first thirty, a zero-width one as zero), landscape when they and the
// margins are wider than the report, page fields, the pages a PDF gets, the
// statement run again as it was written, and a statement that changes data
// not run at all. The table editor prints its own rows.

#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ReportPreview.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"
#include "viewers/DataGrid.h"
#include "viewers/ReportPrinting.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmInline.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The previews open now, newest last; closed and deleted by the caller.
QList<ctl::ReportPreview *> previews()
{
    QList<ctl::ReportPreview *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ctl::ReportPreview *>(w); p && p->isVisible())
            found << p;
    return found;
}

// Pages in a PDF written by Qt: one page object each.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ")
               + pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

// Numbered rows of an id and a name, made up as they are asked for.
class NumberedRows : public ctl::ReportSource {
public:
    explicit NumberedRows(qint64 rows) : m_rows(rows) {}
    qint64 rowCount() const override { return m_rows; }
    int fieldIndex(const QString &name) const override
    {
        return name == QLatin1String("id") ? 0 : name == QLatin1String("name") ? 1 : -1;
    }
    QString text(qint64 row, int field) const override
    {
        return field == 0 ? QString::number(row + 1) : QStringLiteral("row %1").arg(row + 1);
    }

private:
    qint64 m_rows;
};

QStringList texts(const QVector<ctl::DrawnItem> &items, ctl::ReportItem::Kind kind)
{
    QStringList out;
    for (const ctl::DrawnItem &d : items)
        if (d.kind == kind)
            out << d.text;
    return out;
}

// A page device that keeps each text drawn on it: where its line starts
// and whether a clip was on when it was drawn.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF at;
        bool clipped;
        qreal width; // its advance, in the painter's units
    };
    QVector<Text> texts;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 12000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder &owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
                m_clipped = state.isClipEnabled() && state.clipOperation() != Qt::NoClip;
        }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_owner.texts.append({item.text(), p, m_clipped, QFontMetricsF(item.font()).horizontalAdvance(item.text())});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        Type type() const override { return User; }

    private:
        TextRecorder &m_owner;
        bool m_clipped = false;
    };
    mutable Engine m_engine{*this};
};

} // namespace

class TestResultReport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A result window whose grid shows `columns` columns of the table wide,
    // as a finished query leaves it.
    void fillGrid(frmHirarchy &w, const QString &sql)
    {
        auto rs = modMain::gConn->Execute(sql);
        w.mfg->SetDataSource(std::make_shared<RecordsetGridSource>(rs));
        w.SpanColumns(false);
    }

private slots:
    void initTestCase()
    {
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("r.db"))));
        QStringList columns;
        for (int i = 1; i <= 40; ++i)
            columns << QStringLiteral("c%1 INTEGER").arg(i);
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE wide (%1)").arg(columns.join(QLatin1String(", "))));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
        modMain::gConn->Execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130) INSERT INTO t SELECT i, 'row ' || i FROM n"));
    }
    void cleanup() { qDeleteAll(previews()); }
    void cleanupTestCase() { modMain::gConn.reset(); }

    void columnsOfTheGrid_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("5 columns, portrait") << 5 << 5 << false;
        QTest::newRow("30 columns, landscape") << 30 << 30 << true;
        QTest::newRow("40 columns, the first 30") << 40 << 30 << true;
    }
    void columnsOfTheGrid()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(bool, landscape);
        QVector<viewers::ReportColumn> columns;
        int left = 300;
        for (int i = 1; i <= count; ++i) {
            columns.append({QStringLiteral("c%1").arg(i), left, i == 2 ? -15 : 1000});
            left += i == 2 ? 0 : 1000;
        }
        auto report = viewers::NewColumnReport();
        viewers::FitColumns(*report, columns, QStringLiteral("SQL: SELECT"));
        int visible = 0;
        for (int i = 1; i <= viewers::kReportColumnSlots; ++i) {
            const ctl::ReportItem &label = report->Item(QStringLiteral("Label%1").arg(i));
            const ctl::ReportItem &text = report->Item(QStringLiteral("Text%1").arg(i));
            QCOMPARE(label.visible, i <= shown);
            QCOMPARE(text.visible, i <= shown);
            visible += label.visible;
            if (i <= shown) {
                QCOMPARE(label.left, columns[i - 1].left);
                QCOMPARE(text.width, i == 2 ? 0 : 1000);
                QCOMPARE(text.dataField, columns[i - 1].caption);
                QCOMPARE(text.height, 225);
            } else {
                QCOMPARE(text.dataField, QStringLiteral("c1"));
            }
        }
        QCOMPARE(visible, shown);
        QCOMPARE(report->Orientation == QPageLayout::Landscape, landscape);
        QCOMPARE(report->Item(QStringLiteral("lblTitle")).caption, QStringLiteral("SQL: SELECT"));
        QVERIFY(!report->Item(QStringLiteral("Line1")).visible);
        QCOMPARE(report->Item(QStringLiteral("Line2")).top, 225);
    }

    // 130 rows: the first page holds fewer rows under the report header;
    // page fields count the pages; the PDF gets every page.
    void pagesAndPageFields()
    {
        auto report = viewers::NewColumnReport();
        report->SetDataSource(std::make_shared<viewers::RecordsetReportSource>(
            modMain::gConn->Execute(QStringLiteral("SELECT id, name FROM t ORDER BY id"))));
        viewers::FitColumns(*report, {{QStringLiteral("id"), 0, 800}, {QStringLiteral("name"), 800, 2000}},
                            QStringLiteral("SQL: x"));
        const QPageLayout layout = report->pageLayout();
        // Letter, one-inch margins: 9 inches of 1440 twips for the page.
        const int content = 9 * 1440;
        const int firstRows = (content - 231 - 285 - 765) / 225;
        const int rows = (content - 231 - 285) / 225;
        const int expected = 1 + (130 - firstRows + rows - 1) / rows;
        QCOMPARE(report->PageCount(layout), expected);
        const QVector<ctl::DrawnItem> first = report->PageItems(1, layout);
        const QStringList firstTexts = texts(first, ctl::ReportItem::Label);
        QVERIFY(firstTexts.contains(QStringLiteral("SQL: x")));
        QVERIFY(firstTexts.contains(QStringLiteral("Report generated by Quarrywell\u00AE")));
        QVERIFY(firstTexts.contains(QString::number(expected)));
        QCOMPARE(texts(first, ctl::ReportItem::TextBox).size(), firstRows * 2);
        QCOMPARE(texts(first, ctl::ReportItem::TextBox).mid(0, 2), QStringList({"1", "row 1"}));
        const QVector<ctl::DrawnItem> second = report->PageItems(2, layout);
        QVERIFY(!texts(second, ctl::ReportItem::Label).contains(QStringLiteral("SQL: x")));
        QCOMPARE(texts(second, ctl::ReportItem::TextBox).first(), QString::number(firstRows + 1));
        QVERIFY(texts(second, ctl::ReportItem::Label).contains(QStringLiteral("2")));
        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        {
            QPdfWriter writer(pdf);
            report->Print(writer);
        }
        QCOMPARE(pdfPages(pdf), expected);
    }

    // A text too wide for its box is cut to what fits and ends in an
    // ellipsis, so that it shows it is cut; no row's text is clipped (a clip
    // costs every text of a PDF its own graphics state), also in a row a
    // hair shorter than the font's line.
    void textsTooWideEndInAnEllipsis()
    {
        auto report = viewers::NewColumnReport();
        report->SetDataSource(std::make_shared<viewers::RecordsetReportSource>(
            modMain::gConn->Execute(QStringLiteral("SELECT id, name FROM t ORDER BY id"))));
        // "name" is too narrow for "row 1".
        viewers::FitColumns(*report, {{QStringLiteral("id"), 0, 800}, {QStringLiteral("name"), 800, 400}},
                            QStringLiteral("SQL: x"));
        const QPageLayout layout = report->pageLayout();
        TextRecorder page;
        {
            QPainter painter(&page);
            report->PaintPage(painter, 2, layout, 1200, 1200);
        }
        const QVector<ctl::DrawnItem> items = report->PageItems(2, layout);
        QStringList given;
        QList<bool> rows;
        for (const ctl::DrawnItem &d : items) {
            if (d.kind != ctl::ReportItem::Line && d.rect.width() > 0) {
                given << d.text;
                rows << (d.kind == ctl::ReportItem::TextBox);
            }
        }
        QCOMPARE(page.texts.size(), given.size());
        int cut = 0;
        for (int i = 0; i < page.texts.size(); ++i) {
            const QString &shown = page.texts[i].text;
            QVERIFY2(!rows[i] || !page.texts[i].clipped, qPrintable(shown));
            if (shown == given[i])
                continue;
            // "row 12" shows as "ro…": its start and the mark.
            QVERIFY2(shown.endsWith(QChar(0x2026)) && given[i].startsWith(shown.chopped(1)),
                     qPrintable(shown + QLatin1String(" for ") + given[i]));
            // The names of the narrow column, and its caption.
            QVERIFY2(given[i].startsWith(QLatin1String("row ")) || given[i] == QLatin1String("name"), qPrintable(given[i]));
            cut += rows[i];
        }
        QCOMPARE(cut, texts(items, ctl::ReportItem::TextBox).size() / 2);
    }

    // A column as wide as its longest text reaches past the paper, and one
    // after it starts beyond it: the page shows nothing past its printable
    // edge, the wide column's texts end in an ellipsis at that edge, and the
    // footer says how many columns were left off. Checked on the page as
    // drawn: the texts given to the paint engine, and the ink of a picture
    // of the whole sheet.
    void nothingIsPrintedPastThePageEdge()
    {
        frmHirarchy w;
        const QString sql = QStringLiteral(
            "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < 3) "
            "SELECT g, replace(hex(zeroblob(100)), '00', 'word ') || g AS big, 'tail' AS last FROM n");
        w.ShowRec(sql, modMain::gConn, QStringLiteral("SQL Result"));
        fillGrid(w, sql);
        w.mnuPrint();
        QCOMPARE(previews().size(), 1);
        const auto report = previews().first()->report();
        // The wide column turned the page, and still does not fit it.
        QCOMPARE(report->Orientation, QPageLayout::Landscape);
        for (const QPageSize::PageSizeId size : {QPageSize::Letter, QPageSize::A4}) {
            const QPageLayout layout = report->pageLayout(QPageSize(size));
            const QRectF paper = layout.fullRect(QPageLayout::Inch);
            const QRectF printable = layout.paintRect(QPageLayout::Inch);
            const double edge = printable.width() * 1440;
            QCOMPARE(report->ColumnsLeftOut(layout), 1);

            TextRecorder page;
            {
                QPainter painter(&page);
                report->PaintPage(painter, 1, layout, 1200, 1200);
            }
            QStringList shown;
            int cutAtTheEdge = 0;
            for (const TextRecorder::Text &t : std::as_const(page.texts)) {
                shown << t.text;
                QVERIFY2(t.at.x() + t.width <= edge + 1, qPrintable(QStringLiteral("\"%1\" ends at %2 of %3 twips")
                                                                       .arg(t.text).arg(t.at.x() + t.width).arg(edge)));
                if (t.text.startsWith(QLatin1String("word word")) && t.text.endsWith(QChar(0x2026)))
                    ++cutAtTheEdge;
            }
            QCOMPARE(cutAtTheEdge, 3);
            QVERIFY2(!shown.contains(QStringLiteral("tail")) && !shown.contains(QStringLiteral("last")),
                     qPrintable(shown.join(QLatin1Char('|'))));
            QVERIFY2(shown.contains(QStringLiteral("Columns left off the page: 1")), qPrintable(shown.join(QLatin1Char('|'))));

            // The whole sheet at 100 dpi: ink up to the printable edge, none
            // in the margin beyond it.
            constexpr int dpi = 100;
            QImage sheet(qRound(paper.width() * dpi), qRound(paper.height() * dpi), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            {
                QPainter painter(&sheet);
                painter.translate(printable.left() * dpi, printable.top() * dpi);
                report->PaintPage(painter, 1, layout, dpi, dpi);
            }
            const int right = qRound((printable.left() + printable.width()) * dpi);
            auto inkIn = [&sheet](int fromX, int toX) {
                for (int y = 0; y < sheet.height(); ++y)
                    for (int x = fromX; x < toX; ++x)
                        if (sheet.pixel(x, y) != qRgb(255, 255, 255))
                            return true;
                return false;
            };
            QVERIFY(inkIn(right - 2 * dpi / 10, right));
            QVERIFY2(!inkIn(right + 1, sheet.width()), "ink in the right margin");
        }
    }

    // The preview lays out the pages the printer prints: a long result
    // shows as many pages as the PDF printed from the preview holds.
    void previewAndPrintoutHaveTheSamePages()
    {
        auto report = viewers::NewColumnReport();
        report->SetDataSource(std::make_shared<NumberedRows>(400));
        viewers::FitColumns(*report, {{QStringLiteral("id"), 0, 800}, {QStringLiteral("name"), 800, 2000}},
                            QStringLiteral("SQL: x"));
        viewers::ShowReport(report, nullptr);
        QCOMPARE(previews().size(), 1);
        ctl::ReportPreview &p = *previews().first();
        const int shown = p.PageCount();
        QCOMPARE(p.lblPage->text(), QStringLiteral("Page 1 of %1").arg(shown));
        const QString pdf = m_dir.filePath(QStringLiteral("same.pdf"));
        rt::DialogScript script;
        script.answerPrint(pdf);
        p.cmdPrint->click();
        QCOMPARE(pdfPages(pdf), shown);
        QCOMPARE(p.PageCount(), shown);
        p.cmdLast->click();
        QCOMPARE(p.lblPage->text(), QStringLiteral("Page %1 of %1").arg(shown));
    }

    // A long report prints with the program answering: the event loop turns
    // between pages, the preview shows how far it got and takes no input,
    // and a close while it prints waits for the last page.
    void printingKeepsTheProgramAnswering()
    {
        auto report = viewers::NewColumnReport();
        report->SetDataSource(std::make_shared<NumberedRows>(20000));
        viewers::FitColumns(*report, {{QStringLiteral("id"), 0, 800}, {QStringLiteral("name"), 800, 2000}},
                            QStringLiteral("SQL: x"));
        viewers::ShowReport(report, nullptr);
        QCOMPARE(previews().size(), 1);
        QPointer<ctl::ReportPreview> p = previews().first();
        const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
        rt::DialogScript script;
        script.answerPrint(pdf);
        int ticks = 0;
        bool takesInput = false;
        QStringList shown;
        QTimer tick;
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            shown << p->lblPage->text();
            takesInput = takesInput || p->isEnabled();
            if (ticks == 2)
                p->close();
        });
        tick.start();
        p->cmdPrint->click();
        tick.stop();
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(!takesInput);
        QVERIFY2(shown.first().startsWith(QLatin1String("Printing page ")), qPrintable(shown.first()));
        QPrinter printer;
        const int pages = report->PageCount(report->pageLayout(printer.pageLayout().pageSize()));
        QVERIFY(pages > 100);
        QCOMPARE(pdfPages(pdf), pages);
        QTRY_VERIFY(p.isNull());
    }

    // The result window runs its statement again, as written (a comment
    // ends at its line), so rows added since the query ran are printed.
    void printRunsTheStatementAgain()
    {
        frmHirarchy w;
        const QString sql = QStringLiteral("SELECT id -- the key\r\n, name FROM t WHERE id <= 3");
        w.ShowRec(sql, modMain::gConn, QStringLiteral("SQL Result"));
        fillGrid(w, sql);
        modMain::gConn->Execute(QStringLiteral("INSERT INTO t VALUES (0, 'new')"));
        w.mnuPrint();
        QCOMPARE(previews().size(), 1);
        ctl::ReportPreview &p = *previews().first();
        const auto report = p.report();
        QVERIFY(report->DataSource());
        QCOMPARE(report->DataSource()->rowCount(), 4);
        QCOMPARE(report->Item(QStringLiteral("Label2")).caption, QStringLiteral("name"));
        QVERIFY(report->Item(QStringLiteral("Text2")).visible);
        QVERIFY(!report->Item(QStringLiteral("Text3")).visible);
        QCOMPARE(report->Item(QStringLiteral("Label1")).left, w.mfg->ColWidth(0));
        QCOMPARE(p.Page(), 1);
        QCOMPARE(p.lblPage->text(), QStringLiteral("Page 1 of 1"));
        const QString pdf = m_dir.filePath(QStringLiteral("result.pdf"));
        rt::DialogScript script;
        script.answerPrint(pdf);
        p.cmdPrint->click();
        QCOMPARE(pdfPages(pdf), 1);
        modMain::gConn->Execute(QStringLiteral("DELETE FROM t WHERE id = 0"));
    }

    // Print and Edit Data run the window's statement again: one that
    // changes data is not run a second time, and nothing opens.
    void aChangingStatementIsNotRunAgain_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("print") << QStringLiteral("Print");
        QTest::newRow("edit data") << QStringLiteral("Edit Data");
    }
    void aChangingStatementIsNotRunAgain()
    {
        QFETCH(QString, command);
        frmHirarchy w;
        w.ShowRec(QStringLiteral("DELETE FROM t WHERE id = 1"), modMain::gConn, QStringLiteral("SQL Result"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        if (command == QLatin1String("Print"))
            w.mnuPrint();
        else
            w.mnuEditData();
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().title, command);
        QVERIFY(previews().isEmpty());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmInline *>(top));
        QCOMPARE(modMain::gConn->Execute(QStringLiteral("SELECT * FROM t WHERE id = 1"))->RecordCount(), 1);
    }

    void whichStatementsAreRunAgain_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("query");
        const struct {
            const char *sql;
            bool query;
        } cases[] = {
            {"/* x */ WITH a AS (SELECT 1) SELECT * FROM a", true},
            {"WITH a AS (DELETE FROM t RETURNING *) SELECT * FROM a", false},
            {"SELECT * INTO copy FROM t", false},
            {"SELECT a INTO \"copy\" FROM t", false},
            {"SELECT 'delete' AS word -- update\r\n", true},
            {"SELECT call, grant, exec FROM t", true},
            {"SELECT t.into, into FROM t", true},
            {"SELECT x AS into FROM t", true},
            {"(SELECT 1) UNION SELECT 2", true},
            {"SELECT 1; DELETE FROM t", false},
            {"SELECT 1; CALL p()", false},
            {"GRANT SELECT ON t TO u", false},
            {"CALL p()", false},
            {"-- nothing", false},
        };
        for (const auto &c : cases)
            QTest::newRow(c.sql) << QString::fromUtf8(c.sql) << c.query;
    }

    void whichStatementsAreRunAgain()
    {
        QFETCH(QString, sql);
        QFETCH(bool, query);
        QCOMPARE(viewers::IsQueryText(sql), query);
    }

    // The statement shows in the title as written: %p, %P and %i are page
    // fields of the page labels only.
    void theTitleShowsPercentSignsAsWritten()
    {
        frmHirarchy w;
        const QString sql = QStringLiteral("SELECT id, name AS \"%i %P\" FROM t WHERE name LIKE '%p%'");
        w.ShowRec(sql, modMain::gConn, QStringLiteral("SQL Result"));
        fillGrid(w, sql);
        w.mnuPrint();
        QCOMPARE(previews().size(), 1);
        const auto report = previews().first()->report();
        const QVector<ctl::DrawnItem> first = report->PageItems(1, report->pageLayout());
        const QStringList labels = texts(first, ctl::ReportItem::Label);
        QVERIFY2(labels.contains(QStringLiteral("SQL: ") + sql), qPrintable(labels.join(QLatin1Char('|'))));
        QVERIFY(labels.contains(QStringLiteral("%i %P")));
        QVERIFY(labels.contains(QStringLiteral("1")));
    }

    // The editor prints its own rows, edits included, titled with the table.
    void theEditorPrintsItsRows()
    {
        frmInline w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetSource(QStringLiteral("t"));
        w.show();
        w.dg->tableModel()->setData(w.dg->tableModel()->index(0, 1), QStringLiteral("edited"));
        w.mnuPrint();
        QCOMPARE(previews().size(), 1);
        const auto report = previews().first()->report();
        QCOMPARE(report->Item(QStringLiteral("lblTitle")).caption, QStringLiteral("t"));
        QCOMPARE(report->Item(QStringLiteral("Label2")).caption, QStringLiteral("name"));
        QCOMPARE(report->DataSource()->text(0, 1), QStringLiteral("edited"));
        QCOMPARE(report->DataSource()->rowCount(), 130);
        // The preview pages through on demand.
        ctl::ReportPreview &p = *previews().first();
        p.cmdLast->click();
        QCOMPARE(p.Page(), p.PageCount());
        QVERIFY(!p.cmdNext->isEnabled());
        p.cmdFirst->click();
        QCOMPARE(p.Page(), 1);
    }
};

QW_TEST_MAIN(TestResultReport)
#include "tst_result_report.moc"
