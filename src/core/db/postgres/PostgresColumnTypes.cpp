/*
 * Maps a PostgreSQL result column's type OID and type modifier to the ODBC SQL type, size and
 * decimal digits that the rest of the program uses to choose field types. A result read through
 * libpq is thereby described the same way as one read through the ODBC driver. Types without a
 * length of their own take the driver's default sizes defined here. Any OID not listed falls back
 * to a wide varchar of the default size.
 */
#include "db/postgres/PostgresColumnTypes.h"

#include <algorithm>
#include <sqlext.h>

namespace {
// pg_type OIDs (fixed in every server version)
enum : unsigned {
    kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
    kXml = 142, kCidr = 650, kFloat4 = 700, kFloat8 = 701, kMoney = 790, kMacaddr = 829, kInet = 869, kBpchar = 1042,
    kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kInterval = 1186,
    kBit = 1560, kVarbit = 1562, kNumeric = 1700, kUuid = 2950, kJson = 114, kJsonb = 3802,
};

// The driver's sizes for types without a length of their own.
constexpr SQLULEN kUnknownSize = 255;       // MaxVarcharSize
constexpr SQLULEN kLongTextSize = 8190;     // MaxLongVarcharSize, text as SQL_WLONGVARCHAR

// Fills only the type, size and decimal digits; every other member of the description keeps its
// default, which callers such as the JSON case change afterwards.
ColumnDescription Column(SQLSMALLINT type, SQLULEN size, SQLSMALLINT decimals = 0)
{
    ColumnDescription c;
    c.sqlType = type;
    c.size = size;
    c.decimals = decimals;
    return c;
}
}   // namespace

ColumnDescription PostgresColumn(unsigned typeOid, int typeModifier)
{
    switch (typeOid) {
    case kBool: return Column(SQL_BIT, 1);
    case kInt2: return Column(SQL_SMALLINT, 5);
    case kInt4:
    case kOid: return Column(SQL_INTEGER, 10);
    case kInt8: return Column(SQL_BIGINT, 19);
    case kFloat4: return Column(SQL_REAL, 9);
    case kFloat8: return Column(SQL_FLOAT, 17);
    case kMoney: return Column(SQL_FLOAT, 10);
    case kNumeric:
        // An unconstrained numeric carries modifier -1, below the 4 that a declared precision and
        // scale are offset by, so it gets the fallback of 28 digits with 6 decimals.
        if (typeModifier < 4)
            return Column(SQL_NUMERIC, 28, 6);
        // Otherwise the modifier less 4 holds the precision in its upper 16 bits and the scale in
        // its lower 16: numeric(10,2) arrives as 655366, less 4 is 655362 = 10<<16 | 2, giving
        // size 10 and 2 decimals.
        return Column(SQL_NUMERIC, SQLULEN(((typeModifier - 4) >> 16) & 0xffff),
                      SQLSMALLINT((typeModifier - 4) & 0xffff));
    case kText: return Column(SQL_WLONGVARCHAR, kLongTextSize);
    case kXml: return Column(SQL_WLONGVARCHAR, kUnknownSize);
    case kJson:
    case kJsonb: {
        ColumnDescription c = Column(SQL_WVARCHAR, kUnknownSize);
        c.json = true;
        return c;
    }
    // A varchar(n) or char(n) modifier is n plus 4, so varchar(20) arrives as 24 and gets size 20;
    // no declared length (modifier -1) gets the default size.
    case kVarchar: return Column(SQL_WVARCHAR, typeModifier > 4 ? SQLULEN(typeModifier - 4) : kUnknownSize);
    case kBpchar: return Column(SQL_WCHAR, typeModifier > 4 ? SQLULEN(typeModifier - 4) : kUnknownSize);
    case kChar: return Column(SQL_WCHAR, 1);
    case kName: return Column(SQL_WVARCHAR, 63);
    case kInet:
    case kCidr: return Column(SQL_WVARCHAR, 50);
    case kMacaddr: return Column(SQL_WVARCHAR, 17);
    case kInterval: return Column(SQL_WVARCHAR, 32);
    case kDate: return Column(SQL_TYPE_DATE, 10);
    case kTime: return Column(SQL_TYPE_TIME, 8, 6);
    case kTimestamp:
    case kTimestampTz: {
        // The modifier is the number of fractional-second digits, taken as 6 when undeclared (-1)
        // and capped at 6; the size is the 19 characters of date and time plus a point and those
        // digits, so timestamp(3) gives 23 and timestamp(0) gives 19.
        const int digits = typeModifier >= 0 ? std::min(typeModifier, 6) : 6;
        return Column(SQL_TYPE_TIMESTAMP, SQLULEN(digits > 0 ? 20 + digits : 19), SQLSMALLINT(digits));
    }
    // bytea is described with size 0; callers that take a size, such as PostgresSession::columns,
    // leave a size of 0 unset.
    case kBytea: return Column(SQL_LONGVARBINARY, 0);
    case kUuid: return Column(SQL_GUID, 37);
    case kBit:
    case kVarbit: return Column(SQL_VARCHAR, kUnknownSize);   // the one type the Unicode driver gives narrow
    // Any OID not listed, arrays and user-defined types among them, is described as wide text of
    // the default size.
    default: return Column(SQL_WVARCHAR, kUnknownSize);
    }
}

// The reader uses this for date and time columns it cannot parse, so their values are kept as the
// server's text.
ColumnDescription PostgresTextColumn()
{
    return Column(SQL_WVARCHAR, kUnknownSize);
}
