/*
 * Runs an SQL text on an SQLite database one statement at a time. Each statement is prepared from
 * where the last one ended and given the next unused text parameters. A statement with columns is
 * read through ReadSqliteResult; any other is stepped to completion and counted. m_running,
 * guarded by m_lock, limits the sqlite3_interrupt from cancel() to the span of run().
 */
#include "execution/SqliteStatementEngine.h"

#include "db/Connection.h"
#include "db/SqliteError.h"
#include "execution/SqliteResultReader.h"

#include <sqlite3.h>

namespace {
struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;
}   // namespace

SqliteStatementEngine::SqliteStatementEngine(Connection& connection)
    : m_connection(connection), m_db(static_cast<sqlite3*>(connection.sqliteHandle())),
      m_busyTimeoutMs(connection.nativeSqlite() ? connection.nativeSqlite()->busyTimeoutMs : 5000)
{
}

void SqliteStatementEngine::setRunning(bool running)
{
    const std::lock_guard lock(m_lock);
    m_running = running;
}

void SqliteStatementEngine::cancel()
{
    const std::lock_guard lock(m_lock);
    if (m_running)
        sqlite3_interrupt(m_db);
}

RunEnd SqliteStatementEngine::run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    setRunning(true);
    struct Done {
        SqliteStatementEngine* engine;
        ~Done() { engine->setRunning(false); }
    } done{this};
    // Set on each run, so a locked database is retried for up to the timeout instead of failing at
    // once.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);

    const QByteArray text = request.sql.toUtf8();
    const char* at = text.constData();
    const char* const end = at + text.size();
    qsizetype nextParameter = 0;
    while (at < end) {
        if (stop.load())
            return RunEnd::Stopped;
        sqlite3_stmt* prepared = nullptr;
        const char* tail = nullptr;
        const int prepareRc = sqlite3_prepare_v2(m_db, at, int(end - at), &prepared, &tail);
        const Statement statement(prepared);
        // A failure once a stop was requested is taken as the interrupt and reported as Stopped.
        if (prepareRc != SQLITE_OK) {
            if (stop.load())
                return RunEnd::Stopped;
            ThrowSqliteError(m_db, prepareRc, m_busyTimeoutMs);
        }
        // A null tail means the rest of the text was used up.
        at = tail ? tail : end;
        if (!prepared)
            continue;   // only blanks or a comment
        const int markers = sqlite3_bind_parameter_count(prepared);
        // Parameters are handed out across statements in order: with values a, b, c and two
        // markers in the first statement, the second statement starts at c; markers beyond the
        // last value stay NULL.
        for (int i = 1; i <= markers && nextParameter < request.textParameters.size(); ++i) {
            const QByteArray value = request.textParameters[nextParameter++].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the value, since value is gone at the end of each
            // pass.
            sqlite3_bind_text64(prepared, i, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        }
        if (sqlite3_column_count(prepared) > 0) {
            if (!ReadSqliteResult(m_db, prepared, sink, stop, m_busyTimeoutMs))
                return RunEnd::Stopped;
            continue;
        }
        const sqlite3_int64 before = sqlite3_total_changes64(m_db);
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(prepared);
        if (rc != SQLITE_DONE) {
            if (stop.load())
                return RunEnd::Stopped;
            ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
        }
        // Only INSERT, UPDATE and DELETE set the count of changes; anything else changed no rows.
        sink.statementCounted(sqlite3_total_changes64(m_db) != before ? sqlite3_changes64(m_db) : 0);
    }
    return RunEnd::Completed;
}

WriteDecision SqliteStatementEngine::writeTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    return DecideWriteTarget(m_connection, sql, fields);
}
