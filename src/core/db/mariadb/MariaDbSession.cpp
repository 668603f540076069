/*
 * Runs SQL against MariaDB or MySQL through the C connector and answers catalogue questions from
 * information_schema. Connect() opens each connection with local files refused. The session keeps
 * one connection and replaces it through reconnectIfLost() before each run of statements. A Shared
 * block, held by shared pointer, carries the login and the running statement's connection id and
 * generation. With it, cancel() can log in again on a detached thread and send KILL QUERY only
 * while that same statement still runs. Statements go as text with parameters inlined by
 * withLiterals(); writeBound() is the exception and uses a prepared statement.
 */
#include "db/mariadb/MariaDbSession.h"

#include "base/DatabaseError.h"
#include "dataset/CellText.h"
#include "dataset/DateTimeValue.h"
#include "db/mariadb/MariaDbLocalLoad.h"
#include "db/mariadb/MariaDbResultReader.h"
#include "lang/LanguageText.h"

#include <QHash>
#include <bit>
#include <charconv>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
// Found rows for the exactly-one-row rule; one statement per query (the script is split here,
// so the server runs only what was checked), with the several results a procedure may return.
constexpr unsigned long kClientFlags = CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS;

// Server errors after which the connection is gone.
bool IsConnectionLost(unsigned error)
{
    return error == 2006 || error == 2013 || error == 2055 || error == 4031;
}

// Where the string constant, quoted name or comment starting at `i` ends (one past it), or `i`
// when none starts there. MariaDB reads '...' and "..." as strings with backslash escapes and
// doubled quotes, `...` as a name, and -- (with a blank after), # and /* */ as comments.
qsizetype SkipQuoted(const QByteArray& s, qsizetype i)
{
    // Example: for 'it''s' x starting at 0, the doubled quote is stepped over and 7 is returned.
    // An unclosed string or comment runs to n. "--x" starts no comment, since MariaDB needs a
    // blank after the two dashes.
    const qsizetype n = s.size();
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '`') {
        qsizetype j = i + 1;
        while (j < n) {
            // A backslash takes the next byte with it, so \' does not close the string; backquoted
            // names have no backslash escapes.
            if (c != '`' && s[j] == '\\') {
                j += 2;
            } else if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c)
                    j += 2;
                else
                    break;
            } else {
                ++j;
            }
        }
        // The cap matters when the closing quote is missing or a trailing backslash pushed j past
        // the end.
        return std::min(j + 1, n);
    }
    if (c == '#' || (c == '-' && i + 2 < n && s[i + 1] == '-' && (s[i + 2] == ' ' || s[i + 2] == '\t' || s[i + 2] == '\n'))) {
        const qsizetype end = s.indexOf('\n', i);
        return end < 0 ? n : end + 1;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        const qsizetype end = s.indexOf("*/", i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

QString Text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}
}   // namespace

// What cancel() needs from another thread: how to log in once more, and which query runs.
struct MariaDbSession::Shared {
    NativeLogin login;
    int timeoutSeconds = 15;
    std::mutex lock;
    // The id KILL QUERY targets; it is read by the cancel thread and updated under the lock
    // whenever the connection changes.
    unsigned long connectionId = 0;
    // True from the start of runStatements until its guard clears it, and cleared again when the
    // session is destroyed.
    bool running = false;
    std::uint64_t generation = 0;   // counts the statements run, so a late KILL hits none
};

