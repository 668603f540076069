#pragma once
// A connection through an ODBC driver (unixODBC): every driver the program does not speak
// natively, data source names, and connections whose owner chose the driver. Statements run with
// SQLExecDirect (texts bound as wide parameters), results are read by the block fetch of
// ResultFetcher, the catalogue comes from the catalogue functions (SQLTables, SQLColumns,
// SQLPrimaryKeys, SQLForeignKeys, SQLStatistics). Whether a transaction is open is asked of the
// database where it tells (MariaDB's @@in_transaction, SQL Server's @@TRANCOUNT, PostgreSQL's
// transaction time against its statement time, SQLite's refusal of a nested BEGIN).
#include "db/Session.h"
#include "db/odbc/OdbcHandles.h"

#include <memory>
#include <mutex>
#include <optional>

class OdbcSession final : public Session {
public:
    // Opens with a string for the driver manager as it stands; no login dialog is ever shown.
    // The login waits at most `loginTimeoutSeconds` (capped). Throws DatabaseError with the
    // driver's message.
    static std::unique_ptr<OdbcSession> open(const QString& odbcConnectionString, std::optional<int> loginTimeoutSeconds);
    ~OdbcSession() override;

    [[nodiscard]] QString engineName() const override { return QStringLiteral("ODBC"); }
    [[nodiscard]] DatabaseKind databaseKind() const override { return m_kind; }
    [[nodiscard]] QString dbmsName() const override { return m_dbms; }
    [[nodiscard]] QString identifierQuote() const override { return m_quote; }

    void cancel() override;
    [[nodiscard]] bool transactionOpen() override;

    [[nodiscard]] QList<SchemaRow> tables() override;
    [[nodiscard]] QList<ColumnDefinition> columns(const SchemaObject& object) override;
    [[nodiscard]] QStringList primaryKey(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<ForeignKeyDefinition> foreignKeys(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<IndexDefinition> indexes(const QString& schema, const QString& table) override;
    [[nodiscard]] std::optional<DataTypeInfo> dataType(int odbcSqlType) override;
    [[nodiscard]] QList<TableColumn> allColumns() override;

    [[nodiscard]] const QString& odbcConnectionString() const { return m_odbcString; }
    [[nodiscard]] const QString& driverName() const { return m_driver; }
    [[nodiscard]] QString currentCatalog() const;
    [[nodiscard]] SQLHDBC handle() const { return m_dbc.get(); }

protected:
    // One prepared INSERT executed for arrays of rows where the driver takes them.
    [[nodiscard]] std::unique_ptr<BulkLoad> startBulkLoad(const QString& quotedTable,
                                                          const QStringList& quotedColumns, const std::vector<bool>& binaryColumns) override;
    WriteDecision decideWriteTarget(const QString& sql, const std::vector<FieldInfo>& fields) override;
    RunEnd runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    bool enforceReadOnly() override;
    [[nodiscard]] QString clientDataRefusal() const override;
    [[nodiscard]] bool canUseTransactions() override;
    [[nodiscard]] bool canUseSavepoints() override;
    void command(const QString& sql) override;
    qint64 writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                      const std::vector<std::pair<int, CellValue>>& parameters) override;
    [[nodiscard]] std::optional<std::vector<CellValue>>
    selectRow(const QString& sql, const std::vector<FieldInfo>& fields, const std::vector<FieldInfo>& parameterFields,
              const std::vector<std::pair<int, CellValue>>& parameters) override;
    void beginTransaction() override;
    void beginWrite() override;
    void commitWrite() override;
    void rollbackWrite() override;

private:
    OdbcSession(odbc::Handle dbc, QString odbcString);
    [[nodiscard]] odbc::Handle newStatement() const;
    [[nodiscard]] QList<SchemaRow> readTables(const QString* tableType);
    // The first value of a one-row query, as text; nullopt when it fails or has no row.
    [[nodiscard]] std::optional<QString> scalar(const QString& sql);
    void setExecuting(SQLHSTMT statement);

    odbc::Handle m_dbc;
    QString m_odbcString;
    QString m_driver;
    QString m_dbms;
    QString m_quote;
    DatabaseKind m_kind = DatabaseKind::Other;         // of the database (its SQL)
    DatabaseKind m_driverKind = DatabaseKind::Other;   // of the driver (its quirks)
    // Decided right after the result was described, where the driver allows a second active
    // statement on the connection (a cancelled fetch then ends without catalogue calls).
    std::optional<WriteDecision> m_earlyDecision;
    // The statement while the driver executes it (SQLExecDirect, SQLMoreResults), else null.
    // SQLCancel is sent only then: the SQLite3 driver's SQLCancel also closes the statement,
    // which would race with a fetch; a fetch ends on the stop flag between blocks.
    std::mutex m_lock;
    SQLHSTMT m_executing = nullptr;
};
