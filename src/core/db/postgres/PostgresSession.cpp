/*
 * Runs statements and catalogue queries on a libpq connection. open builds and checks the
 * connection and sets ISO dates; runStatements and runText send one statement with the extended
 * protocol in single-row mode and leave reading to ReadPostgresResults. The catalogue methods turn
 * rows of pg_catalog queries into schema descriptions. State shared between calls is the cancel
 * object, guarded by m_lock so cancel can be called from another thread during a run, the notice
 * sink set only for the length of runStatements, and the field origins of the last result, which
 * namedFields uses afterwards. Bulk loads go through a CSV COPY FROM STDIN that lasts until
 * finished or destroyed.
 */
#include "db/postgres/PostgresSession.h"

#include "base/DatabaseError.h"
#include "dataset/CellText.h"
#include "db/postgres/PostgresColumnTypes.h"
#include "db/postgres/PostgresError.h"
#include "db/postgres/PostgresResultReader.h"
#include "db/postgres/PostgresText.h"
#include "lang/LanguageText.h"

#include <QHash>
#include "db/postgres/PostgresResult.h"
#include <libpq-fe.h>
#include <string_view>

namespace {

bool SpeaksUtf8(PGconn* c)
{
    // Compares the client encoding by name; libpq names UTF-8 as UTF8.
    return std::string_view(pg_encoding_to_char(PQclientEncoding(c))) == "UTF8";
}

// Parameters as libpq takes them: bytes as they are (binary), everything else as the text it
// is shown and typed as; the server reads each by the type its place in the statement has.
struct Parameters {
    // texts owns the bytes; values, lengths and formats are the parallel arrays PQexecParams
    // takes, one entry per parameter in the order given.
    std::vector<std::string> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    Parameters(const std::vector<FieldInfo>& fields, const std::vector<std::pair<int, CellValue>>& params)
    {
        texts.reserve(params.size());
        for (const auto& [field, value] : params) {
            const FieldInfo& f = fields[std::size_t(field)];
            // A NULL gets an empty text only to keep the arrays aligned; its value pointer is
            // null, which libpq sends as NULL.
            if (value.null)
                texts.emplace_back();
            else if (f.storage == Storage::Binary || f.storage == Storage::Text || f.storage == Storage::Decimal)
                texts.push_back(value.bytes);
            else
                texts.push_back(CellDisplayText(f, value).toStdString());
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            const bool null = params[i].second.null;
            // Pointers are taken only once every text is in place, so no growth of texts can move
            // them.
            values.push_back(null ? nullptr : texts[i].data());
            // The length matters for binary parameters, whose bytes may contain NULs; libpq reads
            // text parameters up to their NUL.
            lengths.push_back(int(texts[i].size()));
            // Format 1 (binary) for bytes only; everything else is text the server converts by the
            // parameter's place in the statement.
            formats.push_back(fields[std::size_t(params[i].first)].storage == Storage::Binary ? 1 : 0);
        }
    }
};
}   // namespace

