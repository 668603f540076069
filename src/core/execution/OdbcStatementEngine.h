#pragma once
// Statements through an ODBC connection: executed with SQLExecDirect (texts bound as wide
// parameters), results read with the block fetch of ResultFetcher, SQLCancel for cancel().
#include "execution/StatementEngine.h"

#include <mutex>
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
    std::mutex m_running;        // guards m_statement against being freed while cancelled
    SQLHSTMT m_statement = nullptr;
};
