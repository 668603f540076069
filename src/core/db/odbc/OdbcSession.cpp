/*
 * Wraps one ODBC connection as a database session that connects, runs scripts into a ResultSink,
 * executes bound writes and single-row reads, controls transactions and reads the catalog through
 * the ODBC catalog functions. The kind from SQL_DBMS_NAME, falling back to the driver's kind,
 * picks the SQL for transactions, while the driver's kind picks per-driver handling. m_executing,
 * guarded by m_lock, names the statement that is executing, so cancel can interrupt it.
 * m_earlyDecision holds a write-target decision made while a result was still open, and
 * decideWriteTarget hands it out once.
 */
#include "db/odbc/OdbcSession.h"

#include "db/odbc/OdbcArrayLoad.h"

#include "base/DatabaseError.h"
#include "db/ProviderTranslator.h"
#include "db/odbc/OdbcParameters.h"
#include "db/odbc/ResultFetcher.h"
#include "lang/LanguageText.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {
// As ADO: 15 seconds to connect unless the connection string says otherwise, and never more.
constexpr int kDefaultLoginTimeoutSeconds = kMaxLoginTimeoutSeconds;

// The name with the driver's search-pattern escape before '_', '%' and the escape itself.
QString PatternOf(const QString& name, const QString& escape)
{
    // With no escape the name goes unchanged, so '_' and '%' stay wildcards; with escape "\" the
    // name "a_b" becomes "a\_b".
    if (escape.isEmpty())
        return name;
    QString out;
    for (const QChar c : name) {
        if (c == u'_' || c == u'%' || QStringView(&c, 1) == escape)
            out += escape;
        out += c;
    }
    return out;
}

// Reads a column as text, giving nullopt for SQL NULL so a null differs from an empty string.
std::optional<QString> NullableText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    bool isNull = false;
    QString text = odbc::GetDataText(stmt, column, &isNull);
    if (isNull)
        return std::nullopt;
    return text;
}

// SQL_MAX_CONCURRENT_ACTIVITIES: 0 means no limit; FreeTDS, for one, allows a single statement.
bool AllowsSecondStatement(SQLHDBC dbc)
{
    // Starts at 1 and answers false when the query fails, so a driver that cannot tell is treated
    // as allowing one statement.
    SQLUSMALLINT most = 1;
    if (!odbc::Succeeded(SQLGetInfo(dbc, SQL_MAX_CONCURRENT_ACTIVITIES, &most, sizeof most, nullptr)))
        return false;
    return most == 0 || most > 1;
}

// Turning autocommit off leaves a transaction that SQLEndTran ends; a failure either way throws
// through Check.
void SetAutocommit(SQLHDBC dbc, bool on)
{
    odbc::Check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
                SQL_HANDLE_DBC, dbc);
}
}   // namespace

std::unique_ptr<OdbcSession> OdbcSession::open(const QString& odbcConnectionString, std::optional<int> loginTimeoutSeconds)
{
    odbc::Handle dbc = odbc::AllocConnection();
    // A requested 0 becomes 1, and anything above kMaxLoginTimeoutSeconds becomes that maximum;
    // the attribute is set before the connect, and its result is not checked.
    const int timeout = std::clamp(loginTimeoutSeconds.value_or(kDefaultLoginTimeoutSeconds), 1, kMaxLoginTimeoutSeconds);
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    std::vector<SQLWCHAR> in = odbc::ToSqlW(odbcConnectionString);
    SQLWCHAR out[2048];
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT forbids any dialog, so a connection string lacking details fails here
    // instead of asking.
    const SQLRETURN rc = SQLDriverConnectW(dbc.get(), nullptr, in.data(), SQL_NTS, out, SQLSMALLINT(std::size(out)),
                                           &outLength, SQL_DRIVER_NOPROMPT);
    // A failed connect throws before any session is made.
    odbc::Check(rc, SQL_HANDLE_DBC, dbc.get());
    return std::unique_ptr<OdbcSession>(new OdbcSession(std::move(dbc), odbcConnectionString));
}

