#include "platform/runtime/Error.h"
#include "shell/ConnectionFile.h"
#include "platform/runtime/Settings.h"
#include "session_state/clsConns.h"
#include "shell/modHash.h"
#include "tests/support/DiskFaults.h"
#include "tests/support/QwTest.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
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

// Bytes of junk appended after the good records.
constexpr int kJunkBytes = 2 * 1024 * 1024;
// One damaged file in this many is also rewritten: each rewrite syncs to disk.
constexpr int kRewriteEvery = 16;

int firstDifference(const QByteArray &a, const QByteArray &b)
{
    int i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    return i;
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
        const QByteArray fields = (modHash::HashString(QStringLiteral("N"), key) + QChar(3) +
                                   modHash::HashString(QStringLiteral("cs"), key) + QChar(3)).toUtf8();
        const QByteArray check = QCryptographicHash::hash(fields, QCryptographicHash::Sha256).toHex().left(16);
        QCOMPARE(connectionfile::Encode(conns, key), fields + '\x03' + check + '\x02');
        QCOMPARE(connectionfile::Encode(clsConns(), key), QByteArray());
    }

    // A file written before records carried a check (three fields a record)
    // still loads.
    void olderFileWithoutChecksLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        const QString key = modHash::GetDefaultKey();
        auto field = [&](const QString &text) { return modHash::HashString(text, key).toUtf8(); };
        writeAll(path, field("Old") + '\x03' + field("conn-old") + '\x03' + field("select 1\r\n") + '\x02' +
                           field("Ölder") + '\x03' + field("conn") + '\x03' + '\x02');
        clsConns in;
        const auto result = connectionfile::Load(in, path);
        QVERIFY(!result.damaged);
        QCOMPARE(names(in), (QStringList{QStringLiteral("Old"), QStringLiteral("Ölder")}));
        QCOMPARE(in.Item(QStringLiteral("old"))->SQL, QStringLiteral("select 1\r\n"));
    }

    void emptyListWritesEmptyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        clsConns one;
        one.Add(QStringLiteral("x"), QStringLiteral("y"));
        QVERIFY(connectionfile::Save(one, path));
        const QByteArray listed = readAll(path);
        QVERIFY(connectionfile::Save(clsConns(), path));
        QCOMPARE(QFileInfo(path).size(), 0);
        clsConns in;
        QCOMPARE(connectionfile::Load(in, path).added, 0);
        QCOMPARE(in.Count(), 0);
        // The next save of an empty list keeps the backup of the last list:
        // an empty file never takes its place.
        QVERIFY(connectionfile::Save(clsConns(), path));
        QCOMPARE(readAll(connectionfile::BackupPath(path)), listed);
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

    // Damage in a saved file, one byte at a time or junk after the records:
    // a damaged record is never loaded as a connection, the good ones are,
    // a copy of the damaged file is kept, and the rewrite that follows keeps
    // the damaged file as its backup and the good records in the new file.
    void damagedFileNeverLoadsAChangedConnection_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("damage");
        const QStringList three{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
        const QStringList one{QStringLiteral("Alone")};
        for (const QString &damage : {QStringLiteral("flip low bit"), QStringLiteral("flip high bit"),
                                      QStringLiteral("field separator"), QStringLiteral("record separator"),
                                      QStringLiteral("letter"), QStringLiteral("0xFF")}) {
            QTest::addRow("three records, %s", qPrintable(damage)) << three << damage;
            QTest::addRow("one record, %s", qPrintable(damage)) << one << damage;
        }
        QTest::newRow("random bytes after the records") << three << QStringLiteral("random junk");
        QTest::newRow("text with separators after the records") << three << QStringLiteral("text junk");
    }
    void damagedFileNeverLoadsAChangedConnection()
    {
        QFETCH(QStringList, saved);
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        clsConns out;
        for (const QString &name : saved)
            out.Add(QStringLiteral("Driver=SQLite3;Database=/data/%1.db;").arg(name), name,
                    QStringLiteral("select * from \"%1\"\r\nwhere a = 'ü'").arg(name));
        QVERIFY(connectionfile::Save(out, path));
        const QByteArray good = readAll(path);

        QList<QByteArray> variants;
        if (damage.endsWith(QStringLiteral("junk"))) {
            QByteArray junk;
            QRandomGenerator random(7);
            for (int i = 0; i < kJunkBytes; ++i)
                junk += damage.startsWith(QStringLiteral("random"))
                            ? char(random.bounded(256))
                            : "Lorem ipsum, \x03dolor\x02 sit amet\x03 \n"[random.bounded(24)];
            variants << good + junk;
        } else {
            for (int at = 0; at < good.size(); ++at) {
                QByteArray bytes = good;
                const char byte = bytes.at(at);
                if (damage == QStringLiteral("flip low bit")) bytes[at] = char(byte ^ 0x01);
                else if (damage == QStringLiteral("flip high bit")) bytes[at] = char(byte ^ 0x80);
                else if (damage == QStringLiteral("field separator")) bytes[at] = '\x03';
                else if (damage == QStringLiteral("record separator")) bytes[at] = '\x02';
                else if (damage == QStringLiteral("letter")) bytes[at] = 'e';
                else bytes[at] = '\xff';
                if (bytes != good)
                    variants << bytes;
            }
        }

        int variant = 0;
        for (const QByteArray &bytes : std::as_const(variants)) {
            const int at = firstDifference(bytes, good);
            QFile::remove(path + QStringLiteral(".damaged"));
            writeAll(path, bytes);
            clsConns in;
            const auto result = connectionfile::Load(in, path);
            for (const auto &e : in) {
                const auto original = out.Item(e->Name);
                QVERIFY2(original && original->Name == e->Name && original->Conn == e->Conn
                             && original->SQL == e->SQL,
                         qPrintable(QStringLiteral("byte %1 loads a changed connection \"%2\"").arg(at).arg(e->Name)));
            }
            if (in.Count() < out.Count()) {
                QVERIFY2(result.damaged, qPrintable(QStringLiteral("byte %1: a record lost unreported").arg(at)));
                // A changed byte touches one record, or two when it was the separator between them.
                QVERIFY(in.Count() >= out.Count() - (good.at(at) == '\x02' ? 2 : 1));
            }
            if (result.damaged) {
                QCOMPARE(result.damagedCopy, path + QStringLiteral(".damaged"));
                QCOMPARE(readAll(result.damagedCopy), bytes);
            }
            QCOMPARE(readAll(path), bytes);

            // Rewriting is the same whatever byte changed: a sample of the
            // changes is rewritten, which keeps the run short.
            if (variant++ % kRewriteEvery != 0)
                continue;
            QVERIFY(connectionfile::Save(in, path));
            QCOMPARE(readAll(connectionfile::BackupPath(path)), bytes);
            clsConns again;
            const auto reread = connectionfile::Load(again, path);
            QVERIFY(!reread.damaged);
            QCOMPARE(names(again), names(in));
        }
    }

    // A save that fails (a full disk, a file that may not be replaced, a
    // folder in its place) says why and leaves the file and its backup as
    // they were.
    void failedSaveKeepsFileAndBackup_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << QStringLiteral("full disk") << QStringLiteral("No space left on device");
        QTest::newRow("immutable file") << QStringLiteral("immutable") << QStringLiteral("is not writable");
    }
    void failedSaveKeepsFileAndBackup()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QW_SMALL_DISK(disk, 16);
        const QString path = disk.filePath(QStringLiteral("es.dat"));
        clsConns first, second, third;
        first.Add(QStringLiteral("Driver=SQLite3;Database=a.db;"), QStringLiteral("first"));
        second.Add(QStringLiteral("Driver=SQLite3;Database=b.db;"), QStringLiteral("second"), QStringLiteral("select 2"));
        third.Add(QStringLiteral("Driver=SQLite3;Database=c.db;"), QStringLiteral("third"), QString(12000, u'x'));
        QVERIFY(connectionfile::Save(first, path));
        QVERIFY(connectionfile::Save(second, path));
        const QByteArray saved = readAll(path), backup = readAll(connectionfile::BackupPath(path));
        QVERIFY(!saved.isEmpty() && !backup.isEmpty() && saved != backup);

        std::optional<qwtest::ImmutableFile> immutable;
        if (fault == QLatin1String("full disk"))
            disk.fill();
        else if (!immutable.emplace(path).set())
            QW_DISK_FAULT_UNAVAILABLE("cannot make a file immutable");
        QString error;
        QVERIFY(!connectionfile::Save(third, path, nullptr, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(readAll(path), saved);
        QCOMPARE(readAll(connectionfile::BackupPath(path)), backup);
        QCOMPARE(disk.names(), (QStringList{QStringLiteral("es.dat"), QStringLiteral("es.dat.bak")}));
        clsConns in;
        QCOMPARE(connectionfile::Load(in, path).added, 1);
        QCOMPARE(in.Item(QStringLiteral("second"))->SQL, QStringLiteral("select 2"));
    }

    // A folder where the file should be: nothing loads, and load and save
    // both say why.
    void folderInPlaceOfTheFileIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        QVERIFY(QDir().mkdir(path));
        clsConns conns;
        const auto loaded = connectionfile::Load(conns, path);
        QCOMPARE(loaded.added, 0);
        QVERIFY(!loaded.error.isEmpty());
        conns.Add(QStringLiteral("Driver=SQLite3;Database=a.db;"), QStringLiteral("added"));
        QString error;
        QVERIFY(!connectionfile::Save(conns, path, nullptr, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(QFileInfo(path).isDir());
    }

    // Each damaged load keeps a copy, the latest few and no more: a newer
    // copy takes the place of the oldest.
    void damagedCopiesAreBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        QByteArray last;
        for (int i = 0; i < 8; ++i) {
            last = "junk " + QByteArray::number(i);
            writeAll(path, last);
            clsConns in;
            const auto result = connectionfile::Load(in, path);
            QVERIFY(result.damaged);
            QCOMPARE(readAll(result.damagedCopy), last);
        }
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("es.dat.damaged*")}, QDir::Files);
        QCOMPARE(copies.size(), 5);
        QStringList kept;
        for (const QString &copy : copies)
            kept << QString::fromLatin1(readAll(dir.filePath(copy)));
        kept.sort();
        QCOMPARE(kept, (QStringList{"junk 3", "junk 4", "junk 5", "junk 6", "junk 7"}));
    }

    // With a key of the user's own, a character that would scramble into a
    // separator cannot be stored: that connection is refused by name, and
    // the others are saved unchanged.
    void unstorableConnectionIsRefusedByName()
    {
        // With this key, 'A' ^ 'C' == 2: that character cannot be stored.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("es.dat"));
        rt::SaveSetting(QStringLiteral("ConnectionFileKey"), QStringLiteral("C"));
        clsConns out;
        out.Add(QStringLiteral("xAx"), QStringLiteral("one"));
        out.Add(QStringLiteral("conn"), QStringLiteral("two"), QStringLiteral("select 'B'"));
        QVERIFY(!connectionfile::CanStore(QStringLiteral("one"), QStringLiteral("xAx"), QString(), QStringLiteral("C")));
        QStringList refused;
        QVERIFY(connectionfile::Save(out, path, &refused));
        QCOMPARE(refused, QStringList{QStringLiteral("one")});
        QVERIFY(connectionfile::UnstorableMessage(refused).contains(QStringLiteral("\"one\"")));
        clsConns in;
        QVERIFY(!connectionfile::Load(in, path).damaged);
        QCOMPARE(names(in), QStringList{QStringLiteral("two")});
        QCOMPARE(in.Item(QStringLiteral("two"))->Conn, QStringLiteral("conn"));
        QCOMPARE(in.Item(QStringLiteral("two"))->SQL, QStringLiteral("select 'B'"));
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
