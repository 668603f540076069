// Logins on a worker thread: the open connection is handed over with the work done on it; a
// login given up on frees its owner at once and ends by itself at the login timeout.
#include "common/TestSupport.h"
#include "db/Connection.h"
#include "execution/BackgroundLogin.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A server that accepts connections and never answers.
struct SilentServer {
    int socket = -1;
    quint16 port = 0;
    SilentServer()
    {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket, 4) != 0
            || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no silent server");
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket); }
    [[nodiscard]] QString connectionString(int timeout) const
    {
        return QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1:%1;location=x;User ID=u;"
                              "password=p;timeout=%2;")
            .arg(port)
            .arg(timeout);
    }
};
}   // namespace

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
