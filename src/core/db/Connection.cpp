/*
 * Holds an ODBC connection handle together with the native SQLite or libpq handle found under it.
 * openOdbc connects with a clamped login timeout, then takes the native handle opened during the
 * connect and keeps it only when the driver name matches. close drops all these handles together,
 * and takeFrom moves them. execute, readTables and insideUsersTransaction each run on a fresh
 * statement, and execute reports each run, failed or not, to the completion handler.
 */
#include "db/Connection.h"

#include "dataset/ResultFetcher.h"
#include "db/NativePostgresRule.h"
#include "db/PostgresHandles.h"
#include "db/SqliteHandles.h"

#include "base/AppError.h"
#include "db/ProviderTranslator.h"
#include "db/odbc/OdbcError.h"
#include "lang/LanguageText.h"

#include <QSet>

#include <QElapsedTimer>

namespace {
// As ADO: 15 seconds to connect unless the connection string says otherwise, and never more.
constexpr int kDefaultLoginTimeoutSeconds = kMaxLoginTimeoutSeconds;
}

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::takeFrom(Connection& other)
{
    // The completion handler is not moved: it stays this object's.
    close();
    m_dbc = std::move(other.m_dbc);
    m_open = std::exchange(other.m_open, false);
    m_sqlite = std::exchange(other.m_sqlite, nullptr);
    m_postgres = std::exchange(other.m_postgres, nullptr);
    m_postgresConnection = std::exchange(other.m_postgresConnection, nullptr);
    m_native = std::exchange(other.m_native, std::nullopt);
    m_odbcString = std::move(other.m_odbcString);
    // Cleared so the moved-from connection is left with an empty string.
    other.m_odbcString.clear();
}

void Connection::open(const QString& storedConnectionString)
{
    close();
    const OdbcTarget target = TranslateConnectionString(storedConnectionString);
    openOdbc(target.connectionString, target.loginTimeoutSeconds);
}

void Connection::openOdbc(const QString& odbcConnectionString, std::optional<int> loginTimeoutSeconds)
{
    close();
    m_odbcString = odbcConnectionString;
    odbc::Handle dbc = odbc::AllocConnection();
    // A missing value takes the default, 0 or less becomes 1, and anything above
    // kMaxLoginTimeoutSeconds is cut to it.
    const int timeout = std::clamp(loginTimeoutSeconds.value_or(kDefaultLoginTimeoutSeconds), 1, kMaxLoginTimeoutSeconds);
    // ODBC takes this integer attribute as the pointer value itself.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    std::vector<SQLWCHAR> in = odbc::ToSqlW(odbcConnectionString);
    SQLWCHAR out[2048];
    SQLSMALLINT outLength = 0;
    QElapsedTimer clock;
    clock.start();
    // Set up before the connect, because the Take calls after it look for what the driver opened
    // during SQLDriverConnectW.
    WatchSqliteOpens();
    ForgetOpenedSqlite();
    ForgetOpenedPostgres();
    // in.size() - 1 leaves out the terminator; the completed string written to `out` is not used.
    const SQLRETURN rc = SQLDriverConnectW(dbc.get(), nullptr, in.data(), SQLSMALLINT(in.size() - 1), out,
                                           SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    try {
        odbc::Check(rc, SQL_HANDLE_DBC, dbc.get());
    } catch (const OdbcError& error) {
        // Other errors are rethrown as they are. A timeout, or any failure within half a second of
        // the limit, gets the explanation added: with a 10-second limit, a failure at 9600 ms (>=
        // 9500) counts.
        if (error.sqlState() != u"HYT00" && clock.elapsed() < qint64(timeout) * 1000 - 500)
            throw;
        throw OdbcError(error.message() + u'\n'
                            + OwnText("The server did not answer within %1 seconds (a login waits at most %2 seconds).",
                                      "服务器在 %1 秒内没有应答（登录最多等待 %2 秒）。")
                                  .arg(timeout)
                                  .arg(kMaxLoginTimeoutSeconds),
                        error.sqlState(), error.nativeError());
    }
    // Only a successful connect reaches here; on a throw, `dbc` is freed and the connection stays
    // closed from the close above.
    m_dbc = std::move(dbc);
    m_open = true;
    void* opened = TakeOpenedSqlite();
    m_sqlite = IsSqliteDriver(driverName()) ? opened : nullptr;
    m_native = m_sqlite ? NativeSqliteSettingsFor(odbcConnectionString) : std::nullopt;
    void* postgres = TakeOpenedPostgres();
    m_postgresConnection = postgres && IsPostgresDriver(driverName()) ? postgres : nullptr;
    // m_postgresConnection needs only the psqlODBC driver; m_postgres also needs native service
    // for this string and a UTF-8 connection.
    m_postgres = m_postgresConnection && ServesPostgresNatively(odbcConnectionString) && PostgresSpeaksUtf8(postgres)
                     ? postgres
                     : nullptr;
}

void Connection::close()
{
    // Disconnects only an open handle, then clears every native pointer and frees the handle.
    if (m_open)
        SQLDisconnect(m_dbc.get());
    m_open = false;
    m_sqlite = nullptr;
    m_postgres = nullptr;
    m_postgresConnection = nullptr;
    m_native.reset();
    m_dbc.reset();
}

bool Connection::insideUsersTransaction() const
{
    // The native transaction state is asked first; the MariaDB query is the fallback.
    if (m_postgresConnection)
        return PostgresTransactionOpen(m_postgresConnection);
    if (m_sqlite)
        return SqliteTransactionOpen(m_sqlite);
    if (!m_open || !IsMariaDbDriver(driverName()))
        return false;
    // MariaDB tells whether a transaction is open on the connection.
    try {
        const odbc::Handle stmt = newStatement();
        std::vector<SQLWCHAR> text = odbc::ToSqlW(QStringLiteral("SELECT @@in_transaction"));
        odbc::Check(SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1)), SQL_HANDLE_STMT, stmt.get());
        odbc::Check(SQLFetch(stmt.get()), SQL_HANDLE_STMT, stmt.get());
        return odbc::GetDataText(stmt.get(), 1).trimmed() == u"1";
    } catch (const AppError&) {
        return false;   // a server without the variable (MySQL): not known
    }
}

