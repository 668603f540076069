// Sessions that own their connection, under faults and at the edges: which session serves a
// string, cancel that leaves the session as it was, a server process that goes away in the
// middle of a fetch, MariaDB's transaction flag and its values, PostgreSQL's client encoding and
// infinity written back, a connection string too long for the driver manager.
#include "common/TestSupport.h"
#include "base/DatabaseError.h"
#include "config/Settings.h"
#include "dataset/Dataset.h"
#include "db/OpenSession.h"
#include "db/Session.h"
#include "db/SessionPlan.h"
#include "db/SessionQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <thread>

namespace {

// Counts the rows a statement delivers, from the thread that runs it.
class CountingSink final : public ResultSink {
public:
    void statementCounted(qint64) override {}
    void resultDescribed(const std::vector<FieldInfo>&, bool) override {}
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&& columns) override
    {
        if (!columns.empty())
            rows += columns.front().rows;
    }
    void serverMessage(const QString& text) override { messages << text; }
    std::atomic<qint64> rows{0};
    QStringList messages;
};

// Runs `sql` on a thread of its own; the outcome when it has ended.
struct Running {
    Running(Session& session, const QString& sql) : m_session(session)
    {
        m_thread = std::thread([this, sql] {
            try {
                end = m_session.run(StatementRequest{sql, {}}, sink, stop);
            } catch (const DatabaseError& e) {
                error = e.message();
            }
            done = true;
        });
    }
    ~Running() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    CountingSink sink;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    RunEnd end = RunEnd::Completed;
    QString error;

private:
    Session& m_session;
    std::thread m_thread;
};

// A statement that works a long time before its first row, and one that streams rows for long.
QString Executing(const QString& backend)
{
    if (backend == u"postgres")
        return QStringLiteral("SELECT pg_sleep(60)");
    if (backend == u"mariadb")
        return QStringLiteral("SELECT SLEEP(60)");
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
                          "SELECT count(*) FROM c");
}

QString Streaming(const QString& backend)
{
    if (backend.startsWith(u"postgres"))
        return QStringLiteral("SELECT g, repeat('x', 50) FROM generate_series(1, 50000000) g");
    if (backend.startsWith(u"mariadb"))
        return QStringLiteral("SELECT seq, REPEAT('x', 50) FROM seq_1_to_50000000");
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, 'row ' || x FROM c");
}

}   // namespace

