#pragma once
// SQLite (also under its ODBC driver, which shares this process's library) runs in its
// multi-thread mode: a connection takes no lock on each call. The program uses every
// connection from one thread at a time (the worker that runs its statement, or the interface
// thread between statements); sqlite3_interrupt, which cancel uses from another thread, takes
// no lock in any mode, so the per-call locks would buy nothing. Memory statistics (a global lock
// around every allocation) are off too. Call before anything opens an SQLite database.
void UseSqliteWithoutConnectionLocks();
