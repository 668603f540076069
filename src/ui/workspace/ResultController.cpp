/*
 * Runs a result window's statements and record writes on one SessionWorker and keeps the status
 * that the window shows. connectAndRun logs in unless the window's session can be reused, and
 * startStatement hands the SQL to a BackgroundStatement. Its results are collected piece by piece
 * by takeDelivery, fed by a progress signal and a poll timer, until endRun checks the transaction
 * and runs the actions that waited for the statement. Edited records become RecordWrites, queued
 * in m_queue and run one at a time (m_inFlight) on the same worker. A refused write drops the rest
 * of the queue and sets aside an edit being typed until the refused one is fixed or given up.
 */
#include "workspace/ResultController.h"

#include "guard/StatementClassifier.h"

#include "base/AppError.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "execution/MemoryBudget.h"
#include "execution/SessionWorker.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// One line per statement of a script: what each did, in order. Nothing for a single statement
// (its total says it all).
QString StatementCountLines(const Dataset& d)
{
    // Example: a script of UPDATE, SELECT and SELECT, with its result open, gives shown = 2.
    // Statement 3 is marked as the result shown, and statement 2 as returning rows that are not
    // shown. A row count below 0 prints as "?".
    const std::vector<StatementCount>& statements = d.statements();
    if (statements.size() < 2)
        return {};
    // Starting at size() means no line is marked as shown when no result is open.
    std::size_t shown = statements.size();
    if (d.isOpen())
        for (std::size_t i = 0; i < statements.size(); ++i)
            if (statements[i].returnedRows)
                shown = i;
    QString out;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const StatementCount& s = statements[i];
        const QString rows = s.rows < 0 ? QStringLiteral("?") : QString::number(s.rows);
        out += QStringLiteral("\r\n-- ");
        if (i == shown)
            out += OwnText("statement %1: the result shown", "第 %1 条语句：显示的结果").arg(i + 1);
        else if (s.returnedRows)
            out += OwnText("statement %1: %2 rows returned (not shown: a later statement's result is)",
                           "第 %1 条语句：返回了 %2 行（未显示：显示的是后面语句的结果）")
                       .arg(i + 1)
                       .arg(rows);
        else
            out += OwnText("statement %1: %2 rows affected", "第 %1 条语句：影响了 %2 行").arg(i + 1).arg(rows);
    }
    return out;
}
}   // namespace

ResultController::ResultController(QObject* parent)
    : QObject(parent),
      m_worker(new SessionWorker(this)),
      m_run(new BackgroundStatement(this))
{
    // Deliveries arrive both on the progress signal and every kNoticeIntervalMs from the timer;
    // takeDelivery ignores empty ones.
    connect(m_run, &BackgroundStatement::progressed, this, [this] { takeDelivery(); });
    m_poll.setInterval(BackgroundStatement::kNoticeIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { takeDelivery(); });
}

ResultController::~ResultController()
{
    // The statement delivers into this object: it is stopped and let go first.
    m_run->stop();
    // The pointer is nulled after deletion, which keeps the QObject parent from deleting the
    // statement a second time.
    delete m_run;
    m_run = nullptr;
}

void ResultController::setPhase(Phase phase)
{
    m_phase = phase;
    emit stateChanged();
}

void ResultController::requireIdle() const
{
    if (m_running)
        throw AppError(OwnText("This window is still running a statement. Stop it first (Esc), or run the new one "
                               "in a new window.",
                               "本窗口仍在执行语句。请先停止它（Esc），或在新窗口中执行。"));
}

void ResultController::connectAndRun(const ConnectionProfile& profile, const QString& sql)
{
    // Only one statement runs per window; while one is running, this throws.
    requireIdle();
    // The window keeps its session while its connection stays the same: what the session holds
    // (an open transaction, settings, temporary tables) is still there for the next statement.
    if (!sql.isEmpty() && keepsSession(profile)) {
        m_sql = sql;
        run(sql);
        return;
    }
    m_profile = profile;
    // The manual-commit setting is taken only at login, so a reused session keeps the setting of
    // its last login.
    m_manualCommit = profile.settings.manualCommit;
    m_sqlAfterLogin = sql;
    if (!sql.isEmpty())
        m_sql = sql;
    m_running = true;
    m_waitingFor.clear();
    setPhase(Phase::Connecting);
    emit busyChanged(true);
    m_worker->login(profile, [this](const QString& error) { loginEnded(error); });
}

