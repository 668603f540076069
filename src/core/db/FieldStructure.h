#pragma once
// The field structure of a table or view, as the result window's structure view shows it.
// SQL Server keeps field descriptions in its system tables and is asked there by a statement;
// every other database is asked through its session's catalogue, which reports no statement.
#include "db/SchemaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
class Session;

// True for a database that has SQL Server's system tables (by the DBMS name the driver gives).
[[nodiscard]] bool HasSqlServerSystemTables(const QString& dbmsName);

// The system-table statement; the object's name is bound to its "?".
[[nodiscard]] QString FieldStructureQuery();

struct StructureRows {
    // Field name, type, size, description, nullable, key, default.
    QStringList names;
    QList<QList<std::optional<QString>>> rows;
};

// A structure query's rows as texts (its field names as the titles).
[[nodiscard]] StructureRows StructureRowsOf(const Dataset& result);

// The structure from the catalogue. Throws DatabaseError.
[[nodiscard]] StructureRows CatalogStructure(Session& session, const SchemaObject& object);
