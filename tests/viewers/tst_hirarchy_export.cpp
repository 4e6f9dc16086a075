// The result window's document commands: saving as comma-separated text and
// HTML (asking before overwriting), copying the visible tab, and finding a
// text in the result grid through the program's find dialog.

#include "editor/FindDialogHook.h"
#include "platform/ado/Connection.h"
#include "editor/frmFind.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/ShellEvents.h"
#include "tests/support/DiskFaults.h"
#include "tests/support/QwTest.h"
#include "platform/runtime/Error.h"
#include "viewers/GridExport.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/frmHirarchy.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

namespace {

// Captions in row 0 from column 1, then the rows.
void fill(ctl::HFlexGrid &g, const QStringList &captions, const QList<QStringList> &rows)
{
    g.SetCols(int(captions.size()) + 1);
    g.SetRows(int(rows.size()) + 1);
    for (int c = 0; c < captions.size(); ++c)
        g.SetTextMatrix(0, c + 1, captions[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetTextMatrix(r + 1, c + 1, rows[r][c]);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The find dialog answered with a search, or cancelled.
std::function<void(QDialog &)> search(const QString &criteria, bool exact = false, bool caseSensitive = false)
{
    return [=](QDialog &d) {
        auto &f = static_cast<frmFind &>(d);
        f.cmbCri->setEditText(criteria);
        f.chkExact->setChecked(exact);
        f.chkCase->setChecked(caseSensitive);
        f.cmdFind->click();
    };
}
std::function<void(QDialog &)> cancel()
{
    return [](QDialog &d) { static_cast<frmFind &>(d).cmdCancel->click(); };
}

// Rows enough that writing them takes several turns of the event loop.
constexpr qint64 kLongRows = 300000;

// A result of numbered rows made as they are read.
class CountingSource : public ctl::HFlexGridSource {
public:
    explicit CountingSource(qint64 rows) : m_rows(rows) {}
    int columnCount() const override { return 3; }
    QString columnName(int column) const override { return QStringLiteral("c%1").arg(column); }
    qint64 rowCount() const override { return m_rows; }
    QString text(qint64 row, int column) const override
    {
        return column == 0 ? QString::number(row) : QStringLiteral("row %1, col %2").arg(row).arg(column);
    }

private:
    qint64 m_rows;
};

} // namespace

class TestHirarchyExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { RegisterFindDialog(); }

    void commaSeparatedIsByteExact()
    {
        frmHirarchy w;
        // Numbers bare; texts as they are, those that would pass for a number
        // but hold a comma too.
        fill(*w.mfg, {"ID", "Name"},
             {{"1", "Smith"}, {"2", "O'Neil"}, {"-3.5", "say \"hi\""}, {"", "x,y"},
              {"12abc", QString::fromUtf8("Z\u00fcrich \U0001F600")}, {"10,20,30", "1,5"}, {"$1,000", "1,234"}});
        w.SaveFile(path("people.csv"));
        QCOMPARE(readAll(path("people.csv")),
                 QByteArray("\"ID\",\"Name\",\r\n1,\"Smith\",\r\n2,\"O'Neil\",\r\n-3.5,\"say \"\"hi\"\"\",\r\n"
                            "\"\",\"x,y\",\r\n\"12abc\",\"Z\xc3\xbcrich \xf0\x9f\x98\x80\",\r\n"
                            "\"10,20,30\",\"1,5\",\r\n\"$1,000\",\"1,234\",\r\n"));
    }

    void htmlKeepsTheLastColumnAndEscapes()
    {
        frmHirarchy w;
        w.setWindowTitle(QStringLiteral("SQL Result <1>"));
        fill(*w.mfg, {"a", "b", "c", "d", "e"}, {{"1", "2", "3", "4", "<b>&5"}, {"6", "7", "8", "9", "10"}});
        w.SaveHTMLFile(path("page.htm"));
        const QString html = QString::fromUtf8(readAll(path("page.htm")));
        QVERIFY(html.startsWith(QLatin1String(" <html>\r\n <head>\r\n     <title>Quarrywell</title>\r\n </head>\r\n"
                                              "SQL Result &lt;1&gt;\r\n<BR>SQL:<BR><BR>\r\n")));
        QVERIFY(html.contains(QLatin1String("\t\t\t&lt;b&gt;&amp;5\r\n")));
        QVERIFY(html.contains(QLatin1String("\t\t\te\r\n")));
        QVERIFY(html.contains(QLatin1String("\t\t\t10\r\n")));
        // The caption row grey, then rows 1, 3, ... light grey, 2, 4, ... white.
        QCOMPARE(html.count(QLatin1String("<TD bgcolor=gray>")), 5);
        QCOMPARE(html.count(QLatin1String("<TD bgcolor=#EEEEEE>")), 5);
        QCOMPARE(html.count(QLatin1String("<TD bgcolor=White>")), 5);
        QVERIFY(html.indexOf(QLatin1String("#EEEEEE")) < html.indexOf(QLatin1String("bgcolor=White>")));
        QVERIFY(html.endsWith(QLatin1String(" </Table>\r\n </html>\r\n")));
    }

    // Every kind of value a result holds, from a real SQLite file, written
    // byte for byte: Null and empty alike as nothing, markup and both quotes,
    // letters beyond ASCII and beyond the basic plane, numbers with the
    // digits that read back as the same double and in exponent form, dates
    // as stored, a long text.
    void htmlOfAResultIsByteExact()
    {
        ado::Connection conn;
        conn.Open(QStringLiteral("Driver=SQLite3;Database=%1;").arg(path("values.db")));
        conn.Execute(QStringLiteral("CREATE TABLE v (id INTEGER, r REAL, t TEXT, d TIMESTAMP)"));
        const QString longText = QStringLiteral("0123456789").repeated(30);
        const QList<QVariantList> rows{
            {1, QVariant(), QString(), QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 250))},
            {2, 0.1 + 0.2, QStringLiteral("<&>\"'"), QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
            {3, -6783514733791.125, QString::fromUtf8("Z\u00fcrich \U0001F600 \u65e5"), QVariant()},
            {4, 1e20, longText, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))},
            {-5, 0.000123456789012345678, QStringLiteral("a&amp;b"), QVariant()}};
        for (const QVariantList &row : rows)
            conn.Execute(QStringLiteral("INSERT INTO v VALUES (?, ?, ?, ?)"), row);
        const QString sql = QStringLiteral("SELECT id, r, t, d FROM v WHERE id < 5 OR t <> '' ORDER BY rowid");
        ctl::HFlexGrid grid;
        grid.SetDataSource(std::make_shared<RecordsetGridSource>(conn.Execute(sql)));
        QBuffer page;
        page.open(QIODevice::WriteOnly);
        GridExport::WriteHtml(grid, QString::fromUtf8("SQL <R\u00e9sult>"), sql, page);
        const auto row = [](const char *colour, const QList<QByteArray> &cells) {
            QByteArray out = "\t   <TR>\r\n";
            for (const QByteArray &cell : cells)
                out += "\t\t       <TD bgcolor=" + QByteArray(colour) + ">\r\n\t\t\t" + cell + "\r\n\t\t       </TD>\r\n";
            return out + "\t   </TR>\r\n";
        };
        const QByteArray expected =
            " <html>\r\n <head>\r\n     <title>Quarrywell</title>\r\n </head>\r\nSQL &lt;R\xc3\xa9sult&gt;\r\n"
            "<BR>SQL:<BR>SELECT id, r, t, d FROM v WHERE id &lt; 5 OR t &lt;&gt; '' ORDER BY rowid<BR>\r\n"
            " <Table width=100% Bgcolor=White BorderWidth=1>\r\n"
            + row("gray", {"id", "r", "t", "d"})
            + row("#EEEEEE", {"1", "", "", "2024-03-05 13:14:15.25"})
            + row("White", {"2", "0.30000000000000004", "&lt;&amp;&gt;\"'", "2024-03-06 00:00:00"})
            + row("#EEEEEE", {"3", "-6783514733791.125", "Z\xc3\xbcrich \xf0\x9f\x98\x80 \xe6\x97\xa5", ""})
            + row("White", {"4", "1e+20", longText.toLatin1(), "1999-12-31 23:59:59"})
            + row("#EEEEEE", {"-5", "0.00012345678901234567", "a&amp;amp;b", ""})
            + " </Table>\r\n </html>\r\n";
        QCOMPARE(page.data(), expected);
    }

    // The save command picks the form by the name, and an existing file is
    // replaced only after Yes.
    void saveAsksBeforeOverwriting()
    {
        frmHirarchy w;
        fill(*w.mfg, {"n"}, {{"<1>"}});
        const QString html = path("report.html");
        const QString text = path("report.txt");
        writeFile(html, "old");
        {
            rt::DialogScript script;
            script.answerSave(html).answerMsgBox(rt::vbNo);
            w.mnuSave();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("Save"));
            QCOMPARE(script.prompts(rt::PromptKind::SaveFile).first().filter,
                     QStringLiteral("Comma Seperated File [*.csv]|*.csv|HTML File [*.htm]|*.htm|Text File [*.txt]|*.txt"));
        }
        QCOMPARE(readAll(html), QByteArray("old"));
        {
            rt::DialogScript script;
            script.answerSave(html).answerMsgBox(rt::vbYes);
            w.mnuSave();
        }
        QVERIFY(readAll(html).contains("&lt;1&gt;"));
        {
            rt::DialogScript script;
            script.answerSave(text);
            w.mnuSave();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 0);
        }
        QCOMPARE(readAll(text), QByteArray("\"n\",\r\n\"<1>\",\r\n"));
        // A write that fails half-way keeps the old file.
        QVERIFY_THROWS_EXCEPTION(rt::Error, GridExport::SaveFileWith(text, [](QIODevice &out) {
            out.write("partial");
            throw rt::Error(75, QStringLiteral("the disk is full"));
        }));
        QCOMPARE(readAll(text), QByteArray("\"n\",\r\n\"<1>\",\r\n"));
    }

    // An export that cannot be written (a full disk, a folder that takes no
    // new file) says why, and an existing file stays as it was.
    void failedExportIsReported_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << QStringLiteral("full disk") << QStringLiteral("No space left on device");
        QTest::newRow("unwritable folder") << QStringLiteral("folder") << QStringLiteral("Operation not permitted");
    }
    void failedExportIsReported()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QW_SMALL_DISK(disk, 16);
        const QString out = disk.filePath(QStringLiteral("result.csv"));
        writeFile(out, "old,file\r\n");
        std::optional<qwtest::ImmutableFile> fixedFolder;
        if (fault == QLatin1String("full disk"))
            disk.fill();
        else if (!fixedFolder.emplace(disk.path()).set())
            QW_DISK_FAULT_UNAVAILABLE("cannot make a folder immutable");
        frmHirarchy w;
        QList<QStringList> rows;
        for (int i = 0; i < 2000; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("name %1").arg(i)};
        fill(*w.mfg, {"ID", "Name"}, rows);
        rt::DialogScript script;
        script.answerSave(out).answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        w.mnuSave();
        QCOMPARE(script.pendingAnswers(), 0);
        const rt::Prompt failure = script.prompts(rt::PromptKind::MessageBox).last();
        QVERIFY2(failure.text.contains(out) && failure.text.contains(reason), qPrintable(failure.text));
        QCOMPARE(failure.title, QStringLiteral("Save"));
        QCOMPARE(readAll(out), QByteArray("old,file\r\n"));
        QCOMPARE(disk.names(), QStringList{QStringLiteral("result.csv")});
    }

    // A long export lets the program go on: the event loop turns while it
    // writes, the status bar shows how far it got, the window takes no
    // input meanwhile, a second export of it is refused, and the file comes
    // out as a quick one would.
    void longExportKeepsTheProgramAnswering()
    {
        frmHirarchy w;
        w.show();
        w.mfg->SetDataSource(std::make_shared<CountingSource>(kLongRows));
        const QString out = path("long.csv");
        QStringList statuses;
        const auto status = connect(&ShellEvents::instance(), &ShellEvents::StatusText,
                                    [&](const QString &text) { statuses << text; });
        int ticks = 0;
        bool disabledMeanwhile = false;
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            if (++ticks != 2)
                return;
            disabledMeanwhile = !w.isEnabled() && GridExport::IsExporting(&w);
            w.mnuSave();
        });
        timer.start(1);
        w.SaveFile(out);
        timer.stop();
        disconnect(status);
        QVERIFY2(ticks > 2, qPrintable(QStringLiteral("%1 timer ticks during the export").arg(ticks)));
        QVERIFY(disabledMeanwhile);
        QVERIFY(w.isEnabled());
        QVERIFY(!GridExport::IsExporting(&w));
        QCOMPARE(script.pendingAnswers(), 0);
        QVERIFY(script.prompts(rt::PromptKind::MessageBox).last().text.contains(QStringLiteral("still saving")));
        QVERIFY(std::any_of(statuses.cbegin(), statuses.cend(),
                            [](const QString &t) { return t.startsWith(QStringLiteral("Saving \"long.csv\": ")); }));
        QCOMPARE(statuses.last(), QString());
        QBuffer direct;
        direct.open(QIODevice::WriteOnly);
        GridExport::WriteCsv(*w.mfg, direct);
        QCOMPARE(readAll(out), direct.data());
    }

    // Closing the window while it exports stops the export, keeps the old
    // file, and closes the window once the export has returned.
    void closeDuringExportStopsIt()
    {
        auto *w = new frmHirarchy;
        QPointer<frmHirarchy> alive(w);
        w->show();
        w->mfg->SetDataSource(std::make_shared<CountingSource>(kLongRows));
        const QString out = path("kept.csv");
        writeFile(out, "old");
        rt::DialogScript script;
        script.answerSave(out).answerMsgBox(rt::vbYes);
        // Closed at the export's first turn of the event loop.
        const auto closer = connect(&ShellEvents::instance(), &ShellEvents::StatusText, w, [w](const QString &text) {
            if (text.startsWith(QLatin1String("Saving")))
                QTimer::singleShot(0, w, [w] { w->close(); });
        });
        w->mnuSave();
        disconnect(closer);
        QVERIFY(alive);
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 1);
        QTRY_VERIFY(!alive);
        QCOMPARE(readAll(out), QByteArray("old"));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept.csv*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kept.csv")});
    }

    void copyTakesTheVisibleTab()
    {
        frmHirarchy w;
        fill(*w.mfg, {"a", "b"}, {{"1", "x\"y"}});
        w.mfg->SetRow(1);
        w.mfg->SetCol(1);
        w.mfg->SetRowSel(1);
        w.mfg->SetColSel(2);
        w.mnuCopy();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("\"1\",\"x\"\"y\"\r\n"));
        // The drill-down pane with nothing selected copies its whole text.
        w.mfg->SetColSel(1);
        w.mnuSum_Click();
        QCOMPARE(w.ts->currentIndex(), 2);
        w.mnuCopy();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("Sum = 1"));
    }

    // Hits in reading order, the fixed and the last column included; each
    // is marked while the dialog shows again.
    void findMarksEachHit()
    {
        frmHirarchy w;
        fill(*w.mfg, {"k", "v", "last"}, {{"zz", "xaby", ""}, {"AB", "q", "cab"}, {"a?b", "a1b", "no"}});
        w.mfg->SetTextMatrix(2, 0, QStringLiteral("ab in the fixed column"));
        struct Hit { int row, col; bool marked; };
        QList<Hit> hits;
        const auto noteHit = [&](std::function<void(QDialog &)> answer) {
            return [&hits, &w, answer](QDialog &d) {
                hits.append({w.mfg->Row(), w.mfg->Col(), w.mfg->CellBackColor() == QColor(255, 255, 0)});
                answer(d);
            };
        };
        rt::DialogScript script;
        script.answerModal(search("ab"));
        for (int i = 0; i < 3; ++i)
            script.answerModal(noteHit(search("ab")));
        script.answerModal(noteHit(cancel()));
        w.mnuFind();
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(hits.size(), 4);
        QCOMPARE(QPair(hits[0].row, hits[0].col), QPair(1, 2));
        QVERIFY(hits[0].marked);
        // A hit in the fixed column marks nothing.
        QCOMPARE(QPair(hits[1].row, hits[1].col), QPair(1, 2));
        QCOMPARE(QPair(hits[2].row, hits[2].col), QPair(2, 1));
        QCOMPARE(QPair(hits[3].row, hits[3].col), QPair(2, 3));
        QVERIFY(hits[3].marked);
        // The mark goes when the dialog closes.
        QCOMPARE(w.mfg->CellBackColor(), w.mfg->BackColor());
    }

    void findOptions_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("hits");
        QTest::newRow("anywhere, any case") << "ab" << false << false << 3;
        QTest::newRow("case sensitive") << "ab" << false << true << 2;
        QTest::newRow("exact, any case") << "ab" << true << false << 2;
        QTest::newRow("wildcard") << "a?b" << true << false << 2;
        QTest::newRow("digit") << "a#b" << true << false << 1;
        QTest::newRow("no hit ends quietly") << "nothing" << false << false << 0;
    }
    void findOptions()
    {
        QFETCH(QString, criteria);
        QFETCH(bool, exact);
        QFETCH(bool, caseSensitive);
        QFETCH(int, hits);
        frmHirarchy w;
        fill(*w.mfg, {"k", "v"}, {{"ab", "xaby"}, {"AB", "a1b"}, {"a?b", "zz"}});
        rt::DialogScript script;
        for (int i = 0; i <= hits; ++i)
            script.answerModal(search(criteria, exact, caseSensitive));
        w.mnuFind();
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), hits + 1);
    }
};

QW_TEST_MAIN(TestHirarchyExport)
#include "tst_hirarchy_export.moc"