MYSQL* MariaDbSession::Connect(const NativeLogin& login, int timeoutSeconds)
{
    MYSQL* conn = mysql_init(nullptr);
    if (!conn)
        throw DatabaseError(QStringLiteral("MariaDB: out of memory"), QStringLiteral("HY001"), 0);
    // A timeout below 1 second is raised to 1.
    const unsigned timeout = unsigned(std::max(timeoutSeconds, 1));
    mysql_optionsv(conn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned localFiles = 1;   // for imports; see MariaDbLocalLoad for what is ever sent
    // Local infile must be enabled at connect time for LOAD DATA LOCAL to work at all.
    // RefuseLocalFiles below then turns every request down until a load installs its own handler.
    mysql_optionsv(conn, MYSQL_OPT_LOCAL_INFILE, &localFiles);
    const QByteArray host = login.host.isEmpty() ? QByteArrayLiteral("localhost") : login.host.toUtf8();
    const QByteArray user = login.user.toUtf8(), password = login.password.toUtf8(), database = login.database.toUtf8();
    // An empty database passes null so none is selected, and port 0 leaves the port to the
    // connector's default.
    if (!mysql_real_connect(conn, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), unsigned(login.port.value_or(0)),
                            nullptr, kClientFlags)) {
        // Message, state and code are read before mysql_close frees the handle they come from.
        const QString message = QString::fromUtf8(mysql_error(conn)).trimmed();
        const QString state = QString::fromLatin1(mysql_sqlstate(conn));
        const int code = int(mysql_errno(conn));
        mysql_close(conn);
        throw DatabaseError(message, state.isEmpty() ? QStringLiteral("08001") : state, code);
    }
    MariaDbLocalLoad::RefuseLocalFiles(conn);
    return conn;
}

std::unique_ptr<MariaDbSession> MariaDbSession::open(const NativeLogin& login, int timeoutSeconds)
{
    // The login is kept so cancel, killRunningQuery and reconnectIfLost can connect again without
    // asking for it.
    auto shared = std::make_shared<Shared>();
    shared->login = login;
    shared->timeoutSeconds = timeoutSeconds;
    MYSQL* conn = Connect(login, timeoutSeconds);
    return std::unique_ptr<MariaDbSession>(new MariaDbSession(conn, std::move(shared)));
}

MariaDbSession::MariaDbSession(MYSQL* connection, std::shared_ptr<Shared> shared)
    : m_conn(connection), m_shared(std::move(shared))
{
    m_shared->connectionId = mysql_thread_id(m_conn);
}

MariaDbSession::~MariaDbSession()
{
    {
        const std::lock_guard lock(m_shared->lock);
        // Cleared so a cancel thread still logging in finds nothing running and sends no KILL.
        // That thread's copy of Shared stays valid after this session is gone.
        m_shared->running = false;
    }
    mysql_close(m_conn);
}

QString MariaDbSession::dbmsName() const
{
    const QString version = Text(mysql_get_server_info(m_conn));
    // The server's version string decides the name; any server without "MariaDB" in it is reported
    // as MySQL.
    return version.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ? QStringLiteral("MariaDB") : QStringLiteral("MySQL");
}

unsigned long MariaDbSession::connectionId() const
{
    return mysql_thread_id(m_conn);
}

bool MariaDbSession::connectionLost()
{
    // Judged from the last error code left on the connection, so the answer stays true until
    // another call clears that code.
    return mysql_errno(m_conn) != 0 && IsConnectionLost(mysql_errno(m_conn));
}

bool MariaDbSession::transactionOpen()
{
    if (connectionLost())
        return false;
    unsigned int status = 0;
    // A nonzero return means the status could not be read, which is reported as no transaction.
    if (mariadb_get_infov(m_conn, MARIADB_CONNECTION_SERVER_STATUS, &status))
        return false;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void MariaDbSession::cancel()
{
    // The thread's own copy keeps Shared alive even if the session is destroyed first.
    std::shared_ptr<Shared> shared = m_shared;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(shared->lock);
        if (!shared->running)
            return;
        // The generation ties this cancel to the statement running now, not to any later one.
        generation = shared->generation;
    }
    // Logging in takes a moment; the caller (the interface, say) does not wait for it.
    std::thread([shared, generation] {
        MYSQL* killer = nullptr;
        try {
            killer = Connect(shared->login, shared->timeoutSeconds);
        } catch (const AppError&) {
            // If logging in fails, the cancel is dropped without a word.
            return;
        }
        {
            const std::lock_guard lock(shared->lock);
            // Checked again after logging in: if the statement ended, or a later one started, no
            // KILL is sent. Holding the lock through the KILL also keeps runStatements from
            // starting a new statement until the KILL is sent.
            if (shared->running && shared->generation == generation) {
                const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(shared->connectionId));
                mysql_real_query(killer, kill.constData(), (unsigned long)kill.size());
            }
        }
        mysql_close(killer);
    }).detach();
}

