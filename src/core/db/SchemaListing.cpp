/*
 * Lists a connection's schema objects. ListObjects and ListTableNames open a session through
 * OpenConnection, and the session is released when its unique_ptr leaves scope; ListObjectsOn
 * works on a session that is already open. Each passes WalkRows a callback that filters every
 * SchemaRow, while WalkRows drives the optional progress through start, a step per row, and
 * finish.
 */
#include "db/SchemaListing.h"

#include "config/SavedConnections.h"
#include "db/OpenConnection.h"
#include "db/SchemaObjects.h"
#include "db/Session.h"

namespace {
// Walks the schema rows of an open connection with the progress told about each.
template <class Visit>
void WalkRows(Session& session, ListingProgress* progress, Visit visit)
{
    const QList<SchemaRow> rows = session.tables();
    // Built only after tables() returns, so a throw from tables() reaches the caller with neither
    // start nor finish. From here on, finish() runs on every exit, including an exception from
    // start, step or the visitor.
    struct Finish {
        ListingProgress* p;
        ~Finish()
        {
            if (p)
                p->finish();
        }
    } finish{progress};
    if (progress)
        progress->start(int(rows.size()));
    for (const SchemaRow& row : rows) {
        if (progress)
            progress->step();
        visit(row);
    }
}
}   // namespace

std::optional<QList<ObjectItem>> ListObjects(const SavedConnection& info, int kind, ListingProgress* progress)
{
    const std::unique_ptr<Session> session = OpenConnection(info);
    if (!session)
        return std::nullopt;
    return ListObjectsOn(*session, kind, progress);
}

QList<ObjectItem> ListObjectsOn(Session& session, int kind, ListingProgress* progress)
{
    const QString quote = session.identifierQuote();
    QList<ObjectItem> items;
    WalkRows(session, progress, [&](const SchemaRow& row) {
        if (ObjectKindAccepts(kind, row.type))
            items.append({ObjectCaption(row), ObjectImageIndex(row.type), SchemaObjectOf(row, quote)});
    });
    return items;
}

QStringList ListTableNames(const SavedConnection& info, ListingProgress* progress)
{
    const std::unique_ptr<Session> session = OpenConnection(info);
    if (!session)
        return {};
    QStringList names;
    WalkRows(*session, progress, [&](const SchemaRow& row) {
        if (row.type == QLatin1String("TABLE"))
            names << ObjectCaption(row);
    });
    return names;
}
