#pragma once
// The libpq connection behind an ODBC connection to psqlODBC. The driver logs in through
// libpq's PQconnectdbParams; this program defines that function itself (exported from every
// executable, so the driver's call lands here first), hands the call on to libpq and notes the
// connection it returns on the calling thread. Statements then run on that connection
// directly, on the same server connection as the driver's own calls.

// Forgets what this thread noted (before a connection opens).
void ForgetOpenedPostgres();
// The connection (a PGconn) last opened on this thread since ForgetOpenedPostgres, or null.
[[nodiscard]] void* TakeOpenedPostgres();
// Whether the connection's client encoding is UTF-8 (texts then come as this program keeps them).
[[nodiscard]] bool PostgresSpeaksUtf8(void* connection);
// Whether a transaction is open on the connection (begun by a statement and not yet ended,
// or failed and waiting for its ROLLBACK).
[[nodiscard]] bool PostgresTransactionOpen(void* connection);
