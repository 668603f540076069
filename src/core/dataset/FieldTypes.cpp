/*
 * Maps an ODBC column description to a logical field type, maps that type to the way its values
 * are held in memory, and gives the byte size the field reports. It also turns a type code into a
 * display name. FieldTypeOf runs first on a ColumnDescription, and its result feeds StorageOf and
 * FieldDataSize, which yields the values a FieldInfo keeps in type, storage and dataSize. An SQL
 * type that is not listed falls through to Unknown, which is stored as Text and reports size 0.
 */
#include "dataset/FieldTypes.h"

#include <sqlext.h>
#include <sqlucode.h>

FieldType FieldTypeOf(const ColumnDescription& c)
{
    switch (c.sqlType) {
    case SQL_CHAR: return FieldType::FixedChar;
    case SQL_VARCHAR: return FieldType::String;
    case SQL_WCHAR:
    case SQL_WVARCHAR: return FieldType::WideString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return FieldType::Memo;
    case SQL_TINYINT:
    // TINYINT and SMALLINT both become Smallint, and INTEGER becomes Integer, unless the driver
    // marks the column auto-increment, in which case all three become AutoInc. BIGINT stays
    // Largeint even when it auto-increments.
    case SQL_SMALLINT: return c.autoIncrement ? FieldType::AutoInc : FieldType::Smallint;
    case SQL_INTEGER: return c.autoIncrement ? FieldType::AutoInc : FieldType::Integer;
    case SQL_BIGINT: return FieldType::Largeint;
    case SQL_BIT: return FieldType::Boolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return FieldType::Float;
    case SQL_NUMERIC:
    // Up to 18 digits with at most 4 decimals gives BCD, otherwise FMTBcd. For example
    // NUMERIC(18,4) is BCD, while NUMERIC(19,2) and NUMERIC(10,6) are FMTBcd. Both are stored as
    // Decimal.
    case SQL_DECIMAL: return c.size <= 18 && c.decimals <= 4 ? FieldType::BCD : FieldType::FMTBcd;
    case SQL_TYPE_DATE:
    case SQL_DATE: return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME: return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BINARY: return FieldType::Bytes;
    case SQL_VARBINARY: return FieldType::VarBytes;
    case SQL_LONGVARBINARY: return FieldType::Blob;
    case SQL_GUID: return FieldType::Guid;
    default: return FieldType::Unknown;
    }
}

Storage StorageOf(FieldType type)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Boolean:
    case FieldType::AutoInc:
    case FieldType::Largeint: return Storage::Int64;
    case FieldType::Float: return Storage::Double;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: return Storage::Decimal;
    case FieldType::Date: return Storage::Date;
    case FieldType::Time: return Storage::Time;
    case FieldType::DateTime:
    case FieldType::TimeStamp: return Storage::Timestamp;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob: return Storage::Binary;
    // String, FixedChar, WideString, Memo, Guid and Unknown all land here as UTF-8 text.
    default: return Storage::Text;
    }
}

int FieldDataSize(FieldType type, const ColumnDescription& c)
{
    // The size is clamped before the int conversion so that a huge reported size cannot wrap to a
    // negative int. For example, a size of 2^32 becomes 0x3fffffff.
    const int size = int(std::min<SQLULEN>(c.size, 0x3fffffff));
    switch (type) {
    case FieldType::String:
    // Character columns report one more than their length. VARCHAR(10) gives 11, and for
    // WideString the same column gives (10 + 1) * 2 = 22.
    case FieldType::FixedChar: return size + 1;
    case FieldType::WideString: return (size + 1) * 2;
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Boolean: return 2;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time: return 4;
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime: return 8;
    case FieldType::TimeStamp: return 16;
    case FieldType::BCD:
    // Both decimal kinds report 34 bytes whatever their precision.
    case FieldType::FMTBcd: return 34;
    // Fixed binary reports exactly the column size. VarBytes reports two bytes more, so
    // VARBINARY(16) gives 18.
    case FieldType::Bytes: return size;
    case FieldType::VarBytes: return size + 2;
    case FieldType::Guid: return 39;
    default: return 0;
    }
}

bool IsNumeric(Storage storage)
{
    return storage == Storage::Int64 || storage == Storage::Double || storage == Storage::Decimal;
}

QString FieldTypeName(int code)
{
    // The entries are in FieldType numbering, so index 35 is "Guid" and 37 is "FMTBcd". The table
    // has 38 entries, 0 through 37.
    static const char* const names[] = {
        "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
        "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo",
        "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString", "Largeint", "ADT",
        "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant", "Interface", "IDispatch", "Guid",
        "TimeStamp", "FMTBcd"};
    // Only the low 7 bits count, so 128 + 3 also names "Integer". Indices 38 to 127 fall past the
    // table and give an empty string, and so does -1, which masks to 127.
    const int index = code & 0x7f;
    return index < int(std::size(names)) ? QString::fromLatin1(names[index]) : QString();
}
