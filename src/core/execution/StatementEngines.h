#pragma once
// Which engine runs the statements of a connection: SQLite's own library for a plain SQLite
// file (see Connection::servesSqliteNatively), libpq for PostgreSQL through psqlODBC
// (Connection::servesPostgresNatively), ODBC for everything else.
#include "execution/StatementEngine.h"

#include <memory>

class Connection;

// The connection must be open and outlive the engine.
[[nodiscard]] std::unique_ptr<StatementEngine> MakeStatementEngine(Connection& connection);
