#pragma once
// Statements through an ODBC connection: executed with SQLExecDirect (texts bound as wide
// parameters), results read with the block fetch of ResultFetcher, SQLCancel for cancel().
#include "execution/StatementEngine.h"

#include <mutex>
#include <optional>
#include <sql.h>

class Connection;

class OdbcStatementEngine final : public StatementEngine {
public:
    // The connection must be open and must outlive the engine; nothing else may use it while
    // run() runs.
    explicit OdbcStatementEngine(Connection& connection);

    RunEnd run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    void cancel() override;
    WriteDecision writeTarget(const QString& sql, const std::vector<FieldInfo>& fields) override;
    [[nodiscard]] QString name() const override { return QStringLiteral("ODBC"); }

private:
    Connection& m_connection;
    // Decided right after the result was described, where the driver allows a second active
    // statement on the connection (a cancelled fetch then ends without catalogue calls).
    std::optional<WriteDecision> m_earlyDecision;
    void setExecuting(SQLHSTMT statement);
    void setFetching(bool fetching);

    // The statement while the driver executes it (SQLExecDirect, SQLMoreResults), else null;
    // whether a fetch runs. SQLCancel is sent only while executing (the SQLite3 driver's
    // SQLCancel also closes the statement, which would race with a fetch on the worker);
    // an SQLite database is interrupted directly, executing or fetching (that driver does its
    // work in SQLFetch). Every fetch also ends on the stop flag between blocks.
    std::mutex m_lock;
    SQLHSTMT m_executing = nullptr;
    bool m_fetching = false;
};
