#pragma once
// The names a connection's statements can use: its tables and views with their columns, read
// from the session's catalogue in two questions (no statement is reported as run).
#include <QHash>
#include <QString>
#include <QStringList>

class Session;

struct CatalogTable {
    QString schema;
    QString name;
    QStringList columns;   // in table order
};

struct SchemaCatalog {
    QList<CatalogTable> tables;
    QString identifierQuote;   // the driver's identifier quote ("" when it has none)

    // The table named `name` (optionally "schema.name"), ignoring case; null when unknown.
    [[nodiscard]] const CatalogTable* find(const QString& name) const;
};

// Throws DatabaseError. System schemas (pg_catalog, information_schema) are left out.
[[nodiscard]] SchemaCatalog LoadSchemaCatalog(Session& session);
