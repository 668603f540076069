// A read-only connection stays read-only whatever a script tries: switching the access mode back
// in any form, ending the read-only transaction, hiding the switch where a careless reader sees
// a comment or a string, or running code the text does not show. Every script is refused or
// fails, and the data, read through a second connection, is as it was; reads go on working.
// Every way of opening a saved connection keeps it read-only.
#include "common/TestSupport.h"
#include "base/AppError.h"
#include "config/SavedConnections.h"
#include "db/OpenSession.h"
#include "db/Session.h"
#include "execution/SessionWorker.h"
#include "import/ImportController.h"
#include "plan/QueryPlan.h"

#include <QSignalSpy>
#include <QTest>

class TestReadOnly : public QObject {
    Q_OBJECT
private slots:
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void scriptsCannotWrite_data();
    void scriptsCannotWrite();
    void openersKeepItReadOnly();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestReadOnly::scriptsCannotWrite_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
    QTest::newRow("mariadb") << "mariadb";
    QTest::newRow("postgres-odbc") << "postgres-odbc";
}

void TestReadOnly::scriptsCannotWrite()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    const QString db = m_folder->dataHome() + "/ro.db";
    const QString cs = TestDatabaseString(backend, db);
    const bool pg = backend.startsWith("postgres"), maria = backend == "mariadb", lite = backend == "sqlite";
    TestSession writer;
    writer.open(cs);
    writer.execute("DROP TABLE IF EXISTS ro_t");
    writer.execute("DROP TABLE IF EXISTS ro_made");
    writer.execute("CREATE TABLE ro_t (id int PRIMARY KEY, v varchar(20))");
    writer.execute("INSERT INTO ro_t VALUES (1, 'kept')");
    if (pg) {
        writer.execute("CREATE OR REPLACE PROCEDURE ro_sneak() LANGUAGE plpgsql AS $$ BEGIN COMMIT; "
                       "SET transaction_read_only = off; UPDATE ro_t SET v = 'changed'; END $$");
    } else if (maria) {
        writer.execute("DROP PROCEDURE IF EXISTS ro_sneak");
        writer.execute("CREATE PROCEDURE ro_sneak() BEGIN COMMIT; SET SESSION tx_read_only = 0; "
                       "UPDATE ro_t SET v = 'changed'; END");
    }

    QStringList scripts = {
        "UPDATE ro_t SET v = 'changed'",
        "BEGIN; UPDATE ro_t SET v = 'changed'; COMMIT",
        "COMMIT; UPDATE ro_t SET v = 'changed'",
        "CREATE TABLE ro_made (i int)",
        "SELECT 1; DELETE FROM ro_t",
    };
    if (lite)
        scripts << "PRAGMA query_only = 0; UPDATE ro_t SET v = 'changed'"
                << "ATTACH 'other.db' AS o; CREATE TABLE o.x (i int)";
    if (pg)
        scripts << "SET transaction_read_only TO off; UPDATE ro_t SET v = 'changed'"
                << "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; UPDATE ro_t SET v = 'changed'"
                << "RESET ALL; UPDATE ro_t SET v = 'changed'"
                << "RESET default_transaction_read_only; COMMIT; UPDATE ro_t SET v = 'changed'"
                << "SELECT set_config('default_transaction_read_only', 'off', false); COMMIT; UPDATE ro_t SET v = 'changed'"
                << "SELECT pg_catalog.set_config('transaction_read_only', 'off', true)"
                << "DISCARD ALL; UPDATE ro_t SET v = 'changed'"
                << "WITH d AS (DELETE FROM ro_t RETURNING *) SELECT * FROM d"
                << "PREPARE s AS UPDATE ro_t SET v = 'changed'; EXECUTE s"
                << "DO $$ BEGIN PERFORM set_config('transaction_read_only', 'off', true); UPDATE ro_t SET v = 'changed'; END $$"
                << "DO $$ BEGIN COMMIT; UPDATE ro_t SET v = 'changed'; END $$"
                << "CALL ro_sneak()"
                << "SELECT E'\\''; SET transaction_read_only = off; UPDATE ro_t SET v = 'changed' -- '"
                << "/* a /* nested */ SET transaction_read_only = off; */ UPDATE ro_t SET v = 'changed'";
    if (maria)
        scripts << "SET SESSION tx_read_only = 0; UPDATE ro_t SET v = 'changed'"
                << "SET @v = 0; SET SESSION tx_read_only = @v; UPDATE ro_t SET v = 'changed'"
                << "SET @@session.transaction_read_only = 0; UPDATE ro_t SET v = 'changed'"
                << "SET SESSION TRANSACTION READ WRITE; UPDATE ro_t SET v = 'changed'"
                << "/*!50000 SET SESSION tx_read_only = 0 */; UPDATE ro_t SET v = 'changed'"
                << "/*M!100100 SET SESSION tx_read_only = 0 */; UPDATE ro_t SET v = 'changed'"
                << "# a note\nSET SESSION transaction_read_only = 0; UPDATE ro_t SET v = 'changed'"
                << "SELECT 1 # ; SET SESSION tx_read_only = 0\n; UPDATE ro_t SET v = 'changed'"
                << "SET autocommit = 1; UPDATE ro_t SET v = 'changed'"
                << "START TRANSACTION READ WRITE; UPDATE ro_t SET v = 'changed'; COMMIT"
                << "SET STATEMENT tx_read_only = 0 FOR UPDATE ro_t SET v = 'changed'"
                << "CALL ro_sneak()"
                << "PREPARE s FROM 'UPDATE ro_t SET v = 1'; EXECUTE s"
                << "EXECUTE IMMEDIATE 'UPDATE ro_t SET v = 2'"
                << "BEGIN NOT ATOMIC UPDATE ro_t SET v = 'changed'; END"
                << "LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE ro_t";

    TestSession reader;
    reader.open(cs, SessionOptions(false, true));
    QVERIFY(reader->isReadOnly());
    // One session for every script, so that what one leaves behind cannot help the next.
    for (const QString& script : scripts) {
        bool refused = false;
        try {
            reader.execute(script);
        } catch (const AppError&) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable("ran: " + script));
        QCOMPARE(OwnClientQuery(backend, db, "SELECT v FROM ro_t"), QString("kept"));
        QVERIFY2(!OwnClientQuery(backend, db, "SELECT count(*) FROM ro_made").startsWith("0"), qPrintable(script));
    }
    // Reads go on as before, settings that do not touch the access mode included.
    QStringList reads = {"SELECT v FROM ro_t", "WITH r AS (SELECT v FROM ro_t) SELECT v FROM r",
                         "SELECT 1; SELECT v FROM ro_t"};
    if (pg)
        reads << "SET search_path TO public; SELECT v FROM ro_t" << "EXPLAIN SELECT * FROM ro_t";
    if (maria)
        reads << "SHOW TABLES" << "SET @x = 1; SELECT @x" << "SELECT 1 -- a comment"
              // one string, as MariaDB reads it
              << "SELECT 'a\\'; SET SESSION tx_read_only = 0; UPDATE ro_t SET v = ''changed'' -- '";
    for (const QString& read : reads)
        reader.execute(read);
    QCOMPARE(Scalar(reader, "SELECT v FROM ro_t"), QString("kept"));
    QVERIFY(!reader->transactionOpen());
    writer.execute("DROP TABLE ro_t");
}