OdbcSession::OdbcSession(odbc::Handle dbc, QString odbcString) : m_dbc(std::move(dbc)), m_odbcString(std::move(odbcString))
{
    // The names and the identifier quote are read once, while the connection is new.
    m_driver = odbc::InfoText(m_dbc.get(), SQL_DRIVER_NAME);
    m_dbms = odbc::InfoText(m_dbc.get(), SQL_DBMS_NAME);
    m_quote = odbc::InfoText(m_dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR);
    m_driverKind = DatabaseKindOfDriver(m_driver);
    m_kind = DatabaseKindOfDbms(m_dbms);
    // A DBMS name of kind Other takes the driver's kind instead.
    if (m_kind == DatabaseKind::Other)
        m_kind = m_driverKind;
}

OdbcSession::~OdbcSession()
{
    // The result of the disconnect is ignored.
    SQLDisconnect(m_dbc.get());
}

std::unique_ptr<BulkLoad> OdbcSession::startBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    // The loader receives the raw connection handle, so it must not outlive this session; the two
    // flags tell whether the driver is MariaDB's and whether it is not SQLite's.
    return std::make_unique<OdbcArrayLoad>(m_dbc.get(), quotedTable, quotedColumns, binaryColumns,
                                           m_driverKind == DatabaseKind::MariaDb, m_driverKind != DatabaseKind::Sqlite);
}

odbc::Handle OdbcSession::newStatement() const
{
    return odbc::AllocStatement(m_dbc.get());
}

