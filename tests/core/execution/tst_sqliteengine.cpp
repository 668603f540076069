// SQLite's own library as the engine of a plain SQLite file: when it is chosen, that it describes
// and shows a file as the SQLite3 driver does, and where it does better (exact doubles and
// 64-bit integers, every statement of a script, values their column's type cannot hold, locks).
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "db/SessionPlan.h"
#include "db/sqlite/SqliteThreading.h"
#include "base/DatabaseError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <sqlite3.h>

namespace {

QString EngineName(TestSession& c)
{
    return c->engineName();
}

QString SqliteFieldSummary(const FieldInfo& f)
{
    return QStringLiteral("%1 sql=%2 size=%3 type=%4 storage=%5 data=%6 table=%7 column=%8")
        .arg(f.column.name)
        .arg(f.column.sqlType)
        .arg(f.column.size)
        .arg(int(f.type))
        .arg(int(f.storage))
        .arg(f.dataSize)
        .arg(f.baseTable, f.baseColumn);
}

}   // namespace

class TestSqliteEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UseSqliteWithoutConnectionLocks();
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");
    }

    void choiceFollowsTheConnectionString_data()
    {
        QTest::addColumn<QString>("keys");   // after Driver=...;Database=<file>;
        QTest::addColumn<bool>("native");
        QTest::addColumn<int>("busyTimeoutMs");
        QTest::newRow("plain") << "" << true << 5000;
        QTest::newRow("timeout") << "Timeout=1500;" << true << 1500;
        QTest::newRow("keys the driver alone reads") << "NoCreat=1;StepAPI=1;" << true << 5000;
        QTest::newRow("an extension") << "LoadExt=/nowhere/ext.so;" << false << 0;
        QTest::newRow("another driver option") << "SyncPragma=NORMAL;" << false << 0;
        QTest::newRow("a description") << "Description=mine;" << false << 0;
        QTest::newRow("a timeout that is not a number") << "Timeout=soon;" << false << 0;
    }
    void choiceFollowsTheConnectionString()
    {
        QFETCH(QString, keys);
        QFETCH(bool, native);
        QFETCH(int, busyTimeoutMs);
        const SessionPlan plan = PlanSession("Driver=SQLite3;Database=/tmp/x.db;" + keys);
        QCOMPARE(plan.engine == SessionEngine::Sqlite, native);
        if (native)
            QCOMPARE(plan.login.busyTimeoutMs, busyTimeoutMs);

        // Other drivers, a DSN, no file, or a connection set to use its driver never go native.
        QCOMPARE(PlanSession("DSN=mine;Database=/tmp/x.db").engine, SessionEngine::Odbc);
        QCOMPARE(PlanSession("Driver=SQLite3;").engine, SessionEngine::Odbc);
        QCOMPARE(PlanSession("Driver={SQLite3};Database=/tmp/x.db").engine, SessionEngine::Sqlite);
        QCOMPARE(PlanSession("Driver={SQLite3};Database=/tmp/x.db", true).engine, SessionEngine::Odbc);

        // An opened connection: the engine that serves it.
        if (keys.startsWith(u"LoadExt"))
            return;   // the driver would try to load it
        TestSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/choice.db") + keys);
        QCOMPARE(EngineName(c), native ? QString("SQLite") : QString("ODBC"));
    }

    // A table of declared types, through both engines: the same fields, the same texts.
    void describesAndShowsAsTheDriverDoes()
    {
        const QString path = m_folder->dataHome() + "/types.db";
        TestSession native;
        native.open(NewSqliteFile(path));
        native.execute(
            "CREATE TABLE t (a INTEGER PRIMARY KEY, b int, c bigint, d smallint, e tinyint, f real, g double, h float, "
            "i numeric(10,2), j decimal, k varchar(20), l char(5), m text, n blob, o date, p time, q datetime, "
            "r timestamp, s boolean, u bit, v nvarchar(30), w clob, x, z longvarchar, aa varbinary(10), "
            "ab integer(8), ac 'double precision', ae mediumint, ah uuid, ai character varying(12), aj int8, "
            "ak integer unsigned, an bigint unsigned, ao interval, ap 'datetime(6)', aq memo, ar 'time(6)')");
        native.execute(
            "INSERT INTO t VALUES (1, 2, 3000000000, 4, 5, 1.5, 2.25, -3.5, 12.5, '9.75', 'varchar', 'chars', "
            "'王小明', x'0102', '2020-01-15', '10:30:00', '2020-01-15 10:30:00', '1999-12-31 23:59:59', 1, 0, "
            "'nv', 'clob', 'untyped', 'long', x'ff', 8, 0.25, 9, 'c0ffee', 'cv', 10, 11, 12, '1 day', "
            "'2021-06-01 08:00:00', 'memo', '23:59:58')");
        native.execute("INSERT INTO t (a) VALUES (2)");
        TestSession odbc;
        odbc.open(ThroughTheDriver(QStringLiteral("Driver=SQLite3;Database=%1;").arg(path)));
        QCOMPARE(EngineName(native), "SQLite");
        QCOMPARE(EngineName(odbc), "ODBC");

        Dataset viaNative, viaOdbc;
        QVERIFY(Query(viaNative, native, "SELECT * FROM t ORDER BY a"));
        QVERIFY(Query(viaOdbc, odbc, "SELECT * FROM t ORDER BY a"));
        QCOMPARE(viaNative.fieldCount(), viaOdbc.fieldCount());
        for (int f = 0; f < viaNative.fieldCount(); ++f)
            QCOMPARE(SqliteFieldSummary(viaNative.field(f)), SqliteFieldSummary(viaOdbc.field(f)));
        QCOMPARE(DatasetCells(viaNative), DatasetCells(viaOdbc));
        QCOMPARE(viaNative.canModify(), viaOdbc.canModify());

        // A failing statement reads the same.
        QString nativeError, odbcError;
        try {
            Dataset d;
            Query(d, native, "SELEC 1");
        } catch (const AppError& e) {
            nativeError = e.message();
        }
        try {
            Dataset d;
            Query(d, odbc, "SELEC 1");
        } catch (const AppError& e) {
            odbcError = e.message();
        }
        QVERIFY(!nativeError.isEmpty());
        QCOMPARE(nativeError, odbcError);
    }

    // Exact doubles and 64-bit integers: a row keyed by a double that needs 17 digits is edited.
    void doubleKeyedRowIsEdited()
    {
        TestSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/double.db"));
        c.execute("CREATE TABLE k (x DOUBLE PRIMARY KEY, big INTEGER, v TEXT)");
        c.execute("INSERT INTO k VALUES (0.30000000000000004, 9223372036854775807, 'a'), (0.3, -9223372036854775808, 'b')");
        Dataset d;
        QVERIFY(Query(d, c, "SELECT * FROM k ORDER BY v"));
        QCOMPARE(DatasetCells(d), "0.30000000000000004|9223372036854775807|a\n0.3|-9223372036854775808|b");
        QVERIFY2(d.canModify(), qPrintable(d.readOnlyReason()));
        d.moveTo(0);
        d.setFieldText(d.fieldIndex("v"), "edited");
        d.post();
        Dataset after;
        QVERIFY(Query(after, c, "SELECT v FROM k ORDER BY v"));
        QCOMPARE(DatasetCells(after), "b\nedited");
    }

    // Every statement runs; the last one that returns rows is shown, the others are counted.
    void scriptRunsEveryStatement_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
        QTest::newRow("mariadb") << "mariadb";
    }
    void scriptRunsEveryStatement()
    {
        QFETCH(QString, backend);
        REQUIRE_TEST_DATABASE(backend);
        TestSession c;
        c.open(TestDatabaseString(backend, m_folder->dataHome() + "/script.db"));
        c.execute("DROP TABLE IF EXISTS s");
        Dataset d;
        QVERIFY(Query(d, c, "CREATE TABLE s (i INTEGER); INSERT INTO s VALUES (1), (2), (3); SELECT i FROM s WHERE i > 1 "
                          "ORDER BY i"));
        QCOMPARE(DatasetCells(d), "2\n3");
        QCOMPARE(d.statements().size(), std::size_t(3));
        QCOMPARE(d.statements()[1], (StatementCount{false, 3}));
        QCOMPARE(d.statements()[2], (StatementCount{true, 2}));
        QVERIFY(!OnlyQueries(d.statements()));

        // Two queries and a change between them: the second query is shown, the first counted.
        QVERIFY(Query(d, c, "SELECT i FROM s; UPDATE s SET i = i * 10 WHERE i = 3; SELECT i, i + 1 AS j FROM s ORDER BY i"));
        QCOMPARE(DatasetCells(d), "1|2\n2|3\n30|31");
        QCOMPARE(d.statements(), (std::vector<StatementCount>{{true, 3}, {false, 1}, {true, 3}}));

        QVERIFY(Query(d, c, "SELECT 1 AS a; SELECT 2 AS b"));
        QCOMPARE(d.fieldNames(), QStringList{"b"});
        QVERIFY(OnlyQueries(d.statements()));
        c.execute("DROP TABLE s");
    }

    // A value its column's declared type cannot hold is shown as text, never lost; expressions
    // take their type from their first value that is not NULL.
    void valuesTheirTypeCannotHoldAreKept()
    {
        TestSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/misfit.db"));
        c.execute("CREATE TABLE m (id INTEGER PRIMARY KEY, i INTEGER, r NUMERIC, d DATE, b BLOB)");
        c.execute("INSERT INTO m VALUES (1, 1, 1.5, '2020-01-02', x'41'), (2, 'abc', 'xyz', 'not a date', 5), "
                  "(3, NULL, 9007199254740993, NULL, NULL)");
        // Past the first block too, so that a restarted read starts from the first row again.
        c.execute("INSERT INTO m (id, i) WITH RECURSIVE n(k) AS (SELECT 4 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                  "SELECT k, k FROM n");
        c.execute("INSERT INTO m (id, i) VALUES (3001, 'late')");
        Dataset d;
        QVERIFY(Query(d, c, "SELECT * FROM m WHERE id <= 3 OR id >= 3000 ORDER BY id"));
        QCOMPARE(DatasetCells(d), "1|1|1.5|2020-01-02|A\n2|abc|xyz|not a date|5\n3|<null>|9007199254740993|<null>|<null>\n"
                           "3000|3000|<null>|<null>|<null>\n3001|late|<null>|<null>|<null>");
        QCOMPARE(d.field(0).type, FieldType::Integer);   // the rest became text
        for (int f = 1; f < 5; ++f)
            QCOMPARE(d.field(f).storage, Storage::Text);
        QVERIFY(Query(d, c, "SELECT i FROM m ORDER BY id"));
        QCOMPARE(d.recordCount(), 3001);
        QCOMPARE(d.displayText(3000, 0), "late");
        QCOMPARE(d.displayText(2999, 0), "3000");

        QVERIFY(Query(d, c, "SELECT count(*) AS n, 1.5 AS r, 'abc' AS t, NULL AS z, x'00ff' AS b, "
                          "CASE WHEN id = 1 THEN NULL ELSE 7 END AS later FROM m WHERE id <= 2 GROUP BY id ORDER BY id"));
        QCOMPARE(d.field(0).type, FieldType::Largeint);
        QCOMPARE(d.field(1).type, FieldType::Float);
        QCOMPARE(d.field(2).storage, Storage::Text);
        QCOMPARE(d.field(3).storage, Storage::Text);
        QCOMPARE(d.field(4).storage, Storage::Binary);
        QCOMPARE(d.field(5).type, FieldType::Largeint);
        QCOMPARE(d.displayText(1, 5), "7");

        // A statement that changed data and returns rows runs once, even when a value does not fit.
        QVERIFY(Query(d, c, "INSERT INTO m (id, i) VALUES (5000, 2), (5001, 'zz') RETURNING i"));
        QCOMPARE(DatasetCells(d), "2\nzz");
        Dataset count;
        QVERIFY(Query(count, c, "SELECT count(*) FROM m WHERE id >= 5000"));
        QCOMPARE(count.displayText(0, 0), "2");
    }

    // Another program holding the write lock: the statement waits the busy timeout, then says so.
    void writeWhileAnotherProgramHoldsTheLock()
    {
        const QString path = m_folder->dataHome() + "/locked.db";
        TestSession c;
        c.open(NewSqliteFile(path) + "Timeout=300;");
        c.execute("CREATE TABLE w (i INTEGER)");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO w VALUES (99)", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer clock;
        clock.start();
        QString message;
        int native = 0;
        try {
            Dataset d;
            Query(d, c, "INSERT INTO w VALUES (1)");
        } catch (const DatabaseError& e) {
            message = e.message();
            native = e.nativeError();
        }
        QVERIFY2(message.contains("Another program holds a lock on this database"), qPrintable(message));
        QVERIFY2(message.contains("database is locked"), qPrintable(message));
        QCOMPARE(native, SQLITE_BUSY);
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(clock.elapsed() < 5000);

        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        Dataset d;
        QVERIFY(!Query(d, c, "INSERT INTO w VALUES (1)"));
        QCOMPARE(d.affectedRows(), 1);
        QVERIFY(Query(d, c, "SELECT i FROM w ORDER BY i"));
        QCOMPARE(DatasetCells(d), "1\n99");
    }

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

#include "common/TestMain.h"
KESTRINE_TEST(TestSqliteEngine)
#include "tst_sqliteengine.moc"