// Runs on the caller's thread and waits for its KILL, unlike cancel(). It kills whatever runs on
// this connection, without checking the generation.
void MariaDbSession::killRunningQuery()
{
    MYSQL* killer = nullptr;
    try {
        killer = Connect(m_shared->login, m_shared->timeoutSeconds);
    } catch (const AppError&) {
        return;   // the rest of the result is then read and let go
    }
    const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(mysql_thread_id(m_conn)));
    mysql_real_query(killer, kill.constData(), (unsigned long)kill.size());
    mysql_close(killer);
}

void MariaDbSession::reconnectIfLost(ResultSink& sink)
{
    // Only the lost-connection codes lead to a new connection; any other last error leaves the
    // connection as it is.
    if (mysql_errno(m_conn) == 0 || !IsConnectionLost(mysql_errno(m_conn)))
        return;
    // Connecting before closing means a failed login throws with the old handle still in place.
    MYSQL* fresh = Connect(m_shared->login, m_shared->timeoutSeconds);
    mysql_close(m_conn);
    m_conn = fresh;
    {
        const std::lock_guard lock(m_shared->lock);
        // cancel() aims its KILL at this id, so the id must follow the new connection.
        m_shared->connectionId = mysql_thread_id(m_conn);
    }
    sink.serverMessage(OwnText("The connection to the server was lost; it was made again. A transaction that was open then was "
                              "rolled back by the server, and settings made in the session are gone.",
                              "与服务器的连接已断开，已重新连接。当时未结束的事务已被服务器回滚，会话中所做的设置已失效。"));
}

QByteArray MariaDbSession::literal(const QByteArray& text) const
{
    // Escaping at most doubles each byte, and the 3 extra bytes hold the two quotes and the
    // terminator the connector writes. For example, O'Brien (7 bytes) gets 17 bytes and ends as
    // 'O\'Brien', 10 bytes after truncation.
    QByteArray out(text.size() * 2 + 3, Qt::Uninitialized);
    out[0] = '\'';
    const unsigned long n = mysql_real_escape_string(m_conn, out.data() + 1, text.constData(), (unsigned long)text.size());
    out[qsizetype(n) + 1] = '\'';
    out.truncate(qsizetype(n) + 2);
    return out;
}

QByteArray MariaDbSession::withLiterals(const QString& sql, const std::vector<FieldInfo>& fields,
                                        const std::vector<std::pair<int, CellValue>>& parameters) const
{
    const QByteArray text = sql.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 64);
    std::size_t next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A ? inside a string, quoted name or comment is copied whole by SkipQuoted below; a ?
        // beyond the last parameter stays as it is.
        if (text[i] == '?' && next < parameters.size()) {
            const auto& [field, value] = parameters[next++];
            const FieldInfo& f = fields[std::size_t(field)];
            if (value.null)
                out += "NULL";
            else if (f.storage == Storage::Binary)
                out += "X'" + QByteArray::fromRawData(value.bytes.data(), qsizetype(value.bytes.size())).toHex() + '\'';
            else if (f.storage == Storage::Int64)
                out += QByteArray::number(qlonglong(value.word));
            else if (f.storage == Storage::Double) {
                // The double itself, exactly (a FLOAT column compares by its value as a double).
                char digits[32];
                // to_chars with no format gives the shortest text that reads back as the same
                // double, so 0.1 is written as "0.1".
                const auto r = std::to_chars(digits, digits + sizeof digits, std::bit_cast<double>(value.word));
                out += QByteArray(digits, int(r.ptr - digits));
            }
            else if (f.storage == Storage::Text || f.storage == Storage::Decimal)
                out += literal(QByteArray(value.bytes.data(), qsizetype(value.bytes.size())));
            else
                out += literal(CellDisplayText(f, value).toUtf8());
            ++i;
            continue;
        }
        // When nothing quoted starts at i, SkipQuoted returns i and a single byte is copied.
        const qsizetype end = std::max(SkipQuoted(text, i), i + 1);
        out += text.mid(i, end - i);
        i = end;
    }
    return out;
}