std::unique_ptr<PostgresSession> PostgresSession::open(const NativeLogin& login, int timeoutSeconds)
{
    // Keywords in order; a later one wins, so the program's own come last.
    std::vector<std::pair<QByteArray, QByteArray>> parameters;
    // Empty values are left out, so libpq's own defaults apply for them.
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            parameters.emplace_back(key, value.toUtf8());
    };
    add("host", login.host);
    if (login.port)
        add("port", QString::number(*login.port));
    add("dbname", login.database);
    add("user", login.user);
    add("password", login.password);
    add("sslmode", login.sslMode);
    if (!login.libpqOptions.isEmpty()) {
        char* error = nullptr;
        // The options are parsed as a conninfo string and appended after the login's keywords, so
        // a host or user given there wins over the login's.
        PQconninfoOption* options = PQconninfoParse(login.libpqOptions.toUtf8().constData(), &error);
        // An unreadable string throws with libpq's reason, whose buffer is freed first.
        if (!options) {
            const QString why = QString::fromUtf8(error ? error : "").trimmed();
            PQfreemem(error);
            throw DatabaseError(OwnText("The libpq options (pqopt) cannot be read: %1", "无法读取 libpq 选项（pqopt）：%1").arg(why),
                                QStringLiteral("08001"), 0);
        }
        // Only keywords with a value are taken; PQconninfoParse lists every known keyword, set or
        // not.
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val)
                parameters.emplace_back(o->keyword, o->val);
        PQconninfoFree(options);
    }
    // Appended last so these win over any in the options: a timeout of at least 1 second (0 would
    // let libpq wait without limit), UTF8 as the client encoding, and the program's name.
    parameters.emplace_back("connect_timeout", QByteArray::number(std::max(timeoutSeconds, 1)));
    parameters.emplace_back("client_encoding", "UTF8");
    parameters.emplace_back("application_name", "Kestrine CS");

    std::vector<const char*> keywords, values;
    for (const auto& [k, v] : parameters) {
        keywords.push_back(k.constData());
        values.push_back(v.constData());
    }
    // Both arrays end in null as PQconnectdbParams expects; expand_dbname 0 keeps dbname a plain
    // name.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn)
        throw DatabaseError(QStringLiteral("libpq: out of memory"), QStringLiteral("08001"), 0);
    // A failed connection's message is taken before PQfinish frees it, and the connection is
    // finished before the throw.
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DatabaseError(message, QStringLiteral("08001"), 0);
    }
    // From here the session owns the connection and finishes it when destroyed.
    std::unique_ptr<PostgresSession> session(new PostgresSession(conn));
    // ISO dates (what the values are read from) and shortest-exact doubles on older servers.
    session->command(QStringLiteral("SET DateStyle = 'ISO, MDY'; SET extra_float_digits = 3"));
    // The login's own settings run after ISO dates are set, so they can change them; the reader
    // then keeps such dates as text.
    if (!login.settings.trimmed().isEmpty())
        session->command(login.settings);
    // A client encoding changed by those settings is set back to UTF8, as every text is read and
    // written in UTF-8.
    if (!SpeaksUtf8(conn))
        PQsetClientEncoding(conn, "UTF8");
    return session;
}

PostgresSession::PostgresSession(pg_conn* connection) : m_conn(connection)
{
    // Notices go to this session, which passes them on only while a sink is set.
    PQsetNoticeReceiver(m_conn, &PostgresSession::ReceiveNotice, this);
}

PostgresSession::~PostgresSession()
{
    // The cancel object is freed under the lock before the connection goes.
    setCancel(nullptr);
    PQfinish(m_conn);
}

void PostgresSession::ReceiveNotice(void* self, const pg_result* result)
{
    auto* session = static_cast<PostgresSession*>(self);
    // Notices outside runStatements (during open, catalogue queries and the like) are dropped.
    if (!session->m_noticeSink)
        return;
    const char* text = PQresultErrorMessage(result);
    session->m_noticeSink->serverMessage(QString::fromUtf8(text ? text : "").trimmed());
}

void PostgresSession::setCancel(pg_cancel* cancel)
{
    // Swapping under the lock that cancel() takes means cancel() never uses a freed object.
    const std::lock_guard lock(m_lock);
    if (m_cancel)
        PQfreeCancel(m_cancel);
    m_cancel = cancel;
}

void PostgresSession::cancel()
{
    const std::lock_guard lock(m_lock);
    if (m_cancel) {
        char error[256];
        // A failed cancel request's text is ignored; reading goes on until the server ends the
        // statement.
        PQcancel(m_cancel, error, int(sizeof error));
    }
}

