#include "platform/runtime/DialogScript.h"
#include "shell/WindowReport.h"
#include "tests/support/QwTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

// The real program as a user runs it: on an X display (Xvfb) with a window
// manager (openbox), driven by key presses (xdotool) and seen through
// screenshots (ImageMagick's import). It connects to the sample database,
// runs a SELECT with F5 and must show the result grid with its rows.
namespace {

constexpr int kStartMs = 30000;    // for a process or a window to come up
constexpr int kToolMs = 10000;     // for xdotool, xprop or import to answer
constexpr int kPollMs = 250;       // between two looks at the display
constexpr int kSettledShots = 3;   // like screenshots in a row: the screen has settled
constexpr int kBlinkPixels = 400;  // pixels a blinking caret may change between like screenshots
constexpr int kSmallestGridWidth = 200;  // pixels of visible cells a result grid needs at least
constexpr int kSmallestGridHeight = 100;
constexpr int kRowsToSee = 3;      // text lines the grid must visibly show
// A pixel this much lighter or darker than the cells' background is text (the
// skin draws light text on dark cells).
constexpr int kInkDifference = 64;

struct Rect {
    QRect rect;
    static Rect parse(const QString &text)
    {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() != 4)
            return {};
        return {QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())};
    }
};

// The X display the test runs on (tests/support/on_display.sh gives it one
// of its own, with a window manager), and the tools that look at it.
class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    // The display's environment; false when the test runs on none.
    bool start()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // The program runs as shipped: on the display, answering nothing by script.
        m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_env.remove(QString::fromLatin1(rt::kScriptedRunVariable));
        return !m_env.value(QStringLiteral("DISPLAY")).isEmpty()
            && run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .contains("window id");
    }

    QProcess &startProgram(const QStringList &arguments)
    {
        QProcessEnvironment env = m_env;
        env.insert(QString::fromLatin1(windowreport::kVariable), QStringLiteral("1"));
        m_program.setProcessEnvironment(env);
        m_program.start(qwtest::binDir() + QStringLiteral("/quarrywell"), arguments);
        return m_program;
    }

    // Runs a tool on the display and returns what it printed.
    QByteArray run(const QString &tool, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(tool, arguments);
        if (!process.waitForFinished(kToolMs)) {
            qWarning("%s did not answer within %d s", qPrintable(tool), kToolMs / 1000);
            process.kill();
            process.waitForFinished();
        }
        return process.readAllStandardOutput();
    }

    // Whether a window whose title matches the pattern is on the screen.
    bool shows(const QString &titlePattern)
    {
        return !run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), titlePattern})
                    .isEmpty();
    }

    bool keys(const QStringList &arguments) { return !run(QStringLiteral("xdotool"), arguments).contains("Error"); }

    QImage screenshot(const QString &path)
    {
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
        return QImage(path);
    }

    // Waits at most kStartMs for what is named, saying how long it took.
    bool waitFor(const char *what, const std::function<bool()> &condition)
    {
        QElapsedTimer waited;
        waited.start();
        bool met = condition();
        while (!met && waited.elapsed() < kStartMs) {
            QTest::qWait(kPollMs);
            met = condition();
        }
        if (met)
            qInfo("%s after %lld ms", what, static_cast<long long>(waited.elapsed()));
        else
            qWarning("no %s within %d s", what, kStartMs / 1000);
        return met;
    }

private:
    QProcess m_program;
    QProcessEnvironment m_env;
};

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The number of separate bands of text lines inside a rectangle of an image.
int textLines(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    // The cells' background is the grey level most of the area has.
    QMap<int, int> greys;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++greys[qGray(image.pixel(x, y))];
    int background = 0;
    for (auto it = greys.cbegin(); it != greys.cend(); ++it)
        if (it.value() > greys.value(background))
            background = it.key();
    int lines = 0;
    bool inLine = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        bool ink = false;
        for (int x = inside.left(); x <= inside.right() && !ink; ++x)
            ink = qAbs(background - qGray(image.pixel(x, y))) >= kInkDifference;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

} // namespace

