/*
 * Builds the completion catalogue from a session in two passes. The first pass reads the table
 * list, keeps only tables and views outside the system schemas, and records each one's position
 * under a lower-cased schema/name key. The second pass reads every column and attaches it to the
 * table with a matching key. find then resolves a plain or qualified name against the result.
 */
#include "completion/SchemaCatalog.h"

#include "db/Session.h"

namespace {
// The prefix test also covers the temporary toast schemas, whose names start with "pg_toast".
bool IsSystemSchema(const QString& schema)
{
    return schema == u"pg_catalog" || schema == u"information_schema" || schema.startsWith(QLatin1String("pg_toast"));
}

// A unit-separator character joins the two parts, so ("a.b", "c") and ("a", "b.c") give different
// keys. Lower-casing makes the match ignore case; for example, ("Public", "Users") becomes
// "public\x1fusers".
QString Key(const QString& schema, const QString& name)
{
    return schema.toLower() + u'\x1f' + name.toLower();
}
}   // namespace

const CatalogTable* SchemaCatalog::find(const QString& name) const
{
    // The split is at the last dot, so "s.t.x" looks for table "x" in schema "s.t". An unqualified
    // name takes the first table of that name in load order, whatever its schema.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString schema = dot < 0 ? QString() : name.left(dot);
    const QString bare = dot < 0 ? name : name.mid(dot + 1);
    for (const CatalogTable& t : tables)
        if (t.name.compare(bare, Qt::CaseInsensitive) == 0
            && (schema.isEmpty() || t.schema.compare(schema, Qt::CaseInsensitive) == 0))
            return &t;
    // A name with a dot of its own ("a.b" as one table name).
    for (const CatalogTable& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

SchemaCatalog LoadSchemaCatalog(Session& session)
{
    SchemaCatalog catalog;
    catalog.identifierQuote = session.identifierQuote().trimmed();
    // The value is the table's position in catalog.tables. Tables are only ever appended, so these
    // positions stay valid. If a key appears twice, the later table takes the columns.
    QHash<QString, qsizetype> index;
    for (const SchemaRow& row : session.tables()) {
        if (IsSystemSchema(row.schema) || (row.type != u"TABLE" && row.type != u"VIEW"))
            continue;
        index.insert(Key(row.schema, row.name), catalog.tables.size());
        catalog.tables.append({row.schema, row.name, {}});
    }
    // A column whose table was skipped has no key here and is dropped. Columns are appended in the
    // order allColumns returns them.
    for (const TableColumn& c : session.allColumns()) {
        const auto at = index.constFind(Key(c.schema, c.table));
        if (at != index.constEnd())
            catalog.tables[*at].columns << c.column;
    }
    return catalog;
}