QString Connection::driverName() const
{
    return m_open ? odbc::InfoText(m_dbc.get(), SQL_DRIVER_NAME) : QString();
}

QString Connection::dbmsName() const
{
    return m_open ? odbc::InfoText(m_dbc.get(), SQL_DBMS_NAME) : QString();
}

QString Connection::currentCatalog() const
{
    if (!m_open)
        return {};
    // The length comes in bytes, so 20 bytes of 2-byte characters read as 10; the cap of 511 keeps
    // a truncated value inside the buffer.
    SQLWCHAR buffer[512] = {};
    SQLINTEGER length = 0;
    if (!odbc::Succeeded(SQLGetConnectAttrW(m_dbc.get(), SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length)))
        return {};
    return odbc::FromSqlW(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
}

odbc::Handle Connection::newStatement() const
{
    if (!m_open)
        throw AppError(OwnText("The connection is not open.", "连接未打开。"));
    return odbc::AllocStatement(m_dbc.get());
}

void Connection::reportExecuteComplete(const QString& commandText, bool succeeded, const QString& errorText) const
{
    if (m_onExecuteComplete)
        m_onExecuteComplete(commandText, succeeded, errorText);
}

qint64 Connection::execute(const QString& sql)
{
    try {
        odbc::Handle stmt = newStatement();
        std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
        const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1));
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        // Every result of a script counts; -1 only when no statement could tell. Finishing each
        // one also keeps errors in later statements from being lost.
        qint64 total = rc == SQL_NO_DATA ? 0 : -1;
        for (SQLRETURN more = rc; more != SQL_NO_DATA; more = SQLMoreResults(stmt.get())) {
            odbc::Check(more, SQL_HANDLE_STMT, stmt.get());
            SQLLEN count = -1;
            if (odbc::Succeeded(SQLRowCount(stmt.get(), &count)) && count >= 0)
                total = std::max<qint64>(total, 0) + count;
        }
        // Reported only after every result has been finished.
        reportExecuteComplete(sql, true, QString());
        return total;
    } catch (const AppError& e) {
        // A failure is reported, then rethrown unchanged.
        reportExecuteComplete(sql, false, e.message());
        throw;
    }
}

QList<SchemaRow> Connection::readTables(const QString* tableType)
{
    // A fresh statement per call: some drivers grow the result columns on a reused one.
    odbc::Handle stmt = newStatement();
    // Without a type, no filter is passed and the driver lists every kind.
    std::vector<SQLWCHAR> type = tableType ? odbc::ToSqlW(*tableType) : std::vector<SQLWCHAR>();
    odbc::Check(SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, tableType ? type.data() : nullptr,
                           tableType ? SQL_NTS : 0),
                SQL_HANDLE_STMT, stmt.get());
    QList<SchemaRow> rows;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        SchemaRow row;
        row.catalog = odbc::GetDataText(stmt.get(), 1);
        row.schema = odbc::GetDataText(stmt.get(), 2);
        row.name = odbc::GetDataText(stmt.get(), 3);
        row.type = odbc::GetDataText(stmt.get(), 4);
        rows.append(std::move(row));
    }
    return rows;
}

QList<SchemaRow> Connection::tablesSchema()
{
    QList<SchemaRow> rows = readTables(nullptr);

    // Drivers such as psqlODBC list system tables only when asked for them by type.
    QSet<QString> seen;
    // The unit separator keeps the parts from running together, so "ab"+"c" and "a"+"bc" give
    // different keys.
    auto keyOf = [](const SchemaRow& r) { return r.catalog + u'\x1f' + r.schema + u'\x1f' + r.name; };
    for (const SchemaRow& r : rows)
        seen.insert(keyOf(r));
    try {
        const QString systemTable = QStringLiteral("SYSTEM TABLE");
        // Only system tables missing from the first list are added, once each.
        for (SchemaRow& r : readTables(&systemTable))
            if (!seen.contains(keyOf(r))) {
                seen.insert(keyOf(r));
                rows.append(std::move(r));
            }
    } catch (const AppError&) {
        // A driver that cannot filter by type has listed everything it knows already.
    }

    // Drivers that name the database in TABLE_CAT (MariaDB) list every database they can see.
    const QString current = currentCatalog();
    // Without a current catalog, no rows are removed; rows with a schema are always kept.
    if (!current.isEmpty())
        rows.removeIf([&](const SchemaRow& r) {
            return r.schema.isEmpty() && !r.catalog.isEmpty() && r.catalog != current;
        });
    return rows;
}