class TestProgramOnDisplay : public QObject {
    Q_OBJECT
private slots:
    void selectShowsItsRowsInAVisibleGrid()
    {
        VirtualDisplay display;
        if (!display.start())
            QSKIP("needs an X display with a window manager: runs through tests/support/on_display.sh");
        QTemporaryDir work;
        const QString database = qwtest::copySampleDb(work.path());
        const QString query = work.filePath(QStringLiteral("customers.sql"));
        QFile file(query);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("select * from customers");
        file.close();

        // A query file on the command line asks for the connection to open it on.
        QProcess &program = display.startProgram(
            {query, QStringLiteral("--sample-connection=") + database});
        QVERIFY(program.waitForStarted(kStartMs));
        QVERIFY(display.waitFor("the connection pick list", [&] { return display.shows(QStringLiteral("^Select$")); }));
        QVERIFY(display.keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Sample")}));
        QVERIFY(display.keys({QStringLiteral("key"), QStringLiteral("Return")}));
        QVERIFY(display.waitFor("the main window", [&] { return display.shows(QStringLiteral("^Quarrywell$")); }));
        QTest::qWait(kPollMs);
        QVERIFY(display.keys({QStringLiteral("key"), QStringLiteral("F5")}));

        // The statement runs in the recordset server; the screen settles once
        // its rows are shown.
        const QString shot = work.filePath(QStringLiteral("screen.png"));
        QImage last;
        int same = 0;
        QVERIFY(display.waitFor("a settled screen", [&] {
                     const QImage now = display.screenshot(shot);
                     same = (!now.isNull() && differingPixels(now, last) <= kBlinkPixels) ? same + 1 : 0;
                     last = now;
                     return same >= kSettledShots;
                 }));
        // The last screenshot outlives the test in the temporary folder
        // when the test fails, for the failure to point at.
        QTemporaryFile keptFile(QDir::temp().filePath(QStringLiteral("program_on_display-XXXXXX.png")));
        keptFile.setAutoRemove(false);
        QVERIFY(keptFile.open());
        const QString kept = keptFile.fileName();
        keptFile.close();
        QFile::remove(kept);
        QVERIFY(QFile::copy(shot, kept));
        const auto dropKept = qScopeGuard([&kept] {
            if (!QTest::currentTestFailed())
                QFile::remove(kept);
        });

        // The window manager closes the active window, the main window.
        QVERIFY(display.keys({QStringLiteral("key"), QStringLiteral("alt+F4")}));
        QVERIFY2(program.waitForFinished(kStartMs), "the program did not close within 30 s of Alt+F4");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString report = QString::fromUtf8(program.readAllStandardOutput());

        QRect grid;
        int rows = 0;
        for (const QString &line : report.split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.value(0) == QLatin1String("grid") && fields.value(1) == QLatin1String("ctl::HFlexGrid")
                && fields.value(4).toInt() > rows) {
                rows = fields.value(4).toInt();
                grid = Rect::parse(fields.value(3)).rect;
            }
        }
        QVERIFY2(rows == 500, qPrintable(QStringLiteral("no result grid holds the 500 customers:\n") + report));
        QVERIFY2(grid.width() >= kSmallestGridWidth && grid.height() >= kSmallestGridHeight,
                 qPrintable(QStringLiteral("the result grid shows only %1x%2 pixels of cells (screenshot %3):\n%4")
                                .arg(grid.width()).arg(grid.height()).arg(kept, report)));
        const int lines = textLines(last, grid);
        QVERIFY2(lines >= kRowsToSee, qPrintable(QStringLiteral("the grid's cells show %1 lines of text (screenshot %2)")
                                                     .arg(lines).arg(kept)));
    }
};

QW_TEST_MAIN(TestProgramOnDisplay)
#include "tst_program_on_display.moc"