QString OdbcSession::currentCatalog() const
{
    // The length comes back in bytes; it is turned into characters and capped at 511 so the text
    // stays inside the buffer. A failure gives an empty name, which the catalog methods take as no
    // current catalog and then filter nothing.
    SQLWCHAR buffer[512] = {};
    SQLINTEGER length = 0;
    if (!odbc::Succeeded(SQLGetConnectAttrW(m_dbc.get(), SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length)))
        return {};
    return odbc::FromSqlW(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
}

void OdbcSession::setExecuting(SQLHSTMT statement)
{
    // The same lock as cancel's, so cancel sees either this statement or null.
    const std::lock_guard lock(m_lock);
    m_executing = statement;
}

void OdbcSession::cancel()
{
    const std::lock_guard lock(m_lock);
    // Only a statement registered by setExecuting is cancelled; between executions the pointer is
    // null and cancel does nothing.
    if (m_executing)
        SQLCancel(m_executing);
}

RunEnd OdbcSession::runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    // A decision left from an earlier run is dropped first.
    m_earlyDecision.reset();
    odbc::Handle stmt = newStatement();
    // Clears the registered statement on every exit, including early returns and exceptions;
    // declared after stmt, it runs before stmt is destroyed.
    struct Forget {
        OdbcSession* session;
        ~Forget() { session->setExecuting(nullptr); }
    } forget{this};

    const QStringList& parameters = request.textParameters;
    std::vector<std::vector<SQLWCHAR>> values;
    values.reserve(std::size_t(parameters.size()));
    std::vector<SQLLEN> lengths(std::size_t(parameters.size()));
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        values.push_back(odbc::ToSqlW(parameters[i]));
        // Lengths are in bytes and double as the indicators; lengths is sized before any bind so
        // those addresses stay fixed, and both vectors live until the script has run.
        lengths[std::size_t(i)] = SQLLEN(parameters[i].size() * qsizetype(sizeof(SQLWCHAR)));
        odbc::Check(SQLBindParameter(stmt.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                     SQLULEN(std::max<qsizetype>(parameters[i].size(), 1)), 0, values.back().data(),
                                     lengths[std::size_t(i)], &lengths[std::size_t(i)]),
                    SQL_HANDLE_STMT, stmt.get());
    }
    std::vector<SQLWCHAR> text = odbc::ToSqlW(request.sql);
    // The fetch options are read once and serve every result of the script.
    const FetchOptions options = FetchOptionsFor(m_dbc.get(), m_driverKind);
    // Registered for cancel just before execution; a stop already requested returns before
    // anything runs.
    setExecuting(stmt.get());
    if (stop.load())
        return RunEnd::Stopped;
    // size - 1 leaves out the trailing terminator of text.
    SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1));
    setExecuting(nullptr);
    // Every result of a script in turn: those without columns are counted, those with columns
    // fetched (a later one replaces an earlier one in the sink).
    RunEnd end = RunEnd::Completed;
    for (;;) {
        if (rc == SQL_NO_DATA)
            break;
        // A failure after a stop request is taken as the cancel's effect and reported as Stopped
        // instead of thrown.
        if (!odbc::Succeeded(rc) && stop.load())
            return RunEnd::Stopped;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        // No fields means a result without columns, as an INSERT or DDL statement gives.
        std::vector<FieldInfo> fields = DescribeResult(stmt.get(), options);
        if (!fields.empty()) {
            sink.resultDescribed(fields, false);
            m_earlyDecision.reset();
            // DecideWriteTarget is handed this session while the result is still open, so it is
            // tried only where the driver allows more than one active statement; otherwise
            // decideWriteTarget decides after the fetch.
            if (AllowsSecondStatement(m_dbc.get())) {
                try {
                    m_earlyDecision = DecideWriteTarget(*this, request.sql, fields);
                } catch (const AppError&) {
                    m_earlyDecision.reset();   // decided again after the fetch
                }
            }
            FetchedResult result;
            result.fields = std::move(fields);
            FetchProgress progress;
            // Polled by the fetch; only the flag itself is read, so relaxed order is enough.
            progress.stopRequested = [&stop] { return stop.load(std::memory_order_relaxed); };
            // Each time blocks are ready, the sealed blocks of every column are taken out of r and
            // passed on, so rows reach the sink while the fetch goes on.
            progress.blocksReady = [&sink](FetchedResult& r) {
                std::vector<ColumnValues::SealedBlocks> blocks;
                blocks.reserve(r.columns.size());
                for (ColumnValues& c : r.columns)
                    blocks.push_back(c.takeSealedBlocks());
                sink.rowsFetched(std::move(blocks));
            };
            try {
                if (!FetchResultProgressively(stmt.get(), result, options, progress))
                    end = RunEnd::Stopped;
            } catch (const AppError&) {
                // What was read before the failure (a cancel, a lost server) still counts.
                for (ColumnValues& c : result.columns)
                    c.finishFetch();
                // Sealed rows are handed on before the error goes further; with a stop requested
                // the run ends as Stopped instead of rethrowing.
                if (!result.columns.empty() && result.columns.front().blockCount() > 0)
                    progress.blocksReady(result);
                if (!stop.load())
                    throw;
                end = RunEnd::Stopped;
            }
            if (end == RunEnd::Stopped)
                break;
        } else {
            // -1 stands for an unknown count, also when SQLRowCount itself fails.
            SQLLEN count = -1;
            if (!odbc::Succeeded(SQLRowCount(stmt.get(), &count)))
                count = -1;
            sink.statementCounted(count);
        }
        if (stop.load()) {
            end = RunEnd::Stopped;
            break;
        }
        // SQLMoreResults can run the script's next statement, so it too is registered for cancel;
        // its SQL_NO_DATA ends the loop.
        setExecuting(stmt.get());
        rc = SQLMoreResults(stmt.get());
        setExecuting(nullptr);
    }
    // Closes any open cursor before the statement handle goes.
    SQLFreeStmt(stmt.get(), SQL_CLOSE);
    return end;
}

WriteDecision OdbcSession::decideWriteTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    // A decision made during runStatements is used once and cleared, so a later call decides
    // afresh.
    if (m_earlyDecision) {
        WriteDecision decision = std::move(*m_earlyDecision);
        m_earlyDecision.reset();
        return decision;
    }
    return DecideWriteTarget(*this, sql, fields);
}

