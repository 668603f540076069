#pragma once
// A PostgreSQL database through libpq, on a connection this object opens and owns, with UTF-8
// as its client encoding and ISO dates. Values come as the server writes them (what psql
// shows): dates and timestamps with their era, past year 9999 and at +/-infinity, numeric NaN,
// ranges, network and bit-string types. Fields are described as psqlODBC describes them, so a
// result looks the same whichever way it was read; their base tables and columns, nullability
// and serial columns are looked up once the rows are in. Rows stream in single-row mode; every
// statement of a script runs on its own; cancel() asks the server to cancel. The catalogue comes
// from pg_catalog.
#include "db/Session.h"
#include "db/SessionPlan.h"

#include <QByteArray>
#include <memory>
#include <mutex>

struct pg_conn;
struct pg_cancel;
struct pg_result;
struct PostgresFieldOrigin;

class PostgresSession final : public Session {
public:
    // Logs in with the login's host, port, database, user, password, SSL mode and further libpq
    // keywords, waiting at most `timeoutSeconds` for the server; then runs its settings. Throws
    // DatabaseError with the server's (or libpq's) message when the login fails.
    static std::unique_ptr<PostgresSession> open(const NativeLogin& login, int timeoutSeconds);
    ~PostgresSession() override;

    [[nodiscard]] QString engineName() const override { return QStringLiteral("PostgreSQL"); }
    [[nodiscard]] DatabaseKind databaseKind() const override { return DatabaseKind::Postgres; }
    [[nodiscard]] QString dbmsName() const override { return QStringLiteral("PostgreSQL"); }
    [[nodiscard]] QString identifierQuote() const override { return QStringLiteral("\""); }

    void cancel() override;
    [[nodiscard]] bool transactionOpen() override;
    [[nodiscard]] bool transactionFailed() override;
    [[nodiscard]] bool connectionLost() override;

    [[nodiscard]] QList<SchemaRow> tables() override;
    [[nodiscard]] QList<ColumnDefinition> columns(const SchemaObject& object) override;
    [[nodiscard]] QStringList primaryKey(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<ForeignKeyDefinition> foreignKeys(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<IndexDefinition> indexes(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<TableColumn> allColumns() override;

    // The server process serving this connection (pg_backend_pid()).
    [[nodiscard]] int serverProcess() const;

protected:
    WriteDecision decideWriteTarget(const QString& sql, const std::vector<FieldInfo>& fields) override;
    RunEnd runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    bool enforceReadOnly() override;
    bool beginReadOnlyTransaction() override;
    [[nodiscard]] QString clientDataRefusal() const override;
    [[nodiscard]] bool hasReadOnlyTransactions() const override { return true; }
    [[nodiscard]] std::unique_ptr<BulkLoad> startBulkLoad(const QString& quotedTable,
                                                          const QStringList& quotedColumns, const std::vector<bool>& binaryColumns) override;
    void command(const QString& sql) override;
    qint64 writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                      const std::vector<std::pair<int, CellValue>>& parameters) override;
    [[nodiscard]] std::optional<std::vector<CellValue>>
    selectRow(const QString& sql, const std::vector<FieldInfo>& fields, const std::vector<FieldInfo>& parameterFields,
              const std::vector<std::pair<int, CellValue>>& parameters) override;

private:
    explicit PostgresSession(pg_conn* connection);
    static void ReceiveNotice(void* self, const pg_result* result);
    void setCancel(pg_cancel* cancel);
    // Sends one statement and reads what it returns.
    RunEnd runText(const QString& sql, const QStringList& parameters, ResultSink& sink, const std::atomic<bool>& stop);
    // Sets the client encoding back to UTF-8 when a statement changed it, and says so.
    void keepUtf8(ResultSink& sink);
    // A lost connection is made again before the next statement; an open transaction is gone.
    void reconnectIfLost(ResultSink& sink);
    // The fields with what the catalogue says of the columns they come from.
    [[nodiscard]] std::vector<FieldInfo> namedFields(std::vector<FieldInfo> fields);
    // Rows of a catalogue query whose $n markers take the texts, every value as text.
    [[nodiscard]] QList<QList<std::optional<QString>>> catalogueRows(const char* sql, const QStringList& texts);

    pg_conn* m_conn;
    std::mutex m_lock;
    pg_cancel* m_cancel = nullptr;
    ResultSink* m_noticeSink = nullptr;   // where notices go while a statement runs
    std::vector<PostgresFieldOrigin> m_origins;
};
