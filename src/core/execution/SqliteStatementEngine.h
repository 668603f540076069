#pragma once
// Statements of a plain SQLite file through SQLite's own library, on the database handle the
// SQLite3 driver opened for the connection (Connection::servesSqliteNatively). Every statement
// of a script runs in turn; values are read as SQLite holds them: 64-bit integers and doubles
// exactly, texts as stored. Fields are described from the declared column types as the driver
// describes them; a column without one (an expression) from its first value that is not NULL.
// A column holding a value its type cannot hold is read again as text, so nothing is lost.
// cancel() interrupts the statement (sqlite3_interrupt); the connection's Timeout is the busy
// timeout, after which a write lock held by another program is reported as such.
#include "execution/StatementEngine.h"

#include <mutex>

class Connection;
struct sqlite3;

class SqliteStatementEngine final : public StatementEngine {
public:
    // The connection must serve SQLite natively, stay open and outlive the engine.
    explicit SqliteStatementEngine(Connection& connection);

    RunEnd run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    void cancel() override;
    WriteDecision writeTarget(const QString& sql, const std::vector<FieldInfo>& fields) override;
    [[nodiscard]] QString name() const override { return QStringLiteral("SQLite"); }

private:
    void setRunning(bool running);

    Connection& m_connection;
    sqlite3* m_db;
    int m_busyTimeoutMs;
    std::mutex m_lock;
    bool m_running = false;
};
