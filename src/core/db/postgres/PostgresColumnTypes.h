#pragma once
// Result columns of PostgreSQL described by their type (OID) and modifier as psqlODBC's Unicode
// driver describes them with the options this program gives it (BoolsAsChar=0, its default text
// and varchar sizes; texts as wide types): the same field types, sizes and displays whichever way a statement ran.
#include "dataset/FieldTypes.h"

[[nodiscard]] ColumnDescription PostgresColumn(unsigned typeOid, int typeModifier);
// A column of any type whose values are read as the server's text (dates while the connection's
// DateStyle is not ISO).
[[nodiscard]] ColumnDescription PostgresTextColumn();
