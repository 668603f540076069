/*
 * Describes an SQLite result column as an ODBC type and size. A declared type is matched by its
 * leading letters, gets a default size for that type, and any bracketed length then replaces that
 * size. An expression column is described by its value's storage class, and a missing declaration
 * falls back to a 255-character text column.
 */
#include "db/sqlite/SqliteColumnTypes.h"

#include <sqlext.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QRegularExpression>

namespace {
// The type by the first letters of the lower-cased declaration, tested in this order.
SQLSMALLINT TypeOfDeclaration(const QByteArray& t)
{
    const auto starts = [&t](const char* prefix) { return t.startsWith(prefix); };
    if (starts("inter"))
        return SQL_VARCHAR;   // "interval" is not an integer
    if (starts("int") || starts("mediumint"))
        return SQL_INTEGER;
    if (starts("numeric"))
        return SQL_DOUBLE;
    if (starts("tinyint"))
        return SQL_TINYINT;
    if (starts("smallint"))
        return SQL_SMALLINT;
    if (starts("float") || starts("double") || starts("real"))
        return SQL_DOUBLE;
    if (starts("timestamp") || starts("datetime"))
        return SQL_TYPE_TIMESTAMP;
    // The "timestamp" test must come before this one, or every timestamp would match "time".
    if (starts("time"))
        return SQL_TYPE_TIME;
    if (starts("date"))
        return SQL_TYPE_DATE;
    if (starts("text") || starts("memo") || starts("longvarchar"))
        return SQL_LONGVARCHAR;
    // A declaration such as "bit varying" also lands here, because only the start is tested.
    if (starts("bool") || starts("bit"))
        return SQL_BIT;
    if (starts("bigint"))
        return SQL_BIGINT;
    if (starts("blob"))
        return SQL_BINARY;
    if (starts("varbinary"))
        return SQL_VARBINARY;
    if (starts("longvarbinary"))
        return SQL_LONGVARBINARY;
    // Anything unmatched, such as "varchar(20)", "char" or "decimal", is described as text.
    return SQL_VARCHAR;
}

SQLULEN DefaultSize(SQLSMALLINT type)
{
    switch (type) {
    case SQL_INTEGER: return 10;
    case SQL_TINYINT: return 4;
    case SQL_SMALLINT: return 6;
    case SQL_DOUBLE: return 54;
    case SQL_TYPE_DATE: return 10;
    case SQL_TYPE_TIME: return 8;
    case SQL_TYPE_TIMESTAMP: return 32;
    case SQL_BIT: return 1;
    case SQL_LONGVARCHAR:
    case SQL_LONGVARBINARY: return 65536;
    case SQL_BIGINT: return 20;
    default: return 255;
    }
}

ColumnDescription Described(SQLSMALLINT type, SQLULEN size)
{
    ColumnDescription c;
    c.sqlType = type;
    c.size = size;
    return c;
}
}   // namespace

ColumnDescription SqliteDeclaredColumn(const char* declaredType)
{
    if (!declaredType)
        return SqliteTextColumn();
    // Trimming and lower-casing let " INTEGER " match the "int" prefix.
    const QByteArray t = QByteArray(declaredType).trimmed().toLower();
    const SQLSMALLINT type = TypeOfDeclaration(t);
    SQLULEN size = DefaultSize(type);
    // A length in brackets, "(n)" or "(n,d)", is the size; a timestamp keeps its own.
    static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*(,\\s*-?\\d+\\s*)?\\)"));
    // Example: "varchar(40)" gives SQL_VARCHAR of size 40, and "numeric(10,2)" gives SQL_DOUBLE of
    // size 10, since only the first number is taken.
    const QRegularExpressionMatch m = length.match(QString::fromLatin1(t));
    if (m.hasMatch() && type != SQL_TYPE_TIMESTAMP) {
        bool ok = false;
        const qulonglong n = m.captured(1).toULongLong(&ok);
        // A zero length, or one too large to parse, keeps the type's default size.
        if (ok && n > 0)
            size = SQLULEN(n);
    }
    return Described(type, size);
}

ColumnDescription SqliteValueColumn(int storageClass)
{
    // SQLITE_TEXT, SQLITE_NULL and any other code all become the text column.
    switch (storageClass) {
    case SQLITE_INTEGER: return Described(SQL_BIGINT, 20);
    case SQLITE_FLOAT: return Described(SQL_DOUBLE, 54);
    case SQLITE_BLOB: return Described(SQL_BINARY, 255);
    default: return SqliteTextColumn();
    }
}

ColumnDescription SqliteTextColumn()
{
    return Described(SQL_VARCHAR, 255);
}
