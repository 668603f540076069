/*
 * Runs one SQL text on a fresh ODBC statement handle and passes each of its results to a
 * ResultSink: a row count for a result without columns, progressive block fetches for one with
 * columns. setExecuting and setFetching record, under m_lock, what cancel() may interrupt from
 * another thread, and scoped guards clear both on every way out of run(). A write target may be
 * decided as soon as a result is described and kept in m_earlyDecision until writeTarget() takes
 * it, so it is reset at the start of each run and for each new result.
 */
#include "execution/OdbcStatementEngine.h"

#include "base/AppError.h"
#include "db/Connection.h"
#include "db/SqliteHandles.h"
#include "db/odbc/OdbcError.h"
#include "db/odbc/OdbcHandles.h"

namespace {
// SQL_MAX_CONCURRENT_ACTIVITIES: 0 means no limit; FreeTDS, for one, allows a single statement.
bool AllowsSecondStatement(Connection& connection)
{
    // Stays 1 unless the driver answers; both 0 (no limit) and 2 or more allow a second active
    // statement.
    SQLUSMALLINT most = 1;
    if (!odbc::Succeeded(SQLGetInfo(connection.handle(), SQL_MAX_CONCURRENT_ACTIVITIES, &most, sizeof most, nullptr)))
        return false;
    return most == 0 || most > 1;
}
}   // namespace

OdbcStatementEngine::OdbcStatementEngine(Connection& connection) : m_connection(connection) {}

