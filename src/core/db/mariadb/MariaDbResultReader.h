#pragma once
// Reads a result MariaDB streams (mysql_use_result) into a result sink, in blocks, as the rows
// arrive: the client holds one row at a time.
#include "dataset/ResultSink.h"
#include "db/mariadb/MariaDbColumnTypes.h"

#include <functional>

// Appends a value the server sent as text (not NULL) in the form `out` holds; false (nothing
// appended) when that form cannot hold it.
bool StoreMariaDbValue(const char* text, unsigned long size, MariaDbValueKind kind, ColumnValues& out);

// Reads every row of `result` (whose fields are described first). Between blocks it looks at
// `stop`; when raised it calls `stopQuery` (the query must end on the server before the rest of
// the result is let go) and returns false with the whole blocks delivered. A failure (a lost
// connection, a killed query) delivers the rows read before it, then throws DatabaseError.
bool ReadMariaDbResult(MYSQL* connection, MYSQL_RES* result, ResultSink& sink, const std::atomic<bool>& stop,
                       const std::function<void()>& stopQuery);

// The connection's last error as a DatabaseError.
[[noreturn]] void ThrowMariaDbError(MYSQL* connection);
