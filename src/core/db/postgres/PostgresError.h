#pragma once
// PostgreSQL's errors in the shape of the driver's: "ERROR: <message>" (with its detail and
// hint on lines of their own), the SQLSTATE as the state.
struct pg_conn;
struct pg_result;

// Throws DatabaseError for a failed result, or for the connection when `result` is null.
[[noreturn]] void ThrowPostgresError(pg_conn* connection, const pg_result* result);