RunEnd MariaDbSession::runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    // A stop raised before the call returns without touching the connection.
    if (stop.load())
        return RunEnd::Stopped;
    reconnectIfLost(sink);
    QByteArray text;
    if (request.textParameters.isEmpty()) {
        text = request.sql.toUtf8();
    } else {
        // Every text parameter refers to this one Text field at index 0, so each becomes a quoted
        // string literal.
        FieldInfo asText;
        asText.storage = Storage::Text;
        std::vector<FieldInfo> fields{asText};
        std::vector<std::pair<int, CellValue>> values;
        for (const QString& p : request.textParameters) {
            const QByteArray b = p.toUtf8();
            values.emplace_back(0, CellValue::Bytes(std::string(b.constData(), std::size_t(b.size()))));
        }
        text = withLiterals(request.sql, fields, values);
    }
    {
        const std::lock_guard lock(m_shared->lock);
        m_shared->running = true;
        // The generation moves on under the lock, so a cancel aimed at an earlier statement sees
        // that it has ended.
        ++m_shared->generation;
        m_shared->connectionId = mysql_thread_id(m_conn);
    }
    // Clears running on every way out of this function, including throws.
    struct Done {
        Shared* shared;
        ~Done()
        {
            const std::lock_guard lock(shared->lock);
            shared->running = false;
        }
    } done{m_shared.get()};

    // ThrowMariaDbError never returns, so only the stop case yields a value.
    auto failed = [&]() -> RunEnd {
        // After a stop, the error is the stop's own (the query was killed).
        if (stop.load())
            return RunEnd::Stopped;
        ThrowMariaDbError(m_conn);
    };
    if (mysql_real_query(m_conn, text.constData(), (unsigned long)text.size()) != 0)
        return failed();
    bool stopped = false;
    for (;;) {
        // mysql_use_result streams the rows, and Free releases the result even when reading
        // throws.
        if (MYSQL_RES* result = mysql_use_result(m_conn)) {
            struct Free {
                MYSQL_RES* r;
                ~Free() { mysql_free_result(r); }
            } free{result};
            if (!ReadMariaDbResult(m_conn, result, sink, stop, [this] { killRunningQuery(); })) {
                stopped = true;
                break;
            }
        } else if (mysql_field_count(m_conn) == 0) {
            sink.statementCounted(qint64(mysql_affected_rows(m_conn)));
        } else {
            return failed();
        }
        if (stop.load()) {
            stopped = true;
            break;
        }
        // 0 means another result follows, -1 that none is left, and a positive value an error.
        const int more = mysql_next_result(m_conn);
        if (more < 0)
            break;
        if (more > 0)
            return failed();
    }
    if (stopped) {
        // What is left of the script is read and let go; a killed query ends it with an error.
        while (mysql_more_results(m_conn) && mysql_next_result(m_conn) == 0)
            if (MYSQL_RES* rest = mysql_use_result(m_conn))
                mysql_free_result(rest);
        return RunEnd::Stopped;
    }
    return RunEnd::Completed;
}

void MariaDbSession::runQuiet(const QByteArray& sql)
{
    if (mysql_real_query(m_conn, sql.constData(), (unsigned long)sql.size()) != 0)
        ThrowMariaDbError(m_conn);
    for (;;) {
        // Results are freed unread. A null result where columns were expected is an error.
        if (MYSQL_RES* result = mysql_store_result(m_conn))
            mysql_free_result(result);
        else if (mysql_field_count(m_conn) != 0)
            ThrowMariaDbError(m_conn);
        const int more = mysql_next_result(m_conn);
        if (more < 0)
            return;
        if (more > 0)
            ThrowMariaDbError(m_conn);
    }
}

std::unique_ptr<BulkLoad> MariaDbSession::startBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    // A server that takes no local files gets the rows one INSERT at a time.
    const QList<QList<std::optional<QString>>> rows = catalogueRows(QByteArrayLiteral("SELECT @@local_infile"));
    // Anything other than the text "1", including no row or a NULL, counts as local files being
    // off.
    if (rows.isEmpty() || rows[0].isEmpty() || !rows[0][0] || *rows[0][0] != u"1")
        return Session::startBulkLoad(quotedTable, quotedColumns, binaryColumns);
    return std::make_unique<MariaDbLocalLoad>(m_conn, quotedTable, quotedColumns, binaryColumns);
}

