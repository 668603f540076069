// Statements on a worker thread: results arrive block by block on the owner's thread, a stop
// ends a statement or a fetch promptly on every test database, a fetch stops at the memory
// budget, a fetch held after its first rows goes on when released, and an object destroyed
// mid-fetch ends its worker.
#include "common/TestSupport.h"
#include "db/Session.h"
#include "dataset/Dataset.h"
#include "execution/BackgroundStatement.h"
#include "db/SessionQuery.h"
#include "db/sqlite/SqliteThreading.h"
#include "execution/MemoryBudget.h"
#include "execution/SessionWorker.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstring>
#include <QSignalSpy>
#include <QTest>

namespace {

// A session on a worker of its own, as a result window holds one; the test's own questions go
// to the worker too and wait for their answer.
class WorkerSession {
public:
    // Logs the worker in, then spins the event loop until it is idle again. A callback that
    // reports an empty string means success. A callback that never ran leaves the starting text in
    // place, so open throws instead of going on without a session.
    void open(const QString& connectionString)
    {
        QString failure = QStringLiteral("no answer");
        // The callback writes to a local by reference, so open must not return before the worker
        // has answered; the wait on the next line keeps that order.
        m_worker.login(ProfileOfString(connectionString), [&](const QString& error) { failure = error; });
        QTRY_VERIFY_WITH_TIMEOUT(!m_worker.busy(), 30000);
        if (!failure.isEmpty())
            throw AppError(failure);
    }
    qint64 execute(const QString& sql)
    {
        qint64 rows = 0;
        // call blocks until the job has run on the worker's thread, so capturing rows and sql by
        // reference is sound. An exception thrown by the statement comes back out of call to this
        // caller.
        m_worker.call([&](Session* s) { rows = s->execute(sql); });
        return rows;
    }
    bool query(Dataset& d, const QString& sql)
    {
        bool rows = false;
        // The dataset is filled on the worker's thread while this thread waits, and the result of
        // FillDataset is passed back unchanged.
        m_worker.call([&](Session* s) { rows = FillDataset(d, *s, sql); });
        return rows;
    }
    SessionWorker& worker() { return m_worker; }

private:
    // The worker owns the session, so every statement of a WorkerSession runs on that one thread.
    SessionWorker m_worker;
};

// Everything a run delivered, gathered on this thread, the way a result window fills its dataset.
struct Gathered {
    Dataset dataset;
    // Replaced as a whole by each delivery that carries counts. It must be filled before the
    // fields arrive, because beginFetch is given it.
    std::vector<StatementCount> statements;
    // Counts deliveries whose block list was not empty, not the blocks themselves.
    int deliveriesWithRows = 0;
    // Stays -1 until the first group of blocks has been appended, then holds the record count at
    // that moment. The block-size check below relies on this.
    qint64 rowsAtFirstDelivery = -1;
    bool finished = false;
    // Has meaning only once finished is true; until then it keeps the Completed default.
    BackgroundStatement::Outcome outcome = BackgroundStatement::Outcome::Completed;
    QString error;
};

// Applies one delivery in the order the dataset needs: statement counts, then fields (which open
// the dataset), then row blocks, and last the end of the fetch.
void Drain(BackgroundStatement& run, Gathered& g, WorkerSession& connection, const QString& sql)
{
    // Everything the run gathered since the previous take comes back as one Delivery, so several
    // signals' worth of rows may arrive at once.
    BackgroundStatement::Delivery d = run.take();
    if (d.statements)
        g.statements = *d.statements;
    if (d.fields)
        g.dataset.beginFetch(nullptr, sql, std::move(*d.fields), g.statements);
    // Each element is one group of sealed blocks, so rowsAtFirstDelivery is set after the first
    // group even when a delivery carries several.
    for (auto& blocks : d.blocks) {
        g.dataset.appendBlocks(std::move(blocks));
        if (g.rowsAtFirstDelivery < 0)
            g.rowsAtFirstDelivery = g.dataset.recordCount();
    }
    if (!d.blocks.empty())
        ++g.deliveriesWithRows;
    if (d.finished) {
        g.finished = true;
        g.outcome = d.outcome;
        g.error = d.error;
        // A run that failed, or produced no result, never opened the dataset, so endFetch is
        // called only on an open one. The decision passed along is what lets canModify be true
        // afterwards.
        if (g.dataset.isOpen())
            g.dataset.endFetch(std::move(d.decision), QString());
    }
}

// Runs `sql` on `connection`; `whenRowsArrive(run, g)` is called each time rows came in.
void RunGathering(WorkerSession& connection, const QString& sql, Gathered& g,
                  const std::function<void(BackgroundStatement&, Gathered&)>& whenRowsArrive = {},
                  int timeoutMs = 60000)
{
    BackgroundStatement run;
    // progressed may be emitted from the worker's thread. With run as the context object, the
    // lambda runs on this thread's event loop, which the QTRY macro below keeps spinning. The
    // connection also dies with run.
    QObject::connect(&run, &BackgroundStatement::progressed, &run, [&] {
        Drain(run, g, connection, sql);
        // The callback fires only after fields have opened the dataset and at least one row is in,
        // never on a delivery of counts alone.
        if (whenRowsArrive && g.dataset.isOpen() && g.dataset.recordCount() > 0)
            whenRowsArrive(run, g);
    });
    run.start(connection.worker(), StatementRequest{sql, {}});
    // On timeout the macro returns from RunGathering at once, and run is destroyed mid-statement.
    QTRY_VERIFY_WITH_TIMEOUT(g.finished, timeoutMs);
    // Waits for the worker to be done with this run before run, and the g captured by the slot, go
    // out of scope.
    run.wait();
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long ResidentKiB(const char* line)
{
    // Read from the Linux proc file system; -1 comes back when the file cannot be opened or the
    // line is absent.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith(line))
            return l.mid(int(std::strlen(line))).trimmed().split(' ').front().toLong();
    return -1;
}

QString Endless(const QString& backend)
{
    // A result that never ends (PostgreSQL sends its rows only when the statement is done, so
    // its endless case is a statement that waits).
    if (backend.startsWith(u"postgres"))
        return QStringLiteral("SELECT pg_sleep(60)");
    if (backend == u"mariadb")
        return QStringLiteral("SELECT SLEEP(60)");
    // The recursive part has no stop condition, so SQLite yields rows for as long as they are
    // fetched, each with a growing number and a text column.
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, 'row ' || x FROM c");
}

}   // namespace

class TestBackgroundStatement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UseSqliteWithoutConnectionLocks();   // as the program runs SQLite
        // One folder is shared by every test; each test uses a database file of its own name
        // inside it.
        m_folder = std::make_unique<TempWorkFolder>();
    }
    // Sets the budget back to 0 after each test, so a budget set by one test does not carry into
    // the next.
    void cleanup() { SetFetchMemoryBudget(0); }

    void rowsArriveInBlocksAndMatchTheSynchronousOpen()
    {
        WorkerSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/rows.db"));
        c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL)");
        // execute returns the affected row count, so the insert of the recursive series from 1 to
        // 50000 must report exactly 50000.
        QCOMPARE(c.execute("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                           "SELECT i, 'name ' || i, i * 0.5 FROM n"),
                 50000);
        Gathered g;
        RunGathering(c, "SELECT * FROM t ORDER BY id", g);
        QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
        QCOMPARE(g.outcome, BackgroundStatement::Outcome::Completed);
        QCOMPARE(g.dataset.recordCount(), 50000);
        QVERIFY(g.rowsAtFirstDelivery > 0);
        // For example, with 1024-row blocks, a first delivery of 2048 rows passes and one of 1500
        // fails.
        QCOMPARE(g.rowsAtFirstDelivery % 1024, 0);   // only whole blocks before the end
        QVERIFY(g.dataset.canModify());               // the write target was decided after the fetch

        Dataset direct;
        QVERIFY(c.query(direct, "SELECT * FROM t ORDER BY id"));
        QCOMPARE(direct.recordCount(), g.dataset.recordCount());
        // The sample rows sit on both sides of the first block boundary (1023 and 1024), in the
        // middle, and on the last row, checked in all three columns.
        for (qint64 r : {0, 1023, 1024, 30000, 49999})
            for (int f = 0; f < 3; ++f)
                QCOMPARE(g.dataset.displayText(r, f), direct.displayText(r, f));
    }

    void stopEndsStatementOrFetch_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << "sqlite";
        // The " executing" suffix chooses a statement that computes for a long time before giving
        // any row, instead of an endless fetch.
        QTest::newRow("sqlite, executing") << "sqlite executing";
        QTest::newRow("sqlite through its driver") << "sqlite-odbc";
        QTest::newRow("postgres") << "postgres";
        QTest::newRow("postgres through its driver") << "postgres-odbc";
        QTest::newRow("mariadb") << "mariadb";
    }
    void stopEndsStatementOrFetch()
    {
        QFETCH(QString, backend);
        REQUIRE_TEST_DATABASE(backend);
        const bool executing = backend.endsWith(u" executing");
        // chop(10) removes the space and the nine letters of "executing", so "sqlite executing"
        // becomes "sqlite".
        if (executing)
            backend.chop(10);
        WorkerSession c;
        c.open(TestDatabaseString(backend, m_folder->dataHome() + "/stop.db"));
        // Counting to 2000000000 keeps SQLite busy inside one step that returns a single row.
        // Without the suffix, the ODBC SQLite case also uses the plain SQLite endless query.
        const QString sql = executing ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                                       "WHERE x < 2000000000) SELECT count(*) FROM c")
                                      : Endless(backend.startsWith(u"sqlite") ? QStringLiteral("sqlite") : backend);
        // Only the plain profiles run the engines of their own; any profile through a driver
        // reports ODBC.
        QCOMPARE(c.worker().engineName(), backend == u"sqlite"     ? QString("SQLite")
                                       : backend == u"postgres" ? QString("PostgreSQL")
                                       : backend == u"mariadb"  ? QString("MariaDB")
                                                                : QString("ODBC"));
        Gathered g;
        QElapsedTimer clock;
        BackgroundStatement run;
        QObject::connect(&run, &BackgroundStatement::progressed, &run, [&] { Drain(run, g, c, sql); });
        run.start(c.worker(), StatementRequest{sql, {}});
        // For a SQLite fetch, the stop must land after rows have already arrived. The servers are
        // given 1.5 s to be inside execution.
        if (backend.startsWith(u"sqlite") && !executing)
            QTRY_VERIFY(g.dataset.recordCount() >= 3000);   // stopped in the middle of a fetch
        else
            QTest::qWait(1500);                             // stopped while the server executes
        clock.start();
        run.stop();
        QTRY_VERIFY_WITH_TIMEOUT(g.finished, 10000);
        run.wait();
        // Shows the elapsed milliseconds on failure. The 5 s limit covers the stop, the worker's
        // return, and the last delivery.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(g.outcome, BackgroundStatement::Outcome::Cancelled);
        // The connection is still usable.
        Dataset after;
        // The stopped statement must leave the session able to run the next one on the same
        // worker.
        QVERIFY(c.query(after, "SELECT 1"));
        QCOMPARE(after.displayText(0, 0), "1");
    }

    void fetchStopsAtTheMemoryBudget()
    {
        WorkerSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/budget.db"));
        // 4 << 20 bytes is a 4 MiB budget.
        SetFetchMemoryBudget(4 << 20);
        Gathered g;
        RunGathering(c, Endless("sqlite"), g);
        QCOMPARE(g.outcome, BackgroundStatement::Outcome::OverBudget);
        // The bounds only show that the fetch got well started and then stopped far short of a
        // million rows.
        QVERIFY(g.dataset.recordCount() > 1000);
        QVERIFY(g.dataset.recordCount() < 1000000);
    }

    // A SELECT of 20,000,000 rows stops at the memory budget on the servers too, and the process
    // holds about the budget then, not the result.
    void largeResultStopsAtTheBudget_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("postgres") << "postgres";
        QTest::newRow("mariadb") << "mariadb";
    }
    void largeResultStopsAtTheBudget()
    {
        QFETCH(QString, backend);
        REQUIRE_TEST_DATABASE(backend);
        WorkerSession c;
        c.open(TestDatabaseString(backend, QString()));
        // 96 << 20 bytes is 96 MiB, which is 98304 KiB once shifted right by 10.
        const std::size_t budget = std::size_t(96) << 20;
        SetFetchMemoryBudget(budget);
        // Taken after login, so the measured growth is the fetch and not the session.
        const long before = ResidentKiB("VmRSS:");
        Gathered g;
        RunGathering(c,
                     backend == u"postgres" ? "SELECT g, 'customer ' || g AS name, g * 0.5 AS amount FROM generate_series(1, 20000000) g"
                                            : "SELECT seq, CONCAT('customer ', seq) AS name, seq * 0.5 AS amount FROM seq_1_to_20000000",
                     g);
        QCOMPARE(g.outcome, BackgroundStatement::Outcome::OverBudget);
        QVERIFY(g.dataset.recordCount() > 100000);
        QVERIFY(g.dataset.recordCount() < 20000000);
        const long held = ResidentKiB("VmRSS:") - before;
        qInfo("%lld rows held in %ld KiB of resident memory (budget %zu KiB)", (long long)g.dataset.recordCount(), held,
              budget >> 10);
#ifndef KESTRINE_SANITIZED
        // The growth in resident memory must stay under 110% of the budget: 98304 * 11 / 10 =
        // 108134 KiB.
        QVERIFY2(held < long(budget >> 10) * 11 / 10, qPrintable(QString::number(held)));
        // The process's peak resident size must stay under 400 MiB, so the result was never held
        // in full even briefly.
        QVERIFY(ResidentKiB("VmHWM:") < 400 * 1024);
#endif
    }

    void failureAndScriptCounts()
    {
        REQUIRE_TEST_PG();
        WorkerSession c;
        c.open(TestPgOdbcString());
        {
            Gathered g;
            // The misspelled keyword makes the server fail the statement. The outcome is Failed
            // with the server's text, and no dataset is ever opened.
            RunGathering(c, "SELEC 1", g);
            QCOMPARE(g.outcome, BackgroundStatement::Outcome::Failed);
            QVERIFY2(g.error.contains("syntax error"), qPrintable(g.error));
            QVERIFY(!g.dataset.isOpen());
        }
        Gathered g;
        RunGathering(c,
                     "CREATE TEMP TABLE bs (i int); INSERT INTO bs VALUES (1), (2), (3); "
                     "UPDATE bs SET i = i + 1 WHERE i > 1; SELECT * FROM bs ORDER BY i",
                     g);
        QCOMPARE(g.outcome, BackgroundStatement::Outcome::Completed);
        // One count per statement of the four-statement script; the CREATE's count, at index 0, is
        // not checked.
        QCOMPARE(g.statements.size(), std::size_t(4));
        QCOMPARE(g.statements[1], (StatementCount{false, 3}));
        // Only the values 2 and 3 are greater than 1, so the UPDATE touches 2 rows; the final
        // SELECT alone carries true.
        QCOMPARE(g.statements[2], (StatementCount{false, 2}));
        QCOMPARE(g.statements[3], (StatementCount{true, 3}));
        QCOMPARE(g.dataset.recordCount(), 3);
        // After the update the rows are 1, 3 and 4, so the third row shows 4.
        QCOMPARE(g.dataset.displayText(2, 0), "4");
    }

    // A fetch held after its first rows (as a result window holds it until they are drawn)
    // waits for its owner, and goes on, or ends, when told to, or when the owner waits for it.
    void heldAfterFirstRows_data()
    {
        QTest::addColumn<QString>("release");
        for (const char* how : {"shown", "stop", "wait"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void heldAfterFirstRows()
    {
        QFETCH(QString, release);
        WorkerSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/held.db"));
        c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
        c.execute("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                  "SELECT i, 'name ' || i FROM n");
        const QString sql = QStringLiteral("SELECT * FROM t ORDER BY id");
        Gathered g;
        BackgroundStatement run;
        // The hold lasts 60 s, longer than the test, so only the release under test can end it.
        run.setHoldAfterFirstRows(true, 60000);   // longer than any test: only a release ends it
        QObject::connect(&run, &BackgroundStatement::progressed, &run, [&] { Drain(run, g, c, sql); });
        run.start(c.worker(), StatementRequest{sql, {}});
        QTRY_VERIFY(g.dataset.isOpen() && g.dataset.recordCount() > 0);
        // Exactly one block arrives before the hold takes effect.
        QCOMPARE(g.dataset.recordCount(), 1024);
        QTest::qWait(200);
        // After 200 ms the worker has still fetched only that block, which shows it is waiting.
        QCOMPARE(run.rowsFetched(), 1024);   // held
        QElapsedTimer clock;
        clock.start();
        if (release == u"shown") {
            run.firstRowsShown();
            QTRY_VERIFY_WITH_TIMEOUT(g.finished, 10000);
            QCOMPARE(g.outcome, BackgroundStatement::Outcome::Completed);
            QCOMPARE(g.dataset.recordCount(), 5000);
        } else if (release == u"stop") {
            run.stop();
            QTRY_VERIFY_WITH_TIMEOUT(g.finished, 10000);
            QCOMPARE(g.outcome, BackgroundStatement::Outcome::Cancelled);
            QCOMPARE(g.dataset.recordCount(), 1024);
        } else {
            // wait releases the hold and returns once the fetch is done, without the event loop
            // running. The last delivery is therefore still pending, and Drain is called by hand.
            run.wait();
            Drain(run, g, c, sql);
            QVERIFY(g.finished);
            QCOMPARE(g.dataset.recordCount(), 5000);
        }
        QVERIFY(clock.elapsed() < 10000);
        // The extra wait is needed in the shown and stop branches, so run's worker is done before
        // the locals it writes to go away.
        run.wait();
    }

    void destroyedWhileFetchingEndsItsWorker()
    {
        WorkerSession c;
        c.open(NewSqliteFile(m_folder->dataHome() + "/destroy.db"));
        QElapsedTimer clock;
        {
            BackgroundStatement run;
            QSignalSpy arrived(&run, &BackgroundStatement::progressed);
            // The endless query keeps the worker fetching until run is destroyed.
            run.start(c.worker(), StatementRequest{Endless("sqlite"), {}});
            QTRY_VERIFY(arrived.count() > 0);
            // The clock starts just before the closing brace destroys run, which must end its
            // endless fetch.
            clock.start();
        }
        QVERIFY(clock.elapsed() < 3000);
        Dataset after;
        // The worker is free again after the destroyed run, and takes the next statement.
        QVERIFY(c.query(after, "SELECT 2"));
    }

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

#include "common/TestMain.h"
KESTRINE_TEST(TestBackgroundStatement)
#include "tst_backgroundstatement.moc"
