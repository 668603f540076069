/*
 * Reads the chosen tables, their columns and their foreign keys from a session into a
 * SchemaDiagram, and widens a choice of tables by one step of references. Tables are matched to
 * keys through hashes keyed by schema and name joined by a unit separator, with a fallback to the
 * name alone when a key names no schema. Both functions read the session's catalogue once per
 * table, and read the listing of all tables when they need it.
 */
#include "diagram/SchemaDiagram.h"

#include "db/CatalogTypes.h"
#include "db/SchemaListing.h"
#include "db/Session.h"

#include <QHash>
#include <QSet>

SchemaDiagram ReadSchemaDiagram(Session& session, const QList<SchemaObject>& tables)
{
    SchemaDiagram diagram;
    QList<SchemaObject> chosen = tables;
    // An empty choice means every table the session lists, in listing order.
    if (chosen.isEmpty())
        for (const ObjectItem& item : ListObjectsOn(session, ObjectKindTable, nullptr))
            chosen.append(item.object);
    // A table is found by schema and name; a key that names no schema finds it by name alone.
    QHash<QString, int> byName, bySchemaAndName;
    for (const SchemaObject& object : chosen) {
        const int index = int(diagram.tables.size());
        bySchemaAndName.insert(object.schema + u'\x1f' + object.name, index);
        // With the same name in two schemas, the first one read is the one found by name alone.
        if (!byName.contains(object.name))
            byName.insert(object.name, index);
        DiagramTable table;
        table.object = object;
        for (const ColumnDefinition& c : session.columns(object))
            table.columns.push_back({c.name, c.typeName, c.keyPosition > 0, false, c.nullable == std::optional<bool>(false)});
        diagram.tables.push_back(std::move(table));
    }
    for (int from = 0; from < int(diagram.tables.size()); ++from) {
        DiagramTable& table = diagram.tables[std::size_t(from)];
        for (const ForeignKeyDefinition& key : session.foreignKeys(table.object.schema, table.object.name)) {
            int to = bySchemaAndName.value(key.referencedSchema + u'\x1f' + key.referencedTable, -1);
            // Example: a key from sales.orders to customers that names no schema finds a chosen
            // table named customers in any schema. A key naming hr.customers, where hr.customers
            // is not chosen, is not matched to another schema's customers.
            if (to < 0 && (key.referencedSchema.isEmpty() || key.referencedSchema == table.object.schema))
                to = byName.value(key.referencedTable, -1);
            // Columns are marked even for keys whose referenced table is outside the diagram.
            for (DiagramColumn& c : table.columns)
                if (key.columns.contains(c.name))
                    c.foreignKey = true;
            if (to < 0) {
                ++diagram.outsideReferences;
                continue;
            }
            diagram.edges.push_back({key.name, from, to, key.columns, key.referencedColumns});
        }
    }
    return diagram;
}

QList<SchemaObject> TablesWithNeighbours(Session& session, const QList<SchemaObject>& tables, bool referenced,
                                         bool referencing)
{
    QList<SchemaObject> result = tables;
    const auto key = [](const QString& schema, const QString& name) { return schema + u'\x1f' + name; };
    QSet<QString> chosen;
    QHash<QString, QString> chosenByName;   // for keys that name no schema
    for (const SchemaObject& t : tables) {
        chosen.insert(key(t.schema, t.name));
        chosenByName.insert(t.name, t.schema);
    }
    const QList<ObjectItem> all = ListObjectsOn(session, ObjectKindTable, nullptr);
    // This set starts with the given tables, so none of them is appended twice and neighbours
    // follow them in listing order.
    QSet<QString> added = chosen;
    const auto add = [&](const SchemaObject& t) {
        if (!added.contains(key(t.schema, t.name))) {
            added.insert(key(t.schema, t.name));
            result.append(t);
        }
    };
    const auto refersToChosen = [&](const ForeignKeyDefinition& k, const QString& ownSchema) {
        const QString schema = k.referencedSchema.isEmpty() ? ownSchema : k.referencedSchema;
        return chosen.contains(key(schema, k.referencedTable))
               || (k.referencedSchema.isEmpty() && chosenByName.contains(k.referencedTable));
    };
    for (const ObjectItem& item : all) {
        const bool isChosen = chosen.contains(key(item.object.schema, item.object.name));
        // Tables that can add nothing are skipped before their keys are read. Chosen ones are
        // skipped when referenced tables are not wanted, and the rest when referencing ones are
        // not.
        if (!(isChosen && referenced) && !(!isChosen && referencing))
            continue;
        for (const ForeignKeyDefinition& k : session.foreignKeys(item.object.schema, item.object.name)) {
            if (isChosen && referenced) {
                const QString schema = k.referencedSchema.isEmpty() ? item.object.schema : k.referencedSchema;
                for (const ObjectItem& target : all)
                    if (target.object.name == k.referencedTable && (target.object.schema == schema || k.referencedSchema.isEmpty()))
                        add(target.object);
            }
            if (!isChosen && referencing && refersToChosen(k, item.object.schema))
                add(item.object);
        }
    }
    return result;
}