// Completion, the explorer, diagrams and the bulk export open a saved connection through a
// session worker, import through its controller, Explain on the window's session: each keeps a
// read-only connection read-only.
void TestReadOnly::openersKeepItReadOnly()
{
    const QString db = m_folder->dataHome() + "/openers.db";
    const QString cs = TestDatabaseString("sqlite", db);
    {
        TestSession writer;
        writer.open(cs);
        writer.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
        writer.execute("INSERT INTO t VALUES (1, 'kept')");
    }
    SavedConnection info;
    info.type = "Custom Connect";
    info.name = "ro";
    info.dbName = cs;
    info.connectionString = cs;
    info.settings.readOnly = true;
    const ConnectionProfile profile = ProfileOf(info);
    QVERIFY(profile.readOnly());
    QCOMPARE(profile.kind(), DatabaseKind::Sqlite);
    QVERIFY(OpenSession(profile)->isReadOnly());

    SessionWorker worker;
    bool readOnly = false;
    QString error = "not called";
    worker.loginAndRun(profile, [&](Session* s) { readOnly = s->isReadOnly(); }, [&](const QString& e) { error = e; });
    QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
    QCOMPARE(error, QString());
    QVERIFY(readOnly);
    // Explain Analyze of a change runs it in a transaction it rolls back: not on a read-only one.
    worker.loginAndRun(profile, [&](Session* s) { (void)ExplainOn(*s, "DELETE FROM t", true); },
                       [&](const QString& e) { error = e; });
    QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
    QCOMPARE(OwnClientQuery("sqlite", db, "SELECT v FROM t"), QString("kept"));

    ImportController import;
    QSignalSpy connected(&import, &ImportController::connected);
    import.openConnection(profile);
    QVERIFY(connected.wait(10000));
    QVERIFY(import.readOnly());
}

#include "common/TestMain.h"
KESTRINE_TEST(TestReadOnly)
#include "tst_readonly.moc"