void MariaDbSession::command(const QString& sql)
{
    runQuiet(sql.toUtf8());
}

qint64 MariaDbSession::writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                                  const std::vector<std::pair<int, CellValue>>& parameters)
{
    MYSQL_STMT* stmt = mysql_stmt_init(m_conn);
    if (!stmt)
        ThrowMariaDbError(m_conn);
    struct Close {
        MYSQL_STMT* s;
        ~Close() { mysql_stmt_close(s); }
    } close{stmt};
    auto fail = [&] {
        const char* state = mysql_stmt_sqlstate(stmt);
        throw DatabaseError(QString::fromUtf8(mysql_stmt_error(stmt)).trimmed(),
                            QString::fromLatin1(state && *state ? state : "HY000"), int(mysql_stmt_errno(stmt)));
    };
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(stmt, text.constData(), (unsigned long)text.size()) != 0)
        fail();
    // Numbers as numbers, bytes as bytes, everything else as the text it is shown as.
    std::vector<MYSQL_BIND> binds(parameters.size());
    // The value vectors are sized once and never grow, so the addresses the binds keep stay valid
    // through execute.
    std::vector<std::string> texts(parameters.size());
    std::vector<std::int64_t> integers(parameters.size());
    std::vector<double> doubles(parameters.size());
    std::vector<char> nulls(parameters.size());
    std::vector<unsigned long> lengths(parameters.size());
    for (std::size_t p = 0; p < parameters.size(); ++p) {
        const FieldInfo& f = fields[std::size_t(parameters[p].first)];
        const CellValue& v = parameters[p].second;
        MYSQL_BIND& b = binds[p];
        std::memset(&b, 0, sizeof b);
        // is_null points into nulls for every parameter; null parameters also get MYSQL_TYPE_NULL
        // and no buffer.
        nulls[p] = v.null;
        b.is_null = &nulls[p];
        if (v.null) {
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        switch (f.storage) {
        case Storage::Int64:
            integers[p] = std::int64_t(v.word);
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[p];
            // Numbers point at fixed-size values and skip the length setup below.
            continue;
        case Storage::Double:
            doubles[p] = std::bit_cast<double>(v.word);
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[p];
            continue;
        case Storage::Binary: b.buffer_type = MYSQL_TYPE_BLOB; texts[p] = v.bytes; break;
        case Storage::Text:
        case Storage::Decimal: b.buffer_type = MYSQL_TYPE_STRING; texts[p] = v.bytes; break;
        default: b.buffer_type = MYSQL_TYPE_STRING; texts[p] = CellDisplayText(f, v).toStdString(); break;
        }
        lengths[p] = (unsigned long)texts[p].size();
        b.buffer = texts[p].data();
        b.buffer_length = lengths[p];
        b.length = &lengths[p];
    }
    // A statement with no parameters is executed without binding.
    if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0)
        fail();
    if (mysql_stmt_execute(stmt) != 0)
        fail();
    return qint64(mysql_stmt_affected_rows(stmt));
}