bool ResultController::keepsSession(const ConnectionProfile& profile) const
{
    return profile.opensLike(m_profile) && profile.settings == m_profile.settings && m_worker && m_worker->hasSession();
}

void ResultController::loginEnded(const QString& error)
{
    // A failed login drops every waiting action and ends the run as Failed, with
    // statementEnded(true).
    if (!error.isEmpty()) {
        m_outcome = Outcome::Failed;
        m_deferred.clear();
        m_running = false;
        setPhase(Phase::Ended);
        emit busyChanged(false);
        emit statementEnded(true);
        ShowWarning(error);
        return;
    }
    m_engineName = m_worker->engineName();
    // Every statement the session runs (write-back included) is reported from this thread.
    m_worker->post([guard = QPointer<ResultController>(this), toOwner = m_worker->handOver()](Session* session) {
        if (!session)
            return;
        session->setExecuteCompleteHandler([guard, toOwner](const QString& text, bool, const QString&) {
            toOwner([guard, text] {
                if (guard)
                    emit guard->statementRan(text);
            });
        });
    });
    // A login without SQL only opens the session and ends Idle.
    if (m_sqlAfterLogin.isEmpty()) {
        m_running = false;
        setPhase(Phase::Idle);
        emit busyChanged(false);
        return;
    }
    startStatement(m_sqlAfterLogin);
}

// ownRead keeps the statement out of the manual-commit transaction: the request's third value is
// m_manualCommit && !ownRead.
void ResultController::run(const QString& sql, bool ownRead)
{
    requireIdle();
    m_running = true;
    emit busyChanged(true);
    startStatement(sql, ownRead);
}

void ResultController::closeResult()
{
    // Closing discards the write queue, the write in flight, the set-aside edit and the refused
    // row. A write ending later finds m_inFlight empty and is ignored by writeEnded.
    m_showingPrevious = false;
    if (!m_result.isOpen())
        return;
    m_result.close();
    m_inFlight.reset();
    m_queue.clear();
    m_setAside.reset();
    m_refusedRow = -1;
    emit resultReplaced();
}

void ResultController::startStatement(const QString& sql, bool ownRead)
{
    // An open result stays shown while the new statement runs. Its command text is kept so that a
    // failure can restore m_sql to the statement those rows came from.
    m_showingPrevious = m_result.isOpen();
    m_previousSql = m_showingPrevious ? m_result.commandText() : m_sql;   // the statement of the rows shown
    if (!m_showingPrevious)
        emit resultReplaced();
    m_sql = sql;
    m_statements.clear();
    m_firstRows = false;
    m_waitingFor.clear();
    m_engineName = m_worker->engineName();
    m_progressShown.start();
    m_poll.start();
    setPhase(Phase::Running);
    m_run->start(*m_worker, StatementRequest{sql, {}, m_manualCommit && !ownRead});
}

void ResultController::stop()
{
    // During a login the worker is abandoned and the phase becomes GaveUp at once. While running,
    // the phase becomes Stopping and the end still arrives through takeDelivery. When idle,
    // nothing happens.
    if (m_phase == Phase::Connecting) {
        // A login cannot be interrupted: it is given up, and ends by itself when it returns.
        m_worker->abandon();
        m_deferred.clear();
        m_running = false;
        setPhase(Phase::GaveUp);
        emit busyChanged(false);
        emit statementEnded(false);
        return;
    }
    if (m_running) {
        setPhase(Phase::Stopping);
        m_run->stop();
    }
}

