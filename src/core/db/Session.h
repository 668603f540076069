#pragma once
// A session owns one connection to a database and its handle, and does everything that touches
// it: statements with their streamed results, cancel, write-back of edited records, the
// transaction state as the database reports it, and the catalogue. SQLite, PostgreSQL and
// MariaDB are spoken natively (SqliteSession, PostgresSession, MariaDbSession); every other
// driver through ODBC (OdbcSession). OpenSession (db/OpenSession.h) picks one.
//
// One thread uses a session at a time (its worker); cancel() alone may be called from any
// other thread while a statement runs. Database failures throw DatabaseError.
#include "dataset/RecordWriter.h"
#include "dataset/ResultSink.h"
#include "db/CatalogTypes.h"
#include "db/DatabaseKind.h"
#include "db/SchemaObjects.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One row for a bulk load: a value per column as UTF-8 text the database converts to the
// column's type (for a column of bytes, the bytes themselves), nullopt for NULL. The bytes need
// only last for the call that takes the row.
using BulkRow = std::vector<std::optional<QByteArrayView>>;

// Rows loaded into a table as fast as its database takes them (Session::beginBulkLoad).
class BulkLoad {
public:
    virtual ~BulkLoad() = default;
    // One row. May throw DatabaseError for this row or, where rows are sent in batches, for an
    // earlier one (rowOfError() then says which).
    virtual void add(const BulkRow& row) = 0;
    // Sends what is left; throws DatabaseError when the database refuses a row.
    virtual void finish() = 0;
    // The row (counted from 1 in the order added) the last error was about; 0 when not known.
    [[nodiscard]] virtual qint64 rowOfError() const { return 0; }
};

class Session : public RowWriter {
public:
    // Called after every statement run on this connection, with its text; `errorText` is empty on
    // success.
    using ExecuteCompleteHandler =
        std::function<void(const QString& commandText, bool succeeded, const QString& errorText)>;

    Session() = default;
    ~Session() override = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // "SQLite", "PostgreSQL", "MariaDB" or "ODBC": what the status bar names.
    [[nodiscard]] virtual QString engineName() const = 0;
    [[nodiscard]] virtual DatabaseKind databaseKind() const = 0;
    // The database's own name for itself (SQL_DBMS_NAME on ODBC).
    [[nodiscard]] virtual QString dbmsName() const = 0;
    // The character that quotes identifiers; empty when there is none.
    [[nodiscard]] virtual QString identifierQuote() const = 0;

    // The rules its SQL text is read by.
    [[nodiscard]] SqlDialect sqlDialect() const { return DialectOf(databaseKind()); }

    // --- statements ---
    // Runs the statements of a script one at a time, in order (split as sql/SqlStatements.h
    // reads them; a statement with parameters is one), and delivers what each did to `sink`,
    // rows block by block as they arrive. Each statement commits on its own (the database's
    // autocommit); a failure ends the script and keeps what ran before it. The flag is looked at
    // between blocks and statements. Throws on failure; what was delivered stays delivered. On a
    // read-only session a script is refused before anything runs when a statement of it writes,
    // could switch the access mode back, would end the read-only transaction or runs code the
    // text does not show (readOnlyRefusal); each statement runs in a read-only transaction of
    // its own where the database has them.
    RunEnd run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop);
    // Asks the database to stop what run() executes. Safe from any thread; nothing when nothing
    // runs.
    virtual void cancel() = 0;
    // After run(): whether, and where, the rows of the last result can be written back, with
    // the fields as the session came to know them after the rows.
    // A read-only session's results are never writable.
    WriteDecision writeTarget(const QString& sql, const std::vector<FieldInfo>& fields);
    // Runs statements that return no rows; the rows they changed (-1 when no statement could
    // tell). Reported to the completion handler.
    qint64 execute(const QString& sql);

    // Manual commit mode: begins a transaction when none is open (read-only on a read-only
    // session), then runs each statement under a savepoint of its own, so a failure undoes that
    // statement alone and the transaction stays open (PostgreSQL included, where one error would
    // abort the whole transaction).
    RunEnd runInTransaction(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop);
    // Begins a transaction when none is open (manual commit mode: before a grid write).
    void beginTransactionIfNone();

    // --- bulk load ---
    // Loads rows into `quotedTable`'s `quotedColumns` inside the transaction that is open, if
    // any: SQLite through one prepared INSERT, PostgreSQL through COPY, the others through a
    // prepared INSERT a row at a time. Refused on a read-only session.
    // `binaryColumns`: per column, whether its values are bytes (empty: none is).
    [[nodiscard]] std::unique_ptr<BulkLoad> beginBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns);
    // The same, each row sent by its own INSERT as add() is called, so that an error is always
    // about the row just added (for loads that skip the rows the database refuses).
    [[nodiscard]] std::unique_ptr<BulkLoad> beginRowByRowLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns);

    // --- read-only ---
    // From now on nothing may be written through this connection: the database is told so where
    // it can be (a read-only transaction mode, SQLite's query_only), the program refuses the
    // rest. Throws DatabaseError when the database refuses to be told.
    void makeReadOnly();
    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }
    // Whether the database itself refuses writes on this read-only session (not only the program).
    [[nodiscard]] bool readOnlyByDatabase() const { return m_readOnlyByDatabase; }
    // Why a statement is not run on this read-only session; empty when it may run.
    [[nodiscard]] QString readOnlyRefusal(const QString& sql) const;

    // --- transactions ---
    // Whether a transaction is open on the connection (begun by a statement and not ended, or
    // failed and waiting for its ROLLBACK), as the database reports it; false where it cannot.
    [[nodiscard]] virtual bool transactionOpen() = 0;
    // Whether the open transaction has failed, so that the database will roll it back whatever
    // ends it (PostgreSQL after an error outside a savepoint); false where it cannot tell.
    [[nodiscard]] virtual bool transactionFailed() { return false; }
    // Whether the connection to the server is known to be lost (the last statement found it
    // gone); the server has then rolled back whatever transaction was open. False where the
    // session cannot tell.
    [[nodiscard]] virtual bool connectionLost() { return false; }

    // --- catalogue (no statement is reported as run) ---
    // Tables, views and system tables of the connection's database.
    [[nodiscard]] virtual QList<SchemaRow> tables() = 0;
    // The object's columns in table order, their key positions filled in.
    [[nodiscard]] virtual QList<ColumnDefinition> columns(const SchemaObject& object) = 0;
    // The primary key's columns in key order; empty when the table has none or it is not known.
    [[nodiscard]] virtual QStringList primaryKey(const QString& schema, const QString& table) = 0;
    [[nodiscard]] virtual QList<ForeignKeyDefinition> foreignKeys(const QString& schema, const QString& table) = 0;
    [[nodiscard]] virtual QList<IndexDefinition> indexes(const QString& schema, const QString& table) = 0;
    // The database's own type for an ODBC SQL type code (SQL_BIGINT, SQL_TYPE_DATE, ...), as
    // SQLGetTypeInfo lists it first; none where the session cannot tell or the database has none.
    [[nodiscard]] virtual std::optional<DataTypeInfo> dataType(int /*odbcSqlType*/) { return std::nullopt; }
    // Every column of every table and view, table by table in column order, in one question.
    [[nodiscard]] virtual QList<TableColumn> allColumns() = 0;

    // --- write-back ---
    void writeRow(const WriteTarget& target, const std::vector<FieldInfo>& fields, const BoundStatement& statement,
                  bool isInsert) final;
    [[nodiscard]] std::optional<std::vector<CellValue>>
    readBackInserted(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                     const std::vector<std::pair<int, CellValue>>& inserted) final;

    void setExecuteCompleteHandler(ExecuteCompleteHandler handler) { m_onExecuteComplete = std::move(handler); }
    void reportExecuteComplete(const QString& commandText, bool succeeded, const QString& errorText) const;