bool PostgresSession::transactionOpen()
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    // A transaction in error still counts as open, since it must still be ended.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresSession::transactionFailed()
{
    return PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

bool PostgresSession::connectionLost()
{
    return PQstatus(m_conn) == CONNECTION_BAD;
}

int PostgresSession::serverProcess() const
{
    return PQbackendPID(m_conn);
}

void PostgresSession::reconnectIfLost(ResultSink& sink)
{
    // Only a connection libpq already knows to be bad is reset; a live one is left as it is.
    if (PQstatus(m_conn) != CONNECTION_BAD)
        return;
    PQreset(m_conn);
    // A failed reset throws with libpq's message and the connection-failure state 08006, leaving
    // the connection bad.
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DatabaseError(OwnText("The connection to the server was lost and cannot be made again: %1",
                                    "与服务器的连接已断开，且无法重新连接：%1")
                                .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()),
                            QStringLiteral("08006"), 0);
    // The notice receiver and the settings made in open are set again; the login's own settings
    // are not run again, as the message below tells the user.
    PQsetNoticeReceiver(m_conn, &PostgresSession::ReceiveNotice, this);
    command(QStringLiteral("SET DateStyle = 'ISO, MDY'; SET extra_float_digits = 3"));
    PQsetClientEncoding(m_conn, "UTF8");
    sink.serverMessage(OwnText("The connection to the server was lost; it was made again. A transaction that was open then was "
                              "rolled back by the server, and settings made in the session are gone.",
                              "与服务器的连接已断开，已重新连接。当时未结束的事务已被服务器回滚，会话中所做的设置已失效。"));
}

void PostgresSession::keepUtf8(ResultSink& sink)
{
    // Called after each run; a lost connection is left for the next reconnectIfLost.
    if (PQstatus(m_conn) != CONNECTION_OK || SpeaksUtf8(m_conn))
        return;
    const QString changed = QString::fromLatin1(pg_encoding_to_char(PQclientEncoding(m_conn)));
    PQsetClientEncoding(m_conn, "UTF8");
    sink.serverMessage(OwnText("The client encoding was set back from %1 to UTF8: this program reads and writes "
                               "every text in UTF-8, and texts in another encoding would be stored wrongly.",
                               "客户端编码已从 %1 改回 UTF8：本程序以 UTF-8 读写所有文本，其他编码的文本会被错误地存储。")
                           .arg(changed));
}

RunEnd PostgresSession::runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    // Origins of the previous run are dropped first, so a stopped or failed run never leaves stale
    // origins for namedFields.
    m_origins.clear();
    // A stop raised before anything ran returns at once, with nothing sent.
    if (stop.load())
        return RunEnd::Stopped;
    reconnectIfLost(sink);
    m_noticeSink = &sink;
    // Done resets the notice sink on every way out, exceptions included, so no notice reaches a
    // sink after this call.
    struct Done {
        PostgresSession* session;
        ~Done() { session->m_noticeSink = nullptr; }
    } done{this};
    const RunEnd end = runText(request.sql, request.textParameters, sink, stop);
    // Reached only when the run did not throw.
    keepUtf8(sink);
    return end;
}

