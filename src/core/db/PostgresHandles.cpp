/*
 * Interposes libpq's PQconnectdbParams. The definition here forwards each call to the next
 * definition in lookup order, found once through dlsym(RTLD_NEXT), and records the returned
 * connection in a thread-local slot. ForgetOpenedPostgres clears that slot and TakeOpenedPostgres
 * empties it. The other two functions query libpq about such a connection.
 */
#include "db/PostgresHandles.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <string_view>
#include <utility>

namespace {
thread_local PGconn* t_opened = nullptr;

using ConnectFunction = PGconn* (*)(const char* const*, const char* const*, int);

ConnectFunction LibpqConnect()
{
    static const auto next = reinterpret_cast<ConnectFunction>(dlsym(RTLD_NEXT, "PQconnectdbParams"));
    return next;
}
}   // namespace

// Seen by psqlODBC in place of libpq's own (see the header).
extern "C" PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expandDbname)
{
    const ConnectFunction next = LibpqConnect();
    // If no next definition is found, the call returns null, and that null is recorded too.
    PGconn* connection = next ? next(keywords, values, expandDbname) : nullptr;
    t_opened = connection;
    return connection;
}

void ForgetOpenedPostgres()
{
    t_opened = nullptr;
}

void* TakeOpenedPostgres()
{
    return std::exchange(t_opened, nullptr);
}

bool PostgresSpeaksUtf8(void* connection)
{
    auto* c = static_cast<PGconn*>(connection);
    return c && PQstatus(c) == CONNECTION_OK && std::string_view(pg_encoding_to_char(PQclientEncoding(c))) == "UTF8";
}

bool PostgresTransactionOpen(void* connection)
{
    const PGTransactionStatusType status = PQtransactionStatus(static_cast<PGconn*>(connection));
    // A transaction that has failed still counts as open, since it must still be rolled back.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}