std::optional<QString> OdbcSession::scalar(const QString& sql)
{
    // Every failure becomes nullopt, as does a result with no row, so callers cannot tell the two
    // apart.
    try {
        const odbc::Handle stmt = newStatement();
        std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
        odbc::Check(SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1)), SQL_HANDLE_STMT, stmt.get());
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA)
            return std::nullopt;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        // Only the first column of the first row is read, trimmed.
        return odbc::GetDataText(stmt.get(), 1).trimmed();
    } catch (const AppError&) {
        return std::nullopt;
    }
}

bool OdbcSession::transactionOpen()
{
    switch (m_kind) {
    case DatabaseKind::MariaDb:
        // A server without the variable (MySQL) cannot tell.
        return scalar(QStringLiteral("SELECT @@in_transaction")) == u"1";
    case DatabaseKind::SqlServer:
        // A missing answer counts as 0, so no transaction.
        return scalar(QStringLiteral("SELECT @@TRANCOUNT")).value_or(QStringLiteral("0")).toInt() > 0;
    case DatabaseKind::Postgres: {
        // Inside a transaction block its start time is earlier than this statement's; a
        // transaction that failed refuses the question.
        const std::optional<QString> inside = scalar(QStringLiteral("SELECT now() <> statement_timestamp()"));
        // No answer counts as open; the driver may render the boolean as 1 or as true.
        return !inside || *inside == u"1" || inside->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    case DatabaseKind::Sqlite: {
        // SQLite refuses a BEGIN inside a transaction; one that was taken is ended at once.
        try {
            command(QStringLiteral("BEGIN"));
        } catch (const AppError&) {
            return true;
        }
        // Undoes the probe's own BEGIN; if this fails, the exception leaves the method.
        command(QStringLiteral("ROLLBACK"));
        return false;
    }
    // Every other kind reports no open transaction.
    default: return false;
    }
}

bool OdbcSession::canUseTransactions()
{
    SQLUSMALLINT capable = SQL_TC_NONE;
    // A failed query counts as no transaction support.
    return odbc::Succeeded(SQLGetInfo(m_dbc.get(), SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr))
           && capable != SQL_TC_NONE;
}

bool OdbcSession::canUseSavepoints()
{
    // psqlODBC wraps each statement inside a transaction in a savepoint of its own and releases
    // it after the statement, which ends any savepoint made inside it.
    return m_kind != DatabaseKind::Postgres;
}

void OdbcSession::command(const QString& sql)
{
    const odbc::Handle stmt = newStatement();
    std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1));
    // SQL_NO_DATA, which a statement that touches no rows can return, counts as success.
    if (rc != SQL_NO_DATA)
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
}

qint64 OdbcSession::writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                               const std::vector<std::pair<int, CellValue>>& parameters)
{
    odbc::Handle stmt = newStatement();
    odbc::ParameterBuffers buffers;
    // MariaDB's driver takes texts as UTF-8; buffers is a local because the driver reads it during
    // SQLExecDirectW below.
    odbc::BindParameters(stmt.get(), fields, parameters, buffers, m_driverKind == DatabaseKind::MariaDb);
    std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1));
    // An UPDATE or DELETE that matched no rows returns SQL_NO_DATA, so 0.
    if (rc == SQL_NO_DATA)
        return 0;
    odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
    SQLLEN count = -1;
    // Unlike the script path, a failing row count throws here; -1 can still come back when the
    // driver does not know the count.
    odbc::Check(SQLRowCount(stmt.get(), &count), SQL_HANDLE_STMT, stmt.get());
    return qint64(count);
}

