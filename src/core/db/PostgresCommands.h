#pragma once
// Commands run on a PostgreSQL connection directly, past the driver: a write and the savepoint
// around it inside a transaction the user began (the driver keeps savepoints of its own there,
// and a RELEASE of one of its own would end ours).
#include <QString>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

struct PostgresParameter {
    std::optional<std::string> value;   // nullopt: NULL
    bool binary = false;                // bytes as they are (bytea), else the value's text
};

// Runs a command without parameters or rows. Throws OdbcError.
void RunPostgresCommand(pg_conn* connection, const char* sql);
// Runs a statement whose "?" markers take the parameters, in order; the rows it affected.
// Throws OdbcError.
[[nodiscard]] qint64 RunPostgresWrite(pg_conn* connection, const QString& sql,
                                      const std::vector<PostgresParameter>& parameters);
