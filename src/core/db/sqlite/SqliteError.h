#pragma once
// SQLite's errors in the shape the SQLite3 driver reports them ("[SQLite]message (code)",
// SQLSTATE HY000, the primary result code as the native error), so that a failure reads the
// same through either engine. A lock held by another program past the busy timeout says so.
struct sqlite3;

[[noreturn]] void ThrowSqliteError(sqlite3* db, int resultCode, int busyTimeoutMs);
