/*
 * Runs statements through libpq on the PostgreSQL connection the driver opened, and hands any text
 * that controls transactions to an OdbcStatementEngine on the same Connection. A libpq run sends
 * the whole text asynchronously in single-row mode and leaves reading to ReadPostgresResults,
 * which also returns the table and column each field comes from. writeTarget then uses those
 * origins to fill base names, nullability and serial flags from the catalogue before deciding. The
 * cancel object exists only while a run is under way, and it is guarded by m_lock so cancel() may
 * be called from another thread.
 */
#include "execution/PostgresStatementEngine.h"

#include "db/Connection.h"
#include "db/PostgresError.h"
#include "db/PostgresText.h"

#include <QHash>
#include <libpq-fe.h>

namespace {
// Frees a PGresult through PQclear when Result leaves scope, also on the way out of
// ThrowPostgresError.
struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// Receives each notice and discards it.
void Silent(void*, const PGresult*) {}

// Notices of our own statements go nowhere. The driver points the connection's notice receiver
// at a record on its stack while its own query runs and leaves it there, so a notice of a later
// statement of ours would reach a record that is gone; ours stays until the driver sets its own.
void SilenceNotices(PGconn* conn)
{
    PQsetNoticeReceiver(conn, &Silent, nullptr);
}
}   // namespace

PostgresStatementEngine::PostgresStatementEngine(Connection& connection)
    : m_connection(connection), m_conn(static_cast<PGconn*>(connection.postgresHandle())), m_viaDriver(connection)
{
}

PostgresStatementEngine::~PostgresStatementEngine()
{
    // Frees any cancel object still held.
    setCancel(nullptr);
}

void PostgresStatementEngine::setCancel(pg_cancel* cancel)
{
    const std::lock_guard lock(m_lock);
    // Replacing or clearing frees the previous object, so at most one is held at a time.
    if (m_cancel)
        PQfreeCancel(m_cancel);
    m_cancel = cancel;
}

void PostgresStatementEngine::cancel()
{
    // The driver engine is asked too, since this run may have gone through it; it acts only while
    // it executes or fetches.
    m_viaDriver.cancel();
    const std::lock_guard lock(m_lock);
    if (m_cancel) {
        // PQcancel writes any failure text here; that text is not used.
        char error[256];
        PQcancel(m_cancel, error, int(sizeof error));
    }
}

RunEnd PostgresStatementEngine::run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    // Cleared first, so a run that fails cannot pair the previous run's origins with new fields.
    m_origins.clear();
    m_ranViaDriver = ControlsTransactions(request.sql);
    if (m_ranViaDriver)
        return m_viaDriver.run(request, sink, stop);
    if (stop.load())
        return RunEnd::Stopped;
    // A fresh cancel object for this run; Done frees it on every way out.
    setCancel(PQgetCancel(m_conn));
    struct Done {
        PostgresStatementEngine* engine;
        ~Done() { engine->setCancel(nullptr); }
    } done{this};
    // Set again before each send, since the driver may have pointed the receiver at its own record
    // in between.
    SilenceNotices(m_conn);

    int sent = 0;
    if (request.textParameters.isEmpty()) {
        sent = PQsendQuery(m_conn, request.sql.toUtf8().constData());
    } else {
        // Sent with the text rewritten by NumberedMarkers; null types and formats make libpq send
        // every value as text and let the server infer its type.
        const QByteArray numbered = NumberedMarkers(request.sql).toUtf8();
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        for (const QString& p : request.textParameters)
            values.push_back(p.toUtf8());
        // pointers is filled only after values is complete, so no QByteArray moves after its
        // pointer is taken.
        for (const QByteArray& v : values)
            pointers.push_back(v.constData());
        sent = PQsendQueryParams(m_conn, numbered.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                 nullptr, 0);
    }
    if (!sent)
        ThrowPostgresError(m_conn, nullptr);
    // Single-row mode hands rows to the sink one at a time instead of once the whole result is in.
    PQsetSingleRowMode(m_conn);

    // The reader gets cancel() to call on its own, alongside the stop flag.
    PostgresReadEnd end = ReadPostgresResults(m_conn, sink, stop, [this] { cancel(); });
    m_origins = std::move(end.origins);
    return end.end;
}

std::vector<FieldInfo> PostgresStatementEngine::namedFields(std::vector<FieldInfo> fields) const
{
    // Origins pair with fields only by position, so a count that differs leaves the fields as the
    // driver described them.
    if (m_origins.size() != fields.size())
        return fields;
    // Distinct table OIDs; a table of 0 is skipped as having no table.
    QStringList tables;
    for (const PostgresFieldOrigin& o : m_origins)
        if (o.table != 0 && !tables.contains(QString::number(o.table)))
            tables.append(QString::number(o.table));
    if (tables.isEmpty())
        return fields;

    // One array literal for all tables: OIDs 16384 and 16390 give {16384,16390}, which is passed
    // as $1 and cast to oid[].
    const QByteArray list = (u'{' + tables.join(u',') + u'}').toUtf8();
    const char* const parameters[] = {list.constData()};
    // Identity columns exist from server version 10 (100000); before that, only a nextval default
    // marks a serial column.
    const char* serial = PQserverVersion(m_conn) >= 100000
                             ? "(a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false))"
                             : "coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false)";
    const QByteArray sql =
        QStringLiteral("SELECT c.oid, n.nspname, c.relname, a.attnum, a.attname, a.attnotnull, %1 "
                       "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "WHERE a.attrelid = ANY ($1::pg_catalog.oid[]) AND a.attnum > 0")
            .arg(QLatin1String(serial))
            .toUtf8();
    SilenceNotices(m_conn);
    const Result result{PQexecParams(m_conn, sql.constData(), 1, nullptr, parameters, nullptr, nullptr, 0)};
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        ThrowPostgresError(m_conn, result.get());

    struct Column {
        QString schema, table, name;
        bool notNull = false, serial = false;
    };
    QHash<QPair<unsigned, int>, Column> columns;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        auto text = [&](int c) { return QString::fromUtf8(PQgetvalue(result.get(), row, c)); };
        // Keyed by table OID and attribute number, the pair that an origin holds; booleans arrive
        // as "t" or "f".
        columns.insert({text(0).toUInt(), text(3).toInt()},
                       {text(1), text(2), text(4), text(5) == u"t", text(6) == u"t"});
    }
    const QString database = QString::fromUtf8(PQdb(m_conn));
    for (std::size_t i = 0; i < fields.size(); ++i) {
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
        const FieldType type = FieldTypeOf(f.column);
        // Type and size are replaced only when the catalogue's type keeps the storage the rows
        // were read with.
        if (StorageOf(type) == f.storage) {
            f.type = type;
            f.dataSize = FieldDataSize(type, f.column);
        }
    }
    return fields;
}

WriteDecision PostgresStatementEngine::writeTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    // A run through the driver has no origins, so the driver engine decides.
    if (m_ranViaDriver)
        return m_viaDriver.writeTarget(sql, fields);
    std::vector<FieldInfo> named = namedFields(fields);
    WriteDecision decision = DecideWriteTarget(m_connection, sql, named);
    // The decision carries the enriched fields in place of the given ones.
    decision.fields = std::move(named);
    return decision;
}
