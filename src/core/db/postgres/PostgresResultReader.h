#pragma once
// Reads what a query sent on a libpq connection (in single-row mode) returns, result by
// result, into a result sink: rows in blocks, counts of statements without rows.
#include "dataset/ResultSink.h"

#include <functional>

struct pg_conn;
struct pg_result;

// Where each field of a described result comes from (the table's OID and the column's number;
// 0 for an expression), so that its base names can be looked up once the rows are in.
struct PostgresFieldOrigin {
    unsigned table = 0;
    int column = 0;
};

struct PostgresReadEnd {
    RunEnd end = RunEnd::Completed;
    std::vector<PostgresFieldOrigin> origins;   // of the last result described
};

// Reads every result until the query is done. With `stop` raised between blocks it asks the
// server to cancel (`requestCancel`) and reads what is left without keeping it. Dates and times
// of a result described while the connection's DateStyle is not ISO are kept as the server's text.
// Throws DatabaseError with the server's message when a statement failed (after reading the rest).
PostgresReadEnd ReadPostgresResults(pg_conn* connection, ResultSink& sink, const std::atomic<bool>& stop,
                                    const std::function<void()>& requestCancel);

// Appends a value the server wrote as text (not NULL), of the given type, in the form `out`
// holds; false (nothing appended) when that form cannot hold it.
bool StorePostgresValue(const char* text, int size, unsigned typeOid, ColumnValues& out);