std::optional<std::vector<CellValue>> MariaDbSession::selectRow(const QString& sql, const std::vector<FieldInfo>& fields,
                                                               const std::vector<FieldInfo>& parameterFields,
                                                               const std::vector<std::pair<int, CellValue>>& parameters)
{
    // Parameters are inlined as literals here rather than prepared.
    const QByteArray text = withLiterals(sql, parameterFields, parameters);
    if (mysql_real_query(m_conn, text.constData(), (unsigned long)text.size()) != 0)
        ThrowMariaDbError(m_conn);
    MYSQL_RES* result = mysql_store_result(m_conn);
    // A statement that returns no result set also fails here.
    if (!result)
        ThrowMariaDbError(m_conn);
    struct Free {
        MYSQL_RES* r;
        ~Free() { mysql_free_result(r); }
    } free{result};
    // Zero rows, several rows, or a column count other than expected all give nullopt rather than
    // an error.
    if (mysql_num_rows(result) != 1 || mysql_num_fields(result) != fields.size())
        return std::nullopt;
    const MYSQL_FIELD* described = mysql_fetch_fields(result);
    const MYSQL_ROW row = mysql_fetch_row(result);
    const unsigned long* lengths = mysql_fetch_lengths(result);
    std::vector<CellValue> out;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (!row[c]) {
            out.push_back(CellValue::Null());
            continue;
        }
        ColumnValues stored(fields[c].storage);
        MariaDbValueKind kind = DescribeMariaDbField(described[c]).kind;
        // For a Decimal field whose server column is not DECIMAL, the Unsigned kind appends the
        // text unchanged.
        if (fields[c].storage == Storage::Decimal && kind != MariaDbValueKind::Decimal)
            kind = MariaDbValueKind::Unsigned;
        // A value that does not parse as its kind is kept as a text cell instead of failing the
        // row.
        if (!StoreMariaDbValue(row[c], lengths[c], kind, stored)) {
            ColumnValues asText(Storage::Text);
            asText.appendBytes(row[c], lengths[c]);
            asText.finishFetch();
            out.push_back(asText.cell(0));
            continue;
        }
        stored.finishFetch();
        out.push_back(stored.cell(0));
    }
    return out;
}

QList<QList<std::optional<QString>>> MariaDbSession::catalogueRows(const QByteArray& sql)
{
    if (mysql_real_query(m_conn, sql.constData(), (unsigned long)sql.size()) != 0)
        ThrowMariaDbError(m_conn);
    MYSQL_RES* result = mysql_store_result(m_conn);
    if (!result)
        ThrowMariaDbError(m_conn);
    QList<QList<std::optional<QString>>> rows;
    // Every value is returned as text; SQL NULL becomes nullopt.
    const unsigned count = mysql_num_fields(result);
    while (const MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        QList<std::optional<QString>> out;
        for (unsigned c = 0; c < count; ++c)
            out.append(row[c] ? std::optional<QString>(QString::fromUtf8(row[c], qsizetype(lengths[c]))) : std::nullopt);
        rows.append(std::move(out));
    }
    mysql_free_result(result);
    return rows;
}

QByteArray MariaDbSession::schemaLiteral(const QString& schema) const
{
    // An empty schema means the current database, through DATABASE() in the query.
    return schema.isEmpty() ? QByteArrayLiteral("DATABASE()") : literal(schema.toUtf8());
}

