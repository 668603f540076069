#pragma once
// What a session's catalogue tells about a database's objects.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the tables schema rowset; NULLs read as "".
struct SchemaRow {
    QString catalog;
    QString schema;
    QString name;
    QString type;   // TABLE, VIEW, SYSTEM TABLE, ... (as ODBC names them)
};

// A data type as the database names it for an ODBC SQL type (SQLGetTypeInfo).
struct DataTypeInfo {
    QString name;           // TYPE_NAME: "bigint", "nvarchar", ...
    QString createParams;   // CREATE_PARAMS: "max length", "precision,scale", or empty
};

struct ColumnDefinition {
    QString name;
    QString typeName;               // as the database names it (the declared type where it keeps one)
    std::optional<qint64> size;     // characters, digits or bytes
    std::optional<bool> nullable;   // unknown when the catalogue cannot tell
    int keyPosition = 0;            // 1-based position in the primary key, 0 outside it
    std::optional<QString> defaultValue;   // the default's text as the catalogue holds it
    QString remarks;
};

// A foreign key of a table: its columns, in key order, and the columns they refer to.
struct ForeignKeyDefinition {
    QString name;
    QStringList columns;
    QString referencedSchema;
    QString referencedTable;
    QStringList referencedColumns;
};

struct IndexDefinition {
    QString name;
    bool unique = false;
    bool primary = false;
    QStringList columns;   // in index order; an expression's text where the database gives one
};

// One column of one table or view, as a listing of every column of a database gives it.
struct TableColumn {
    QString schema;
    QString table;
    QString column;
};