void ResultController::afterStatement(const QString& key, const QString& what, std::function<void()> action)
{
    // An action under the same key replaces the one waiting, so triggering a command twice while
    // busy runs it once. Waiting actions run only after a successful end.
    if (!m_running) {
        action();
        return;
    }
    m_deferred.removeIf([&](const Deferred& d) { return d.key == key; });
    m_deferred.push_back({key, std::move(action)});
    m_waitingFor = what;
    emit stateChanged();
}

void ResultController::setHoldAfterFirstRows(bool hold)
{
    m_run->setHoldAfterFirstRows(hold);
}

void ResultController::firstRowsShown()
{
    m_run->firstRowsShown();
}

void ResultController::waitForStatement()
{
    // The login is waited out by processing events in slices of up to 50 ms. The statement's last
    // delivery is then taken at once, without waiting for the timer.
    while (m_phase == Phase::Connecting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    m_run->wait();
    takeDelivery();
}

void ResultController::waitForIdle()
{
    waitForStatement();
    // Also waits until the worker is idle and no record write is in flight.
    while (m_worker->busy() || m_inFlight)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

QString ResultController::stateText() const
{
    // Milliseconds become seconds with two decimals: 1234 ms gives "1.23".
    const QString seconds = QString::number(double(m_milliseconds) / 1000.0, 'f', 2);
    QString text;
    switch (m_phase) {
    case Phase::Idle: return {};
    case Phase::GaveUp: return OwnText("Connecting was given up.", "已放弃连接。");
    case Phase::Connecting: return OwnText("Connecting… (Esc gives up)", "正在连接…（按 Esc 放弃）");
    case Phase::Running: text = OwnText("Running…", "正在执行…"); break;
    case Phase::Stopping: text = OwnText("Stopping…", "正在停止…"); break;
    case Phase::Fetching:
        text = OwnText("Fetching… %1 rows so far (Esc stops)", "正在读取… 已读 %1 行（按 Esc 停止）")
                   .arg(m_result.recordCount());
        break;
    // Example of an ended query: "120 rows, completed in 0.45 s", with " (incomplete)" added for a
    // cut-off fetch. A statement without rows gives "3 rows affected, completed in 0.02 s".
    case Phase::Ended:
        switch (m_outcome) {
        case Outcome::Failed:
            if (!m_result.isOpen())
                return OwnText("The statement failed.", "语句执行失败。");
            if (m_showingPrevious)
                return OwnText("The statement failed; the result of the one before is still shown.",
                               "语句执行失败；仍显示上一条语句的结果。");
            text = OwnText("failed after %1 s", "失败，用时 %1 秒").arg(seconds);
            break;
        case Outcome::Cancelled: text = OwnText("cancelled after %1 s", "已取消，用时 %1 秒").arg(seconds); break;
        case Outcome::OverBudget:
            // The budget is in bytes, and shifting right by 20 gives whole megabytes.
            text = OwnText("stopped at the memory limit for one result (%1 MB) after %2 s",
                           "在单个结果的内存上限（%1 MB）处停止，用时 %2 秒")
                       .arg(FetchMemoryBudget() >> 20)
                       .arg(seconds);
            break;
        case Outcome::Completed: text = OwnText("completed in %1 s", "已完成，用时 %1 秒").arg(seconds); break;
        }
        if (m_result.isOpen())
            text = OwnText("%1 rows", "%1 行").arg(m_result.recordCount()) + QStringLiteral(", ") + text
                   + (m_result.incomplete() ? OwnText(" (incomplete)", "（不完整）") : QString());
        else
            text = OwnText("%1 rows affected", "影响了 %1 行").arg(m_result.affectedRows()) + QStringLiteral(", ") + text;
        break;
    }
    // The waiting command is named only while the statement is still going.
    if (m_phase != Phase::Ended && !m_waitingFor.isEmpty())
        text += u' '
                + OwnText("Still fetching: %1 follows when all rows are here.", "仍在读取记录：全部读取后将执行“%1”。")
                      .arg(m_waitingFor);
    // A write in flight is shown in any phase, with the number of writes queued behind it.
    if (m_inFlight) {
        text += u' ' + OwnText("Saving record %1…", "正在保存第 %1 条记录…").arg(recordOf(m_inFlight->row) + 1);
        if (!m_queue.empty())
            text += u' ' + OwnText("%1 more changes wait to be saved.", "另有 %1 项修改等待保存。").arg(m_queue.size());
    }
    // The engine name is prefixed only to a non-empty text, so Idle stays blank.
    if (!m_engineName.isEmpty() && !text.isEmpty())
        text = m_engineName + QStringLiteral(": ") + text;
    return text;
}

void ResultController::takeDelivery()
{
    BackgroundStatement::Delivery d = m_run->take();
    // Once the run has ended, any delivery still taken is dropped. A delivery with nothing in it
    // changes nothing.
    if (!m_running || (!d.statements && !d.fields && d.blocks.empty() && !d.finished))
        return;
    if (d.statements)
        m_statements = std::move(*d.statements);
    // closeResult also discards pending record writes, so writes to the old rows cannot land in
    // the new result.
    if (d.fields) {
        // The previous statement's result, or an earlier statement of this script's: the new
        // result replaces it.
        closeResult();
        m_result.beginFetch(nullptr, m_sql, std::move(*d.fields), m_statements);
        m_firstRows = false;
        emit resultReplaced();
    }
    for (auto& blocks : d.blocks) {
        // Each group of blocks reports the row count of its first block, or 0 for an empty group,
        // before the rows are appended.
        const qint64 rows = blocks.empty() ? 0 : blocks.front().rows;
        emit rowsAboutToBeAppended(rows);
        m_result.appendBlocks(std::move(blocks));
        emit rowsAppended();
    }
    // firstRowsArrived fires once per statement, since startStatement and each new result reset
    // m_firstRows.
    if (!d.blocks.empty() && !m_firstRows) {
        m_firstRows = true;
        emit firstRowsArrived();
    }
    for (const QString& message : d.messages)
        emit output(QStringLiteral("-- ") + message);
    if (!d.finished) {
        // Progress updates are throttled to one every 100 ms. Running turns into Fetching here
        // without setPhase, and the single stateChanged below announces both.
        if (m_result.fetching() && m_progressShown.elapsed() >= 100) {
            m_progressShown.restart();
            if (m_phase == Phase::Running)
                m_phase = Phase::Fetching;
            emit stateChanged();
        }
        return;
    }

    // The end: how it went, in the output pane and the status bar.
    m_poll.stop();
    emit statementRan(m_sql);
    m_milliseconds = d.milliseconds;
    m_outcome = d.outcome;
    const QString seconds = QString::number(double(d.milliseconds) / 1000.0, 'f', 2);
    // A fetch that breaks off after some rows keeps them, read-only, with the reason attached.
    // endRun(true) then drops the waiting actions.
    if (d.outcome == Outcome::Failed && m_result.isOpen() && m_result.fetching() && m_result.recordCount() > 0) {
        // The fetch broke off (a server that went away, a killed query): the rows read before
        // stay, marked incomplete, and the user is told why.
        const QString reason = OwnText("The fetch ended with an error; only the rows read before it are here: %1",
                                       "读取因错误而中断；这里只有此前读到的记录：%1")
                                   .arg(d.error.simplified());
        WriteDecision readOnly;
        readOnly.readOnlyReason = reason;
        m_result.setStatements(m_statements);
        m_result.endFetch(std::move(readOnly), reason);
        emit fetchEnded();
        emit output(m_sql + QStringLiteral("\r\n-- ") + OwnText("%1 rows", "%1 行").arg(m_result.recordCount())
                    + QStringLiteral(", ") + OwnText("failed: %1", "失败：%1").arg(d.error.simplified()));
        endRun(true);
        ShowWarning(d.error);
        return;
    }
    // Any other failure keeps a previous result on screen and restores its SQL. Without one, the
    // partial result is closed.
    if (d.outcome == Outcome::Failed) {
        emit output(m_sql + (m_showingPrevious ? QString() : StatementCountLines(m_result)) + QStringLiteral("\r\n-- ")
                    + OwnText("failed: %1", "失败：%1").arg(d.error.simplified()));
        if (m_showingPrevious)
            m_sql = m_previousSql;   // the result shown is still that statement's
        else
            closeResult();
        m_deferred.clear();
        endRun(true);
        ShowWarning(d.error);
        return;
    }
    QString ending;
    QString incomplete;
    switch (d.outcome) {
    case Outcome::Cancelled:
        incomplete = OwnText("The fetch was cancelled; only the rows read before it are here.",
                             "读取已取消；这里只有取消前读到的记录。");
        ending = OwnText("cancelled after %1 s", "已取消，用时 %1 秒").arg(seconds);
        break;
    case Outcome::OverBudget:
        incomplete = OwnText("The fetch stopped at the memory limit for one result (%1 MB); only the rows read "
                             "before it are here.",
                             "读取在单个结果的内存上限（%1 MB）处停止；这里只有此前读到的记录。")
                         .arg(FetchMemoryBudget() >> 20);
        ending = OwnText("stopped at the memory limit after %1 s", "在内存上限处停止，用时 %1 秒").arg(seconds);
        break;
    default: ending = OwnText("completed in %1 s", "已完成，用时 %1 秒").arg(seconds); break;
    }
    // A successful statement that reaches this point with the previous result still shown
    // delivered no fields. The old rows go, and the affected-row count is reported instead.
    if (m_showingPrevious)
        closeResult();   // a statement without rows ended: the previous result goes
    if (!m_result.isOpen()) {
        m_result.setNoRows(m_sql, m_statements);
        const QString done = OwnText("%1 rows affected", "影响了 %1 行").arg(m_result.affectedRows());
        emit output(m_sql + QStringLiteral("\r\n-- ") + done + StatementCountLines(m_result) + QStringLiteral("\r\n-- ")
                    + ending);
    } else {
        // The empty append notice lets the view follow endFetch, which applies the delivery's
        // write decision and any incomplete note.
        m_result.setStatements(m_statements);
        emit rowsAboutToBeAppended(0);
        m_result.endFetch(std::move(d.decision), incomplete);
        emit rowsAppended();
        emit fetchEnded();
        emit output(m_sql + StatementCountLines(m_result) + QStringLiteral("\r\n-- ")
                    + OwnText("%1 rows", "%1 行").arg(m_result.recordCount()) + QStringLiteral(", ") + ending);
    }
    endRun(false);
}

QString ResultController::transactionText() const
{
    if (!m_transactionOpen)
        return {};
    const QString since = m_transactionSince.toString(QStringLiteral("HH:mm:ss"));
    if (!EnglishInterface())
        return QStringLiteral("事务进行中：%1 条语句，%2 行已更改，自 %3").arg(m_transactionStatements).arg(m_transactionRows).arg(since);
    return QStringLiteral("Transaction open: %1 %2, %3 %4 changed, since %5")
        .arg(m_transactionStatements)
        .arg(m_transactionStatements == 1 ? QStringLiteral("statement") : QStringLiteral("statements"))
        .arg(m_transactionRows)
        .arg(m_transactionRows == 1 ? QStringLiteral("row") : QStringLiteral("rows"), since);
}

void ResultController::endTransaction(bool commit, std::function<void(const QString& error)> done)
{
    if (!m_worker)
        return;
    // Shared values carry the worker-thread outcome to the callback that runs on this object's
    // thread.
    auto error = std::make_shared<QString>();
    auto open = std::make_shared<bool>(false);
    m_worker->post(
        [commit, error, open](Session* session) {
            if (!session)
                return;
            try {
                // A failed transaction is rolled back explicitly and reported as an error rather
                // than committed.
                if (commit && session->transactionFailed()) {
                    // The database would answer COMMIT with a rollback and no error.
                    session->execute(QStringLiteral("ROLLBACK"));
                    *error = OwnText("The transaction had failed and could not be committed.",
                                     "事务已失败，无法提交。");
                } else {
                    session->execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
                }
            } catch (const std::exception& e) {
                *error = ErrorMessage(e);
            }
            // Whether a transaction is still open is asked after either outcome; if asking fails,
            // it is treated as closed.
            try {
                *open = session->transactionOpen();
            } catch (const std::exception&) {
                *open = false;
            }
            // The rollback note is added only when a commit failed and the transaction is gone.
            if (commit && !error->isEmpty() && !*open)
                *error += OwnText("\n\nThe transaction is no longer open: the database rolled it back.",
                                  "\n\n事务已不再进行：数据库已将其回滚。");
        },
        [guard = QPointer<ResultController>(this), error, open, done = std::move(done)] {
            // The controller may be destroyed before the worker finishes; then the result is
            // dropped and done is not called.
            if (!guard)
                return;
            guard->m_transactionOpen = *open;
            emit guard->transactionChanged();
            if (done)
                done(*error);
        });
}

void ResultController::checkTransaction(const QString& sql, qint64 changedRows)
{
    if (!m_worker)
        return;
    auto open = std::make_shared<bool>(false);
    auto lost = std::make_shared<bool>(false);
    m_worker->post(
        [open, lost](Session* session) {
            // Asked after every statement and write: whether the connection was lost, and if not,
            // whether a transaction is open.
            if (!session)
                return;
            *lost = session->connectionLost();
            *open = !*lost && session->transactionOpen();
        },
        [guard = QPointer<ResultController>(this), open, lost, sql, changedRows, dialect = m_profile.dialect()] {
            if (!guard)
                return;
            ResultController& c = *guard;
            const bool was = c.m_transactionOpen;
            // The warning appears only when a transaction that was open has been lost with the
            // connection.
            if (was && *lost)
                ShowWarning(OwnText("The connection to the server was lost while a transaction was open "
                                    "(%1): the server rolled it back, and nothing of it was kept.",
                                    "事务进行期间与服务器的连接已断开（%1）：服务器已将其回滚，其中的修改均未保留。")
                                .arg(c.transactionText()));
            // A newly opened transaction restarts its counters. Statements are counted with BEGIN
            // and START left out, and negative row counts add nothing: "BEGIN; UPDATE …" with 4
            // rows changed adds 1 statement and 4 rows.
            if (*open) {
                if (!was) {
                    c.m_transactionSince = QTime::currentTime();
                    c.m_transactionStatements = 0;
                    c.m_transactionRows = 0;
                }
                for (const ClassifiedStatement& s : ClassifyScript(sql, dialect))
                    if (s.keyword != u"BEGIN" && s.keyword != u"START")
                        ++c.m_transactionStatements;
                c.m_transactionRows += std::max<qint64>(0, changedRows);
            }
            c.m_transactionOpen = *open;
            // Nothing is emitted when no transaction was open before or after.
            if (*open || was)
                emit c.transactionChanged();
        });
}

void ResultController::endRun(bool failed)
{
    // Rows count only for a successful statement that left no result open; a query or a failure
    // passes 0.
    checkTransaction(m_sql, !failed && !m_result.isOpen() ? m_result.affectedRows() : 0);
    // The waiting actions are taken before any signal is emitted and run after statementEnded,
    // once the window is idle. A failure discards them.
    const QList<Deferred> deferred = failed ? QList<Deferred>() : std::exchange(m_deferred, {});
    m_deferred.clear();
    m_running = false;
    setPhase(Phase::Ended);
    emit busyChanged(false);
    emit statementEnded(failed);
    for (const Deferred& action : deferred)
        RunGuarded(action.action);
}

// --- writes of edited records ---

qint64 ResultController::recordOf(std::int64_t storageRow) const
{
    // Maps a storage row to its record number, or -1 when no result is open.
    return m_result.isOpen() ? m_result.recordOfRow(storageRow) : -1;
}

bool ResultController::canEdit(qint64 record, QString* why) const
{
    // Records outside the result are not this method's concern and pass. Three cases refuse: rows
    // about to be replaced by a running statement, another record while a refused one still
    // exists, and a record whose save is under way.
    if (!m_result.isOpen() || record < 0 || record >= m_result.recordCount())
        return true;
    if (m_running && m_showingPrevious) {
        if (why)
            *why = OwnText("A statement is running in this window; its result will replace these records.",
                           "本窗口正在执行语句，其结果将取代这些记录。");
        return false;
    }
    if (m_refusedRow >= 0 && m_result.storageRow(record) != m_refusedRow && recordOf(m_refusedRow) >= 0) {
        if (why)
            *why = OwnText("Record %1 was not saved: fix its values or give them up (Esc) before changing another "
                           "record.",
                           "第 %1 条记录未保存：请先修正其值或放弃修改（Esc），再修改其他记录。")
                       .arg(recordOf(m_refusedRow) + 1);
        return false;
    }
    if (!m_result.isSaving(record))
        return true;
    if (why)
        *why = OwnText("This record is still being saved; it can be changed again when that is done.",
                       "此记录仍在保存中；保存完成后才能再次修改。");
    return false;
}

void ResultController::post()
{
    // Without a row being edited there is nothing to post. When beginPost yields no write and none
    // is on its way, an edit set aside earlier is taken up again.
    if (!m_result.isOpen() || m_result.editRow() < 0)
        return;
    if (std::optional<RecordWrite> write = m_result.beginPost())
        enqueue(std::move(*write));
    else if (!writeOnItsWay())
        resumeAfterFailure();
}

void ResultController::deleteCurrentRecord()
{
    if (!m_result.isOpen())
        return;
    // Only a write produced by the dataset is queued; when beginDelete yields none, nothing is
    // sent.
    if (std::optional<RecordWrite> write = m_result.beginDelete())
        enqueue(std::move(*write));
}

void ResultController::cancelEdit()
{
    // Cancelling the refused record's edit clears the refusal, which lets other records be edited
    // and the set-aside edit resume.
    if (m_result.editRow() == m_refusedRow)
        m_refusedRow = -1;
    m_result.cancel();
    resumeAfterFailure();
}

void ResultController::enqueue(RecordWrite write)
{
    // The record number is taken before the write is moved into the queue.
    const qint64 record = recordOf(write.row);
    m_queue.push_back(std::move(write));
    emit recordChanged(record);
    startNextWrite();
    emit stateChanged();
}

void ResultController::startNextWrite()
{
    // Only one write is on the worker at a time. The job is a separate copy, so resetting
    // m_inFlight does not affect the running write.
    if (m_inFlight || m_queue.empty())
        return;
    m_inFlight = std::move(m_queue.front());
    m_queue.pop_front();
    auto result = std::make_shared<RecordWriteResult>();
    auto job = std::make_shared<RecordWrite>(*m_inFlight);
    m_worker->post(
        [job, result, manual = m_manualCommit](Session* session) {
            if (!session) {
                result->error = OwnText("The connection is not open.", "连接未打开。");
                return;
            }
            // In manual-commit mode a transaction is begun first if none is open. If that fails,
            // the write is not tried.
            if (manual) {
                try {
                    session->beginTransactionIfNone();
                } catch (const std::exception& e) {
                    result->error = ErrorMessage(e);
                    return;
                }
            }
            *result = RunRecordWrite(*session, *job);
        },
        [this, job, result] {
            writeEnded(*job, *result);
            // A successful write counts as one changed row in the transaction's totals.
            checkTransaction(QString(), result->error.isEmpty() ? 1 : 0);
        });
}

void ResultController::writeEnded(const RecordWrite& write, const RecordWriteResult& result)
{
    // The check matches both the row and the kind.
    if (!m_inFlight || m_inFlight->row != write.row || m_inFlight->kind != write.kind)
        return;   // given up, or of a result read again since
    m_inFlight.reset();
    // A deletion shifts the records after it, so the whole set is announced; any other write
    // announces only its record.
    if (result.error.isEmpty()) {
        if (write.row == m_refusedRow)
            m_refusedRow = -1;
        m_result.finishWrite(write, result);
        if (write.kind == RecordWrite::Kind::Delete)
            emit recordsChanged();
        else
            emit recordChanged(recordOf(write.row));
        startNextWrite();
        if (!writeOnItsWay())
            resumeAfterFailure();
        emit stateChanged();
        return;
    }
    // Refused: a change being typed meanwhile is set aside while this one is fixed; the writes
    // queued behind it are not made.
    if (write.kind != RecordWrite::Kind::Delete && m_result.editRow() >= 0 && !m_setAside)
        m_setAside = m_result.suspendEdit();
    m_result.finishWrite(write, result);
    if (write.kind != RecordWrite::Kind::Delete && m_result.editRow() == write.row)
        m_refusedRow = write.row;
    const qint64 record = recordOf(write.row);
    emit recordChanged(record);
    // Every queued write behind the refused one is finished with an error, which returns its
    // record to its old values.
    const std::deque<RecordWrite> dropped = std::exchange(m_queue, {});
    RecordWriteResult notMade;
    notMade.error = OwnText("not written: an earlier change was refused", "未写入：之前的修改被拒绝");
    for (const RecordWrite& later : dropped) {
        // Each dropped write's record is refreshed as it is undone.
        m_result.finishWrite(later, notMade);
        emit recordChanged(recordOf(later.row));
    }
    emit stateChanged();
    QString message = result.error;
    if (!dropped.empty())
        message += u'\n'
                   + OwnText("%1 more changes after it were not written; their records show their old values again.",
                             "其后的 %1 项修改未写入；相应记录已恢复原值。")
                         .arg(dropped.size());
    emit writeFailed(record, message);
    ShowWarning(message);
}

void ResultController::resumeAfterFailure()
{
    if (!m_setAside || m_result.editRow() >= 0)
        return;
    // The refused record is fixed (written) or given up: the change set aside is taken up again.
    const Dataset::SuspendedEdit edit = *std::exchange(m_setAside, std::nullopt);
    m_result.resumeEdit(edit);
    emit recordChanged(recordOf(edit.row));
}

void ResultController::giveUpWrite()
{
    if (!writeOnItsWay())
        return;
    // The write in flight is put in front of the queued ones, so all are finished with the same
    // error in their original order, and the current edit is then cancelled.
    m_worker->cancel();
    RecordWriteResult gaveUp;
    gaveUp.error = OwnText("The save was given up.", "已放弃保存。");
    std::deque<RecordWrite> all = std::exchange(m_queue, {});
    if (m_inFlight)
        all.push_front(*std::exchange(m_inFlight, std::nullopt));
    for (const RecordWrite& write : all)
        m_result.finishWrite(write, gaveUp);
    m_result.cancel();
}

// --- the field structure ---

void ResultController::runOnSession(std::function<void(Session* session)> work, std::function<void()> done)
{
    // Lets other code run its own work on the window's session, in order with its statements and
    // writes.
    m_worker->post(std::move(work), std::move(done));
}

void ResultController::loadStructure(const SchemaObject& object)
{
    auto rows = std::make_shared<StructureRows>();
    m_worker->post(
        [rows, object](Session* session) {
            if (!session)
                return;
            try {
                // Databases with SQL Server system tables get the structure from a query on them,
                // and the rest from the catalogue. Only an AppError is caught, leaving the rows
                // empty, and structureReady is emitted in every case.
                if (HasSqlServerSystemTables(session->dbmsName())) {
                    Dataset d;
                    FillDataset(d, *session, FieldStructureQuery(), {object.name});
                    *rows = StructureRowsOf(d);
                } else {
                    *rows = CatalogStructure(*session, object);
                }
            } catch (const AppError&) {
                // A database without a usable catalogue: the structure view stays empty.
            }
        },
        [this, rows] { emit structureReady(*rows); });
}

void ResultController::loadStructureFromSystemTables(const QString& objectName)
{
    auto rows = std::make_shared<StructureRows>();
    m_worker->post(
        [rows, objectName](Session* session) {
            if (!session)
                return;
            try {
                Dataset d;
                // This load always uses the system-table query, whatever the database, and is
                // caught and emitted like loadStructure.
                FillDataset(d, *session, FieldStructureQuery(), {objectName});
                *rows = StructureRowsOf(d);
            } catch (const AppError&) {
            }
        },
        [this, rows] { emit structureReady(*rows); });
}
