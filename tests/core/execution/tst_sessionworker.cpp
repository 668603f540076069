// Work off the interface thread: a session's worker runs its jobs one at a time on one thread;
// a login with work done on the new session; a worker given up on inside a login frees its owner
// at once; a task worker for work without a session; and closing the program stops every worker,
// a running statement included, within a bounded time.
#include "common/TestSupport.h"
#include "base/AppError.h"
#include "db/Session.h"
#include "execution/SessionWorker.h"
#include "execution/TaskWorker.h"
#include "execution/WorkerRegistry.h"

#include <thread>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

class TestSessionWorker : public QObject {
    Q_OBJECT
private slots:
    void workerRunsJobsInOrderOnOneThread()
    {
        TempWorkFolder folder;
        const QString cs = NewSqliteFile(folder.dataHome() + "/worker.db");
        SessionWorker worker;
        QString loginError = QStringLiteral("not called");
        worker.login(ProfileOfString(cs), [&](const QString& error) { loginError = error; });
        std::vector<std::thread::id> threads;
        QStringList order;
        worker.post([&](Session* s) {
            threads.push_back(std::this_thread::get_id());
            s->execute("CREATE TABLE t (i INTEGER)");
        }, [&] { order << "create"; });
        for (int i = 0; i < 3; ++i)
            worker.post([&, i](Session* s) {
                threads.push_back(std::this_thread::get_id());
                s->execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i));
            }, [&, i] { order << QString::number(i); });
        QVERIFY(worker.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
        QCOMPARE(loginError, QString());
        QCOMPARE(order, QStringList({"create", "0", "1", "2"}));
        QCOMPARE(worker.engineName(), QString("SQLite"));
        QCOMPARE(threads.size(), std::size_t(4));
        for (const std::thread::id& t : threads)
            QVERIFY(t == threads.front() && t != std::this_thread::get_id());
        qint64 rows = 0;
        worker.call([&](Session* s) { rows = s->execute("UPDATE t SET i = i + 1"); });
        QCOMPARE(rows, 3);
        // A failure inside a waited-for job comes back to the caller.
        QVERIFY_THROWS_EXCEPTION(AppError, worker.call([](Session* s) { s->execute("SELECT * FROM nowhere"); }));

        worker.login(ProfileOfString("Driver={No Such Driver};Database=x;"), [&](const QString& error) { loginError = error; });
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
        QVERIFY(!loginError.isEmpty());
        QVERIFY(!worker.hasSession());
    }

    // loginAndRun: the work runs on the new session on the worker's thread; what it throws, or
    // why the login failed, comes back as the error.
    void workRunsOnTheNewSession()
    {
        TempWorkFolder folder;
        const QString cs = NewSqliteFile(folder.dataHome() + "/login.db");
        {
            TestSession setup;
            setup.open(cs);
            setup.execute("CREATE TABLE listed (i INTEGER)");
        }
        SessionWorker worker;
        QStringList names;
        std::thread::id thread;
        QString error = QStringLiteral("not called");
        worker.loginAndRun(
            ProfileOfString(cs),
            [&](Session* c) {
                thread = std::this_thread::get_id();
                for (const SchemaRow& row : c->tables())
                    names << row.name;
            },
            [&](const QString& e) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
        QCOMPARE(error, QString());
        QCOMPARE(names, QStringList({"listed"}));
        QVERIFY(thread != std::this_thread::get_id());

        worker.loginAndRun(ProfileOfString(cs), [](Session* c) { c->execute("SELECT * FROM nowhere"); },
                           [&](const QString& e) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
        QVERIFY(error.contains("nowhere"));
        worker.loginAndRun(ProfileOfString("Driver={No Such Driver};Database=x;"), [](Session*) {},
                           [&](const QString& e) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
        QVERIFY(!error.isEmpty());
    }

    void abandonedLoginFreesItsOwner()
    {
        SilentServer silent;
        QElapsedTimer clock;
        {
            SessionWorker worker;
            bool called = false;
            worker.login(ProfileOfString(silent.connectionString(2)), [&](const QString&) { called = true; });
            QTest::qWait(300);
            clock.start();
            worker.abandon();
            QVERIFY(clock.elapsed() < 50);
            QVERIFY(!worker.busy());
            QTest::qWait(100);
            QVERIFY(!called);
        }
        // It ends at the two-second login timeout (well before the cap).
        QVERIFY(WorkerRegistry::waitForLetGo(10000));
    }

    void taskWorkerRunsOffTheInterfaceThread()
    {
        TaskWorker worker;
        std::thread::id thread;
        std::atomic<bool> stopped{false};
        bool done = false;
        worker.post([&](const std::atomic<bool>&) { thread = std::this_thread::get_id(); }, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(thread != std::this_thread::get_id());
        // stop() reaches the running job through its flag.
        std::atomic<bool> running{false};
        worker.post([&](const std::atomic<bool>& stop) {
            running = true;
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stopped = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(running.load(), 10000);
        worker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(stopped.load(), 10000);
    }

    // What closing the program does: every worker is stopped and waited for; a statement that
    // would run for a minute is cancelled.
    void stoppingAllEndsRunningStatements_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
        QTest::newRow("mariadb") << "mariadb";
    }
    void stoppingAllEndsRunningStatements()
    {
        QFETCH(QString, engine);
        REQUIRE_TEST_DATABASE(engine);
        TempWorkFolder folder;
        const QString cs = TestDatabaseString(engine, folder.dataHome() + "/long.db");
        QVERIFY(WorkerRegistry::waitForLetGo(10000));
        const QString minute = engine == "postgres"  ? "SELECT pg_sleep(60)"
                               : engine == "mariadb" ? "SELECT SLEEP(60)"
                                                     : "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) "
                                                       "SELECT count(*) FROM c";
        auto worker = std::make_unique<SessionWorker>();
        TaskWorker task;
        task.post([](const std::atomic<bool>& stop) {
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        std::atomic<bool> started{false};
        worker->loginAndRun(
            ProfileOfString(cs),
            [&](Session* s) {
                started = true;
                s->execute(minute);
            },
            {});
        QTRY_VERIFY_WITH_TIMEOUT(started.load(), 20000);
        QTest::qWait(200);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(WorkerRegistry::stopAll(3000));
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(WorkerRegistry::running(), 0);
    }
};

#include "common/TestMain.h"
KESTRINE_TEST(TestSessionWorker)
#include "tst_sessionworker.moc"
