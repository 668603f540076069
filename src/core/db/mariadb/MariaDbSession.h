#pragma once
// A MariaDB (or MySQL) database through MariaDB Connector/C, on a connection this object opens
// and owns: utf8mb4, found rows for UPDATE and DELETE (the exactly-one-row rule needs them),
// several statements in one text. Results stream unbuffered (mysql_use_result): first rows show
// at once and the memory budget can stop a result before the client has taken it whole. Values
// are read as the mariadb client shows them: unsigned 64-bit integers exactly, zero dates, TIME
// to +-838 hours, DECIMAL(65,30), YEAR, ENUM and SET; BIT(n) as its bytes. cancel() sends KILL
// QUERY from a second connection (the connector's own cancel drops the connection). The
// transaction state is the server's status flag; the catalogue comes from information_schema.
#include "db/Session.h"
#include "db/SessionPlan.h"

#include <memory>
#include <mysql.h>

class MariaDbSession final : public Session {
public:
    // Throws DatabaseError with the server's message when the login fails.
    static std::unique_ptr<MariaDbSession> open(const NativeLogin& login, int timeoutSeconds);
    ~MariaDbSession() override;

    [[nodiscard]] QString engineName() const override { return QStringLiteral("MariaDB"); }
    [[nodiscard]] DatabaseKind databaseKind() const override { return DatabaseKind::MariaDb; }
    [[nodiscard]] QString dbmsName() const override;
    [[nodiscard]] QString identifierQuote() const override { return QStringLiteral("`"); }

    void cancel() override;
    [[nodiscard]] bool transactionOpen() override;
    [[nodiscard]] bool connectionLost() override;

    [[nodiscard]] QList<SchemaRow> tables() override;
    [[nodiscard]] QList<ColumnDefinition> columns(const SchemaObject& object) override;
    [[nodiscard]] QStringList primaryKey(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<ForeignKeyDefinition> foreignKeys(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<IndexDefinition> indexes(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<TableColumn> allColumns() override;

    // The server's id of this connection (for KILL).
    [[nodiscard]] unsigned long connectionId() const;

protected:
    RunEnd runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    bool enforceReadOnly() override;
    bool beginReadOnlyTransaction() override;
    [[nodiscard]] bool hasReadOnlyTransactions() const override { return true; }
    void beginTransaction() override;
    void command(const QString& sql) override;
    // LOAD DATA LOCAL INFILE fed from memory where the server takes local files.
    [[nodiscard]] std::unique_ptr<BulkLoad> startBulkLoad(const QString& quotedTable,
                                                          const QStringList& quotedColumns, const std::vector<bool>& binaryColumns) override;
    qint64 writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                      const std::vector<std::pair<int, CellValue>>& parameters) override;
    [[nodiscard]] std::optional<std::vector<CellValue>>
    selectRow(const QString& sql, const std::vector<FieldInfo>& fields, const std::vector<FieldInfo>& parameterFields,
              const std::vector<std::pair<int, CellValue>>& parameters) override;

private:
    struct Shared;
    MariaDbSession(MYSQL* connection, std::shared_ptr<Shared> shared);
    static MYSQL* Connect(const NativeLogin& login, int timeoutSeconds);
    // The text with its "?" markers replaced by the values as quoted literals.
    [[nodiscard]] QByteArray withLiterals(const QString& sql, const std::vector<FieldInfo>& fields,
                                          const std::vector<std::pair<int, CellValue>>& parameters) const;
    [[nodiscard]] QByteArray literal(const QByteArray& text) const;
    // Runs a query and lets every result of it go; throws on failure.
    void runQuiet(const QByteArray& sql);
    // Rows of a catalogue query, every value as text.
    [[nodiscard]] QList<QList<std::optional<QString>>> catalogueRows(const QByteArray& sql);
    // The schema a catalogue call names, as a literal: the connection's database for none.
    [[nodiscard]] QByteArray schemaLiteral(const QString& schema) const;
    // Ends the running query on the server (KILL QUERY from a second connection), waiting for it.
    void killRunningQuery();
    // A lost connection is made again before the next statement.
    void reconnectIfLost(ResultSink& sink);

    MYSQL* m_conn;
    std::shared_ptr<Shared> m_shared;
};
