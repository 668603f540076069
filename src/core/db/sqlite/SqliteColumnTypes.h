#pragma once
// What a column of an SQLite result is described as: from its declared type by the rule the
// SQLite3 ODBC driver applies (so that a file reads the same through either engine), and from
// a value's storage class where the column has no declared type (an expression).
#include "dataset/FieldTypes.h"

// `declaredType` as SQLite gives it (sqlite3_column_decltype); null for an expression.
[[nodiscard]] ColumnDescription SqliteDeclaredColumn(const char* declaredType);
// SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
[[nodiscard]] ColumnDescription SqliteValueColumn(int storageClass);
// A column read as text whatever it was declared as (it holds values its type cannot).
[[nodiscard]] ColumnDescription SqliteTextColumn();
