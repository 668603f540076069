#pragma once
// What a result window does, without a widget: its session (on a worker of its own), the
// statement it runs and the rows it fetches, cancel, the writes of edited records (queued, one on
// its way at a time), the field structure, and the texts the window shows for it.
// The window presents it: it shows the dataset, passes the user's commands on and repaints what
// the signals name. Every database call runs on the session's worker; nothing here waits for one
// (but the wait...() calls that tests and shutdown use).
#include "db/ConnectionProfile.h"
#include "dataset/Dataset.h"
#include "db/FieldStructure.h"
#include "execution/BackgroundStatement.h"

#include <QTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Session;
class SessionWorker;
struct SchemaObject;

class ResultController : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Connecting, GaveUp, Running, Stopping, Fetching, Ended };
    using Outcome = BackgroundStatement::Outcome;

    explicit ResultController(QObject* parent = nullptr);
    ~ResultController() override;

    // --- the session ---
    // Logs the session in for this profile (replacing the one it had), then runs `sql` when it
    // is not empty. A login can be given up with stop(); a failed one is shown with the reason.
    void connectAndRun(const ConnectionProfile& profile, const QString& sql);
    [[nodiscard]] const ConnectionProfile& profile() const { return m_profile; }
    [[nodiscard]] const QString& connectionString() const { return m_profile.connectionString; }
    // Whether a transaction is open on the window's session (begun in SQL or by the window), and
    // the status text that says so ("Transaction open: 3 statements, 12 rows changed, since
    // 14:02:11"); empty when none is.
    [[nodiscard]] bool transactionOpen() const { return m_transactionOpen; }
    [[nodiscard]] QString transactionText() const;
    // Commits or rolls back the session's open transaction; `done` gets the database's refusal
    // (empty when it ended as asked). The state is asked of the session afterwards either way.
    void endTransaction(bool commit, std::function<void(const QString& error)> done);
    // Whether connectAndRun() with this profile would go on with the window's session (same
    // connection and settings), keeping what it holds.
    [[nodiscard]] bool keepsSession(const ConnectionProfile& profile) const;
    // Manual commit mode: the window's first statement or grid write begins a transaction that
    // stays open until Commit or Roll Back. Starts as the saved connection's setting.
    [[nodiscard]] bool manualCommit() const { return m_manualCommit; }
    void setManualCommit(bool manual) { m_manualCommit = manual; }
    [[nodiscard]] bool usesOdbcDriver() const { return m_profile.settings.useOdbcDriver; }
    [[nodiscard]] const ConnectionSettings& connectionSettings() const { return m_profile.settings; }
    // "SQLite", "PostgreSQL", "MariaDB", "ODBC": of the statement running or last run.
    [[nodiscard]] const QString& engineName() const { return m_engineName; }

    // --- statements ---
    // Closes the result and runs the statement: rows arrive as they are fetched (signals below),
    // the end says how it went. Throws while the window is busy.
    // `ownRead`: a query the program runs again by itself (after a rollback), which in manual
    // commit mode begins no transaction.
    void run(const QString& sql, bool ownRead = false);
    [[nodiscard]] bool isBusy() const { return m_running; }
    // The statement is still at work on the session's worker (its last rows may wait to be taken).
    [[nodiscard]] bool statementRunning() const { return m_run->isRunning(); }
    void requireIdle() const;
    // Stops what runs: a login is given up, a statement cancelled (the rows so far stay).
    void stop();
    // Runs `action` now, or when the statement has ended; a later one with the same key
    // replaces a waiting one.
    void afterStatement(const QString& key, const QString& what, std::function<void()> action);
    // Hold the fetch after a result's first rows until firstRowsShown() (they draw sooner).
    void setHoldAfterFirstRows(bool hold);
    void firstRowsShown();
    [[nodiscard]] const QString& commandText() const { return m_sql; }
    [[nodiscard]] bool returnedRows() const { return m_result.isOpen(); }
    [[nodiscard]] Dataset& result() { return m_result; }
    [[nodiscard]] const Dataset& result() const { return m_result; }
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    // What the status bar says of the window: the engine, then how the statement went.
    [[nodiscard]] QString stateText() const;

    // --- writes of edited records ---
    // Writes the current record's pending change, after those queued before it. The record shows
    // its new values and that they are being saved. A refused write brings its typed values back
    // into edit state with the database's message (writeFailed); the writes queued after it are
    // not made (their records get their old values back, and the message says how many).
    void post();
    // Deletes the current record (after the writes queued before it).
    void deleteCurrentRecord();
    // Gives up the pending change of the current record; one set aside while a refused write was
    // fixed is taken up again.
    void cancelEdit();
    // Whether `record` may be edited now; `why` says why not (it is being saved, or another
    // record's refused change is to be fixed or given up first).
    [[nodiscard]] bool canEdit(qint64 record, QString* why) const;
    [[nodiscard]] bool writeOnItsWay() const { return m_inFlight.has_value() || !m_queue.empty(); }
    // Gives up the writes on their way (the window closes): the database is asked to stop the
    // running one, and their records keep their old values.
    void giveUpWrite();

    // --- the field structure ---
    // Read on the session's worker; structureReady() hands it over.
    void loadStructure(const SchemaObject& object);
    void loadStructureFromSystemTables(const QString& objectName);

    // --- other work on the session ---
    // Runs `work` on the session's worker after what is queued there (null when there is no
    // session), then `done` on this thread.
    void runOnSession(std::function<void(Session* session)> work, std::function<void()> done);

    // --- for tests and shutdown ---
    void waitForStatement();
    void waitForIdle();

