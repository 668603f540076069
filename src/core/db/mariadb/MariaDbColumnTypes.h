#pragma once
// Result columns of MariaDB described as MariaDB Connector/ODBC (Unicode) describes them, so a
// result looks the same whichever way it was read, and how each column's text is read.
#include "dataset/FieldInfo.h"

#include <mysql.h>

// How the text the server sends for a column becomes a stored value.
enum class MariaDbValueKind {
    Integer,    // a signed integer (and YEAR)
    Unsigned,   // BIGINT UNSIGNED: kept as its exact text
    Real,       // FLOAT: the float the text names, widened to a double
    Double,
    Decimal,    // exact text
    Date,
    Time,
    Timestamp,
    Text,
    Bytes,      // binary strings, BLOBs, BIT(n), geometry
};

struct MariaDbColumn {
    FieldInfo field;
    MariaDbValueKind kind = MariaDbValueKind::Text;
};

[[nodiscard]] MariaDbColumn DescribeMariaDbField(const MYSQL_FIELD& field);
