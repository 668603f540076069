#include "db/sqlite/SqliteSession.h"

#include "base/DatabaseError.h"
#include "dataset/DateTimeValue.h"
#include "db/sqlite/SqliteColumnTypes.h"
#include "db/sqlite/SqliteError.h"
#include "db/sqlite/SqliteResultReader.h"
#include "lang/LanguageText.h"
#include "sql/SqlStatements.h"

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <sqlite3.h>

namespace {
// Deleter for Statement. sqlite3_finalize on a null pointer does nothing, so a failed prepare that
// left no statement can still be wrapped.
struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// The schema a catalogue call names; SQLite's own main database for none.
QByteArray SchemaName(const QString& schema)
{
    // An empty schema becomes "main", any other name passes through as UTF-8: "" gives main, "aux"
    // gives aux.
    return schema.isEmpty() ? QByteArrayLiteral("main") : schema.toUtf8();
}
}   // namespace

std::unique_ptr<SqliteSession> SqliteSession::open(const QString& file, const SqliteOpenOptions& options)
{
    // Without create, a missing file is reported in the interface language with SQLITE_CANTOPEN as
    // its code, before SQLite is asked to open it.
    if (!options.create && !QFileInfo::exists(file))
        throw DatabaseError(OwnText("The database file %1 does not exist.", "数据库文件 %1 不存在。").arg(file),
                            QStringLiteral("HY000"), SQLITE_CANTOPEN);
    sqlite3* db = nullptr;
    // readOnly wins over create: readOnly with create gives READONLY|NOMUTEX. NOMUTEX puts the
    // connection in multi-thread mode, so it must not be used by two threads at once.
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY
                                         : SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0))
                      | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even on failure, and its message is more
        // specific than the code's generic text. Masking with 0xff keeps the primary code: an
        // extended 526 becomes 14.
        const QString message = QStringLiteral("[SQLite]%1 (%2): %3")
                                    .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)))
                                    .arg(rc & 0xff)
                                    .arg(file);
        // A failed open still has to close whatever handle it returned; closing a null handle does
        // nothing.
        sqlite3_close_v2(db);
        throw DatabaseError(message, QStringLiteral("HY000"), rc & 0xff);
    }
    // Later failures carry extended result codes, and any busy table is retried for up to
    // busyTimeoutMs before SQLITE_BUSY comes back.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // A file that is not a database opens without complaint; its first read says so.
    char* error = nullptr;
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, &error);
    sqlite3_free(error);
    // ThrowSqliteError reads the message from the handle, so the exec text was freed first. The
    // catch closes the handle and rethrows, so a file that is not a database leaves no open
    // connection.
    if (check != SQLITE_OK) {
        try {
            ThrowSqliteError(db, check, options.busyTimeoutMs);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    return std::unique_ptr<SqliteSession>(new SqliteSession(db, file, options.busyTimeoutMs));
}

// Takes over the open handle; the destructor closes it.
SqliteSession::SqliteSession(sqlite3* db, QString file, int busyTimeoutMs)
    : m_db(db), m_file(std::move(file)), m_busyTimeoutMs(busyTimeoutMs)
{
}

SqliteSession::~SqliteSession()
{
    sqlite3_close_v2(m_db);
}

void SqliteSession::setRunning(bool running)
{
    const std::lock_guard lock(m_lock);
    m_running = running;
}

// sqlite3_interrupt makes a statement in progress end with SQLITE_INTERRUPT. The step that fails
// then checks the stop flag to return Stopped instead of throwing.
void SqliteSession::cancel()
{
    const std::lock_guard lock(m_lock);
    if (m_running)
        sqlite3_interrupt(m_db);
}

// Autocommit is off only between a BEGIN and its COMMIT or ROLLBACK, so zero means a transaction
// is open.
bool SqliteSession::transactionOpen()
{
    return sqlite3_get_autocommit(m_db) == 0;
}

RunEnd SqliteSession::runStatements(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    setRunning(true);
    // The guard clears the running flag on every return and on every throw, so cancel never
    // interrupts after the run ended.
    struct Done {
        SqliteSession* session;
        ~Done() { session->setRunning(false); }
    } done{this};

    // One statement (Session::run splits scripts). The terminating NUL is handed over with the
    // text, so SQLite reads it where it is instead of copying it.
    const QByteArray text = request.sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    // QByteArray keeps a NUL after its data, so size + 1 is in bounds.
    const int prepareRc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()) + 1, &prepared, &tail);
    const Statement statement(prepared);
    // A prepare that failed while stop was set counts as stopped, not as an error.
    if (prepareRc != SQLITE_OK) {
        if (stop.load())
            return RunEnd::Stopped;
        ThrowSqliteError(m_db, prepareRc, m_busyTimeoutMs);
    }
    // SQLite returns no statement for text that holds only blanks or comments.
    if (!prepared)
        return RunEnd::Completed;   // only blanks or a comment
    // The tail is whatever follows the first statement. For "SELECT 1; SELECT 2" it is " SELECT
    // 2", and the throw comes before anything is bound or stepped. The quoted SQL is cut to 200
    // characters.
    if (tail && HoldsCode(QString::fromUtf8(tail), SqlDialect::Sqlite))
        throw AppError(OwnText("SQLite reads more than one statement in \"%1\"; nothing was run.",
                               "SQLite 在“%1”中读到不止一条语句；没有执行任何语句。")
                           .arg(request.sql.left(200)));
    {
        qsizetype nextParameter = 0;
        const int markers = sqlite3_bind_parameter_count(prepared);
        // Texts fill markers 1, 2, … in order. With 3 markers and 2 texts, ?3 stays unbound and
        // reads as NULL. With more texts than markers, the extra texts are dropped.
        for (int i = 1; i <= markers && nextParameter < request.textParameters.size(); ++i) {
            const QByteArray value = request.textParameters[nextParameter++].toUtf8();
            sqlite3_bind_text64(prepared, i, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        }
        // A statement with result columns, including INSERT … RETURNING, is read into the sink. A
        // false return means stop ended the read.
        if (sqlite3_column_count(prepared) > 0)
            return ReadSqliteResult(m_db, prepared, sink, stop, m_busyTimeoutMs) ? RunEnd::Completed : RunEnd::Stopped;
        // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE. After an UPDATE
        // of 5 rows, a CREATE TABLE would still report 5, but the total is unchanged, so 0 is
        // counted.
        const sqlite3_int64 before = sqlite3_total_changes64(m_db);
        int rc = SQLITE_ROW;
        // Steps until DONE or an error, so a statement that yields rows without declaring columns
        // still runs to its end.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(prepared);
        if (rc != SQLITE_DONE) {
            if (stop.load())
                return RunEnd::Stopped;
            ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
        }
        // Only INSERT, UPDATE and DELETE set the count of changes; anything else changed no rows.
        sink.statementCounted(sqlite3_total_changes64(m_db) != before ? sqlite3_changes64(m_db) : 0);
    }
    return RunEnd::Completed;
}

