// A result window's controller without any widget: statements and their rows, and the writes of
// edited records, which run on the session's worker while the calling thread goes on (queued one
// after another; a refused one comes back into edit state and the ones behind it are not made).
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "workspace/ResultController.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

class TestResultController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");
    }
    void init()
    {
        m_path = m_folder->dataHome() + "/controller.db";
        m_string = NewSqliteFile(m_path) + "Timeout=3000;";
        TestSession c;
        c.open(m_string);
        c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT CHECK (v <> 'refused'))");
        c.execute("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    }

    void statementDeliversRowsAndEnds()
    {
        ResultController c;
        QSignalSpy replaced(&c, &ResultController::resultReplaced);
        QSignalSpy appended(&c, &ResultController::rowsAppended);
        QSignalSpy ended(&c, &ResultController::statementEnded);
        QSignalSpy output(&c, &ResultController::output);
        QSignalSpy ran(&c, &ResultController::statementRan);
        c.connectAndRun(ProfileOfString(m_string), "SELECT * FROM t ORDER BY id");
        QVERIFY(c.isBusy());
        QVERIFY_THROWS_EXCEPTION(AppError, c.run("SELECT 1"));
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.front().front().toBool(), false);
        QVERIFY(replaced.count() >= 1);
        QVERIFY(appended.count() >= 1);
        QCOMPARE(c.result().recordCount(), 3);
        QVERIFY(c.result().canModify());
        QCOMPARE(c.engineName(), QString("SQLite"));
        QVERIFY2(c.stateText().startsWith("SQLite: 3 rows, completed in"), qPrintable(c.stateText()));
        QVERIFY(output.front().front().toString().startsWith("SELECT * FROM t ORDER BY id"));
        QCOMPARE(ran.count(), 1);

        // A refused statement: its message, and the result before it stays with its statement;
        // it cannot be edited while a statement runs that may replace it.
        PromptRecorder prompts;
        replaced.clear();
        c.run("SELECT * FROM t WHERE nosuch = 1");
        QString why;
        QVERIFY(!c.canEdit(0, &why));
        QVERIFY2(why.contains("running"), qPrintable(why));
        c.waitForStatement();
        QCOMPARE(c.outcome(), ResultController::Outcome::Failed);
        QCOMPARE(prompts.texts(PromptKind::Warning).size(), 1);
        QVERIFY(prompts.texts(PromptKind::Warning).front().contains("nosuch"));
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(c.result().recordCount(), 3);
        QCOMPARE(c.commandText(), QString("SELECT * FROM t ORDER BY id"));
        QVERIFY(c.canEdit(0, nullptr));
        QVERIFY2(c.stateText().contains("the result of the one before is still shown"), qPrintable(c.stateText()));
        QVERIFY(output.back().front().toString().startsWith("SELECT * FROM t WHERE nosuch = 1"));

        // A statement without rows replaces it; a failing one after that leaves nothing.
        c.run("UPDATE t SET v = v");
        c.waitForStatement();
        QVERIFY(!c.result().isOpen());
        QVERIFY2(c.stateText().contains("3 rows affected"), qPrintable(c.stateText()));
        c.run("SELEC 1");
        c.waitForStatement();
        QCOMPARE(c.outcome(), ResultController::Outcome::Failed);
        QVERIFY(!c.result().isOpen());
        QCOMPARE(c.stateText(), QString("The statement failed."));
    }

    // Writes are queued on the worker; the calling thread does not wait for them.
    void writesRunBehindOneAnother()
    {
        ResultController c;
        c.connectAndRun(ProfileOfString(m_string), "SELECT * FROM t ORDER BY id");
        c.waitForStatement();
        Dataset& d = c.result();
        for (int record = 0; record < 3; ++record) {
            d.moveTo(record);
            d.setFieldText(1, QStringLiteral("edited %1").arg(record));
            c.post();
        }
        QVERIFY(c.writeOnItsWay());
        QVERIFY(d.isSaving(2));
        QString why;
        QVERIFY(!c.canEdit(2, &why));
        QVERIFY2(why.contains("being saved"), qPrintable(why));
        QCOMPARE(d.displayText(2, 1), QString("edited 2"));   // shown while on its way
        c.waitForIdle();
        QVERIFY(!c.writeOnItsWay());
        QVERIFY(c.canEdit(2, nullptr));
        TestSession check;
        check.open(m_string);
        Dataset db;
        QVERIFY(Query(db, check, "SELECT v FROM t ORDER BY id"));
        QCOMPARE(DatasetCells(db), QString("edited 0\nedited 1\nedited 2"));
    }

    // A refused write comes back into edit state with the typed value; the writes behind it are
    // not made and their records show their old values again; a change typed meanwhile waits.
    void refusedWriteStopsTheQueue()
    {
        ResultController c;
        PromptRecorder prompts;
        c.connectAndRun(ProfileOfString(m_string), "SELECT * FROM t ORDER BY id");
        c.waitForStatement();
        Dataset& d = c.result();
        QSignalSpy failed(&c, &ResultController::writeFailed);
        d.moveTo(0);
        d.setFieldText(1, "refused");
        c.post();
        d.moveTo(1);
        d.setFieldText(1, "behind");
        c.post();
        d.moveTo(2);
        d.setFieldText(1, "typed meanwhile");   // pending, not yet posted
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 1, 10000);
        QCOMPARE(failed.front().at(0).toLongLong(), 0);
        QVERIFY2(failed.front().at(1).toString().contains("1 more changes"), qPrintable(failed.front().at(1).toString()));
        QCOMPARE(d.state(), Dataset::State::Edit);
        QCOMPARE(d.recNo(), 1);
        QCOMPARE(d.editText(1), QString("refused"));    // the typed value, to be fixed
        QCOMPARE(d.displayText(1, 1), QString("b"));     // not written: the old value again
        QCOMPARE(prompts.texts(PromptKind::Warning).size(), 1);
        // Fixed: written, and the change set aside comes back.
        d.setFieldText(1, "fixed");
        c.post();
        c.waitForIdle();
        QCOMPARE(d.state(), Dataset::State::Edit);
        QCOMPARE(d.recNo(), 3);
        QCOMPARE(d.editText(1), QString("typed meanwhile"));
        c.post();
        c.waitForIdle();
        TestSession check;
        check.open(m_string);
        Dataset db;
        QVERIFY(Query(db, check, "SELECT v FROM t ORDER BY id"));
        QCOMPARE(DatasetCells(db), QString("fixed\nb\ntyped meanwhile"));
    }

    // Another program holds the database: the write waits on the worker for the lock, and the
    // calling thread's event loop keeps running meanwhile.
    void theCallingThreadDoesNotWait()
    {
        ResultController c;
        c.connectAndRun(ProfileOfString(m_string), "SELECT * FROM t ORDER BY id");
        c.waitForStatement();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(m_path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QTimer::singleShot(800, [other] {
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        Dataset& d = c.result();
        d.moveTo(0);
        d.setFieldText(1, "after the lock");
        QElapsedTimer clock;
        clock.start();
        c.post();
        QVERIFY(clock.elapsed() < 100);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        c.waitForIdle();
        QVERIFY(clock.elapsed() >= 700);
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(d.displayText(0, 1), QString("after the lock"));
        QVERIFY(!d.isSaving(0));
    }

    void deletesAreQueuedToo()
    {
        ResultController c;
        c.connectAndRun(ProfileOfString(m_string), "SELECT * FROM t ORDER BY id");
        c.waitForStatement();
        QSignalSpy changed(&c, &ResultController::recordsChanged);
        c.result().moveTo(1);
        c.deleteCurrentRecord();
        QCOMPARE(c.result().recordCount(), 3);   // gone when the database has deleted it
        c.waitForIdle();
        QCOMPARE(c.result().recordCount(), 2);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(DatasetCells(c.result()), QString("1|a\n3|c"));
    }

private:
    std::unique_ptr<TempWorkFolder> m_folder;
    QString m_path;
    QString m_string;
};

#include "common/TestMain.h"
KESTRINE_TEST(TestResultController)
#include "tst_resultcontroller.moc"