RunEnd OdbcStatementEngine::run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    m_earlyDecision.reset();
    odbc::Handle stmt = m_connection.newStatement();
    // Declared after stmt, so it runs before the handle is freed, also when binding or Check
    // throws; cancel() is then never left holding a freed handle.
    struct Forget {
        OdbcStatementEngine* engine;
        ~Forget() { engine->setExecuting(nullptr); }
    } forget{this};

    const QStringList& parameters = request.textParameters;
    // The driver reads the bound buffers and length slots at SQLExecDirectW, so values and lengths
    // must stay in place until then; lengths is sized up front so each &lengths[i] stays fixed.
    std::vector<std::vector<SQLWCHAR>> values;
    values.reserve(std::size_t(parameters.size()));
    std::vector<SQLLEN> lengths(std::size_t(parameters.size()));
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        values.push_back(odbc::ToSqlW(parameters[i]));
        // Byte length without terminator: with a 2-byte SQLWCHAR, a 3-character text gives 6.
        lengths[std::size_t(i)] = SQLLEN(parameters[i].size() * qsizetype(sizeof(SQLWCHAR)));
        // The column size is at least 1, so an empty text never declares a zero-width parameter.
        odbc::Check(SQLBindParameter(stmt.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                     SQLULEN(std::max<qsizetype>(parameters[i].size(), 1)), 0, values.back().data(),
                                     lengths[std::size_t(i)], &lengths[std::size_t(i)]),
                    SQL_HANDLE_STMT, stmt.get());
    }
    std::vector<SQLWCHAR> text = odbc::ToSqlW(request.sql);
    setExecuting(stmt.get());
    // Checked after the handle is published, so a stop that arrives from here on is either seen
    // now or can reach the statement through cancel().
    if (stop.load())
        return RunEnd::Stopped;
    // The length leaves out the last element of text, the terminator.
    SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1));
    setExecuting(nullptr);
    // Every result of a script in turn: those without columns are counted, those with columns
    // fetched (a later one replaces an earlier one in the sink).
    RunEnd end = RunEnd::Completed;
    for (;;) {
        if (rc == SQL_NO_DATA)
            break;
        // A failure once a stop was requested is taken as the cancel's doing and reported as
        // Stopped instead of thrown.
        if (!odbc::Succeeded(rc) && stop.load())
            return RunEnd::Stopped;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        std::vector<FieldInfo> fields = DescribeResult(stmt.get());
        if (!fields.empty()) {
            sink.resultDescribed(fields, false);
            m_earlyDecision.reset();
            // Catalogue lookups need a second statement on the connection; where only one may be
            // active, deciding waits until writeTarget() after the fetch.
            if (AllowsSecondStatement(m_connection)) {
                try {
                    m_earlyDecision = DecideWriteTarget(m_connection, request.sql, fields);
                } catch (const AppError&) {
                    m_earlyDecision.reset();   // decided again after the fetch
                }
            }
            FetchedResult result;
            result.fields = std::move(fields);
            FetchProgress progress;
            progress.stopRequested = [&stop] { return stop.load(std::memory_order_relaxed); };
            // Moves the sealed blocks out of every column to the sink, so the result goes on
            // collecting only the rows that follow.
            progress.blocksReady = [&sink](FetchedResult& r) {
                std::vector<ColumnValues::SealedBlocks> blocks;
                blocks.reserve(r.columns.size());
                for (ColumnValues& c : r.columns)
                    blocks.push_back(c.takeSealedBlocks());
                sink.rowsFetched(std::move(blocks));
            };
            // Marks the fetch for cancel(), which interrupts an SQLite database while fetching;
            // EndFetch clears the mark also when the fetch throws.
            setFetching(true);
            struct EndFetch {
                OdbcStatementEngine* engine;
                ~EndFetch() { engine->setFetching(false); }
            } endFetch{this};
            try {
                if (!FetchResultProgressively(stmt.get(), result,
                                              FetchOptionsFor(m_connection.handle(), m_connection.driverName()),
                                              progress))
                    end = RunEnd::Stopped;
            } catch (const AppError&) {
                if (!stop.load())
                    throw;
                // Cancelled inside a fetch call: the rows read before it still count.
                for (ColumnValues& c : result.columns)
                    c.finishFetch();
                // The first column's block count tells whether any rows were read before the
                // cancel.
                if (!result.columns.empty() && result.columns.front().blockCount() > 0)
                    progress.blocksReady(result);
                end = RunEnd::Stopped;
            }
            if (end == RunEnd::Stopped)
                break;
        } else {
            // -1 stands for an unknown count, also when SQLRowCount fails.
            SQLLEN count = -1;
            if (!odbc::Succeeded(SQLRowCount(stmt.get(), &count)))
                count = -1;
            sink.statementCounted(count);
        }
        if (stop.load()) {
            end = RunEnd::Stopped;
            break;
        }
        // SQLMoreResults may make the server run the next statement, so it is marked cancellable
        // like the execution.
        setExecuting(stmt.get());
        rc = SQLMoreResults(stmt.get());
        setExecuting(nullptr);
    }
    // Closes any open cursor before the handle goes out of scope.
    SQLFreeStmt(stmt.get(), SQL_CLOSE);
    return end;
}

void OdbcStatementEngine::setExecuting(SQLHSTMT statement)
{
    const std::lock_guard lock(m_lock);
    m_executing = statement;
}

void OdbcStatementEngine::setFetching(bool fetching)
{
    const std::lock_guard lock(m_lock);
    m_fetching = fetching;
}

void OdbcStatementEngine::cancel()
{
    const std::lock_guard lock(m_lock);
    // An SQLite-backed connection is interrupted directly, while executing or fetching; for any
    // other driver SQLCancel is sent only while executing, never during a fetch.
    if (void* sqlite = m_connection.sqliteHandle()) {
        if (m_executing || m_fetching)
            InterruptSqlite(sqlite);
        return;
    }
    if (m_executing)
        SQLCancel(m_executing);
}

WriteDecision OdbcStatementEngine::writeTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    // An early decision serves a single call: it is taken and cleared, so a later call decides
    // again through the catalogue.
    if (m_earlyDecision) {
        WriteDecision decision = std::move(*m_earlyDecision);
        m_earlyDecision.reset();
        return decision;
    }
    return DecideWriteTarget(m_connection, sql, fields);
}
