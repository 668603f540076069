// Logins on a worker thread: the open connection is handed over with the work done on it; a
// login given up on frees its owner at once and ends by itself at the login timeout.
#include "common/TestSupport.h"
#include "db/Connection.h"
#include "execution/BackgroundLogin.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>


class TestBackgroundLogin : public QObject {
    Q_OBJECT
private slots:
    void openConnectionAndWorkAreHandedOver()
    {
        TempWorkFolder folder;
        const QString cs = NewSqliteFile(folder.dataHome() + "/login.db");
        {
            Connection setup;
            setup.open(cs);
            setup.execute("CREATE TABLE listed (i INTEGER)");
        }
        BackgroundLogin login;
        QSignalSpy finished(&login, &BackgroundLogin::finished);
        auto names = std::make_shared<QStringList>();
        login.start(cs, [names](Connection& c) {
            for (const SchemaRow& row : c.tablesSchema())
                *names << row.name;
        });
        QVERIFY(login.isRunning());
        QVERIFY(finished.wait(10000));
        QVERIFY(!login.isRunning());
        std::unique_ptr<Connection> opened = login.takeConnection();
        QVERIFY(opened && opened->isOpen());
        QCOMPARE(*names, QStringList({"listed"}));
        Connection mine;
        mine.takeFrom(*opened);
        QVERIFY(mine.isOpen() && !opened->isOpen());
        QCOMPARE(mine.execute("INSERT INTO listed VALUES (1)"), 1);
    }

    void failureIsReported()
    {
        BackgroundLogin login;
        QSignalSpy finished(&login, &BackgroundLogin::finished);
        login.start("Driver={No Such Driver};Database=x;");
        QVERIFY(finished.wait(10000));
        QVERIFY(!login.takeConnection());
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
