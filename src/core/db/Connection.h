#pragma once
// A database connection over unixODBC. Synchronous: every call blocks until the driver
// returns. One thread uses a Connection at a time; nothing here assumes it is the UI thread.
#include "db/NativeSqliteRule.h"
#include "db/odbc/OdbcHandles.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One row of the tables schema rowset; NULLs read as "".
struct SchemaRow {
    QString catalog;
    QString schema;
    QString name;
    QString type;   // as the driver gives it: TABLE, VIEW, SYSTEM TABLE, ...
};

class Connection {
public:
    // Called after every command run on this connection, with its text; `errorText` is empty on
    // success.
    using ExecuteCompleteHandler =
        std::function<void(const QString& commandText, bool succeeded, const QString& errorText)>;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with a stored connection string (OLE DB or ODBC; see ProviderTranslator). No login
    // dialog is ever shown. Throws AppError / OdbcError with the driver's message; the connection
    // then stays closed.
    void open(const QString& storedConnectionString);
    // Opens with a string for the driver manager as it stands.
    void openOdbc(const QString& odbcConnectionString, std::optional<int> loginTimeoutSeconds = std::nullopt);
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }
    // Takes over the open connection of `other` (opened elsewhere, e.g. on a worker thread),
    // closing this one first; `other` is left closed. The completion handler stays this one's.
    void takeFrom(Connection& other);

    // The string given to the driver manager by the last open.
    [[nodiscard]] const QString& odbcConnectionString() const { return m_odbcString; }
    [[nodiscard]] QString driverName() const;
    [[nodiscard]] QString dbmsName() const;
    [[nodiscard]] QString currentCatalog() const;

    // Runs a statement that returns no rows; the number of rows it affected (-1 when the
    // driver cannot tell). Throws OdbcError.
    qint64 execute(const QString& sql);

    void setExecuteCompleteHandler(ExecuteCompleteHandler handler) { m_onExecuteComplete = std::move(handler); }
    // For the datasets opened on this connection: every command is reported the same way.
    void reportExecuteComplete(const QString& commandText, bool succeeded, const QString& errorText) const;

    // The tables, views and system tables, as an OLE DB provider would list them: the
    // unrestricted list, plus system tables that the driver only lists when asked for, and only
    // the current database's rows where the driver lists every database. Throws OdbcError.
    [[nodiscard]] QList<SchemaRow> tablesSchema();

    [[nodiscard]] SQLHDBC handle() const { return m_dbc.get(); }
    // The SQLite database under the SQLite3 driver (null for other drivers): see SqliteHandles.
    [[nodiscard]] void* sqliteHandle() const { return m_sqlite; }
    // Whether statements run through SQLite's own library on that handle (NativeSqliteRule):
    // results, scripts and cancel go straight to SQLite; catalogue calls and write-back still
    // go through the driver, on the same database handle, so both see one transaction state.
    [[nodiscard]] bool servesSqliteNatively() const { return m_sqlite && m_native; }
    [[nodiscard]] const std::optional<NativeSqliteSettings>& nativeSqlite() const { return m_native; }
    // The libpq connection (a PGconn) under psqlODBC when statements run through libpq on it
    // (NativePostgresRule), else null. As with SQLite, catalogue calls and write-back go through
    // the driver on that same connection (one server connection, one transaction state); only a write
    // inside the user's own transaction runs on that connection directly (RecordWriter).
    [[nodiscard]] void* postgresHandle() const { return m_postgres; }
    [[nodiscard]] bool servesPostgresNatively() const { return m_postgres != nullptr; }
    // Whether a transaction the user began is open on the connection, as far as the database
    // can tell (PostgreSQL, MariaDB, SQLite); false where it cannot.
    [[nodiscard]] bool insideUsersTransaction() const;
    // The libpq connection under the driver (a PGconn), whichever engine runs the statements;
    // null for other drivers.
    [[nodiscard]] void* postgresConnection() const { return m_postgresConnection; }
    [[nodiscard]] odbc::Handle newStatement() const;

private:
    QList<SchemaRow> readTables(const QString* tableType);

    odbc::Handle m_dbc;
    void* m_sqlite = nullptr;
    void* m_postgres = nullptr;
    void* m_postgresConnection = nullptr;   // under psqlODBC, whichever engine runs the statements
    std::optional<NativeSqliteSettings> m_native;
    bool m_open = false;
    QString m_odbcString;
    ExecuteCompleteHandler m_onExecuteComplete;
};
