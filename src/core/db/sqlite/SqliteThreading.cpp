#include "db/sqlite/SqliteThreading.h"

#include <sqlite3.h>

void UseSqliteWithoutConnectionLocks()
{
    // Refused (SQLITE_MISUSE) once the library is in use, or when it was built without
    // threads; SQLite then keeps its default, which is always safe.
    (void)sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    // Nor a global lock around every allocation for memory statistics nobody reads.
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