std::optional<std::vector<CellValue>> OdbcSession::selectRow(const QString& sql, const std::vector<FieldInfo>& fields,
                                                            const std::vector<FieldInfo>& parameterFields,
                                                            const std::vector<std::pair<int, CellValue>>& parameters)
{
    odbc::Handle stmt = newStatement();
    odbc::ParameterBuffers buffers;
    odbc::BindParameters(stmt.get(), parameterFields, parameters, buffers, m_driverKind == DatabaseKind::MariaDb);
    std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
    odbc::Check(SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1)), SQL_HANDLE_STMT, stmt.get());
    const FetchOptions options = FetchOptionsFor(m_dbc.get(), m_driverKind);
    std::vector<FieldInfo> described = DescribeResult(stmt.get(), options);
    // A result whose column count differs from the expected fields gives nullopt.
    if (described.size() != fields.size())
        return std::nullopt;
    for (std::size_t i = 0; i < fields.size(); ++i)
        described[i].storage = fields[i].storage;   // read each value as the result holds it
    const FetchedResult got = FetchResult(stmt.get(), std::move(described), options);
    // Zero rows and more than one row both give nullopt, so a row comes back only when exactly one
    // matched.
    if (got.rows != 1)
        return std::nullopt;
    std::vector<CellValue> row;
    for (const ColumnValues& column : got.columns)
        row.push_back(column.cell(0));
    return row;
}

void OdbcSession::beginTransaction()
{
    // SQL Server and MariaDB get their own statement; every other kind gets BEGIN.
    switch (m_kind) {
    case DatabaseKind::SqlServer: command(QStringLiteral("BEGIN TRANSACTION")); break;
    case DatabaseKind::MariaDb: command(QStringLiteral("START TRANSACTION")); break;
    default: command(QStringLiteral("BEGIN")); break;
    }
}

void OdbcSession::beginWrite()
{
    // Writes run with autocommit off until commitWrite or rollbackWrite ends the transaction and
    // turns it back on.
    SetAutocommit(m_dbc.get(), false);
}

void OdbcSession::commitWrite()
{
    // A failed commit throws its diagnostic and leaves autocommit off.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc.get(), SQL_COMMIT);
    if (!odbc::Succeeded(rc)) {
        QString state;
        int native = 0;
        const QString why = odbc::DiagnosticText(SQL_HANDLE_DBC, m_dbc.get(), &state, &native);
        throw DatabaseError(why, state, native);
    }
    SetAutocommit(m_dbc.get(), true);
}

void OdbcSession::rollbackWrite()
{
    // The rollback's result is ignored, so autocommit is restored even when it fails.
    SQLEndTran(SQL_HANDLE_DBC, m_dbc.get(), SQL_ROLLBACK);
    SetAutocommit(m_dbc.get(), true);
}

QList<SchemaRow> OdbcSession::readTables(const QString* tableType)
{
    // A fresh statement per call: some drivers grow the result columns on a reused one.
    odbc::Handle stmt = newStatement();
    // A null tableType passes no type filter; otherwise type keeps the text alive while SQLTablesW
    // reads it.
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
        // Columns 1 to 4 of the SQLTables result are catalog, schema, name and type.
        row.catalog = odbc::GetDataText(stmt.get(), 1);
        row.schema = odbc::GetDataText(stmt.get(), 2);
        row.name = odbc::GetDataText(stmt.get(), 3);
        row.type = odbc::GetDataText(stmt.get(), 4);
        rows.append(std::move(row));
    }
    return rows;
}