QList<SchemaRow> MariaDbSession::tables()
{
    QList<SchemaRow> rows;
    for (const auto& r : catalogueRows("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                                       "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME")) {
        SchemaRow row;
        // The schema name is reported as the catalog.
        row.catalog = r[0].value_or(QString());
        row.name = r[1].value_or(QString());
        const QString type = r[2].value_or(QString());
        // VIEW stays VIEW, SYSTEM VIEW becomes SYSTEM TABLE, and BASE TABLE or any other type
        // becomes TABLE.
        row.type = type == u"VIEW"          ? QStringLiteral("VIEW")
                   : type == u"SYSTEM VIEW" ? QStringLiteral("SYSTEM TABLE")
                                            : QStringLiteral("TABLE");
        rows.append(std::move(row));
    }
    return rows;
}

QList<ColumnDefinition> MariaDbSession::columns(const SchemaObject& object)
{
    const QByteArray sql = "SELECT COLUMN_NAME, UPPER(DATA_TYPE), CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                           "IS_NULLABLE, COLUMN_DEFAULT, COLUMN_COMMENT FROM information_schema.COLUMNS "
                           "WHERE TABLE_SCHEMA = " + schemaLiteral(object.schema) + " AND TABLE_NAME = " +
                           literal(object.name.toUtf8()) + " ORDER BY ORDINAL_POSITION";
    const QStringList key = primaryKey(object.schema, object.name);
    QList<ColumnDefinition> out;
    for (const auto& r : catalogueRows(sql)) {
        ColumnDefinition c;
        c.name = r[0].value_or(QString());
        c.typeName = r[1].value_or(QString());
        // Character length for text types, numeric precision otherwise; when both are NULL the
        // size stays unset.
        const std::optional<QString> size = r[2] ? r[2] : r[3];
        if (size)
            c.size = size->toLongLong();
        c.nullable = r[4] == u"YES";
        // An explicit DEFAULT NULL reads as the word NULL; a text default comes quoted.
        c.defaultValue = r[5];
        if (c.defaultValue && *c.defaultValue == u"NULL")
            c.defaultValue.reset();
        c.remarks = r[6].value_or(QString());
        // The 1-based position in the primary key, or 0 when the column is not part of it.
        c.keyPosition = int(key.indexOf(c.name)) + 1;
        out.append(std::move(c));
    }
    return out;
}

QStringList MariaDbSession::primaryKey(const QString& schema, const QString& table)
{
    const QByteArray sql = "SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE INDEX_NAME = 'PRIMARY' "
                           "AND TABLE_SCHEMA = " + schemaLiteral(schema) + " AND TABLE_NAME = " +
                           literal(table.toUtf8()) + " ORDER BY SEQ_IN_INDEX";
    QStringList names;
    for (const auto& r : catalogueRows(sql))
        names << r[0].value_or(QString());
    return names;
}

QList<ForeignKeyDefinition> MariaDbSession::foreignKeys(const QString& schema, const QString& table)
{
    const QByteArray sql = "SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, "
                           "REFERENCED_COLUMN_NAME, REFERENCED_TABLE_SCHEMA = TABLE_SCHEMA "
                           "FROM information_schema.KEY_COLUMN_USAGE WHERE REFERENCED_TABLE_NAME IS NOT NULL "
                           "AND TABLE_SCHEMA = " + schemaLiteral(schema) + " AND TABLE_NAME = " +
                           literal(table.toUtf8()) + " ORDER BY CONSTRAINT_NAME, ORDINAL_POSITION";
    QList<ForeignKeyDefinition> keys;
    for (const auto& r : catalogueRows(sql)) {
        const QString name = r[0].value_or(QString());
        // Rows come ordered by constraint, so consecutive rows with one name form one key, with
        // columns in ordinal order.
        if (keys.isEmpty() || keys.back().name != name) {
            ForeignKeyDefinition key;
            key.name = name;
            // A table of the same database is named as the listing names it: without a schema.
            key.referencedSchema = r[5] == u"1" ? schema : r[2].value_or(QString());
            key.referencedTable = r[3].value_or(QString());
            keys.append(std::move(key));
        }
        keys.back().columns << r[1].value_or(QString());
        keys.back().referencedColumns << r[4].value_or(QString());
    }
    return keys;
}

QList<IndexDefinition> MariaDbSession::indexes(const QString& schema, const QString& table)
{
    const QByteArray sql = "SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM information_schema.STATISTICS "
                           "WHERE TABLE_SCHEMA = " + schemaLiteral(schema) + " AND TABLE_NAME = " +
                           literal(table.toUtf8()) + " ORDER BY INDEX_NAME, SEQ_IN_INDEX";
    QList<IndexDefinition> out;
    for (const auto& r : catalogueRows(sql)) {
        const QString name = r[0].value_or(QString());
        if (out.isEmpty() || out.back().name != name) {
            IndexDefinition index;
            index.name = name;
            // NON_UNIQUE "0" marks a unique index; the primary key is recognised by its fixed
            // name.
            index.unique = r[1] == u"0";
            index.primary = name == u"PRIMARY";
            out.append(std::move(index));
        }
        // A NULL column name, as an index on an expression gives, is listed as "(expression)".
        out.back().columns << r[2].value_or(QStringLiteral("(expression)"));
    }
    return out;
}

QList<TableColumn> MariaDbSession::allColumns()
{
    QList<TableColumn> out;
    for (const auto& r : catalogueRows("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                       "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION"))
        out.append({QString(), r[0].value_or(QString()), r[1].value_or(QString())});
    return out;
}

bool MariaDbSession::enforceReadOnly()
{
    // Applies to the transactions this session starts afterwards; the true reports that the mode
    // was set.
    command(QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
    return true;
}

void MariaDbSession::beginTransaction()
{
    command(QStringLiteral("START TRANSACTION"));
}

bool MariaDbSession::beginReadOnlyTransaction()
{
    command(QStringLiteral("START TRANSACTION READ ONLY"));
    return true;
}
