#include "db/SchemaListing.h"

#include "config/SavedConnections.h"
#include "db/Connection.h"
#include "db/OpenConnection.h"
#include "db/SchemaObjects.h"
#include "db/odbc/OdbcHandles.h"

namespace {
// Walks the schema rows of an open connection with the progress told about each.
template <class Visit>
void WalkRows(Connection& connection, ListingProgress* progress, Visit visit)
{
    const QList<SchemaRow> rows = connection.tablesSchema();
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

std::optional<QList<ObjectItem>> ListObjects(TConnectionInfo& info, int kind, ListingProgress* progress)
{
    const std::unique_ptr<Connection> connection = OpenConnection(info);
    if (!connection->isOpen())
        return std::nullopt;
    return ListObjectsOn(*connection, kind, progress);
}

QList<ObjectItem> ListObjectsOn(Connection& connection, int kind, ListingProgress* progress)
{
    const QString quote = odbc::InfoText(connection.handle(), SQL_IDENTIFIER_QUOTE_CHAR);
    QList<ObjectItem> items;
    WalkRows(connection, progress, [&](const SchemaRow& row) {
        if (ObjectKindAccepts(kind, row.type))
            items.append({ObjectCaption(row), ObjectImageIndex(row.type), SchemaObjectOf(row, quote)});
    });
    return items;
}

QStringList ListTableNames(TConnectionInfo& info, ListingProgress* progress)
{
    const std::unique_ptr<Connection> connection = OpenConnection(info);
    if (!connection->isOpen())
        return {};
    QStringList names;
    WalkRows(*connection, progress, [&](const SchemaRow& row) {
        if (row.type == QLatin1String("TABLE"))
            names << ObjectCaption(row);
    });
    return names;
}