class TestSessions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");
    }

    // The one table of keys: a string goes native only when every key is one the session honours.
    void planFollowsTheKeys_data()
    {
        QTest::addColumn<QString>("string");
        QTest::addColumn<int>("engine");
        const int sqlite = int(SessionEngine::Sqlite), pg = int(SessionEngine::Postgres),
                  maria = int(SessionEngine::MariaDb), odbc = int(SessionEngine::Odbc);
        QTest::newRow("sqlite") << "Driver=SQLite3;Database=/tmp/a.db;" << sqlite;
        QTest::newRow("sqlite, its own keys") << "Driver=SQLite3;Database=/tmp/a.db;Timeout=100;NoCreat=0;StepAPI=0;" << sqlite;
        QTest::newRow("sqlite, a key it does not honour") << "Driver=SQLite3;Database=/tmp/a.db;LoadExt=x.so;" << odbc;
        QTest::newRow("sqlite, no file") << "Driver=SQLite3;" << odbc;
        QTest::newRow("postgres") << "Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=d;UID=u;PWD=p;" << pg;
        QTest::newRow("postgres ANSI") << "Driver={PostgreSQL ANSI};Servername=h;Username=u;Password=p;" << pg;
        QTest::newRow("postgres, libpq options") << "Driver={PostgreSQL Unicode};Server=h;pqopt={sslrootcert=/x};sslmode=verify-full;" << pg;
        QTest::newRow("postgres, booleans as characters") << "Driver={PostgreSQL Unicode};Server=h;BoolsAsChar=1;" << odbc;
        QTest::newRow("postgres, a driver option") << "Driver={PostgreSQL Unicode};Server=h;MaxVarcharSize=10;" << odbc;
        QTest::newRow("postgres, a port that is no number") << "Driver={PostgreSQL Unicode};Server=h;Port=x;" << odbc;
        QTest::newRow("mariadb") << "Driver={MariaDB Unicode};Server=h;Port=3306;Database=d;UID=u;PWD=p;" << maria;
        QTest::newRow("mariadb, found rows and scripts") << "Driver={MariaDB Unicode};Server=h;Option=67108866;" << maria;
        QTest::newRow("mariadb, another option bit") << "Driver={MariaDB Unicode};Server=h;Option=67108867;" << odbc;
        QTest::newRow("mariadb, a socket") << "Driver={MariaDB Unicode};Socket=/run/mysqld.sock;" << odbc;
        QTest::newRow("a data source name") << "DSN=pg;" << odbc;
        QTest::newRow("another driver") << "Driver=FreeTDS;Server=h;" << odbc;
        QTest::newRow("a saved MySQL template") << "Provider=MySQLProv;Data Source=db;Location=h;User ID=u;Password=p;" << maria;
    }
    void planFollowsTheKeys()
    {
        QFETCH(QString, string);
        QFETCH(int, engine);
        QCOMPARE(int(PlanSession(string).engine), engine);
        // The driver is always there to choose instead.
        QCOMPARE(PlanSession(string, true).engine, SessionEngine::Odbc);
    }

    // A string longer than the driver manager takes would have reached a prefix of what it names
    // (a new file "trunc.d" for "trunc.db"): it is refused whole, and nothing is created.
    void overlongStringIsRefused()
    {
        const QString file = m_folder->dataHome() + "/trunc.db";
        QFile::remove(file);
        QString string = "Driver=SQLite3;Database=" + file + ";Description=" + QString(70000, u'x') + ";";
        string.replace("Description=", "LoadExt=");
        try {
            (void)OpenSession(ProfileOfString(string));
            QFAIL("opened");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("70"), qPrintable(e.message().left(200)));
        }
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(m_folder->dataHome() + "/trunc.d"));
    }

    // Cancel ends what runs, executing or fetching, within about a second, and the session goes
    // on with its settings and its transaction.
    void cancelKeepsTheSession_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("fetching");
        for (const char* b : {"sqlite", "postgres", "mariadb"}) {
            QTest::newRow(qPrintable(QString("%1, executing").arg(b))) << QString(b) << false;
            QTest::newRow(qPrintable(QString("%1, fetching").arg(b))) << QString(b) << true;
        }
    }
    void cancelKeepsTheSession()
    {
        QFETCH(QString, backend);
        QFETCH(bool, fetching);
        REQUIRE_TEST_DATABASE(backend);
        TestSession c;
        c.open(TestDatabaseString(backend, m_folder->dataHome() + "/cancel.db"));
        // A setting of the session and a transaction it holds.
        if (backend == u"postgres")
            c.execute("SET application_name = 'kept'");
        else if (backend == u"mariadb")
            c.execute("SET @kept = 'kept'");
        c.execute("BEGIN");
        QVERIFY(c->transactionOpen());
        Running run(*c, fetching ? Streaming(backend) : Executing(backend));
        if (fetching)
            QTRY_VERIFY_WITH_TIMEOUT(run.sink.rows > 2000, 20000);
        else
            QTest::qWait(800);
        QVERIFY(!run.done);
        QElapsedTimer clock;
        clock.start();
        run.stop = true;
        c->cancel();
        // Without a working cancel the statement runs for a minute; the bound leaves room for a
        // sanitized build on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 10000);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        run.join();
        if (fetching)
            QVERIFY(run.sink.rows > 0);
        QVERIFY(c->transactionOpen());
        if (backend == u"postgres") {
            c.execute("ROLLBACK");   // a cancelled statement fails the transaction it ran in
            QCOMPARE(Scalar(c, "SHOW application_name"), QString("kept"));
        } else if (backend == u"mariadb") {
            QCOMPARE(Scalar(c, "SELECT @kept"), QString("kept"));
            c.execute("ROLLBACK");
        } else {
            c.execute("ROLLBACK");
        }
        QVERIFY(!c->transactionOpen());
        QCOMPARE(Scalar(c, "SELECT 1"), QString("1"));
    }

    // A read-only session: the database refuses writes where it can (its own message), the
    // program where the driver cannot; asking for a read-write transaction is refused by the
    // program everywhere; reading works and nothing was changed.
    void readOnlySession_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("byDatabase");
        QTest::addColumn<QString>("makeWritable");
        QTest::newRow("sqlite") << "sqlite" << true << "PRAGMA query_only = 0";
        QTest::newRow("sqlite-odbc") << "sqlite-odbc" << false << "PRAGMA query_only = false";
        QTest::newRow("postgres") << "postgres" << true << "SET default_transaction_read_only = off";
        QTest::newRow("postgres-odbc") << "postgres-odbc" << false << "BEGIN READ WRITE";
        QTest::newRow("mariadb") << "mariadb" << true << "SET SESSION TRANSACTION READ WRITE";
    }
    void readOnlySession()
    {
        QFETCH(QString, backend);
        QFETCH(bool, byDatabase);
        QFETCH(QString, makeWritable);
        REQUIRE_TEST_DATABASE(backend);
        const QString cs = TestDatabaseString(backend, m_folder->dataHome() + "/readonly.db");
        TestSession writer;
        writer.open(cs);
        writer.execute("DROP TABLE IF EXISTS ro_t");
        writer.execute("CREATE TABLE ro_t (id int PRIMARY KEY, v varchar(10))");
        writer.execute("INSERT INTO ro_t VALUES (1, 'kept')");

        TestSession reader;
        reader.open(cs, SessionOptions(false, true));
        QVERIFY(reader->isReadOnly());
        QCOMPARE(reader->readOnlyByDatabase(), byDatabase);
        QCOMPARE(Scalar(reader, "SELECT v FROM ro_t"), QString("kept"));
        for (const QString& write : {QString("UPDATE ro_t SET v = 'changed'"), QString("DELETE FROM ro_t"),
                                     QString("INSERT INTO ro_t VALUES (2, 'new')")}) {
            try {
                reader.execute(write);
                QFAIL(qPrintable("written: " + write));
            } catch (const DatabaseError& e) {
                QVERIFY2(e.message().contains("would write"), qPrintable(e.message()));
            }
        }
        try {
            reader.execute(makeWritable + ";\nUPDATE ro_t SET v = 'changed'");
            QFAIL("made writable");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("would make it writable"), qPrintable(e.message()));
        }
        QCOMPARE(Scalar(reader, "SELECT v FROM ro_t"), QString("kept"));
        QCOMPARE(Scalar(writer, "SELECT count(*) FROM ro_t"), QString("1"));
        QCOMPARE(Scalar(writer, "SELECT v FROM ro_t"), QString("kept"));
        writer.execute("DROP TABLE ro_t");
    }

    // Manual commit: the first statement begins a transaction; a statement that fails is undone
    // alone (its savepoint) and the transaction goes on, PostgreSQL included; nothing is seen by
    // another connection before COMMIT, and ROLLBACK undoes every statement since.
    void manualCommitKeepsOneTransaction_data()
    {
        QTest::addColumn<QString>("backend");
        for (const char* b : {"sqlite", "sqlite-odbc", "postgres", "postgres-odbc", "mariadb", "mariadb-odbc"})
            QTest::newRow(b) << QString(b);
    }
    void manualCommitKeepsOneTransaction()
    {
        QFETCH(QString, backend);
        REQUIRE_TEST_DATABASE(backend);
        const QString cs = TestDatabaseString(backend, m_folder->dataHome() + "/manual.db");
        TestSession writer, c;
        writer.open(cs);
        writer.execute("DROP TABLE IF EXISTS mc_t");
        writer.execute(backend.startsWith(u"mariadb") ? "CREATE TABLE mc_t (id int PRIMARY KEY, v varchar(10)) ENGINE=InnoDB"
                                                     : "CREATE TABLE mc_t (id int PRIMARY KEY, v varchar(10))");
        writer.execute("INSERT INTO mc_t VALUES (1, 'a')");
        c.open(cs);
        const std::atomic<bool> never{false};
        auto inTransaction = [&](const QString& sql) {
            CountingSink sink;
            c->runInTransaction(StatementRequest{sql, {}, true}, sink, never);
        };

        QVERIFY(!c->transactionOpen());
        inTransaction("UPDATE mc_t SET v = 'b' WHERE id = 1");
        QVERIFY(c->transactionOpen());
        try {
            inTransaction("INSERT INTO mc_t VALUES (1, 'dup')");
            QFAIL("a duplicate key was stored");
        } catch (const DatabaseError&) {
        }
        QVERIFY(c->transactionOpen());
        QVERIFY(!c->transactionFailed());
        inTransaction("INSERT INTO mc_t VALUES (2, 'c')");
        QCOMPARE(Scalar(c, "SELECT count(*) FROM mc_t"), QString("2"));
        if (!backend.startsWith(u"sqlite"))   // SQLite's writer holds the file until it commits
            QCOMPARE(Scalar(writer, "SELECT v FROM mc_t WHERE id = 1"), QString("a"));
        c.execute("COMMIT");
        QVERIFY(!c->transactionOpen());
        QCOMPARE(Scalar(writer, "SELECT v FROM mc_t WHERE id = 1"), QString("b"));
        QCOMPARE(Scalar(writer, "SELECT count(*) FROM mc_t"), QString("2"));

        inTransaction("UPDATE mc_t SET v = 'z'");
        inTransaction("DELETE FROM mc_t WHERE id = 2");
        QVERIFY(c->transactionOpen());
        c.execute("ROLLBACK");
        QVERIFY(!c->transactionOpen());
        QCOMPARE(Scalar(writer, "SELECT v FROM mc_t WHERE id = 1"), QString("b"));
        QCOMPARE(Scalar(writer, "SELECT count(*) FROM mc_t"), QString("2"));
        writer.execute("DROP TABLE mc_t");
    }

    // The session's server process ended in the middle of a fetch (from a second connection, never
    // the test server itself): a clear error, the rows read before it delivered, no crash; the
    // next statement logs in again and says so.
    void serverEndsMidFetch_data()
    {
        QTest::addColumn<QString>("backend");
        for (const char* b : {"postgres", "mariadb", "postgres-odbc", "mariadb-odbc"})
            QTest::newRow(b) << QString(b);
    }
    void serverEndsMidFetch()
    {
        QFETCH(QString, backend);
        REQUIRE_TEST_DATABASE(backend);
        const bool postgres = backend.startsWith(u"postgres");
        TestSession c, admin;
        c.open(TestDatabaseString(backend, QString()));
        admin.open(TestDatabaseString(postgres ? "postgres" : "mariadb", QString()));
        const QString id = Scalar(c, postgres ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        // Both drivers read the whole result before handing out its first row: the end comes first.
        const bool wholeFirst = backend.endsWith(u"-odbc");
        Running run(*c, Streaming(backend));
        if (wholeFirst)
            QTest::qWait(1000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(run.sink.rows > 2000, 20000);
        admin.execute(postgres ? "SELECT pg_terminate_backend(" + id + ")" : "KILL CONNECTION " + id);
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 20000);
        run.join();
        QVERIFY2(!run.error.isEmpty(), "the end of the server was not reported");
        if (!wholeFirst)
            QVERIFY(run.sink.rows > 0);
        if (backend == u"postgres" || backend == u"mariadb") {
            CountingSink next;
            const std::atomic<bool> never{false};
            c->run(StatementRequest{QStringLiteral("SELECT 1"), {}}, next, never);
            QCOMPARE(next.rows.load(), qint64(1));
            QVERIFY2(next.messages.join(" ").contains("made again"), qPrintable(next.messages.join(" ")));
        }
    }

    // MariaDB's own word on whether a transaction is open: a procedure that commits closes it (a
    // grid edit afterwards commits at once), one that leaves it open keeps it (the edit is kept at
    // a savepoint and undone with it).
    void mariaDbTransactionFlag()
    {
        REQUIRE_TEST_MARIADB();
        TestSession c, other;
        c.open(TestMariaDbOdbcString());
        other.open(TestMariaDbOdbcString());
        c.execute("DROP TABLE IF EXISTS tf");
        c.execute("DROP PROCEDURE IF EXISTS commits");
        c.execute("DROP PROCEDURE IF EXISTS opens");
        c.execute("CREATE TABLE tf (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB");
        c.execute("INSERT INTO tf VALUES (1, 'a')");
        c.execute("CREATE PROCEDURE commits() BEGIN UPDATE tf SET v = 'p' WHERE id = 1; COMMIT; END");
        c.execute("CREATE PROCEDURE opens() BEGIN START TRANSACTION; UPDATE tf SET v = 'q' WHERE id = 1; END");

        c.execute("START TRANSACTION");
        QVERIFY(c->transactionOpen());
        c.execute("CALL commits()");
        QVERIFY(!c->transactionOpen());
        Dataset d;
        QVERIFY(Query(d, c, "SELECT * FROM tf"));
        d.setFieldText(1, "edited");
        d.post();
        QCOMPARE(Scalar(other, "SELECT v FROM tf"), QString("edited"));   // committed at once

        c.execute("CALL opens()");
        QVERIFY(c->transactionOpen());
        QVERIFY(Query(d, c, "SELECT * FROM tf"));
        d.setFieldText(1, "kept");
        d.post();
        QVERIFY(c->transactionOpen());
        QCOMPARE(Scalar(c, "SELECT v FROM tf"), QString("kept"));
        QCOMPARE(Scalar(other, "SELECT v FROM tf"), QString("edited"));   // not yet committed
        c.execute("ROLLBACK");
        QCOMPARE(Scalar(c, "SELECT v FROM tf"), QString("edited"));
        c.execute("DROP PROCEDURE commits");
        c.execute("DROP PROCEDURE opens");
        c.execute("DROP TABLE tf");
    }

    // A row of MariaDB's edge values, shown as the mariadb client shows them, and edited.
    void mariaDbValues()
    {
        REQUIRE_TEST_MARIADB();
        TestSession c;
        c.open(TestMariaDbOdbcString());
        c.execute("DROP TABLE IF EXISTS edge");
        c.execute("CREATE TABLE edge (id BIGINT UNSIGNED PRIMARY KEY, zd DATE, zt DATETIME, t TIME, y YEAR, "
                  "n DECIMAL(65,30), e ENUM('x','y'), s SET('a','b'), b BIT(5), note VARCHAR(10))");
        c.execute("SET SESSION sql_mode = ''");
        c.execute("INSERT INTO edge VALUES (18446744073709551615, '0000-00-00', '0000-00-00 00:00:00', '-838:59:59', 2024, "
                  "'12345678901234567890123456789012345.123456789012345678901234567891', 'y', 'a,b', b'101', 'n')");
        Dataset d;
        QVERIFY(Query(d, c, "SELECT * FROM edge"));
        QCOMPARE(DatasetCells(d).section(u'|', 0, 7),
                 QString("18446744073709551615|0000-00-00|0000-00-00 00:00:00|-838:59:59|2024|"
                         "12345678901234567890123456789012345.123456789012345678901234567891|y|a,b"));
        QCOMPARE(d.value(0, d.fieldIndex("b")).bytes, std::string("\x05", 1));
        QVERIFY2(d.canModify(), qPrintable(d.readOnlyReason()));
        d.setFieldText(d.fieldIndex("note"), "edited");
        d.post();
        QCOMPARE(Scalar(c, "SELECT note FROM edge WHERE id = 18446744073709551615"), QString("edited"));
        // Found by every value when there is no key: the zero dates match themselves.
        c.execute("ALTER TABLE edge DROP PRIMARY KEY");
        QVERIFY(Query(d, c, "SELECT id, zd, zt, note FROM edge"));
        d.setFieldText(3, "again");
        d.post();
        QCOMPARE(Scalar(c, "SELECT note FROM edge"), QString("again"));
        c.execute("DROP TABLE edge");
    }

    // A row inserted with infinity shows infinity after posting (read back as stored).
    void postgresInfinityReadBack()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        c.execute("DROP TABLE IF EXISTS inf");
        c.execute("CREATE TABLE inf (id serial PRIMARY KEY, d date, t timestamp)");
        Dataset d;
        QVERIFY(Query(d, c, "SELECT * FROM inf"));
        d.append();
        d.setFieldText(1, "infinity");
        d.setFieldText(2, "-infinity");
        d.post();
        QCOMPARE(DatasetCells(d), "1|infinity|-infinity");
        c.execute("DROP TABLE inf");
    }

    // A statement that changes the client encoding is answered by setting it back: texts written
    // afterwards are stored as the user typed them, read back by psql.
    void postgresKeepsUtf8()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        c.execute("DROP TABLE IF EXISTS enc");
        c.execute("CREATE TABLE enc (v text)");
        CountingSink sink;
        const std::atomic<bool> never{false};
        c->run(StatementRequest{QStringLiteral("SET client_encoding TO 'LATIN1'"), {}}, sink, never);
        QVERIFY2(sink.messages.join(" ").contains("set back"), qPrintable(sink.messages.join(" ")));
        c.execute("INSERT INTO enc VALUES ('café 中文')");
        c.execute("SET client_encoding TO 'LATIN1'; INSERT INTO enc VALUES ('naïve')");
        QProcess psql;
        psql.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("PGPASSWORD", TestPgValue("PWD"));
            env.insert("PGCLIENTENCODING", "UTF8");
            return env;
        }());
        psql.start("psql", {"-X", "-A", "-t", "-h", TestPgValue("Server"), "-p", TestPgValue("Port"), "-U", TestPgValue("UID"),
                            "-d", TestPgValue("Database"), "-c", "SELECT v FROM enc ORDER BY v"});
        QVERIFY(psql.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(), QString("café 中文\nnaïve"));
        c.execute("DROP TABLE enc");
    }

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

#include "common/TestMain.h"
KESTRINE_TEST(TestSessions)
#include "tst_sessions.moc"
