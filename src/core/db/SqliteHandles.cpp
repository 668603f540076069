/*
 * A thread-local slot keeps the last SQLite handle opened on each thread, written by an automatic
 * extension. Callers clear the slot, open the connection, then take the handle on that thread.
 */
#include "db/SqliteHandles.h"

#include <mutex>
#include <utility>
#include <sqlite3.h>

namespace {
thread_local sqlite3* t_opened = nullptr;

int NoteOpened(sqlite3* db, char**, const sqlite3_api_routines*)
{
    t_opened = db;
    return SQLITE_OK;
}
}   // namespace

void WatchSqliteOpens()
{
    static std::once_flag once;
    // Registered only once per process, whatever the number of calls.
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&NoteOpened)); });
}

void ForgetOpenedSqlite()
{
    t_opened = nullptr;
}

void* TakeOpenedSqlite()
{
    return std::exchange(t_opened, nullptr);
}

void InterruptSqlite(void* handle)
{
    if (handle)
        sqlite3_interrupt(static_cast<sqlite3*>(handle));
}

bool SqliteTransactionOpen(void* handle)
{
    return handle && sqlite3_get_autocommit(static_cast<sqlite3*>(handle)) == 0;
}
