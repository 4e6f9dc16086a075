#include "platform/runtime/DialogScript.h"
#include "shell/WindowReport.h"
#include "tests/support/QwTest.h"

#include <QDir>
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

class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        for (QProcess *process : {&m_program, &m_windowManager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Starts the X server on a free display and the window manager on it.
    bool start()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(kStartMs) || !m_server.waitForReadyRead(kStartMs))
            return false;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed()));
        // The program runs as shipped: on the display, answering nothing by script.
        m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_env.remove(QString::fromLatin1(rt::kScriptedRunVariable));
        m_windowManager.setProcessEnvironment(m_env);
        m_windowManager.start(QStringLiteral("openbox"), {});
        if (!m_windowManager.waitForStarted(kStartMs))
            return false;
        return waitFor([this] { return run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                   QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                           .contains("window id"); });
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
        if (!process.waitForFinished(kStartMs))
            process.kill();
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

    bool waitFor(const std::function<bool()> &condition)
    {
        for (int waited = 0; waited < kStartMs; waited += kPollMs) {
            if (condition())
                return true;
            QTest::qWait(kPollMs);
        }
        return condition();
    }

private:
    QProcess m_server, m_windowManager, m_program;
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
        QVERIFY2(display.start(), "Xvfb and openbox must be installed (scripts/install-deps.sh)");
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
        QVERIFY2(display.waitFor([&] { return display.shows(QStringLiteral("^Select$")); }),
                 "the connection pick list did not show");
        QVERIFY(display.keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Sample")}));
        QVERIFY(display.keys({QStringLiteral("key"), QStringLiteral("Return")}));
        QVERIFY2(display.waitFor([&] { return display.shows(QStringLiteral("^Quarrywell$")); }),
                 "the main window did not show");
        QTest::qWait(kPollMs);
        QVERIFY(display.keys({QStringLiteral("key"), QStringLiteral("F5")}));

        // The statement runs in the recordset server; the screen settles once
        // its rows are shown.
        const QString shot = work.filePath(QStringLiteral("screen.png"));
        QImage last;
        int same = 0;
        QVERIFY2(display.waitFor([&] {
                     const QImage now = display.screenshot(shot);
                     same = (!now.isNull() && differingPixels(now, last) <= kBlinkPixels) ? same + 1 : 0;
                     last = now;
                     return same >= kSettledShots;
                 }),
                 "the screen did not settle");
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
        QVERIFY2(program.waitForFinished(kStartMs), "the program did not close");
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