QList<SchemaRow> OdbcSession::tables()
{
    QList<SchemaRow> rows = readTables(nullptr);

    // Drivers such as psqlODBC list system tables only when asked for them by type.
    QSet<QString> seen;
    // The key joins catalog, schema and name with U+001F, so distinct triples cannot run together
    // into one key.
    auto keyOf = [](const SchemaRow& r) { return r.catalog + u'\x1f' + r.schema + u'\x1f' + r.name; };
    for (const SchemaRow& r : rows)
        seen.insert(keyOf(r));
    try {
        const QString systemTable = QStringLiteral("SYSTEM TABLE");
        // Only system tables not listed yet are added, so a table the driver returns both ways
        // appears once.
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
    // Rows with no schema but another catalog belong to other databases and are dropped; an
    // unknown current catalog keeps every row.
    if (!current.isEmpty())
        rows.removeIf([&](const SchemaRow& r) { return r.schema.isEmpty() && !r.catalog.isEmpty() && r.catalog != current; });
    return rows;
}

QStringList OdbcSession::primaryKey(const QString& schema, const QString& table)
{
    odbc::Handle stmt = newStatement();
    std::vector<SQLWCHAR> schemaW = odbc::ToSqlW(schema);
    std::vector<SQLWCHAR> tableW = odbc::ToSqlW(table);
    odbc::Check(SQLPrimaryKeysW(stmt.get(), nullptr, 0, schema.isEmpty() ? nullptr : schemaW.data(),
                                schema.isEmpty() ? 0 : SQL_NTS, tableW.data(), SQL_NTS),
                SQL_HANDLE_STMT, stmt.get());
    std::vector<std::pair<int, QString>> keyColumns;
    // Column 4 is COLUMN_NAME and 5 is KEY_SEQ; sorting the pairs orders names by key position, so
    // (2,"b"),(1,"a") gives a, b.
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        const QString column = odbc::GetDataText(stmt.get(), 4);
        keyColumns.emplace_back(odbc::GetDataText(stmt.get(), 5).toInt(), column);
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    QStringList names;
    for (const auto& [seq, column] : keyColumns)
        names << column;
    return names;
}

QList<ColumnDefinition> OdbcSession::columns(const SchemaObject& object)
{
    // The escape is read on each call; without it, a '_' or '%' in a name would match other
    // tables, because SQLColumnsW takes patterns.
    const QString escape = odbc::InfoText(m_dbc.get(), SQL_SEARCH_PATTERN_ESCAPE);
    odbc::Handle stmt = newStatement();
    std::vector<SQLWCHAR> schemaW = odbc::ToSqlW(PatternOf(object.schema, escape));
    std::vector<SQLWCHAR> tableW = odbc::ToSqlW(PatternOf(object.name, escape));
    odbc::Check(SQLColumnsW(stmt.get(), nullptr, 0, object.schema.isEmpty() ? nullptr : schemaW.data(),
                            object.schema.isEmpty() ? 0 : SQL_NTS, tableW.data(), SQL_NTS, nullptr, 0),
                SQL_HANDLE_STMT, stmt.get());
    SQLSMALLINT resultColumns = 0;
    // The result's column count tells whether column 13, the default, exists.
    SQLNumResultCols(stmt.get(), &resultColumns);
    const QString current = currentCatalog();
    QList<ColumnDefinition> columns;
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        const QString catalog = odbc::GetDataText(stmt.get(), 1);
        const QString schema = odbc::GetDataText(stmt.get(), 2);
        const QString table = odbc::GetDataText(stmt.get(), 3);
        // Rows are matched again by exact table and schema, since a pattern can still match more,
        // above all where the driver has no escape.
        if (table != object.name || (!object.schema.isEmpty() && schema != object.schema))
            continue;
        // Drivers that name the database in TABLE_CAT may list same-named tables of others.
        if (object.schema.isEmpty() && !current.isEmpty() && !catalog.isEmpty() && catalog != current)
            continue;
        ColumnDefinition c;
        c.name = odbc::GetDataText(stmt.get(), 4);
        c.typeName = odbc::GetDataText(stmt.get(), 6);
        bool isNull = false;
        // Column 7 is COLUMN_SIZE; a null or non-numeric size leaves c.size as it was.
        const QString size = odbc::GetDataText(stmt.get(), 7, &isNull);
        bool ok = false;
        const qint64 n = size.toLongLong(&ok);
        if (!isNull && ok)
            c.size = n;
        // A declared type that carries its size ("DECIMAL(10,2)") is believed over a driver that
        // reads it otherwise.
        static const QRegularExpression declaredSize(QStringLiteral("\\(\\s*(\\d+)\\s*(,\\s*\\d+\\s*)?\\)"));
        const QRegularExpressionMatch m = declaredSize.match(c.typeName);
        // "DECIMAL(10,2)" sets size 10; "VARCHAR" keeps the driver's size.
        if (m.hasMatch())
            c.size = m.captured(1).toLongLong();
        const QString nullable = odbc::GetDataText(stmt.get(), 11, &isNull);
        // Column 11 is NULLABLE; SQL_NULLABLE_UNKNOWN leaves c.nullable at its default.
        if (!isNull && nullable.toInt() != SQL_NULLABLE_UNKNOWN)
            c.nullable = nullable.toInt() == SQL_NULLABLE;
        c.remarks = odbc::GetDataText(stmt.get(), 12);
        // MariaDB and the SQLite driver spell "no default" (a default of NULL) as the word NULL; a
        // text default of that word comes quoted.
        if (resultColumns >= 13)
            c.defaultValue = NullableText(stmt.get(), 13);
        if (c.defaultValue && c.defaultValue->compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            c.defaultValue.reset();
        columns.append(std::move(c));
    }
    SQLFreeStmt(stmt.get(), SQL_CLOSE);
    const QStringList key = primaryKey(object.schema, object.name);
    for (ColumnDefinition& c : columns) {
        // keyPosition counts from 1; indexOf's -1 for a column outside the key gives 0.
        c.keyPosition = int(key.indexOf(c.name)) + 1;
        // A key column is never NULL, whatever a driver says of it.
        if (c.keyPosition > 0)
            c.nullable = false;
    }
    return columns;
}

QList<ForeignKeyDefinition> OdbcSession::foreignKeys(const QString& schema, const QString& table)
{
    odbc::Handle stmt = newStatement();
    std::vector<SQLWCHAR> schemaW = odbc::ToSqlW(schema);
    std::vector<SQLWCHAR> tableW = odbc::ToSqlW(table);
    // The table goes in as the foreign-key table, so each row is a key of this table: columns 2 to
    // 4 give the referenced schema, table and column, 8 the referencing column, 9 KEY_SEQ and 12
    // FK_NAME.
    odbc::Check(SQLForeignKeysW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                schema.isEmpty() ? nullptr : schemaW.data(), schema.isEmpty() ? 0 : SQL_NTS,
                                tableW.data(), SQL_NTS),
                SQL_HANDLE_STMT, stmt.get());
    struct Part {
        QString name, schema, table, column, referenced;
        int sequence = 0;
    };
    std::vector<Part> parts;
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        Part p;
        p.schema = odbc::GetDataText(stmt.get(), 2);
        p.table = odbc::GetDataText(stmt.get(), 3);
        p.referenced = odbc::GetDataText(stmt.get(), 4);
        p.column = odbc::GetDataText(stmt.get(), 8);
        p.sequence = odbc::GetDataText(stmt.get(), 9).toInt();
        p.name = odbc::GetDataText(stmt.get(), 12);
        // An unnamed key takes the referenced table's name, so its parts still group together by
        // name.
        if (p.name.isEmpty())
            p.name = p.table;
        parts.push_back(std::move(p));
    }
    // Sorting by name, then sequence, puts each key's columns together in order; stable sorting
    // keeps the driver's order among equal pairs.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.name != b.name ? a.name < b.name : a.sequence < b.sequence;
    });
    QList<ForeignKeyDefinition> keys;
    for (const Part& p : parts) {
        // A new key starts at a change of name or where sequence is 1 or less.
        if (keys.isEmpty() || keys.back().name != p.name || p.sequence <= 1) {
            ForeignKeyDefinition key;
            key.name = p.name;
            key.referencedSchema = p.schema;
            key.referencedTable = p.table;
            keys.append(std::move(key));
        }
        keys.back().columns << p.column;
        keys.back().referencedColumns << p.referenced;
    }
    return keys;
}

