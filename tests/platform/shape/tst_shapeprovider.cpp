// The shape provider over real databases, with every session in the real
// recordset server: relating rows, chapters, fabricated shapes.

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "platform/shape/ShapeProvider.h"
#include "tests/platform/ado/AdoTestDb.h"
#include "tests/support/RecordsetServer.h"

using namespace ado;
using adotest::TestDb;

namespace {

// The statements sent to the database, from every session made since.
QStringList &sentStatements()
{
    static QStringList sent;
    return sent;
}

// Forwards to a real session and records what it runs.
class RecordingSession : public Session {
public:
    explicit RecordingSession(std::unique_ptr<Session> inner) : m_inner(std::move(inner)) {}
    void open(const QString &cs) override { m_inner->open(cs); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    ExecuteResult execute(const QString &sql, const QVector<QVariant> &p, RowSink *sink, EscapeScan scan) override
    {
        sentStatements() << sql;
        return m_inner->execute(sql, p, sink, scan);
    }
    void openSchema(SchemaKind k, const QVector<QVariant> &r, RowSink *s) override { m_inner->openSchema(k, r, s); }
    void beginTrans() override { m_inner->beginTrans(); }
    void commitTrans() override { m_inner->commitTrans(); }
    void rollbackTrans() override { m_inner->rollbackTrans(); }
    QVariant property(const QString &name) override { return m_inner->property(name); }

private:
    std::unique_ptr<Session> m_inner;
};

// The rows of a recordset as "a,b;c,d", chapters left out.
QString rowsOf(const RecordsetPtr &rec)
{
    QStringList rows;
    auto r = rec->Clone();
    for (; !r->Eof(); r->MoveNext()) {
        QStringList cells;
        for (int f = 0; f < r->Fields().Count(); ++f) {
            if (r->Fields().Item(f).Type() != adChapter)
                cells << r->Fields().Item(f).Value().toString();
        }
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

RecordsetPtr chapterAt(const RecordsetPtr &rec, qint64 position, const QString &field)
{
    rec->setAbsolutePosition(position);
    return rec->Fields().Item(field).Value().value<RecordsetPtr>();
}

} // namespace

class TestShapeProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const SessionFactory server = Connection::defaultSessionFactory();
        Connection::setDefaultSessionFactory([server] { return std::make_unique<RecordingSession>(server()); });
        shape::RegisterShapeProvider();
    }

