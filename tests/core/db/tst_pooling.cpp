// With the driver manager's connection pooling on (odbcinst.ini read through ODBCSYSINI), a
// connection handed out again from the pool still keeps an edit inside the user's transaction
// theirs: their ROLLBACK undoes it. The pool is set up before this process's first ODBC call.
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "dataset/Dataset.h"
#include "db/Session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPooling : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");
        QFile system("/etc/odbcinst.ini");
        QVERIFY(system.open(QIODevice::ReadOnly));
        QByteArray text = system.readAll();
        text.replace("[PostgreSQL Unicode]", "[PostgreSQL Unicode]\nCPTimeout=120\nCPReuse=");
        text = "[ODBC]\nPooling=Yes\n\n" + text;
        QFile pooled(m_config.filePath("odbcinst.ini"));
        QVERIFY(pooled.open(QIODevice::WriteOnly));
        pooled.write(text);
        pooled.close();
        qputenv("ODBCSYSINI", QFile::encodeName(m_config.path()));
    }

    void editInsideTheUsersTransactionIsUndoneByTheirRollback()
    {
        REQUIRE_TEST_PG();
        const QString viaDriver = ThroughTheDriver(TestPgOdbcString());
        TestSession check;
        check.open(TestPgOdbcString());
        check.execute("DROP TABLE IF EXISTS pooled");
        check.execute("CREATE TABLE pooled (id int PRIMARY KEY, v text)");
        check.execute("INSERT INTO pooled VALUES (1, 'before')");
        {
            // Into the pool, and out of it again below.
            TestSession first;
            first.open(viaDriver);
            QCOMPARE(first->engineName(), QString("ODBC"));
            first.execute("SELECT 1");
        }
        TestSession c;
        c.open(viaDriver);
        c.execute("BEGIN");
        QVERIFY(c->transactionOpen());
        Dataset d;
        QVERIFY(Query(d, c, "SELECT * FROM pooled"));
        d.setFieldText(1, "edited");
        d.post();
        QVERIFY(c->transactionOpen());
        Dataset seen;
        QVERIFY(Query(seen, check, "SELECT v FROM pooled"));
        QCOMPARE(DatasetCells(seen), "before");   // not committed by the write
        c.execute("ROLLBACK");
        QVERIFY(Query(seen, check, "SELECT v FROM pooled"));
        QCOMPARE(DatasetCells(seen), "before");
        check.execute("DROP TABLE pooled");
    }

private:
    QTemporaryDir m_config;
    std::unique_ptr<TempWorkFolder> m_folder;
};

#include "common/TestMain.h"
KESTRINE_TEST(TestPooling)
#include "tst_pooling.moc"