RunEnd PostgresSession::runText(const QString& sql, const QStringList& parameters, ResultSink& sink,
                                const std::atomic<bool>& stop)
{
    // The cancel object is made before sending so a cancel() from another thread during the read
    // can reach the server; Done frees it on every way out.
    setCancel(PQgetCancel(m_conn));
    struct Done {
        PostgresSession* session;
        ~Done() { session->setCancel(nullptr); }
    } done{this};

    // Always the extended protocol: it takes exactly one statement, so the server runs the
    // statement that was checked and nothing more.
    const QByteArray numbered = (parameters.isEmpty() ? sql : NumberedMarkers(sql)).toUtf8();
    // Parameters go as UTF-8 texts; with no types given, the server infers each from its place.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& p : parameters)
        values.push_back(p.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    // No types, lengths or formats: every parameter is a NUL-terminated text.
    const int sent = PQsendQueryParams(m_conn, numbered.constData(), int(pointers.size()), nullptr, pointers.data(),
                                       nullptr, nullptr, 0);
    // A send that fails throws with the connection's message.
    if (!sent)
        ThrowPostgresError(m_conn, nullptr);
    // Single-row mode must be asked for right after sending, before the first PQgetResult; the
    // reader handles single rows and whole results alike, so the return value is not needed.
    PQsetSingleRowMode(m_conn);

    // cancel() is what the reader calls on a stop or an unreadable value; the origins of the last
    // result described are kept for namedFields.
    PostgresReadEnd end = ReadPostgresResults(m_conn, sink, stop, [this] { cancel(); });
    m_origins = std::move(end.origins);
    return end.end;
}

void PostgresSession::command(const QString& sql)
{
    // PQexec uses the simple protocol, so one string may hold several statements, as the settings
    // in open do; the status checked is that of the last result.
    const PostgresResult result(PQexec(m_conn, sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    // Commands and queries both pass; rows a query returns are dropped.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        ThrowPostgresError(m_conn, result.get());
}

qint64 PostgresSession::writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                                   const std::vector<std::pair<int, CellValue>>& parameters)
{
    // Parameters is built from the fields, so bytes go as binary and other values as text.
    const QByteArray text = NumberedMarkers(sql).toUtf8();
    const Parameters p(fields, parameters);
    const PostgresResult result(PQexecParams(m_conn, text.constData(), int(p.values.size()), nullptr, p.values.data(),
                                     p.lengths.data(), p.formats.data(), 0));
    // Only a command result passes, so a statement returning rows throws.
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        ThrowPostgresError(m_conn, result.get());
    // The affected-row count; an empty count gives 0.
    return QByteArray(PQcmdTuples(result.get())).toLongLong();
}

std::optional<std::vector<CellValue>> PostgresSession::selectRow(const QString& sql, const std::vector<FieldInfo>& fields,
                                                                const std::vector<FieldInfo>& parameterFields,
                                                                const std::vector<std::pair<int, CellValue>>& parameters)
{
    const QByteArray text = NumberedMarkers(sql).toUtf8();
    const Parameters p(parameterFields, parameters);
    const PostgresResult result(PQexecParams(m_conn, text.constData(), int(p.values.size()), nullptr, p.values.data(),
                                     p.lengths.data(), p.formats.data(), 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        ThrowPostgresError(m_conn, result.get());
    // Anything but exactly one row with the expected number of columns is reported as no row
    // rather than as an error.
    if (PQntuples(result.get()) != 1 || PQnfields(result.get()) != int(fields.size()))
        return std::nullopt;
    std::vector<CellValue> row;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const int column = int(c);
        if (PQgetisnull(result.get(), 0, column)) {
            row.push_back(CellValue::Null());
            continue;
        }
        const char* value = PQgetvalue(result.get(), 0, column);
        const int size = PQgetlength(result.get(), 0, column);
        // Each value goes through a one-cell column of its field's storage and is read back as a
        // cell; finishFetch comes before cell(0).
        ColumnValues stored(fields[c].storage);
        // A value that does not fit the field's storage is kept as text instead of failing.
        if (!StorePostgresValue(value, size, PQftype(result.get(), column), stored)) {
            ColumnValues asText(Storage::Text);
            asText.appendBytes(value, std::size_t(size));
            asText.finishFetch();
            row.push_back(asText.cell(0));
            continue;
        }
        stored.finishFetch();
        row.push_back(stored.cell(0));
    }
    return row;
}

QList<QList<std::optional<QString>>> PostgresSession::catalogueRows(const char* sql, const QStringList& texts)
{
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& t : texts)
        values.push_back(t.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    // Parameters as text, typed by the server; anything but a row result throws.
    const PostgresResult result(PQexecParams(m_conn, sql, int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        ThrowPostgresError(m_conn, result.get());
    QList<QList<std::optional<QString>>> rows;
    const int columns = PQnfields(result.get());
    // Each cell is its UTF-8 text and NULL is nullopt; rows keep the query's order.
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        QList<std::optional<QString>> row;
        for (int c = 0; c < columns; ++c)
            row.append(PQgetisnull(result.get(), r, c)
                           ? std::nullopt
                           : std::optional<QString>(QString::fromUtf8(PQgetvalue(result.get(), r, c),
                                                                      PQgetlength(result.get(), r, c))));
        rows.append(std::move(row));
    }
    return rows;
}

namespace {
// The relation named by $1 (its name) and $2 (its schema, or "" for the one the search path finds).
constexpr char kRelation[] = " c.relname = $1 AND (n.nspname = $2 OR ($2 = '' AND pg_catalog.pg_table_is_visible(c.oid))) ";
}   // namespace

QList<SchemaRow> PostgresSession::tables()
{
    // System schemas sort last (false before true in column 5), then by schema and name; TOAST and
    // temporary schemas are left out.
    const auto found = catalogueRows(
        "SELECT pg_catalog.current_database(), n.nspname, c.relname, c.relkind, "
        "n.nspname IN ('pg_catalog', 'information_schema') AS system "
        "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname !~ '^pg_toast' AND n.nspname !~ '^pg_temp_' "
        "ORDER BY 5, 2, 3",
        {});
    QList<SchemaRow> rows;
    for (const auto& r : found) {
        SchemaRow row;
        row.catalog = r[0].value_or(QString());
        row.schema = r[1].value_or(QString());
        row.name = r[2].value_or(QString());
        const QString kind = r[3].value_or(QString());
        // A relation in a system schema is a SYSTEM TABLE; views and materialized views are VIEW;
        // tables, partitioned and foreign tables are TABLE.
        row.type = r[4] == u"t"                      ? QStringLiteral("SYSTEM TABLE")
                   : kind == u"v" || kind == u"m"    ? QStringLiteral("VIEW")
                                                     : QStringLiteral("TABLE");
        rows.append(std::move(row));
    }
    return rows;
}

QList<ColumnDefinition> PostgresSession::columns(const SchemaObject& object)
{
    // Dropped and system columns (attnum 0 or less) are left out; the default is the expression's
    // text, NULL when there is none.
    const QByteArray sql = QByteArray(
        "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.atttypid, a.atttypmod, a.attnotnull, "
        "pg_catalog.pg_get_expr(d.adbin, d.adrelid), pg_catalog.col_description(c.oid, a.attnum) "
        "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE") + kRelation + "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
    // The primary key is looked up once, then each column's place in it.
    const QStringList key = primaryKey(object.schema, object.name);
    QList<ColumnDefinition> out;
    for (const auto& r : catalogueRows(sql.constData(), {object.name, object.schema})) {
        ColumnDefinition c;
        c.name = r[0].value_or(QString());
        c.typeName = r[1].value_or(QString());
        // The size comes from the OID and modifier as for a result's column; a size of 0, as for
        // bytea, leaves the column's size unset.
        const ColumnDescription described = PostgresColumn(r[2].value_or(QString()).toUInt(), r[3].value_or(QString()).toInt());
        if (described.size > 0)
            c.size = qint64(described.size);
        c.nullable = r[4] != u"t";
        c.defaultValue = r[5];
        c.remarks = r[6].value_or(QString());
        // 1-based place in the primary key, 0 for a column not in it, as indexOf gives -1.
        c.keyPosition = int(key.indexOf(c.name)) + 1;
        out.append(std::move(c));
    }
    return out;
}

QStringList PostgresSession::primaryKey(const QString& schema, const QString& table)
{
    // unnest WITH ORDINALITY lists the key's columns in key order; indkey is cast to int2[] so
    // unnest can take it.
    const QByteArray sql = QByteArray(
        "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE i.indisprimary AND") + kRelation + "ORDER BY k.ord";
    QStringList names;
    for (const auto& r : catalogueRows(sql.constData(), {table, schema}))
        names << r[0].value_or(QString());
    return names;
}

QList<ForeignKeyDefinition> PostgresSession::foreignKeys(const QString& schema, const QString& table)
{
    // The two key arrays are unnested side by side, pairing each referencing column with its
    // referenced one in constraint order.
    const QByteArray sql = QByteArray(
        "SELECT con.conname, fn.nspname, fc.relname, a.attname, fa.attname "
        "FROM pg_catalog.pg_constraint con JOIN pg_catalog.pg_class c ON c.oid = con.conrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_catalog.pg_class fc ON fc.oid = con.confrelid JOIN pg_catalog.pg_namespace fn ON fn.oid = fc.relnamespace "
        "CROSS JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY AS k(col, fcol, ord) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col "
        "JOIN pg_catalog.pg_attribute fa ON fa.attrelid = con.confrelid AND fa.attnum = k.fcol "
        "WHERE con.contype = 'f' AND") + kRelation + "ORDER BY con.conname, k.ord";
    QList<ForeignKeyDefinition> keys;
    for (const auto& r : catalogueRows(sql.constData(), {table, schema})) {
        const QString name = r[0].value_or(QString());
        // Rows come sorted by constraint name, so adjacent rows of one name are columns of one
        // key; a new name starts a new key.
        if (keys.isEmpty() || keys.back().name != name) {
            ForeignKeyDefinition key;
            key.name = name;
            key.referencedSchema = r[1].value_or(QString());
            key.referencedTable = r[2].value_or(QString());
            keys.append(std::move(key));
        }
        keys.back().columns << r[3].value_or(QString());
        keys.back().referencedColumns << r[4].value_or(QString());
    }
    return keys;
}

QList<IndexDefinition> PostgresSession::indexes(const QString& schema, const QString& table)
{
    const QByteArray sql = QByteArray(
        "SELECT ic.relname, i.indisunique, i.indisprimary, "
        "CASE WHEN k.attnum = 0 THEN pg_catalog.pg_get_indexdef(i.indexrelid, k.ord::int, true) ELSE a.attname END "
        "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
        "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
        "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE") + kRelation + "ORDER BY ic.relname, k.ord";
    QList<IndexDefinition> out;
    for (const auto& r : catalogueRows(sql.constData(), {table, schema})) {
        const QString name = r[0].value_or(QString());
        // Grouped as for foreign keys: rows of one index are adjacent and in column order.
        if (out.isEmpty() || out.back().name != name) {
            IndexDefinition index;
            index.name = name;
            index.unique = r[1] == u"t";
            index.primary = r[2] == u"t";
            out.append(std::move(index));
        }
        out.back().columns << r[3].value_or(QString());
    }
    return out;
}

std::vector<FieldInfo> PostgresSession::namedFields(std::vector<FieldInfo> fields)
{
    // Origins are used only when they match the fields one to one, as they do when both come from
    // the same result.
    if (m_origins.size() != fields.size())
        return fields;
    QStringList tables;
    // Distinct nonzero table OIDs; an expression's origin has table 0 and is skipped.
    for (const PostgresFieldOrigin& o : m_origins)
        if (o.table != 0 && !tables.contains(QString::number(o.table)))
            tables.append(QString::number(o.table));
    if (tables.isEmpty())
        return fields;

    // attidentity exists from server version 10, 100000 in PQserverVersion's numbering; both forms
    // also count a nextval default as serial.
    const char* serial = PQserverVersion(m_conn) >= 100000
                             ? "(a.attidentity <> '' OR coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false))"
                             : "coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false)";
    const QByteArray sql =
        QStringLiteral("SELECT c.oid, n.nspname, c.relname, a.attnum, a.attname, a.attnotnull, %1 "
                       "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "WHERE a.attrelid = ANY ($1::pg_catalog.oid[]) AND a.attnum > 0")
            .arg(QLatin1String(serial))
            .toUtf8();
    struct Column {
        QString schema, table, name;
        bool notNull = false, serial = false;
    };
    QHash<QPair<unsigned, int>, Column> columns;
    // The OIDs go as one array literal, for example {16384,16390}, bound to $1 and cast to oid[].
    for (const auto& r : catalogueRows(sql.constData(), {u'{' + tables.join(u',') + u'}'})) {
        auto text = [&](int c) { return r[c].value_or(QString()); };
        // Keyed by table OID and column number, the same pair the origins hold.
        columns.insert({text(0).toUInt(), text(3).toInt()}, {text(1), text(2), text(4), text(5) == u"t", text(6) == u"t"});
    }
    const QString database = QString::fromUtf8(PQdb(m_conn));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A field whose origin is not among the rows found keeps the names it had.
        const auto found = columns.constFind({m_origins[i].table, m_origins[i].column});
        if (found == columns.cend())
            continue;
        FieldInfo& f = fields[i];
        f.baseCatalog = database;
        f.baseSchema = found->schema;
        f.baseTable = found->table;
        f.baseColumn = found->name;
        f.column.nullable = !found->notNull;
        f.column.autoIncrement = found->serial;
        // The type is worked out again with the new nullability and auto-increment, but taken only
        // when its storage stays the same, because the values are already stored in the old
        // storage.
        const FieldType type = FieldTypeOf(f.column);
        if (StorageOf(type) == f.storage) {
            f.type = type;
            f.dataSize = FieldDataSize(type, f.column);
        }
    }
    return fields;
}

WriteDecision PostgresSession::decideWriteTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    // Base names are filled in before deciding, and the decision carries the named fields.
    std::vector<FieldInfo> named = namedFields(fields);
    WriteDecision decision = DecideWriteTarget(*this, sql, named);
    decision.fields = std::move(named);
    return decision;
}

QList<TableColumn> PostgresSession::allColumns()
{
    QList<TableColumn> out;
    // Columns of user relations in schema, table and column order; system and TOAST schemas are
    // left out.
    for (const auto& r : catalogueRows(
             "SELECT n.nspname, c.relname, a.attname FROM pg_catalog.pg_attribute a "
             "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
             "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
             "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname !~ '^pg_toast' "
             "ORDER BY n.nspname, c.relname, a.attnum",
             {}))
        out.append({r[0].value_or(QString()), r[1].value_or(QString()), r[2].value_or(QString())});
    return out;
}

bool PostgresSession::enforceReadOnly()
{
    // Sets the session's default, so later transactions are read-only; any failure throws, so true
    // is the only return.
    command(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    return true;
}

QString PostgresSession::clientDataRefusal() const
{
    return OwnText("\"%1\" exchanges rows with the client in COPY's own form, which this program neither shows nor "
                   "feeds: SELECT shows rows, Import loads a file, COPY to or from a file works on the server. "
                   "Nothing was run.",
                   "“%1”以 COPY 自己的格式与客户端交换数据，本程序既不显示也不提供这些数据：用 SELECT 查看数据，用导入载入文件，"
                   "或在服务器上 COPY 到文件或从文件 COPY。没有执行任何语句。");
}

bool PostgresSession::beginReadOnlyTransaction()
{
    // Throws on failure, so true is the only return.
    command(QStringLiteral("BEGIN READ ONLY"));
    return true;
}

namespace {
// COPY ... FROM STDIN in CSV: a NULL is an unquoted empty field, every value is quoted (so an
// empty text stays one). Rows are sent in chunks; the server checks them as they come and says
// which line it refused.
class PostgresCopyLoad final : public BulkLoad {
public:
    // The COPY starts at once; any result but COPY_IN throws, and m_copying is set only after, so
    // a failed start is never ended by the destructor.
    PostgresCopyLoad(PGconn* conn, const QString& sql, std::vector<bool> binary) : m_conn(conn), m_binary(std::move(binary))
    {
        const PostgresResult result(PQexec(m_conn, sql.toUtf8().constData()));
        if (PQresultStatus(result.get()) != PGRES_COPY_IN)
            ThrowPostgresError(m_conn, result.get());
        m_copying = true;
    }
    ~PostgresCopyLoad() override
    {
        // Nothing to end after finish(), a failed send or a failed start.
        if (!m_copying)
            return;
        // Given up: the COPY ends in failure, so nothing of it stays.
        PQputCopyEnd(m_conn, "import given up");
        // Every remaining result is read and cleared so the connection is idle again.
        while (PGresult* r = PQgetResult(m_conn))
            PQclear(r);
    }
    void add(const BulkRow& row) override
    {
        // One CSV line per row: fields separated by commas, a NULL as nothing between them, any
        // other value quoted.
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                m_buffer += ',';
            if (!row[i])
                continue;
            m_buffer += '"';
            if (i < m_binary.size() && m_binary[i]) {   // bytea's hexadecimal input
                // Bytes go as \x and hex digits, so bytes 0x01 0xAB are written as "\x01ab".
                m_buffer += "\\x";
                m_buffer += row[i]->toByteArray().toHex();
                m_buffer += '"';
                continue;
            }
            // A quote inside is doubled; the runs between quotes go in whole.
            QByteArrayView rest = *row[i];
            // Each run up to and including a quote is appended, then one more quote, so a"b is
            // written as "a""b".
            for (qsizetype at; (at = rest.indexOf('"')) >= 0; rest = rest.sliced(at + 1)) {
                m_buffer.append(rest.first(at + 1));
                m_buffer += '"';
            }
            m_buffer.append(rest);
            m_buffer += '"';
        }
        m_buffer += '\n';
        // The buffer is sent once it reaches 1 << 18 bytes (256 KiB); finish() sends what is left.
        if (m_buffer.size() >= (1 << 18))
            send();
    }
    void finish() override
    {
        // m_copying is cleared before the COPY is ended, so a throw from here on does not make the
        // destructor end it again.
        send();
        m_copying = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            ThrowPostgresError(m_conn, nullptr);
        // The first result after the end is the COPY's own; the refused line is noted from it
        // before the rest are drained and the error thrown.
        PostgresResult result(PQgetResult(m_conn));
        const bool ok = PQresultStatus(result.get()) == PGRES_COMMAND_OK;
        if (!ok)
            noteLine(result.get());
        while (PGresult* r = PQgetResult(m_conn))
            PQclear(r);
        if (!ok)
            ThrowPostgresError(m_conn, result.get());
    }
    // 0 when no line was found in the error's context.
    [[nodiscard]] qint64 rowOfError() const override { return m_errorLine; }

private:
    void send()
    {
        // An empty buffer sends nothing, so finish() right after a flush costs nothing.
        if (m_buffer.isEmpty())
            return;
        // PQputCopyData fails once the connection or the COPY has failed; the server's result then
        // gives the reason and the line.
        if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1) {
            m_copying = false;
            PostgresResult result(PQgetResult(m_conn));
            noteLine(result.get());
            while (PGresult* r = PQgetResult(m_conn))
                PQclear(r);
            ThrowPostgresError(m_conn, result.get());
        }
        m_buffer.clear();
    }
    // "COPY t, line 3, column b: ..." in the error's context.
    void noteLine(const PGresult* result)
    {
        const char* context = result ? PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr;
        if (!context)
            return;
        const QString text = QString::fromUtf8(context);
        const qsizetype at = text.indexOf(QLatin1String(", line "));
        if (at >= 0) {
            qsizetype end = at + 7;
            while (end < text.size() && text[end].isDigit())
                ++end;
            // A context without ", line " leaves the line noted so far.
            m_errorLine = text.mid(at + 7, end - at - 7).toLongLong();
        }
    }
    PGconn* m_conn;
    std::vector<bool> m_binary;
    QByteArray m_buffer;
    bool m_copying = false;
    qint64 m_errorLine = 0;
};
}   // namespace

std::unique_ptr<BulkLoad> PostgresSession::startBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    // Table and column names go into the statement as given, so the caller passes them quoted;
    // binaryColumns tells add() which values to write as hex.
    return std::make_unique<PostgresCopyLoad>(
        m_conn, QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FORMAT csv)")
                    .arg(quotedTable, quotedColumns.join(QStringLiteral(", "))),
        binaryColumns);
}
