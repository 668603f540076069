/*
 * Maps one MariaDB result field to an ODBC column description: SQL type, size in digits or
 * characters, decimals and a value kind. It then adds name, nullability, storage and base names.
 * Text sizes come from Characters, which converts the server's byte length into characters.
 */
#include "db/mariadb/MariaDbColumnTypes.h"

#include <sqlext.h>

namespace {
// A field with this character set number is read as bytes rather than text.
constexpr unsigned kBinaryCharset = 63;

// Characters of a column the server sizes in bytes of its character set.
SQLULEN Characters(const MYSQL_FIELD& f)
{
    // Byte length over the widest character: 400 bytes in a set with char_maxlen 4 gives 100. An
    // unknown set or a char_maxlen of 0 divides by 1.
    unsigned widest = 1;
    if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f.charsetnr); cs && cs->char_maxlen > 0)
        widest = cs->char_maxlen;
    return SQLULEN(f.length / widest);
}

QString Text(const char* s, unsigned length)
{
    // A null pointer gives an empty string; otherwise exactly `length` bytes are read as UTF-8.
    return s ? QString::fromUtf8(s, qsizetype(length)) : QString();
}
}   // namespace

MariaDbColumn DescribeMariaDbField(const MYSQL_FIELD& f)
{
    MariaDbColumn out;
    ColumnDescription& c = out.field.column;
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    const bool binary = f.charsetnr == kBinaryCharset;
    auto set = [&](SQLSMALLINT type, SQLULEN size, MariaDbValueKind kind, SQLSMALLINT decimals = 0) {
        c.sqlType = type;
        c.size = size;
        c.decimals = decimals;
        out.kind = kind;
    };
    switch (f.type) {
    // Sizes are decimal digits of the largest value; sign is ignored below BIGINT.
    case MYSQL_TYPE_TINY: set(SQL_TINYINT, 3, MariaDbValueKind::Integer); break;
    case MYSQL_TYPE_SHORT: set(SQL_SMALLINT, 5, MariaDbValueKind::Integer); break;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG: set(SQL_INTEGER, 10, MariaDbValueKind::Integer); break;
    case MYSQL_TYPE_LONGLONG:
        set(SQL_BIGINT, isUnsigned ? 20 : 19, isUnsigned ? MariaDbValueKind::Unsigned : MariaDbValueKind::Integer);
        break;
    case MYSQL_TYPE_YEAR: set(SQL_SMALLINT, 5, MariaDbValueKind::Integer); break;
    case MYSQL_TYPE_FLOAT: set(SQL_REAL, 7, MariaDbValueKind::Real); break;
    case MYSQL_TYPE_DOUBLE: set(SQL_DOUBLE, 15, MariaDbValueKind::Double); break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
        // The width counts the sign (unless unsigned) and the point (when there are decimals).
        long digits = long(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        set(SQL_DECIMAL, SQLULEN(std::max(digits, 1L)), MariaDbValueKind::Decimal, SQLSMALLINT(f.decimals));
        break;
    }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: set(SQL_TYPE_DATE, 10, MariaDbValueKind::Date); break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: {
        const unsigned digits = std::min(f.decimals, 6u);
        set(SQL_TYPE_TIMESTAMP, digits > 0 ? 20 + digits : 19, MariaDbValueKind::Timestamp, SQLSMALLINT(digits));
        break;
    }
    case MYSQL_TYPE_TIME: {
        const unsigned digits = std::min(f.decimals, 6u);
        set(SQL_TYPE_TIME, digits > 0 ? 9 + digits : 8, MariaDbValueKind::Time, SQLSMALLINT(digits));
        break;
    }
    // The server's length is used as the size, at least 1.
    case MYSQL_TYPE_BIT: set(SQL_BINARY, std::max<SQLULEN>(f.length, 1), MariaDbValueKind::Bytes); break;
    case MYSQL_TYPE_GEOMETRY: set(SQL_LONGVARBINARY, f.length, MariaDbValueKind::Bytes); break;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        // ENUM and SET columns stay text even with the binary character set.
        if (binary && !(f.flags & (ENUM_FLAG | SET_FLAG)))
            set(SQL_BINARY, f.length, MariaDbValueKind::Bytes);
        else
            set(SQL_WCHAR, Characters(f), MariaDbValueKind::Text);
        break;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        if (binary)
            set(SQL_VARBINARY, f.length, MariaDbValueKind::Bytes);
        else
            set(SQL_WVARCHAR, Characters(f), MariaDbValueKind::Text);
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        if (binary)
            set(SQL_LONGVARBINARY, f.length, MariaDbValueKind::Bytes);
        else
            set(SQL_WLONGVARCHAR, Characters(f), MariaDbValueKind::Text);
        break;
    case MYSQL_TYPE_JSON: set(SQL_WLONGVARCHAR, Characters(f), MariaDbValueKind::Text); break;
    // Any other type is reported as text at least 1 wide.
    default: set(SQL_WVARCHAR, std::max<SQLULEN>(Characters(f), 1), MariaDbValueKind::Text); break;
    }
    c.name = Text(f.name, f.name_length);
    c.nullable = !(f.flags & NOT_NULL_FLAG);
    c.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
    FieldInfo& field = out.field;
    field.type = FieldTypeOf(c);
    // Unsigned values take Decimal storage; the Bytes kind then overrides any storage with Binary.
    field.storage = out.kind == MariaDbValueKind::Unsigned ? Storage::Decimal : StorageOf(field.type);
    if (out.kind == MariaDbValueKind::Bytes)
        field.storage = Storage::Binary;
    field.dataSize = FieldDataSize(field.type, c);
    field.baseCatalog = Text(f.db, f.db_length);
    field.baseTable = Text(f.org_table, f.org_table_length);
    field.baseColumn = Text(f.org_name, f.org_name_length);
    // With no original column name, the visible name stands in.
    if (field.baseColumn.isEmpty())
        field.baseColumn = c.name;
    return out;
}
