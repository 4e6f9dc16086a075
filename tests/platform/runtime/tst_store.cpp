#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/Twips.h"
#include "platform/runtime/SafeWrite.h"
#include "tests/support/DiskFaults.h"
#include "tests/support/QwTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The path of a file `name` in dir, written with these bytes.
QString fileHolding(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    writeBytes(path, bytes);
    return path;
}

QByteArray utf16(const QString &text, bool littleEndian, bool byteOrderMark)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    const QByteArray mark = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return (byteOrderMark ? mark : QByteArray()) + encoder.encode(text);
}

long errorNumberOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const rt::Error &e) {
        return e.Number();
    }
    return 0;
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void settingsRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("number") << "2500";
        QTest::newRow("pair with comma") << "120,345";
        QTest::newRow("quote") << "\"";
        QTest::newRow("non-ASCII") << "Größe ÿ €";
        QTest::newRow("equals and semicolon") << "a=b;c";
        QTest::newRow("empty") << "";
    }
    void settingsRoundTrip()
    {
        QFETCH(QString, value);
        rt::SaveSetting(QStringLiteral("Mask"), value);
        QCOMPARE(rt::GetSetting(QStringLiteral("Mask"), QStringLiteral("default")), value);
        // The same value is seen through the long form under the application's title.
        QCOMPARE(rt::GetSetting(QCoreApplication::applicationName(), QStringLiteral("Settings"),
                                QStringLiteral("Mask")),
                 value);
    }

    void absentSettingGivesDefault()
    {
        QCOMPARE(rt::GetSetting(QStringLiteral("NeverWritten"), QStringLiteral("-1")), QStringLiteral("-1"));
        QCOMPARE(rt::GetSetting(QStringLiteral("NeverWritten")), QString());
    }

    void keysIgnoreCase()
    {
        rt::SaveSetting(QStringLiteral("SearchCase"), QStringLiteral("1"));
        QCOMPARE(rt::GetSetting(QStringLiteral("searchcase")), QStringLiteral("1"));
        rt::SaveSetting(QStringLiteral("SEARCHCASE"), QStringLiteral("0"));
        QCOMPARE(rt::GetSetting(QStringLiteral("SearchCase")), QStringLiteral("0"));
        QCOMPARE(rt::GetSetting(QCoreApplication::applicationName().toUpper(), QStringLiteral("settings"),
                                QStringLiteral("searchCASE")),
                 QStringLiteral("0"));
    }

    void deleteSetting()
    {
        rt::SaveSetting(QStringLiteral("FindLocX"), QStringLiteral("1200"));
        rt::DeleteSetting(QStringLiteral("findlocx"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindLocX"), QStringLiteral("-1")), QStringLiteral("-1"));
        rt::DeleteSetting(QStringLiteral("FindLocX")); // already gone: nothing happens

        rt::SaveSetting(QStringLiteral("Other"), QStringLiteral("Sect"), QStringLiteral("a"), QStringLiteral("1"));
        rt::SaveSetting(QStringLiteral("Other"), QStringLiteral("Sect"), QStringLiteral("b"), QStringLiteral("2"));
        rt::DeleteSetting(QStringLiteral("Other"), QStringLiteral("sect"));
        QCOMPARE(rt::GetSetting(QStringLiteral("Other"), QStringLiteral("Sect"), QStringLiteral("b"), QStringLiteral("x")),
                 QStringLiteral("x"));
    }

    void settingsStayInTheTestFolder()
    {
        rt::SaveSetting(QStringLiteral("WindowSplit"), QStringLiteral("2500"));
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!config.isEmpty());
        QVERIFY(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() > 0);
    }

    void readText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QByteArray("SELECT 1\r\nGO") << QStringLiteral("SELECT 1\r\nGO");
        QTest::newRow("utf-8") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac") << QStringLiteral("Größe €");
        QTest::newRow("utf-8 mark dropped") << QByteArray("\xef\xbb\xbf" "abc") << QStringLiteral("abc");
        QTest::newRow("windows-1252") << QByteArray("Gr\xf6\xdf" "e \x80 \x93q\x94") << QStringLiteral("Größe € “q”");
        QTest::newRow("cut utf-8 sequence") << QByteArray("ab\xc3") << QStringLiteral("abÃ");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QCOMPARE(rt::ReadTextFile(fileHolding(dir, "q.sql", bytes)), expected);
    }

    void readLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("crlf") << QByteArray("SELECT\r\nFROM\r\n") << QStringList{"SELECT", "FROM"};
        QTest::newRow("lf and cr") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
        QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("windows-1252") << QByteArray("caf\xe9\r\n") << QStringList{"café"};
    }
    void readLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QCOMPARE(rt::ReadTextLines(fileHolding(dir, "Tokens.col", bytes)), expected);
    }

    void windows1252RoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        QCOMPARE(rt::EncodeWindows1252(rt::DecodeWindows1252(all)), all);
        QCOMPARE(rt::EncodeWindows1252(QStringLiteral("€ ok Ω")), QByteArray("\x80 ok ?"));
    }

    void writeTextIsUtf8WithoutMark()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.sql"));
        rt::WriteTextFile(path, QStringLiteral("Größe\r\n"));
        QCOMPARE(readBytes(path), QByteArray("Gr\xc3\xb6\xc3\x9f" "e\r\n"));
        rt::WriteTextFile(path, QStringLiteral("x"));
        QCOMPARE(rt::ReadTextFile(path), QStringLiteral("x"));
    }

    // Every form of text file is read as what it is and, written back as a
    // text box holds it (each line ending CR LF), gives back its own bytes.
    void textFileFormsComeBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        const QString query = QStringLiteral("SELECT 'Größe €'\r\nFROM t\r\n");
        const int utf8 = int(rt::TextEncoding::Utf8);
        QTest::newRow("UTF-16 LE, marked") << utf16(query, true, true) << query << int(rt::TextEncoding::Utf16LE);
        QTest::newRow("UTF-16 BE, marked") << utf16(query, false, true) << query << int(rt::TextEncoding::Utf16BE);
        QTest::newRow("UTF-16 LE, unmarked") << utf16(query, true, false) << query << int(rt::TextEncoding::Utf16LE);
        QTest::newRow("UTF-16 BE, unmarked") << utf16(query, false, false) << query << int(rt::TextEncoding::Utf16BE);
        QTest::newRow("UTF-16, LF only") << utf16(QStringLiteral("1\n2\n"), true, true) << QStringLiteral("1\n2\n")
                                         << int(rt::TextEncoding::Utf16LE);
        QTest::newRow("mixed breaks") << QByteArray("1\n2\r\n3\n") << QStringLiteral("1\n2\r\n3\n") << utf8;
        QTest::newRow("CR before CR LF") << QByteArray("SELECT 1\r\r\nSELECT 2\r\n")
                                         << QStringLiteral("SELECT 1\r\r\nSELECT 2\r\n") << utf8;
        QTest::newRow("LF before CR") << QByteArray("a\n\rb") << QStringLiteral("a\n\rb") << utf8;
        QTest::newRow("line separator in a literal")
            << QByteArray("SELECT 'a\xE2\x80\xA8" "b'\r\nFROM t") << QStringLiteral("SELECT 'a\u2028b'\r\nFROM t") << utf8;
        QTest::newRow("paragraph separator") << QByteArray("x\xE2\x80\xA9y\n") << QStringLiteral("x\u2029y\n") << utf8;
        QTest::newRow("Windows-1252, mixed breaks")
            << QByteArray("caf\xE9\r\nx\ny\r") << QStringLiteral("café\r\nx\ny\r") << int(rt::TextEncoding::Windows1252);
        QTest::newRow("two UTF-8 marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx") << utf8;
        QTest::newRow("NUL bytes in UTF-8") << QByteArray("a\0b\n", 4) << QString::fromLatin1("a\0b\n", 4) << utf8;
        QTest::newRow("empty") << QByteArray() << QString() << utf8;
    }
    void textFileFormsComeBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QTemporaryDir dir;
        const QString path = fileHolding(dir, "q.sql", bytes);
        rt::TextFileForm form;
        QCOMPARE(rt::ReadTextFile(path, form), text);
        QCOMPARE(int(form.encoding), encoding);
        rt::WriteTextFile(path, form.CrLfText(), form);
        QCOMPARE(readBytes(path), bytes);
        // And again, from the form the write left.
        rt::WriteTextFile(path, form.CrLfText(), form);
        QCOMPARE(readBytes(path), bytes);
    }

    // An edited text keeps each unchanged line's break; a changed line keeps
    // the break of the line it replaced, a new one takes the break above it.
    void editedTextKeepsTheBreaksAroundIt_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("line added") << QByteArray("1\n2\r\n3\n") << QStringLiteral("1\r\n2\r\nx\r\n3\r\n")
                                    << QByteArray("1\n2\r\nx\r\n3\n");
        QTest::newRow("line changed") << QByteArray("1\n2\r\n3\n") << QStringLiteral("1\r\nTWO\r\n3\r\n")
                                      << QByteArray("1\nTWO\r\n3\n");
        QTest::newRow("line added first") << QByteArray("1\r\n2\n") << QStringLiteral("0\r\n1\r\n2\r\n")
                                          << QByteArray("0\r\n1\r\n2\n");
        QTest::newRow("line removed") << QByteArray("1\n2\r\n3\r4") << QStringLiteral("1\r\n3\r\n4")
                                      << QByteArray("1\n3\r4");
        QTest::newRow("line added at the end") << QByteArray("SELECT 1\r\r\nSELECT 2\r\n")
                                               << QStringLiteral("SELECT 1\r\n\r\nSELECT 2\r\n\r\nx")
                                               << QByteArray("SELECT 1\r\r\nSELECT 2\r\n\r\nx");
        // A separator stays in its literal; a line added after it is not
        // given one.
        QTest::newRow("line after a separator") << QByteArray("SELECT 'a\xE2\x80\xA8" "b'\nFROM t")
                                                << QStringLiteral("SELECT 'a\r\nnew\r\nb'\r\nFROM t")
                                                << QByteArray("SELECT 'a\xE2\x80\xA8new\nb'\nFROM t");
        QTest::newRow("UTF-16 line added") << utf16(QStringLiteral("a\nb"), true, true) << QStringLiteral("a\r\nb\r\nc")
                                           << utf16(QStringLiteral("a\nb\nc"), true, true);
    }
    void editedTextKeepsTheBreaksAroundIt()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, edited);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString path = fileHolding(dir, "q.sql", file);
        rt::TextFileForm form;
        rt::ReadTextFile(path, form);
        rt::WriteTextFile(path, edited, form);
        QCOMPARE(readBytes(path), written);
    }

    // A file marked as UTF-16 that is not is refused whole, never read with
    // replacement characters that a save would write; a line's bytes are
    // never taken for UTF-16.
    void invalidUtf16IsRefused()
    {
        QTemporaryDir dir;
        for (const QByteArray &bytes : {QByteArray("\xFF\xFE" "a\0b", 5), QByteArray("\xFF\xFE\x00\xD8" "a\0", 6),
                                        QByteArray("\xFE\xFF\xDC\x00", 4)}) {
            const QString path = fileHolding(dir, "bad.sql", bytes);
            try {
                rt::ReadTextFile(path);
                QFAIL(bytes.toHex().constData());
            } catch (const rt::Error &e) {
                QCOMPARE(e.Number(), rt::ErrorNumber::PathFileAccess);
                QVERIFY2(e.Description().contains(QLatin1String("UTF-16")), qPrintable(e.Description()));
            }
        }
        QCOMPARE(rt::DecodeText(QByteArray("a\0b\0", 4)), QString::fromLatin1("a\0b\0", 4));
    }

    void fileErrors()
    {
        QTemporaryDir dir;
        QCOMPARE(errorNumberOf([&] { rt::ReadTextFile(dir.filePath(QStringLiteral("missing.sql"))); }),
                 rt::ErrorNumber::FileNotFound);
        QCOMPARE(errorNumberOf([&] { rt::ReadTextFile(dir.path()); }), rt::ErrorNumber::PathFileAccess);
        QCOMPARE(errorNumberOf([&] { rt::WriteTextFile(dir.filePath(QStringLiteral("no/such/dir/x.txt")), {}); }),
                 rt::ErrorNumber::PathFileAccess);
    }

    // A write the disk does not take whole fails and leaves the old file as
    // it was, with no temporary file beside it: on a full disk a write
    // failing at once, at the flush of a small text and midway through a
    // large one, and through a writer that ignores what write returns.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("callerChecks");
        QTest::newRow("small text") << 8 << true;
        QTest::newRow("larger than the disk") << 64 * 1024 << true;
        QTest::newRow("writer ignoring the count") << 64 * 1024 << false;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, bytes);
        QFETCH(bool, callerChecks);
        QW_SMALL_DISK(disk, 16);
        const QString path = disk.filePath(QStringLiteral("query.sql"));
        rt::WriteTextFile(path, QStringLiteral("SELECT 1"));
        disk.fill();
        const QByteArray text(bytes, 'x');
        try {
            if (callerChecks)
                rt::WriteTextFile(path, QString::fromLatin1(text));
            else
                rt::ReplaceFile(path, [&](QIODevice &out) {
                    for (int i = 0; i < text.size(); i += 1000)
                        out.write(text.mid(i, 1000));
                });
            QFAIL("a write to a full disk reported success");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::PathFileAccess);
            QVERIFY2(e.Description().contains(QStringLiteral("No space left on device")), qPrintable(e.Description()));
            QVERIFY(e.Description().contains(path));
        }
        QCOMPARE(readBytes(path), QByteArray("SELECT 1"));
        QCOMPARE(disk.names(), QStringList{QStringLiteral("query.sql")});
    }

    // Once a write is refused, the writes after it are refused too, even
    // where the disk would take them again: the new file would lack a piece
    // in its middle. The old file stays. (A file size limit refuses the
    // write here, so no root is needed.)
    void writesStopAtTheFirstRefusal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("query.sql"));
        writeBytes(path, "old");
        rt::FileReplacement replacement(path);
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, before.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        const qint64 refused = replacement.Device().write(QByteArray(10000, 'a'));
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);
        ::signal(SIGXFSZ, oldHandler);
        QCOMPARE(refused, qint64(-1));
        QVERIFY(replacement.WriteFailed());

        QCOMPARE(replacement.Device().write("more"), qint64(-1));
        try {
            replacement.Commit();
            QFAIL("a file missing part of its contents was committed");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().contains(QStringLiteral("File too large")), qPrintable(e.Description()));
        }
        QCOMPARE(readBytes(path), QByteArray("old"));
    }

    // A name that is a folder and a file that may not be replaced fail with
    // their reason; the folder and the file stay.
    void unreplaceableTargetsAreRefused()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("es.dat"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(errorNumberOf([&] { rt::WriteTextFile(folder, QStringLiteral("x")); }), rt::ErrorNumber::PathFileAccess);
        QVERIFY(QFileInfo(folder).isDir());

        const QString fixed = dir.filePath(QStringLiteral("fixed.sql"));
        writeBytes(fixed, "old");
        QW_IMMUTABLE(immutable, fixed);
        QCOMPARE(errorNumberOf([&] { rt::WriteTextFile(fixed, QStringLiteral("new")); }), rt::ErrorNumber::PathFileAccess);
        QCOMPARE(readBytes(fixed), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("fixed.sql")});
    }

    void desktopOpeningsAreRecorded()
    {
        rt::DesktopRecorder recorder;
        rt::OpenUrl(QUrl(QStringLiteral("http://updates.example/Suggestions.asp")));
        QTemporaryDir dir;
        const QString help = dir.filePath(QStringLiteral("help.html"));
        rt::WriteTextFile(help, QStringLiteral("<p>help</p>"));
        rt::OpenFile(help);
        QCOMPARE(recorder.opened().size(), 2);
        QCOMPARE(recorder.opened()[0].path(), QStringLiteral("/Suggestions.asp"));
        QCOMPARE(recorder.opened()[1], QUrl::fromLocalFile(help));

        QCOMPARE(errorNumberOf([&] { rt::OpenFile(dir.filePath(QStringLiteral("none.html"))); }),
                 rt::ErrorNumber::FileNotFound);
        recorder.setFailing(true);
        QCOMPARE(errorNumberOf([] { rt::OpenUrl(QUrl(QStringLiteral("http://x.example/"))); }),
                 rt::ErrorNumber::FileNotFound);
        QCOMPARE(recorder.opened().size(), 2);
    }

    void twips()
    {
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        const int perPixel = int(rt::TwipsPerInch / dpi);
        QCOMPARE(rt::TwipsPerPixelX(), perPixel);
        if (dpi == 96) {
            QCOMPARE(rt::TwipsPerPixelX(), 15);
            QCOMPARE(rt::TwipsToPixels(4680, 960, 1095, 375), QRect(312, 64, 73, 25));
            QCOMPARE(rt::PixelsToTwipsX(100), 1500);
        }
        QCOMPARE(rt::TwipsToPixelsX(rt::PixelsToTwipsX(37)), 37);
        // Halves go to the even pixel.
        QCOMPARE(rt::TwipsToPixelsX(2.5 * perPixel), 2);
        QCOMPARE(rt::TwipsToPixelsX(3.5 * perPixel), 4);
    }

    void screen()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(rt::ScreenWidthTwips(), screen->geometry().width() * rt::TwipsPerPixelX());
        QCOMPARE(rt::ScreenHeightTwips(), screen->geometry().height() * rt::TwipsPerPixelY());

        QWidget window;
        window.resize(200, 100);
        rt::CentreOnScreen(window);
        const QRect area = screen->availableGeometry();
        const QPoint centre = window.frameGeometry().center();
        QVERIFY2(qAbs(centre.x() - area.center().x()) <= 1 && qAbs(centre.y() - area.center().y()) <= 1,
                 qPrintable(QStringLiteral("centre %1,%2").arg(centre.x()).arg(centre.y())));
        QVERIFY(centre != QPoint(100, 50)); // it moved
    }

    void hourglass()
    {
        QCOMPARE(rt::GetMousePointer(), rt::MousePointer::Default);
        {
            rt::HourglassGuard outer;
            QCOMPARE(rt::GetMousePointer(), rt::MousePointer::Hourglass);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                rt::HourglassGuard inner;
            }
            QCOMPARE(rt::GetMousePointer(), rt::MousePointer::Hourglass);
        }
        QCOMPARE(rt::GetMousePointer(), rt::MousePointer::Default);
        QVERIFY(!QGuiApplication::overrideCursor());

        // Set and reset by hand, as a window that forgets to reset leaves it.
        rt::SetMousePointer(rt::MousePointer::Hourglass);
        rt::SetMousePointer(rt::MousePointer::Hourglass);
        rt::SetMousePointer(rt::MousePointer::Default);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void doEventsDoesNotReenter()
    {
        int outerRuns = 0, innerRuns = 0;
        QTimer::singleShot(0, [&] {
            ++outerRuns;
            QTimer::singleShot(0, [&] { ++innerRuns; });
            rt::DoEvents(); // inside the pump: returns at once
        });
        rt::DoEvents();
        QCOMPARE(outerRuns, 1);
        QCOMPARE(innerRuns, 0);
        rt::DoEvents();
        QCOMPARE(innerRuns, 1);
    }

    void pauseLetsEventsRun()
    {
        int ran = 0, nested = 0;
        bool pumpedInside = false;
        QTimer::singleShot(10, [&] {
            ++ran;
            // A handler run during the pause may not pump again.
            QTimer::singleShot(0, [&] { ++nested; });
            rt::DoEvents();
            pumpedInside = nested > 0;
        });
        QElapsedTimer clock;
        clock.start();
        rt::Pause(0.2);
        QVERIFY(clock.elapsed() >= 190);
        QCOMPARE(ran, 1);
        QVERIFY(!pumpedInside);
        QCOMPARE(nested, 1); // it ran later, in the pause itself
    }

    void beepsAreCounted()
    {
        const int before = rt::BeepCount();
        rt::Beep();
        QCOMPARE(rt::BeepCount(), before + 1);
    }

    void clipboard()
    {
        rt::ClipboardSetText(QStringLiteral("a\tb\r\n"));
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("a\tb\r\n"));
        rt::ClipboardClear();
        QCOMPARE(rt::ClipboardGetText(), QString());
    }
};

QW_TEST_MAIN(TestStore)
#include "tst_store.moc"