std::optional<DataTypeInfo> OdbcSession::dataType(int odbcSqlType)
{
    odbc::Handle stmt = newStatement();
    // Column 1 is TYPE_NAME and column 6 CREATE_PARAMS; only the first row is read.
    if (!odbc::Succeeded(SQLGetTypeInfoW(stmt.get(), SQLSMALLINT(odbcSqlType))))
        return std::nullopt;
    const SQLRETURN rc = SQLFetch(stmt.get());
    if (!odbc::Succeeded(rc))
        return std::nullopt;
    DataTypeInfo info{odbc::GetDataText(stmt.get(), 1), odbc::GetDataText(stmt.get(), 6)};
    // An empty name counts as no such type.
    if (info.name.isEmpty())
        return std::nullopt;
    return info;
}

QList<IndexDefinition> OdbcSession::indexes(const QString& schema, const QString& table)
{
    odbc::Handle stmt = newStatement();
    std::vector<SQLWCHAR> schemaW = odbc::ToSqlW(schema);
    std::vector<SQLWCHAR> tableW = odbc::ToSqlW(table);
    // SQL_INDEX_ALL includes non-unique indexes; SQL_QUICK accepts statistics the driver already
    // holds.
    odbc::Check(SQLStatisticsW(stmt.get(), nullptr, 0, schema.isEmpty() ? nullptr : schemaW.data(),
                               schema.isEmpty() ? 0 : SQL_NTS, tableW.data(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK),
                SQL_HANDLE_STMT, stmt.get());
    QList<IndexDefinition> out;
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        // Column 7 is TYPE; the SQL_TABLE_STAT row describes the table, not an index.
        if (odbc::GetDataText(stmt.get(), 7).toInt() == SQL_TABLE_STAT)
            continue;
        const QString name = odbc::GetDataText(stmt.get(), 6);
        // Rows of one index come together, so a change of name (column 6) starts a new index;
        // column 4 is NON_UNIQUE and column 9 COLUMN_NAME.
        if (out.isEmpty() || out.back().name != name) {
            IndexDefinition index;
            index.name = name;
            index.unique = odbc::GetDataText(stmt.get(), 4).toInt() == 0;
            out.append(std::move(index));
        }
        out.back().columns << odbc::GetDataText(stmt.get(), 9);
    }
    SQLFreeStmt(stmt.get(), SQL_CLOSE);
    const QStringList key = primaryKey(schema, table);
    for (IndexDefinition& index : out)
        index.primary = !key.isEmpty() && index.unique && index.columns == key;
    return out;
}

