#pragma once
// A libpq result that is cleared when it goes.
#include <libpq-fe.h>
#include <memory>

struct PostgresResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PostgresResult = std::unique_ptr<PGresult, PostgresResultClear>;