signals:
    void stateChanged();
    void busyChanged(bool busy);
    // A statement ended; `failed` when the database refused it.
    void statementEnded(bool failed);
    // A transaction opened or ended on the session, or one open took another statement.
    void transactionChanged();
    // The result in the window is a new one (or none): views start again.
    void resultReplaced();
    // Rows are about to be appended to the result, and were appended.
    void rowsAboutToBeAppended(qint64 count);
    void rowsAppended();
    // The first rows of a result arrived (the window sizes its columns, then firstRowsShown()).
    void firstRowsArrived();
    // The fetch ended: what the result is (read-only or not, incomplete) is known now.
    void fetchEnded();
    // Text for the output pane, newest first.
    void output(const QString& text);
    // A record's values or state changed (saved, refused, waiting).
    void recordChanged(qint64 record);
    // The record count changed (a record was deleted).
    void recordsChanged();
    // A write was refused: the cursor goes back to the record, the message is shown.
    void writeFailed(qint64 record, const QString& message);
    void structureReady(const StructureRows& rows);
    // Every statement the session ran, for the SQL log.
    void statementRan(const QString& text);

private:
    struct Deferred {
        QString key;
        std::function<void()> action;
    };
    void startStatement(const QString& sql, bool ownRead = false);
    // Closes the result and forgets its writes.
    void closeResult();
    void loginEnded(const QString& error);
    void takeDelivery();
    void endRun(bool failed);
    void setPhase(Phase phase);
    void enqueue(RecordWrite write);
    void startNextWrite();
    void writeEnded(const RecordWrite& write, const RecordWriteResult& result);
    void resumeAfterFailure();
    [[nodiscard]] qint64 recordOf(std::int64_t storageRow) const;

    SessionWorker* m_worker;
    BackgroundStatement* m_run;
    Dataset m_result;
    ConnectionProfile m_profile;
    QString m_sql;
    // The result of the statement before this one, shown until this one replaces it: a
    // statement that fails leaves it in place (with its text).
    bool m_showingPrevious = false;
    QString m_previousSql;
    QString m_sqlAfterLogin;
    QString m_engineName;
    Phase m_phase = Phase::Idle;
    Outcome m_outcome = Outcome::Completed;
    qint64 m_milliseconds = 0;
    QString m_waitingFor;
    bool m_running = false;
    bool m_firstRows = false;
    std::vector<StatementCount> m_statements;
    // The session's transaction as asked after every statement.
    bool m_transactionOpen = false;
    bool m_manualCommit = false;
    int m_transactionStatements = 0;
    qint64 m_transactionRows = 0;
    QTime m_transactionSince;
    void checkTransaction(const QString& sql, qint64 changedRows);
    QElapsedTimer m_progressShown;
    QTimer m_poll;
    QList<Deferred> m_deferred;

    // The write on its way, those queued behind it, and a pending change set aside while a
    // refused write is fixed.
    std::optional<RecordWrite> m_inFlight;
    std::deque<RecordWrite> m_queue;
    std::optional<Dataset::SuspendedEdit> m_setAside;
    std::int64_t m_refusedRow = -1;   // a record whose write was refused, until fixed or given up
};
