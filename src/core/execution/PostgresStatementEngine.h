#pragma once
// Statements of a PostgreSQL connection through libpq, on the connection psqlODBC opened
// (Connection::servesPostgresNatively), so they share the driver's server connection: its transaction,
// temporary tables and settings. Values come as the server writes them (what psql shows):
// dates and timestamps with their era, past year 9999 and at +/-infinity, which the driver's
// date structures cannot carry. Fields are described as the driver describes them; their base
// tables and columns, nullability and serial columns are looked up once the rows are in (a
// query under way on the connection cannot be interrupted by another). Every statement of a
// script runs in turn; cancel() asks the server to cancel.
// A text holding a statement that begins or ends a transaction runs through the driver: the
// driver keeps its own account of the connection's transaction (whether to commit after its own
// statements), and learns of one only from statements it runs itself.
#include "execution/OdbcStatementEngine.h"
#include "execution/PostgresResultReader.h"
#include "execution/StatementEngine.h"

#include <mutex>

class Connection;
struct pg_cancel;

class PostgresStatementEngine final : public StatementEngine {
public:
    // The connection must serve PostgreSQL natively, stay open and outlive the engine.
    explicit PostgresStatementEngine(Connection& connection);
    ~PostgresStatementEngine() override;

    RunEnd run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    void cancel() override;
    WriteDecision writeTarget(const QString& sql, const std::vector<FieldInfo>& fields) override;
    [[nodiscard]] QString name() const override { return QStringLiteral("PostgreSQL"); }

private:
    void setCancel(pg_cancel* cancel);
    // The fields with what the catalogue says of the columns they come from.
    [[nodiscard]] std::vector<FieldInfo> namedFields(std::vector<FieldInfo> fields) const;

    Connection& m_connection;
    pg_conn* m_conn;
    std::mutex m_lock;
    pg_cancel* m_cancel = nullptr;
    std::vector<PostgresFieldOrigin> m_origins;
    OdbcStatementEngine m_viaDriver;
    bool m_ranViaDriver = false;
};