    void relatesRows_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &b : adotest::backends())
            QTest::newRow(qPrintable(b)) << b;
    }
    // Rows per chapter, a Null key, an INTEGER parent key against a TEXT
    // child key, each statement sent once, and a chapter read twice is the
    // same recordset.
    void relatesRows()
    {
        QFETCH(QString, backend);
        TestDb db(backend);
        const QString parent = db.table(QStringLiteral("shape_parent"));
        const QString child = db.table(QStringLiteral("shape_child"));
        const QString textChild = db.table(QStringLiteral("shape_textchild"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER, name VARCHAR(20))").arg(parent));
        db.exec(QStringLiteral("CREATE TABLE %1 (pid INTEGER, v VARCHAR(20))").arg(child));
        db.exec(QStringLiteral("CREATE TABLE %1 (pkey VARCHAR(10), w VARCHAR(20))").arg(textChild));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'one'), (2, 'two'), (NULL, 'none'), (3, 'three')").arg(parent));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'a'), (2, 'b'), (1, 'c'), (NULL, 'n'), (9, 'z')").arg(child));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES ('1', 'x'), ('01', 'y'), ('two', 'q'), ('3', 't')").arg(textChild));

        Connection conn;
        conn.Open(shape::ShapeConnectionString(db.connectionString()));
        QCOMPARE(conn.Properties()[QStringLiteral("Data Provider")].Value().toString(), QStringLiteral("MSDASQL"));
        sentStatements().clear();
        const QString p = QStringLiteral("SELECT id, name FROM %1 ORDER BY name").arg(parent);
        const QString c1 = QStringLiteral("SELECT pid, v FROM %1 ORDER BY v").arg(child);
        const QString c2 = QStringLiteral("SELECT pkey, w FROM %1 ORDER BY w").arg(textChild);
        auto rec = std::make_shared<Recordset>();
        rec->Open(QStringLiteral("SHAPE {%1} APPEND ({%2} RELATE id TO pid) AS kids, ({%3} RELATE id TO pkey) AS texts")
                      .arg(p, c1, c2),
                  conn, adOpenStatic, adLockOptimistic);
        QCOMPARE(sentStatements(), (QStringList{p, c1, c2}));
        QCOMPARE(rec->Fields().Count(), 4);
        QCOMPARE(rec->Fields().Item(2).Type(), int(adChapter));
        QCOMPARE(rowsOf(rec), QStringLiteral(",none;1,one;3,three;2,two"));
        QCOMPARE(rowsOf(chapterAt(rec, 1, QStringLiteral("kids"))), QString()); // Null relates to nothing
        QCOMPARE(rowsOf(chapterAt(rec, 2, QStringLiteral("kids"))), QStringLiteral("1,a;1,c"));
        QCOMPARE(rowsOf(chapterAt(rec, 4, QStringLiteral("kids"))), QStringLiteral("2,b"));
        QCOMPARE(rowsOf(chapterAt(rec, 3, QStringLiteral("kids"))), QString());
        // Numbers compare as numbers: '1' and '01' are 1, 'two' is no number.
        QCOMPARE(rowsOf(chapterAt(rec, 2, QStringLiteral("texts"))), QStringLiteral("1,x;01,y"));
        QCOMPARE(rowsOf(chapterAt(rec, 3, QStringLiteral("texts"))), QStringLiteral("3,t"));
        QCOMPARE(rowsOf(chapterAt(rec, 4, QStringLiteral("texts"))), QString());
        QCOMPARE(chapterAt(rec, 2, QStringLiteral("kids")).get(), chapterAt(rec, 2, QStringLiteral("kids")).get());
        QCOMPARE(sentStatements().size(), 3);
    }

    void wholeKeysRelateNearOrFarApart_data()
    {
        QTest::addColumn<QString>("far");
        // Keys close together are grouped by their place in their range,
        // keys far apart by hashing: the chapters are the same.
        QTest::newRow("near") << QStringLiteral("7");
        QTest::newRow("far apart") << QStringLiteral("2000000000");
    }

    void wholeKeysRelateNearOrFarApart()
    {
        QFETCH(QString, far);
        TestDb db(QStringLiteral("sqlite"));
        db.exec(QStringLiteral("CREATE TABLE p (id INTEGER, n TEXT)"));
        db.exec(QStringLiteral("CREATE TABLE c (pid INTEGER, v TEXT)"));
        // A parent key below every child's relates to nothing, and a child
        // without a key to no parent.
        db.exec(QStringLiteral("INSERT INTO p VALUES (1, 'a'), (2, 'b'), (3, 'c'), (-5, 'd'), (%1, 'e')").arg(far));
        db.exec(QStringLiteral("INSERT INTO c VALUES (3, 'x'), (1, 'y'), (NULL, 'z'), (%1, 'w'), (2, 'u'), (3, 't')")
                    .arg(far));
        Connection conn;
        conn.Open(shape::ShapeConnectionString(db.connectionString()));
        auto rec = std::make_shared<Recordset>();
        rec->Open(QStringLiteral("SHAPE {SELECT id, n FROM p} APPEND ({SELECT pid, v FROM c} RELATE id TO pid) AS kids"),
                  conn);
        const QStringList expected{QStringLiteral("1,y"), QStringLiteral("2,u"), QStringLiteral("3,x;3,t"), QString(),
                                   far + QStringLiteral(",w")};
        for (int position = 1; position <= 5; ++position)
            QCOMPARE(rowsOf(chapterAt(rec, position, QStringLiteral("kids"))), expected.at(position - 1));
    }

    void textKeysCompareExactly()
    {
        TestDb db(QStringLiteral("sqlite"));
        Connection conn;
        conn.Open(shape::ShapeConnectionString(db.connectionString()));
        auto rec = std::make_shared<Recordset>();
        rec->Open(QStringLiteral("SHAPE {SELECT 'a' AS k UNION ALL SELECT 'A'} APPEND "
                                 "({SELECT 'a' AS k, 1 AS n UNION ALL SELECT 'a ', 2 UNION ALL SELECT 'A', 3} RELATE k TO k) AS c"),
                  conn);
        QCOMPARE(rowsOf(chapterAt(rec, 1, QStringLiteral("c"))), QStringLiteral("a,1"));
        QCOMPARE(rowsOf(chapterAt(rec, 2, QStringLiteral("c"))), QStringLiteral("A,3"));
    }

    void badRelateFieldIsNamed()
    {
        TestDb db(QStringLiteral("sqlite"));
        Connection conn;
        conn.Open(shape::ShapeConnectionString(db.connectionString()));
        Recordset rec;
        try {
            rec.Open(QStringLiteral("SHAPE {SELECT 1 AS id} APPEND ({SELECT 1 AS pid} RELATE id TO nope) AS kids"), conn);
            QFAIL("no error");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Description(), QStringLiteral("RELATE names \"nope\", which is not a field of the child level \"kids\""));
        }
        QCOMPARE(rec.State(), adStateClosed);
    }

    // A second connection from a string without the password logs in with
    // the credentials the first was opened with.
    void shapeConnectionKeepsTypedCredentials()
    {
        QW_REQUIRE_POSTGRES();
        const QString base = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;CommLog=0;")
                                 .arg(qwtest::postgresHost(), qwtest::postgresPort(), qwtest::postgresDatabase());
        Connection global;
        global.Open(base, qwtest::postgresUser(), qwtest::postgresPassword());
        QVERIFY(!global.ConnectionString().contains(qwtest::postgresPassword()));
        Connection shaped;
        shaped.OpenWithCredentialsOf(shape::ShapeConnectionString(global.ConnectionString()), global);
        QCOMPARE(shaped.State(), adStateOpen);
        auto rec = std::make_shared<Recordset>();
        rec->Open(QStringLiteral("SHAPE {SELECT 1 AS id} APPEND ({SELECT 1 AS pid, 'x' AS v} RELATE id TO pid) AS kids"), shaped);
        QCOMPARE(rowsOf(chapterAt(rec, 1, QStringLiteral("kids"))), QStringLiteral("1,x"));
    }

    // A chapter belongs to its parent row: every key is 1, yet each row's
    // chapter holds only what was added to it.
    void fabricatedChaptersBelongToTheirRow()
    {
        Connection conn;
        conn.Open(QStringLiteral("provider=msdatashape;data provider=none;"));
        auto rec = std::make_shared<Recordset>();
        rec->Open(QStringLiteral("SHAPE APPEND NEW adInteger AS id, ((SHAPE APPEND NEW adInteger AS id, NEW adVarChar(5) AS t) "
                                 "RELATE id TO id) AS kids"),
                  conn, adOpenStatic, adLockOptimistic);
        for (int i = 1; i <= 3; ++i) {
            rec->AddNew();
            rec->Fields().Item(0).setValue(1);
            QVERIFY(rec->Fields().Item(1).Value().isNull()); // no chapter before the row is saved
            rec->Update();
            auto kids = rec->Fields().Item(1).Value().value<RecordsetPtr>();
            for (int k = 0; k < i; ++k) {
                kids->AddNew();
                kids->Fields().Item(0).setValue(1);
                kids->Update();
            }
        }
        QCOMPARE(chapterAt(rec, 1, QStringLiteral("kids"))->RecordCount(), 1);
        QCOMPARE(chapterAt(rec, 2, QStringLiteral("kids"))->RecordCount(), 2);
        QCOMPARE(chapterAt(rec, 3, QStringLiteral("kids"))->RecordCount(), 3);
    }

    void statementsNeedADataProvider()
    {
        Connection conn;
        conn.Open(QStringLiteral("Provider=MSDataShape;Data Provider=none"));
        Recordset rec;
        try {
            rec.Open(QStringLiteral("SHAPE {SELECT 1 AS a} APPEND ({SELECT 1 AS a} RELATE a TO a)"), conn);
            QFAIL("no error");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().contains(QLatin1String("no data provider")), qPrintable(e.Description()));
        }
    }
};

QW_SERVER_TEST_MAIN(TestShapeProvider)
#include "tst_shapeprovider.moc"
