// Query files opened from the desktop: the desktop entry, the MIME package
// and the user's mimeapps.list, written into the test's own XDG folders.

#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "shell/MimeAppsList.h"
#include "shell/basFileExtention.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace shelltest;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void removeUserFiles()
{
    QFile::remove(mimeappslist::UserFile());
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
}

} // namespace

class TestFileAssociation : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetState();
        removeUserFiles();
    }

    void execArguments_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/quarrywell") << QStringLiteral("/usr/bin/quarrywell");
        QTest::newRow("blank") << QStringLiteral("/opt/Quarry well/quarrywell") << QStringLiteral("\"/opt/Quarry well/quarrywell\"");
        QTest::newRow("percent") << QStringLiteral("/opt/100%/q") << QStringLiteral("/opt/100%%/q");
        QTest::newRow("shell characters") << QStringLiteral("/opt/$HOME\\x\"`/q")
                                          << QStringLiteral("\"/opt/\\$HOME\\\\x\\\"\\`/q\"");
    }
    void execArguments()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(basFileExtention::ExecArgument(argument), written);
    }

    // The files for a program in a folder with a blank, written twice.
    void writesTheDesktopEntryAndAssociations()
    {
        FileTypeInfo rec = basFileExtention::SQLFileType(QStringLiteral("/opt/Quarry well\\x/quarrywell"),
                                                         QStringLiteral("/opt/Quarry well/FileIcon.svg"));
        QVERIFY(basFileExtention::CreateFileAssociation(rec));
        const QString entry = basFileExtention::DesktopEntryPath(QStringLiteral("Quarrywell"));
        QCOMPARE(QFileInfo(entry).fileName(), QStringLiteral("Quarrywell.desktop"));
        QCOMPARE(QFileInfo(entry).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications"));
        const QByteArray expectedEntry = "[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quarrywell\n"
                                         "Exec=\"/opt/Quarry well\\\\\\\\x/quarrywell\" %f\n"
                                         "Icon=/opt/Quarry well/FileIcon.svg\n"
                                         "MimeType=application/sql;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n"
                                         "Actions=Run;\n"
                                         "\n"
                                         "[Desktop Action Run]\n"
                                         "Name=Run\n"
                                         "Exec=\"/opt/Quarry well\\\\\\\\x/quarrywell\" %f /R\n";
        QCOMPARE(contents(entry), expectedEntry);
        const QByteArray expectedList = "[Default Applications]\n"
                                        "application/sql=Quarrywell.desktop;\n"
                                        "\n"
                                        "[Added Associations]\n"
                                        "application/sql=Quarrywell.desktop;\n";
        QCOMPARE(contents(mimeappslist::UserFile()), expectedList);
        // The desktop knows .sql files already: no package of our own.
        QVERIFY(!QFile::exists(basFileExtention::MimePackagePath(QStringLiteral("Quarrywell"))));

        QVERIFY(basFileExtention::CreateFileAssociation(rec));
        QCOMPARE(contents(entry), expectedEntry);
        QCOMPARE(contents(mimeappslist::UserFile()), expectedList);
    }

    void recordsWithoutIconOrType()
    {
        FileTypeInfo rec;
        rec.Extension = QStringLiteral("sql");
        rec.ProgID = QStringLiteral("Plain");
        rec.Description = QStringLiteral("Plain");
        rec.Verbs = QStringList{QStringLiteral("Open")};
        rec.Commands = QStringList{QStringLiteral("/usr/bin/plain %f")};
        QVERIFY(basFileExtention::CreateFileAssociation(rec));
        QCOMPARE(rec.Extension, QStringLiteral(".sql"));
        const QByteArray entry = contents(basFileExtention::DesktopEntryPath(QStringLiteral("Plain")));
        QVERIFY(!entry.contains("Icon="));
        QVERIFY(!entry.contains("Actions="));
        // Without a type of its own the record takes the one the desktop knows.
        QVERIFY(entry.contains("\nMimeType=application/sql;\n"));
        QVERIFY(contents(mimeappslist::UserFile()).contains("application/sql=Plain.desktop;"));
    }

    // An extension the desktop does not know yet is declared in a package of
    // the user's; an extension without its dot gets it.
    void newExtensionIsDeclared()
    {
        FileTypeInfo rec = basFileExtention::SQLFileType(QStringLiteral("/usr/bin/quarrywell"), QString());
        rec.Extension = QStringLiteral("qwtestquery");
        rec.ProgID = QStringLiteral("QuarrywellTest");
        rec.ContentType = QStringLiteral("application/x-quarrywell-test");
        QVERIFY(basFileExtention::CreateFileAssociation(rec));
        QCOMPARE(rec.Extension, QStringLiteral(".qwtestquery"));
        const QByteArray package = contents(basFileExtention::MimePackagePath(QStringLiteral("QuarrywellTest")));
        QVERIFY2(package.contains("<mime-type type=\"application/x-quarrywell-test\">"), package.constData());
        QVERIFY2(package.contains("<glob pattern=\"*.qwtestquery\"/>"), package.constData());
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
            const QString globs = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                  QStringLiteral("/mime/globs2");
            QVERIFY(contents(globs).contains("application/x-quarrywell-test:*.qwtestquery"));
        }
    }

    void mimeAppsListEdits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("no file") << QString()
                                 << QStringLiteral("[Default Applications]\napplication/sql=Q.desktop;\n\n"
                                                   "[Added Associations]\napplication/sql=Q.desktop;\n");
        QTest::newRow("comments, other groups and lists kept")
            << QStringLiteral("# mine\n[Default Applications]\ntext/html=firefox.desktop\napplication/sql=gedit.desktop\n\n"
                              "[Added Associations]\n# editors\napplication/sql=gedit.desktop;kate.desktop;\n"
                              "image/png=eog.desktop;\n\n[Removed Associations]\ntext/plain=vim.desktop;\n")
            << QStringLiteral("# mine\n[Default Applications]\ntext/html=firefox.desktop\n"
                              "application/sql=Q.desktop;gedit.desktop;\n\n"
                              "[Added Associations]\n# editors\napplication/sql=Q.desktop;gedit.desktop;kate.desktop;\n"
                              "image/png=eog.desktop;\n\n[Removed Associations]\ntext/plain=vim.desktop;\n");
        QTest::newRow("groups without the type, no final line end")
            << QStringLiteral("[Added Associations]\ntext/x-c=kate.desktop;\n# end\n\n[Default Applications]\ntext/x-c=kate.desktop")
            << QStringLiteral("[Added Associations]\ntext/x-c=kate.desktop;\napplication/sql=Q.desktop;\n# end\n\n"
                              "[Default Applications]\ntext/x-c=kate.desktop\napplication/sql=Q.desktop;\n");
        QTest::newRow("already first") << QStringLiteral("[Default Applications]\napplication/sql=Q.desktop;x.desktop;\n"
                                                         "[Added Associations]\napplication/sql=x.desktop;Q.desktop;\n")
                                       << QStringLiteral("[Default Applications]\napplication/sql=Q.desktop;x.desktop;\n"
                                                         "[Added Associations]\napplication/sql=Q.desktop;x.desktop;\n");
    }
    void mimeAppsListEdits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QString once = mimeappslist::Associate(before, QStringLiteral("application/sql"), QStringLiteral("Q.desktop"));
        QCOMPARE(once, after);
        QCOMPARE(mimeappslist::Associate(once, QStringLiteral("application/sql"), QStringLiteral("Q.desktop")), once);
    }

    // The menu command asks first; No writes nothing, Yes registers the
    // running program with the icon delivered beside it.
    void menuCommandAsksFirst()
    {
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("x")}});
        auto window = start();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbNo);
        window->MenuItem(QStringLiteral("mnuFileAssociation"))->trigger();
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().text,
                 QStringLiteral("Are you sure you want all *.sql files to be associated with Quarrywell?"));
        QCOMPARE(script.prompts().first().title, QStringLiteral("File Association"));
        QCOMPARE(script.prompts().first().buttons, int(rt::vbYesNo | rt::vbExclamation));
        QVERIFY(!QFile::exists(basFileExtention::DesktopEntryPath(QStringLiteral("Quarrywell"))));
        QVERIFY(!QFile::exists(mimeappslist::UserFile()));

        script.answerMsgBox(rt::vbYes);
        window->mnuFileAssociation_Click();
        QCOMPARE(script.prompts().size(), 2);
        const QString entry = QString::fromUtf8(contents(basFileExtention::DesktopEntryPath(QStringLiteral("Quarrywell"))));
        QVERIFY2(entry.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + QStringLiteral(" %f\n")),
                 qPrintable(entry));
        const QString icon = entry.section(QStringLiteral("\nIcon="), 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(QFileInfo(icon).isAbsolute() && QFileInfo::exists(icon), qPrintable(icon));
    }

    // The desktop's own tool finds the program for query files.
    void desktopToolSeesTheAssociation()
    {
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("Quarry well/quarrywell"));
        QDir().mkpath(QFileInfo(program).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), program));
        writeFile(mimeappslist::UserFile(), "# kept\n[Default Applications]\ntext/plain=other.desktop\n");
        FileTypeInfo rec = basFileExtention::SQLFileType(program, QString());
        QVERIFY(basFileExtention::CreateFileAssociation(rec));
        QProcess query;
        query.start(gio, {QStringLiteral("mime"), QStringLiteral("application/sql")});
        QVERIFY(query.waitForFinished(10000));
        const QString answer = QString::fromUtf8(query.readAllStandardOutput());
        QVERIFY2(answer.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(": Quarrywell.desktop")), qPrintable(answer));
        QVERIFY(contents(mimeappslist::UserFile()).startsWith("# kept\n[Default Applications]\ntext/plain=other.desktop\n"));
    }
};

QW_TEST_MAIN(TestFileAssociation)
#include "tst_file_association.moc"
