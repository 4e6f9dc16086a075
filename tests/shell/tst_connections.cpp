#include "platform/runtime/Error.h"
#include "shell/ConnectionFile.h"
#include "platform/runtime/Settings.h"
#include "shell/clsConns.h"
#include "shell/modHash.h"
#include "tests/support/QwTest.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList names(const clsConns &conns)
{
    QStringList out;
    for (const auto &e : conns)
        out << e->Name;
    return out;
}

} // namespace

class TestConnections : public QObject {
    Q_OBJECT
private slots:
    void init() { rt::SaveSetting(QStringLiteral("ConnectionFileKey"), QString()); }

    void hashRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("ascii, default key") << QStringLiteral("Driver=SQLite3;Database=/tmp/a b.db;") << QString();
        QTest::newRow("longer than the key") << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789") << QString();
        QTest::newRow("non-ascii and emoji") << QStringLiteral("Grüße, Ωμέγα, 数据库 \U0001F600") << QString();
        QTest::newRow("own key") << QStringLiteral("Pwd=s3cret;") << QStringLiteral("k");
        QTest::newRow("line breaks") << QStringLiteral("select 1\r\nfrom t\n") << QString();
    }
    void hashRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const QString once = modHash::HashString(text, key);
        QCOMPARE(once.size(), text.size());
        QVERIFY(once != text);
        QCOMPARE(modHash::HashString(once, key), text);
    }

    void hashEdges()
    {
        QCOMPARE(modHash::HashString(QString(), QString()), QString());
        QCOMPARE(modHash::HashString(QString(), QStringLiteral("x")), QString());
        const QString key = modHash::GetDefaultKey();
        QCOMPARE(key.size(), 14);
        // Position 15 uses the key's first character again.
        const QString text(15, QLatin1Char('a'));
        const QString scrambled = modHash::HashString(text, QString());
        QCOMPARE(scrambled.at(14), scrambled.at(0));
        QCOMPARE(scrambled.at(0).unicode(), char16_t('a' ^ key.at(0).unicode()));
        // An empty key means the default key.
        QCOMPARE(modHash::HashString(text, QString()), modHash::HashString(text, key));
    }

    void collectionIsKeyedWithoutCase()
    {
        clsConns conns;
        conns.Add(QStringLiteral("c1"), QStringLiteral("ABC"), QStringLiteral("select 1"));
        conns.Add(QStringLiteral("c2"), QStringLiteral("Dev"));
        QCOMPARE(conns.Count(), 2);
        QVERIFY(conns.Item(QStringLiteral("abc")));
        QCOMPARE(conns.Item(QStringLiteral("abc"))->Conn, QStringLiteral("c1"));
        QCOMPARE(conns.Item(QStringLiteral("dev"))->SQL, QString());
        QVERIFY(!conns.Item(1));
        QVERIFY(!conns.Item(QStringLiteral("missing")));

        try {
            conns.Add(QStringLiteral("c3"), QStringLiteral("dEv"));
            QFAIL("a duplicate name must raise");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::KeyAlreadyAssociated);
        }
        QCOMPARE(conns.Count(), 2);

        conns.Remove(QStringLiteral("nothing"));
        QCOMPARE(conns.Count(), 2);
        conns.Remove(QStringLiteral("abc"));
        QCOMPARE(names(conns), QStringList{QStringLiteral("Dev")});
    }

    void numbersAreKeysNotPositions()
    {
        clsConns conns;
        conns.Add(QStringLiteral("a"), QStringLiteral("first"));
        conns.Add(QStringLiteral("b"), QStringLiteral("1"));
        QCOMPARE(conns.Item(1)->Name, QStringLiteral("1"));
    }

    void fileRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/es.dat"));
        clsConns out;
        out.Add(QStringLiteral("Driver={PostgreSQL Unicode};Server=localhost;Pwd=p\\w{d};"), QStringLiteral("Prod"),
                QStringLiteral("select *\r\nfrom orders"));
        out.Add(QStringLiteral("Driver=SQLite3;Database=/data/Üñí.db;"), QStringLiteral("Lokal Ä"));
        out.Add(QStringLiteral("Driver=SQLite3;Database=x;"), QStringLiteral("数据"), QStringLiteral("-- 注释"));
        QVERIFY(connectionfile::Save(out, path));
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());

        const QByteArray bytes = readAll(path);
        QVERIFY(!bytes.contains("Prod"));
        QVERIFY(!bytes.contains("select"));

        clsConns in;
        const auto result = connectionfile::Load(in, path);
        QCOMPARE(result.added, 3);
        QVERIFY(!result.damaged);
        QCOMPARE(names(in), names(out));
        for (const auto &e : out) {
            QCOMPARE(in.Item(e->Name)->Conn, e->Conn);
            QCOMPARE(in.Item(e->Name)->SQL, e->SQL);
        }
    }

    void recordLayout()
    {
        clsConns conns;
        conns.Add(QStringLiteral("cs"), QStringLiteral("N"));
        const QString key = modHash::GetDefaultKey();
        const QString expected = modHash::HashString(QStringLiteral("N"), key) + QChar(3) +
                                 modHash::HashString(QStringLiteral("cs"), key) + QChar(3) + QChar(2);
        QCOMPARE(connectionfile::Encode(conns, key), expected.toUtf8());
        QCOMPARE(connectionfile::Encode(clsConns(), key), QByteArray());
    }

    void emptyListWritesEmptyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        clsConns one;
        one.Add(QStringLiteral("x"), QStringLiteral("y"));
        QVERIFY(connectionfile::Save(one, path));
        QVERIFY(connectionfile::Save(clsConns(), path));
        QCOMPARE(QFileInfo(path).size(), 0);
        clsConns in;
        QCOMPARE(connectionfile::Load(in, path).added, 0);
        QCOMPARE(in.Count(), 0);
    }

    void missingFileLoadsNothingAndCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        clsConns in;
        QCOMPARE(connectionfile::Load(in, path).added, 0);
        QVERIFY(!QFile::exists(path));
    }

    void duplicateNamesFirstWins()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        clsConns a, b;
        a.Add(QStringLiteral("first"), QStringLiteral("Dev"));
        b.Add(QStringLiteral("second"), QStringLiteral("DEV"));
        const QString key = modHash::GetDefaultKey();
        writeAll(path, connectionfile::Encode(a, key) + connectionfile::Encode(b, key));
        clsConns in;
        const auto result = connectionfile::Load(in, path);
        QCOMPARE(in.Count(), 1);
        QCOMPARE(in.Item(QStringLiteral("dev"))->Conn, QStringLiteral("first"));
        QVERIFY(!result.damaged);
    }

    void damagedFileLoadsWhatItCan_data()
    {
        // The file holds One and Two, then the damaged bytes, then Four when
        // the damaged part is followed by a record separator.
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("damaged");
        const QString key = modHash::GetDefaultKey();
        auto scrambled = [&](const char *text) { return modHash::HashString(QString::fromUtf8(text), key).toUtf8(); };
        const QStringList good{QStringLiteral("One"), QStringLiteral("Two")};
        QTest::newRow("cut inside the connection string")
            << scrambled("Three") + '\x03' + scrambled("conn-th") << false << good << true;
        QTest::newRow("cut inside the SQL text")
            << scrambled("Three") + '\x03' + scrambled("conn-three") + '\x03' + scrambled("sel") << false
            << good + QStringList{QStringLiteral("Three")} << true;
        QTest::newRow("a record of one field")
            << scrambled("garbage") << true << good + QStringList{QStringLiteral("Four")} << true;
        // Bytes that are not UTF-8 are read one character per byte, in that record only.
        const QString latin{QChar(char16_t(0xe9 ^ key.at(0).unicode()))};
        QTest::newRow("a record that is not UTF-8")
            << QByteArray("\xe9") + '\x03' + scrambled("x") << true << good + QStringList{latin, QStringLiteral("Four")}
            << false;
    }
    void damagedFileLoadsWhatItCan()
    {
        QFETCH(QByteArray, damage);
        QFETCH(bool, terminated);
        QFETCH(QStringList, expected);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        const QString key = modHash::GetDefaultKey();
        clsConns first, last;
        first.Add(QStringLiteral("conn-one"), QStringLiteral("One"));
        first.Add(QStringLiteral("conn-two"), QStringLiteral("Two"));
        last.Add(QStringLiteral("conn-four"), QStringLiteral("Four"));
        QByteArray bytes = connectionfile::Encode(first, key) + damage;
        if (terminated)
            bytes += '\x02' + connectionfile::Encode(last, key);
        writeAll(path, bytes);

        clsConns in;
        const auto result = connectionfile::Load(in, path);
        QCOMPARE(names(in), expected);
        QCOMPARE(result.damaged, damaged);
        QCOMPARE(in.Item(QStringLiteral("two"))->Conn, QStringLiteral("conn-two"));
        if (terminated)
            QCOMPARE(in.Item(QStringLiteral("four"))->Conn, QStringLiteral("conn-four"));
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(QFile::exists(path + QStringLiteral(".damaged")), damaged);
        if (damaged)
            QCOMPARE(readAll(path + QStringLiteral(".damaged")), bytes);
    }

    void separatorCollisionKeepsFileReadable()
    {
        // With this key, 'A' ^ 'C' == 2: that character cannot be stored as is.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        rt::SaveSetting(QStringLiteral("ConnectionFileKey"), QStringLiteral("C"));
        clsConns out;
        out.Add(QStringLiteral("xAx"), QStringLiteral("one"));
        out.Add(QStringLiteral("conn"), QStringLiteral("two"));
        QVERIFY(connectionfile::Save(out, path));
        clsConns in;
        connectionfile::Load(in, path);
        QCOMPARE(names(in), names(out));
        QCOMPARE(in.Item(QStringLiteral("one"))->Conn, QStringLiteral("x x"));
        QCOMPARE(in.Item(QStringLiteral("two"))->Conn, QStringLiteral("conn"));
    }

    void keySettingChangesTheScrambling()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        clsConns out;
        out.Add(QStringLiteral("cs"), QStringLiteral("Name"));
        QVERIFY(connectionfile::Save(out, path));
        const QByteArray withDefault = readAll(path);
        rt::SaveSetting(QStringLiteral("ConnectionFileKey"), QStringLiteral("z"));
        QVERIFY(connectionfile::Save(out, path));
        QVERIFY(readAll(path) != withDefault);
        clsConns in;
        connectionfile::Load(in, path);
        QVERIFY(in.Item(QStringLiteral("name")));
        QCOMPARE(in.Item(QStringLiteral("name"))->Conn, QStringLiteral("cs"));
    }

    void unwritablePathReportsFailure()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        writeAll(blocker, "x");
        clsConns out;
        out.Add(QStringLiteral("cs"), QStringLiteral("n"));
        QVERIFY(!connectionfile::Save(out, blocker + QStringLiteral("/es.dat")));
        QCOMPARE(readAll(blocker), QByteArray("x"));
    }
};

QW_TEST_MAIN(TestConnections)
#include "tst_connections.moc"
