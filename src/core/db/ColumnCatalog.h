#pragma once
// What the driver's catalogue tells about a table's columns and key (SQLColumns,
// SQLPrimaryKeys). Catalogue calls are not statements: nothing is reported as a command run.
#include "db/SchemaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

struct ColumnDefinition {
    QString name;
    QString typeName;             // as the driver names it (the declared type where it keeps one)
    std::optional<qint64> size;   // COLUMN_SIZE: characters, digits or bytes
    std::optional<bool> nullable;   // unknown when the driver cannot tell
    int keyPosition = 0;          // 1-based position in the primary key, 0 outside it
    std::optional<QString> defaultValue;   // the default's text as the catalogue holds it
    QString remarks;
};

// The object's columns in their table order. Names are matched exactly (the catalogue's search
// patterns would also match '_' and '%' as wildcards). Throws OdbcError.
[[nodiscard]] QList<ColumnDefinition> ReadColumnDefinitions(Connection& connection, const SchemaObject& object);

// The primary key's column names in key order; empty when the table has none or the driver
// cannot tell. Throws OdbcError.
[[nodiscard]] QStringList PrimaryKeyColumns(Connection& connection, const QString& schema, const QString& table);