QList<TableColumn> OdbcSession::allColumns()
{
    const QString current = currentCatalog();
    odbc::Handle stmt = newStatement();
    // Null arguments everywhere ask for every column the driver lists.
    odbc::Check(SQLColumnsW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt.get());
    QList<TableColumn> out;
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        const QString catalog = odbc::GetDataText(stmt.get(), 1);
        const QString schema = odbc::GetDataText(stmt.get(), 2);
        // Drivers that name the database in TABLE_CAT list the columns of every database.
        if (schema.isEmpty() && !current.isEmpty() && !catalog.isEmpty() && catalog != current)
            continue;
        // Columns 3 and 4 are TABLE_NAME and COLUMN_NAME.
        out.append({schema, odbc::GetDataText(stmt.get(), 3), odbc::GetDataText(stmt.get(), 4)});
    }
    return out;
}

QString OdbcSession::clientDataRefusal() const
{
    // Each message has an English and a Chinese text, with %1 for the statement; other drivers get
    // an empty string, which means no refusal.
    if (m_driverKind == DatabaseKind::Postgres)
        return OwnText("\"%1\" would not end through the PostgreSQL ODBC driver (it waits for ever inside it). "
                       "Open the connection with the program's own client (not \"Use Its ODBC Driver\"), or COPY to or "
                       "from a file on the server. Nothing was run.",
                       "“%1”通过 PostgreSQL ODBC 驱动程序执行将永不结束（会在驱动程序内一直等待）。请用本程序自带的客户端打开此连接"
                       "（不选“使用其 ODBC 驱动程序”），或在服务器上 COPY 到文件或从文件 COPY。没有执行任何语句。");
    if (m_driverKind == DatabaseKind::MariaDb)
        return OwnText("\"%1\" would let the server read files of this machine through the ODBC driver, so it is not "
                       "run. Import loads a file through the program's own client. Nothing was run.",
                       "“%1”会让服务器通过 ODBC 驱动程序读取本机的文件，因此不予执行。导入功能通过本程序自带的客户端载入文件。"
                       "没有执行任何语句。");
    return {};
}

bool OdbcSession::enforceReadOnly()
{
    // A hint many drivers ignore: the program keeps the session read-only either way.
    SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // False whatever the driver made of the attribute.
    return false;
}