protected:
    // writeTarget() for a session that may write.
    virtual WriteDecision decideWriteTarget(const QString& sql, const std::vector<FieldInfo>& fields);
    // One statement of run() (or of runInTransaction()), without the read-only check.
    virtual RunEnd runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) = 0;
    // Tells the database that nothing may be written on this connection; false when it has no
    // such setting (the program alone then keeps the session read-only).
    virtual bool enforceReadOnly() { return false; }
    // Why a statement that exchanges data with the client's files or streams (COPY ... FROM
    // STDIN / TO STDOUT, LOAD ... LOCAL) is not run on this session; empty where it may run.
    [[nodiscard]] virtual QString clientDataRefusal() const { return {}; }
    // Begins a transaction in which the database refuses every write; false where it has none.
    virtual bool beginReadOnlyTransaction() { return false; }
    [[nodiscard]] virtual bool hasReadOnlyTransactions() const { return false; }

    // What the write-back is made of.
    // Whether a write can be undone (transactions); otherwise its rows are counted first.
    [[nodiscard]] virtual bool canUseTransactions() { return true; }
    // Whether a write inside a transaction the user began can be undone at a savepoint of its
    // own; otherwise its rows are counted first and a failed write is undone by the database.
    [[nodiscard]] virtual bool canUseSavepoints() { return true; }
    // beginBulkLoad() for a session that may write.
    [[nodiscard]] virtual std::unique_ptr<BulkLoad> startBulkLoad(const QString& quotedTable,
                                                                  const QStringList& quotedColumns, const std::vector<bool>& binaryColumns);
    // A statement without rows or parameters (BEGIN, SAVEPOINT ...).
    virtual void command(const QString& sql) = 0;
    // A statement whose "?" markers take the values of the given fields' types; the rows it
    // changed.
    virtual qint64 writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                              const std::vector<std::pair<int, CellValue>>& parameters) = 0;
    // A query of `fields`' columns whose markers take `parameters` (typed by `parameterFields`);
    // the row when it returns exactly one, each value read as the field stores it.
    [[nodiscard]] virtual std::optional<std::vector<CellValue>>
    selectRow(const QString& sql, const std::vector<FieldInfo>& fields, const std::vector<FieldInfo>& parameterFields,
              const std::vector<std::pair<int, CellValue>>& parameters) = 0;
    // Begins a transaction the user then ends with COMMIT or ROLLBACK.
    virtual void beginTransaction() { command(QStringLiteral("BEGIN")); }
    // A transaction of the program's own around one write (the database's autocommit is on).
    virtual void beginWrite() { command(QStringLiteral("BEGIN")); }
    virtual void commitWrite() { command(QStringLiteral("COMMIT")); }
    virtual void rollbackWrite() { command(QStringLiteral("ROLLBACK")); }

private:
    friend class InsertRowsLoad;
    RunEnd runScript(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop, bool inTransaction);
    RunEnd runOne(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop, bool inTransaction);
    ExecuteCompleteHandler m_onExecuteComplete;
    bool m_readOnly = false;
    bool m_readOnlyByDatabase = false;
};

// Whether a result's records can be written back, and where: one base table (its name from the
// statement, every field's base table that one), keyed by its primary key when the result holds
// all of it (asked of the session's catalogue), else by every value.
[[nodiscard]] WriteDecision DecideWriteTarget(Session& session, const QString& sql, const std::vector<FieldInfo>& fields);
