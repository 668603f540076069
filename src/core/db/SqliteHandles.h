#pragma once
// The SQLite database handle behind an ODBC connection to the SQLite3 driver. The driver opens
// its database with this process's SQLite library, which calls every registered automatic
// extension with the new handle on the opening thread; the handle is noted there. A running
// statement of such a connection is stopped with sqlite3_interrupt on it: the driver's own
// SQLCancel also closes the statement, which races with a fetch under way on another thread,
// and the driver does its work inside SQLFetch, where SQLCancel is not meant to reach.

// Registers the note-taking extension (once; safe to call again).
void WatchSqliteOpens();
// Forgets what this thread noted (before a connection opens).
void ForgetOpenedSqlite();
// The handle last opened on this thread since ForgetOpenedSqlite, or null.
[[nodiscard]] void* TakeOpenedSqlite();
// Stops what runs on the handle (any thread). The handle must stay open meanwhile.
void InterruptSqlite(void* handle);
// Whether a transaction is open on the handle (begun by a statement and not yet ended).
[[nodiscard]] bool SqliteTransactionOpen(void* handle);
