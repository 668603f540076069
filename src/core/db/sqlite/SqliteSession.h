#pragma once
// An SQLite database file through SQLite's own library, on a handle this object opens and owns.
// Every statement of a script runs in turn; values are read as SQLite holds them: 64-bit
// integers and doubles exactly, texts as stored. Fields are described from the declared column
// types by the rule the SQLite3 ODBC driver applies (a file reads the same either way); a column
// without one (an expression) from its first value that is not NULL. A column holding a value its
// type cannot hold is read again as text, so nothing is lost. cancel() interrupts the statement
// (sqlite3_interrupt); the busy timeout is how long a write lock held by another program is
// waited for, after which it is reported as such. The catalogue comes from sqlite_schema and
// the table pragmas.
#include "db/Session.h"

#include <memory>
#include <mutex>

struct sqlite3;

struct SqliteOpenOptions {
    int busyTimeoutMs = 5000;
    bool create = false;     // make the file when it does not exist
    bool readOnly = false;   // opened read-only: nothing can be written through it
};

class SqliteSession final : public Session {
public:
    // Throws DatabaseError with SQLite's message when the file cannot be opened as a database.
    static std::unique_ptr<SqliteSession> open(const QString& file, const SqliteOpenOptions& options);
    ~SqliteSession() override;

    [[nodiscard]] QString engineName() const override { return QStringLiteral("SQLite"); }
    [[nodiscard]] DatabaseKind databaseKind() const override { return DatabaseKind::Sqlite; }
    [[nodiscard]] QString dbmsName() const override { return QStringLiteral("SQLite"); }
    [[nodiscard]] QString identifierQuote() const override { return QStringLiteral("\""); }

    void cancel() override;
    [[nodiscard]] bool transactionOpen() override;

    [[nodiscard]] QList<SchemaRow> tables() override;
    [[nodiscard]] QList<ColumnDefinition> columns(const SchemaObject& object) override;
    [[nodiscard]] QStringList primaryKey(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<ForeignKeyDefinition> foreignKeys(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<IndexDefinition> indexes(const QString& schema, const QString& table) override;
    [[nodiscard]] QList<TableColumn> allColumns() override;

    [[nodiscard]] const QString& file() const { return m_file; }

protected:
    RunEnd runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) override;
    bool enforceReadOnly() override;
    [[nodiscard]] std::unique_ptr<BulkLoad> startBulkLoad(const QString& quotedTable,
                                                          const QStringList& quotedColumns, const std::vector<bool>& binaryColumns) override;
    void command(const QString& sql) override;
    qint64 writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                      const std::vector<std::pair<int, CellValue>>& parameters) override;
    [[nodiscard]] std::optional<std::vector<CellValue>>
    selectRow(const QString& sql, const std::vector<FieldInfo>& fields, const std::vector<FieldInfo>& parameterFields,
              const std::vector<std::pair<int, CellValue>>& parameters) override;

private:
    SqliteSession(sqlite3* db, QString file, int busyTimeoutMs);
    void setRunning(bool running);
    // Rows of a catalogue query whose markers take the texts, every value as text (NULL as nullopt).
    [[nodiscard]] QList<QList<std::optional<QString>>> catalogueRows(const char* sql, const QStringList& texts);

    sqlite3* m_db;
    QString m_file;
    int m_busyTimeoutMs;
    std::mutex m_lock;
    bool m_running = false;
};
