#include "completion/SchemaCatalog.h"

#include "db/Connection.h"

namespace {
bool IsSystemSchema(const QString& schema)
{
    return schema == u"pg_catalog" || schema == u"information_schema" || schema.startsWith(QLatin1String("pg_toast"));
}

QString Key(const QString& schema, const QString& name)
{
    return schema.toLower() + u'\x1f' + name.toLower();
}
}   // namespace

const CatalogTable* SchemaCatalog::find(const QString& name) const
{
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

SchemaCatalog LoadSchemaCatalog(Connection& connection)
{
    SchemaCatalog catalog;
    catalog.identifierQuote = odbc::InfoText(connection.handle(), SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    QHash<QString, qsizetype> index;
    for (const SchemaRow& row : connection.tablesSchema()) {
        if (IsSystemSchema(row.schema) || (row.type != u"TABLE" && row.type != u"VIEW"))
            continue;
        index.insert(Key(row.schema, row.name), catalog.tables.size());
        catalog.tables.append({row.schema, row.name, {}});
    }
    const QString current = connection.currentCatalog();
    odbc::Handle stmt = connection.newStatement();
    odbc::Check(SQLColumnsW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt.get());
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        const QString cat = odbc::GetDataText(stmt.get(), 1);
        const QString schema = odbc::GetDataText(stmt.get(), 2);
        if (schema.isEmpty() && !current.isEmpty() && !cat.isEmpty() && cat != current)
            continue;
        const auto at = index.constFind(Key(schema, odbc::GetDataText(stmt.get(), 3)));
        if (at != index.constEnd())
            catalog.tables[*at].columns << odbc::GetDataText(stmt.get(), 4);
    }
    return catalog;
}
