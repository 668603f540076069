#pragma once
// Values bound to a statement's "?" markers, each as its field holds it.
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"

#include <sql.h>
#include <utility>
#include <vector>

namespace odbc {

// Parameter buffers that live until the statement has run.
struct ParameterBuffers {
    std::vector<std::vector<char>> data;
    std::vector<SQLLEN> indicators;
};

// Numbers as numbers, dates and timestamps as the ODBC structures where they fit them (as text
// typed as text past them), times as text (the time structure has no fraction), texts as UTF-16
// or, with `narrowText`, as UTF-8 (drivers that convert wide texts wrongly), bytes as bytes.
// Throws DatabaseError.
void BindParameters(SQLHSTMT stmt, const std::vector<FieldInfo>& fields,
                    const std::vector<std::pair<int, CellValue>>& params, ParameterBuffers& buffers, bool narrowText);

}   // namespace odbc
