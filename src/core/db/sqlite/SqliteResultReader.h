#pragma once
// Reads the rows of one SQLite statement that returns columns into a result sink, in blocks.
#include "dataset/ResultSink.h"

struct sqlite3;
struct sqlite3_stmt;

// The statement is prepared and not yet stepped. Returns false when `stop` ended it (the rows
// delivered so far are whole). Throws DatabaseError (ThrowSqliteError) on failure.
bool ReadSqliteResult(sqlite3* db, sqlite3_stmt* statement, ResultSink& sink, const std::atomic<bool>& stop,
                      int busyTimeoutMs);

// Appends the value of a column of the current row in the form `out` holds; false (nothing
// appended) when that form cannot hold it.
bool StoreSqliteCell(sqlite3_stmt* statement, int column, ColumnValues& out);
