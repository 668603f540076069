#pragma once
// Logical field types of result columns, numbered as the program shows them (FieldTypeName),
// and how each is held in memory.
#include <QString>
#include <sql.h>
#include <cstdint>

enum class FieldType : int {
    Unknown = 0, String = 1, Smallint = 2, Integer = 3, Word = 4, Boolean = 5, Float = 6, Currency = 7,
    BCD = 8, Date = 9, Time = 10, DateTime = 11, Bytes = 12, VarBytes = 13, AutoInc = 14, Blob = 15, Memo = 16,
    FixedChar = 23, WideString = 24, Largeint = 25, Guid = 35, TimeStamp = 36, FMTBcd = 37,
};

// How values of a column are stored.
enum class Storage : std::uint8_t {
    Int64,       // integers and booleans
    Double,      // approximate numbers
    Decimal,     // exact numbers, kept as their text
    Text,        // UTF-8
    Binary,      // bytes
    Date,        // days since 1970-01-01
    Time,        // microseconds since midnight
    Timestamp,   // microseconds since 1970-01-01 00:00:00
};

// What SQLDescribeColW tells about a column.
struct ColumnDescription {
    QString name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;          // column size in characters / digits / bytes
    SQLSMALLINT decimals = 0;
    bool nullable = true;
    bool autoIncrement = false;
    bool json = false;         // the database keeps it as JSON and refuses text that is not
};

[[nodiscard]] FieldType FieldTypeOf(const ColumnDescription& column);
[[nodiscard]] Storage StorageOf(FieldType type);
// The data size in bytes as the field reports it (0 for memos and BLOBs).
[[nodiscard]] int FieldDataSize(FieldType type, const ColumnDescription& column);
[[nodiscard]] bool IsNumeric(Storage storage);

// The display name of a type code, taken modulo 128; "" above 37.
[[nodiscard]] QString FieldTypeName(int code);