// sqlite3_exec runs every statement in the text in turn, unlike runStatements. The error text is
// freed because ThrowSqliteError reads the message from the handle.
void SqliteSession::command(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
}

namespace {
// Binds a value as the field holds it: numbers as numbers, dates and times as the text SQLite's
// date functions read, texts and bytes as they are.
void BindValue(sqlite3_stmt* s, int index, const FieldInfo& f, const CellValue& v)
{
    // NULL is checked first, so the field's storage does not matter for it.
    if (v.null) {
        sqlite3_bind_null(s, index);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the UTF-8 array dies when the lambda
    // returns.
    auto text = [&](const QString& t) {
        const QByteArray b = t.toUtf8();
        sqlite3_bind_text64(s, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    };
    switch (f.storage) {
    // The word holds the value's bits: an int64 for Int64 and a bit-cast double for Double. For
    // dates and times it holds the count that the datetime formatters turn into text.
    case Storage::Int64: sqlite3_bind_int64(s, index, sqlite3_int64(v.word)); break;
    case Storage::Double: sqlite3_bind_double(s, index, std::bit_cast<double>(v.word)); break;
    case Storage::Date: text(datetime::FormatDate(std::int64_t(v.word))); break;
    case Storage::Time: text(datetime::FormatTime(std::int64_t(v.word))); break;
    case Storage::Timestamp: text(datetime::FormatTimestamp(std::int64_t(v.word))); break;
    case Storage::Binary:
        sqlite3_bind_blob64(s, index, v.bytes.data(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case Storage::Decimal:
    case Storage::Text:
        sqlite3_bind_text64(s, index, v.bytes.data(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
}
}   // namespace

// parameters[p] binds to marker p + 1 in the form of fields[parameters[p].first]. For example,
// {{2, v}} binds v to ?1 as fields[2] holds it. Returns the rows changed by the statement, as
// sqlite3_changes64 reports them.
qint64 SqliteSession::writeBound(const QString& sql, const std::vector<FieldInfo>& fields,
                                 const std::vector<std::pair<int, CellValue>>& parameters)
{
    sqlite3_stmt* prepared = nullptr;
    const QByteArray text = sql.toUtf8();
    const int prepareRc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, nullptr);
    const Statement statement(prepared);
    if (prepareRc != SQLITE_OK)
        ThrowSqliteError(m_db, prepareRc, m_busyTimeoutMs);
    for (std::size_t p = 0; p < parameters.size(); ++p)
        BindValue(prepared, int(p + 1), fields[std::size_t(parameters[p].first)], parameters[p].second);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(prepared);
    if (rc != SQLITE_DONE)
        ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
    return sqlite3_changes64(m_db);
}

// Returns the one row the query gives, one value per field. The result is empty when the column
// count differs from fields, when there is no row, or when there is a second row. Failures of
// SQLite throw.
std::optional<std::vector<CellValue>> SqliteSession::selectRow(const QString& sql, const std::vector<FieldInfo>& fields,
                                                              const std::vector<FieldInfo>& parameterFields,
                                                              const std::vector<std::pair<int, CellValue>>& parameters)
{
    sqlite3_stmt* prepared = nullptr;
    const QByteArray text = sql.toUtf8();
    const int prepareRc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, nullptr);
    const Statement statement(prepared);
    if (prepareRc != SQLITE_OK)
        ThrowSqliteError(m_db, prepareRc, m_busyTimeoutMs);
    // The count is checked before binding or stepping, so a mismatched query never runs.
    if (sqlite3_column_count(prepared) != int(fields.size()))
        return std::nullopt;
    for (std::size_t p = 0; p < parameters.size(); ++p)
        BindValue(prepared, int(p + 1), parameterFields[std::size_t(parameters[p].first)], parameters[p].second);
    int rc = sqlite3_step(prepared);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
    std::vector<CellValue> row;
    row.reserve(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
        ColumnValues value(fields[c].storage);
        // The fallback stores the value again as text. That form holds a value of any class except
        // NULL, which every form already holds.
        if (!StoreSqliteCell(prepared, int(c), value)) {
            // A value its field's form cannot hold (e.g. a text in an INTEGER column): as text.
            ColumnValues asText(Storage::Text);
            StoreSqliteCell(prepared, int(c), asText);
            // finishFetch is called before cell(0) on each path, the same order as for the field's
            // own form.
            asText.finishFetch();
            row.push_back(asText.cell(0));
            continue;
        }
        value.finishFetch();
        row.push_back(value.cell(0));
    }
    // A second step proves the row is the only one; a second row voids the result.
    rc = sqlite3_step(prepared);
    if (rc == SQLITE_ROW)
        return std::nullopt;   // more than one
    if (rc != SQLITE_DONE)
        ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
    return row;
}

// Runs a catalogue query with texts bound to ?1, ?2, … in order. Every value is read as text, so
// numbers arrive as strings such as "0" or "1", and NULL is kept as nullopt. The -1 length makes
// SQLite read the C string up to its NUL.
QList<QList<std::optional<QString>>> SqliteSession::catalogueRows(const char* sql, const QStringList& texts)
{
    sqlite3_stmt* prepared = nullptr;
    const int prepareRc = sqlite3_prepare_v2(m_db, sql, -1, &prepared, nullptr);
    const Statement statement(prepared);
    if (prepareRc != SQLITE_OK)
        ThrowSqliteError(m_db, prepareRc, m_busyTimeoutMs);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QByteArray b = texts[i].toUtf8();
        sqlite3_bind_text64(prepared, int(i + 1), b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    QList<QList<std::optional<QString>>> rows;
    const int count = sqlite3_column_count(prepared);
    for (;;) {
        const int rc = sqlite3_step(prepared);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
        QList<std::optional<QString>> row;
        for (int c = 0; c < count; ++c) {
            if (sqlite3_column_type(prepared, c) == SQLITE_NULL)
                row.append(std::nullopt);
            else
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, c)),
                                             sqlite3_column_bytes(prepared, c)));
        }
        rows.append(std::move(row));
    }
    return rows;
}

QList<SchemaRow> SqliteSession::tables()
{
    QList<SchemaRow> rows;
    // Ordered by rowid, the order of the schema table. Indexes and triggers are left out by the
    // type filter.
    const auto found = catalogueRows("SELECT name, type FROM main.sqlite_schema WHERE type IN ('table', 'view') "
                                     "ORDER BY rowid",
                                     {});
    for (const auto& r : found) {
        SchemaRow row;
        row.name = r[0].value_or(QString());
        const QString type = r[1].value_or(QString());
        // A name starting with "sqlite_" in any case, such as sqlite_sequence, is a system table
        // whatever its type.
        row.type = row.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ? QStringLiteral("SYSTEM TABLE")
                   : type == u"view"                                                   ? QStringLiteral("VIEW")
                                                                                        : QStringLiteral("TABLE");
        rows.append(std::move(row));
    }
    return rows;
}

QList<ColumnDefinition> SqliteSession::columns(const SchemaObject& object)
{
    const QByteArray schema = SchemaName(object.schema);
    QList<ColumnDefinition> out;
    const auto found = catalogueRows("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2) "
                                     "ORDER BY cid",
                                     {object.name, QString::fromUtf8(schema)});
    for (const auto& r : found) {
        ColumnDefinition c;
        c.name = r[0].value_or(QString());
        c.typeName = r[1].value_or(QString());
        const QByteArray declared = c.typeName.toUtf8();
        // The size comes from parsing the declared type. A column declared without a type keeps
        // the default size.
        if (!c.typeName.isEmpty())
            c.size = qint64(SqliteDeclaredColumn(declared.constData()).size);
        c.nullable = r[2].value_or(QString()) == u"0";
        c.defaultValue = r[3];
        c.keyPosition = r[4].value_or(QString()).toInt();
        out.append(std::move(c));
    }
    // A rowid alias is never NULL, whatever its declaration says.
    int keyColumns = 0;
    for (const ColumnDefinition& c : out)
        keyColumns += c.keyPosition > 0;
    for (ColumnDefinition& c : out)
        if (keyColumns == 1 && c.keyPosition == 1 && c.typeName.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            c.nullable = false;
    return out;
}

QStringList SqliteSession::primaryKey(const QString& schema, const QString& table)
{
    QStringList names;
    // Ordering by pk gives the key's column order. A table without a declared primary key gives an
    // empty list.
    const auto found = catalogueRows("SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk",
                                     {table, QString::fromUtf8(SchemaName(schema))});
    for (const auto& r : found)
        names << r[0].value_or(QString());
    return names;
}

QList<ForeignKeyDefinition> SqliteSession::foreignKeys(const QString& schema, const QString& table)
{
    QList<ForeignKeyDefinition> keys;
    // Rows of one key share an id and come in seq order. A new key starts each time the id
    // changes.
    const auto found = catalogueRows("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1, ?2) "
                                     "ORDER BY id, seq",
                                     {table, QString::fromUtf8(SchemaName(schema))});
    QString currentId;
    for (const auto& r : found) {
        const QString id = r[0].value_or(QString());
        if (keys.isEmpty() || id != currentId) {
            currentId = id;
            ForeignKeyDefinition key;
            key.name = QStringLiteral("%1_fk%2").arg(table, id);
            key.referencedTable = r[1].value_or(QString());
            key.referencedSchema = schema;
            keys.append(std::move(key));
        }
        keys.back().columns << r[2].value_or(QString());
        // "to" is NULL when the constraint names no parent columns, so such a key ends with fewer
        // referenced columns than columns.
        if (r[3])
            keys.back().referencedColumns << *r[3];
    }
    // A key that names no columns of the parent refers to the parent's primary key.
    for (ForeignKeyDefinition& key : keys)
        if (key.referencedColumns.size() != key.columns.size())
            key.referencedColumns = primaryKey(schema, key.referencedTable);
    return keys;
}

QList<IndexDefinition> SqliteSession::indexes(const QString& schema, const QString& table)
{
    QList<IndexDefinition> out;
    const QString schemaName = QString::fromUtf8(SchemaName(schema));
    // seq DESC lists the most recently created index first. origin "pk" marks the index made for a
    // PRIMARY KEY.
    const auto found = catalogueRows("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) ORDER BY seq DESC",
                                     {table, schemaName});
    for (const auto& r : found) {
        IndexDefinition index;
        index.name = r[0].value_or(QString());
        index.unique = r[1].value_or(QString()) == u"1";
        index.primary = r[2].value_or(QString()) == u"pk";
        const auto parts = catalogueRows("SELECT name FROM pragma_index_info(?1, ?2) ORDER BY seqno", {index.name, schemaName});
        for (const auto& p : parts)
            index.columns << p[0].value_or(QStringLiteral("(expression)"));
        out.append(std::move(index));
    }
    return out;
}

QList<TableColumn> SqliteSession::allColumns()
{
    QList<TableColumn> out;
    for (const auto& r : catalogueRows("SELECT m.name, p.name FROM main.sqlite_schema AS m "
                                       "JOIN pragma_table_info(m.name, 'main') AS p "
                                       "WHERE m.type IN ('table', 'view') ORDER BY m.rowid, p.cid",
                                       {}))
        out.append({QString(), r[0].value_or(QString()), r[1].value_or(QString())});
    return out;
}

bool SqliteSession::enforceReadOnly()
{
    command(QStringLiteral("PRAGMA query_only = 1"));
    return true;
}

namespace {
// One prepared INSERT, bound and stepped again for every row.
class SqliteInsertLoad final : public BulkLoad {
public:
    // If prepare fails, m_statement already owns whatever was prepared. It is finalised as the
    // members are destroyed when the constructor throws.
    SqliteInsertLoad(sqlite3* db, int busyTimeoutMs, const QString& sql, std::vector<bool> binary)
        : m_db(db), m_busyTimeoutMs(busyTimeoutMs), m_binary(std::move(binary))
    {
        sqlite3_stmt* prepared = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, nullptr);
        m_statement.reset(prepared);
        if (rc != SQLITE_OK)
            ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
    }
    void add(const BulkRow& row) override
    {
        // Counting before the step makes rowOfError the 1-based number of the failing row: a
        // failure on the third add gives 3.
        ++m_rows;
        sqlite3_stmt* s = m_statement.get();
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!row[i]) {
                sqlite3_bind_null(s, int(i + 1));
                continue;
            }
            // The row outlives the step: SQLite reads the value where it is.
            if (i < m_binary.size() && m_binary[i])
                sqlite3_bind_blob(s, int(i + 1), row[i]->data(), int(row[i]->size()), SQLITE_STATIC);
            else
                sqlite3_bind_text(s, int(i + 1), row[i]->data(), int(row[i]->size()), SQLITE_STATIC);
        }
        const int rc = sqlite3_step(s);
        // Reset runs whatever the step returned, so the same statement can take the next row.
        // Bindings are kept until they are bound again.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
    }
    // Each row is already stepped in add, so there is nothing to flush.
    void finish() override {}
    [[nodiscard]] qint64 rowOfError() const override { return m_rows; }

private:
    sqlite3* m_db;
    int m_busyTimeoutMs;
    Statement m_statement;
    std::vector<bool> m_binary;
    qint64 m_rows = 0;
};
}   // namespace

// Builds one "?" per column. For table t and columns a, b it gives "INSERT INTO t (a, b) VALUES
// (?, ?)". The names are used as given, with no quoting added here.
std::unique_ptr<BulkLoad> SqliteSession::startBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    QStringList markers;
    for (qsizetype i = 0; i < quotedColumns.size(); ++i)
        markers << QStringLiteral("?");
    return std::make_unique<SqliteInsertLoad>(
        m_db, m_busyTimeoutMs,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quotedTable, quotedColumns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
        binaryColumns);
}
