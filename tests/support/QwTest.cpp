#include "tests/support/QwTest.h"

#include "platform/runtime/DialogScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>

namespace qwtest {

Environment::Environment()
{
    const QString base = m_dir.path();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString sub = base + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(sub);
        qputenv(name, QFile::encodeName(sub));
    }
    qputenv("TMPDIR", QFile::encodeName(base));
    // Every prompt must be answered by a script: one that is not ends the
    // test instead of waiting for a user who is not there.
    qputenv(rt::kScriptedRunVariable, "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void configureApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quarrywell"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarrywell"));
}

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QW_BIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Test programs live in build/tests, the programs in build/bin.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
}

QString sampleDbPath()
{
    return binDir() + QStringLiteral("/sample.db");
}

QString copySampleDb(const QString &dir)
{
    const QString target = dir + QStringLiteral("/sample.db");
    QFile::remove(target);
    if (!QFile::copy(sampleDbPath(), target))
        qFatal("cannot copy the sample database from %s", qPrintable(sampleDbPath()));
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

QString sqliteConnectionString(const QString &file)
{
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(file);
}

QString postgresHost() { return qEnvironmentVariable("QW_PG_HOST"); }
QString postgresPort() { return qEnvironmentVariable("QW_PG_PORT"); }
QString postgresUser() { return qEnvironmentVariable("QW_PG_USER"); }
QString postgresPassword() { return qEnvironmentVariable("QW_PG_PASSWORD"); }
QString postgresDatabase() { return qEnvironmentVariable("QW_PG_DATABASE"); }

QString postgresConnectionString()
{
    return postgresConnectionString(postgresDatabase());
}

QString postgresConnectionString(const QString &database)
{
    if (postgresHost().isEmpty() || postgresPort().isEmpty())
        return {};
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;CommLog=0;")
        .arg(postgresHost(), postgresPort(), database, postgresUser(), postgresPassword());
}

bool mustHaveServers()
{
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

void addBackendRows()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : {"sqlite", "postgres"})
        if (backendWanted(QLatin1String(backend)))
            QTest::newRow(backend) << QString::fromLatin1(backend);
}

bool backendWanted(const QString &backend)
{
    const QString wanted = qEnvironmentVariable("QW_TEST_BACKENDS");
    return wanted.isEmpty() || wanted.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(backend);
}

QString testPart()
{
    return qEnvironmentVariable("QW_TEST_PART");
}

QStringList testArguments(int argc, char **argv, const QObject &tests)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!qEnvironmentVariableIsSet("QW_TEST_EXCEPT"))
        return arguments;
    const QStringList except = qEnvironmentVariable("QW_TEST_EXCEPT").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // What Qt Test takes for a test function: a private slot without
    // arguments that is neither a data function nor one it calls around
    // the tests.
    static const QStringList kFrame{QStringLiteral("initTestCase"), QStringLiteral("initTestCase_data"),
                                    QStringLiteral("cleanupTestCase"), QStringLiteral("init"),
                                    QStringLiteral("cleanup")};
    const QMetaObject *meta = tests.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
            && method.parameterCount() == 0 && !name.endsWith(QLatin1String("_data")) && !kFrame.contains(name)
            && !except.contains(name))
            arguments << name;
    }
    return arguments;
}

void addSwitchRows(const char *column, const char *offRow, const char *onRow)
{
    QTest::addColumn<bool>(column);
    QTest::newRow(offRow) << false;
    QTest::newRow(onRow) << true;
}

QString shownText(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

void settle(QWidget *window)
{
    // Layouts and resizes arrive as posted events, some only after others
    // ran; three quiet rounds in a row mean nothing is pending any more.
    constexpr int kQuietRounds = 3;
    constexpr int kMaxRounds = 200;
    auto shape = [window] {
        QList<QRect> geometry{window->geometry()};
        for (const QWidget *child : window->findChildren<QWidget *>())
            geometry << child->geometry();
        return geometry;
    };
    QList<QRect> last = shape();
    for (int round = 0, quiet = 0; round < kMaxRounds && quiet < kQuietRounds; ++round) {
        QTest::qWait(5);
        const QList<QRect> now = shape();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

} // namespace qwtest
