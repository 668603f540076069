// Logins off the interface thread: a login with work done on its session on a thread of its own,
// and a session's worker running its jobs one at a time on one thread; a login given up on frees
// its owner at once and ends by itself at the login timeout.
#include "common/TestSupport.h"
#include "base/AppError.h"
#include "db/Session.h"
#include "execution/BackgroundLogin.h"
#include "execution/SessionWorker.h"

#include <thread>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>


class TestBackgroundLogin : public QObject {
    Q_OBJECT
private slots:
    void workRunsOnTheLoginsOwnThread()
    {
        TempWorkFolder folder;
        const QString cs = NewSqliteFile(folder.dataHome() + "/login.db");
        {
            TestSession setup;
            setup.open(cs);
            setup.execute("CREATE TABLE listed (i INTEGER)");
        }
        BackgroundLogin login;
        QSignalSpy finished(&login, &BackgroundLogin::finished);
        auto names = std::make_shared<QStringList>();
        auto thread = std::make_shared<std::thread::id>();
        login.start(cs, [names, thread](Session& c) {
            *thread = std::this_thread::get_id();
            for (const SchemaRow& row : c.tables())
                *names << row.name;
        });
        QVERIFY(login.isRunning());
        QVERIFY(finished.wait(10000));
        QVERIFY(!login.isRunning());
        QVERIFY(login.succeeded());
        QCOMPARE(*names, QStringList({"listed"}));
        QVERIFY(*thread != std::this_thread::get_id());
    }

    void workerRunsJobsInOrderOnOneThread()
    {
        TempWorkFolder folder;
        const QString cs = NewSqliteFile(folder.dataHome() + "/worker.db");
        SessionWorker worker;
        QString loginError = QStringLiteral("not called");
        worker.login(cs, false, [&](const QString& error) { loginError = error; });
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

        worker.login("Driver={No Such Driver};Database=x;", false, [&](const QString& error) { loginError = error; });
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 10000);
        QVERIFY(!loginError.isEmpty());
        QVERIFY(!worker.hasSession());
    }

    void failureIsReported()
    {
        BackgroundLogin login;
        QSignalSpy finished(&login, &BackgroundLogin::finished);
        login.start("Driver={No Such Driver};Database=x;");
        QVERIFY(finished.wait(10000));
        QVERIFY(!login.succeeded());
        QVERIFY(!login.error().isEmpty());
    }

    void abandonedLoginFreesItsOwnerAndEndsByItself()
    {
        SilentServer silent;
        QElapsedTimer clock;
        {
            BackgroundLogin login;
            QSignalSpy finished(&login, &BackgroundLogin::finished);
            login.start(silent.connectionString(2));
            QTest::qWait(300);
            QVERIFY(login.isRunning());
            clock.start();
            login.abandon();
            QVERIFY(!login.isRunning());
            QVERIFY(clock.elapsed() < 50);
            QVERIFY(!BackgroundLogin::waitForAbandoned(200));   // still inside the driver
            QTest::qWait(100);
            QCOMPARE(finished.count(), 0);
        }
        // The worker ends at the two-second login timeout (well before the cap).
        QVERIFY(BackgroundLogin::waitForAbandoned(10000));
        // A session's worker given up on inside a login is free at once, and can log in again.
        {
            SessionWorker worker;
            bool called = false;
            worker.login(silent.connectionString(2), false, [&](const QString&) { called = true; });
            QTest::qWait(300);
            clock.restart();
            worker.abandon();
            QVERIFY(clock.elapsed() < 50);
            QVERIFY(!worker.busy());
            QTest::qWait(100);
            QVERIFY(!called);
        }
        QVERIFY(SessionWorker::waitForAbandoned(10000));
        // The owner going away while a login runs is the same.
        {
            BackgroundLogin login;
            login.start(silent.connectionString(1));
        }
        QVERIFY(BackgroundLogin::waitForAbandoned(10000));
    }
};

QTEST_GUILESS_MAIN(TestBackgroundLogin)
#include "tst_backgroundlogin.moc"
