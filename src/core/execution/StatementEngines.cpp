/*
 * Picks the statement engine for a connection. SQLite's own library is used when the connection
 * serves SQLite natively, libpq when it serves PostgreSQL natively, and ODBC otherwise.
 */
#include "execution/StatementEngines.h"

#include "db/Connection.h"
#include "execution/OdbcStatementEngine.h"
#include "execution/PostgresStatementEngine.h"
#include "execution/SqliteStatementEngine.h"

std::unique_ptr<StatementEngine> MakeStatementEngine(Connection& connection)
{
    if (connection.servesSqliteNatively())
        return std::make_unique<SqliteStatementEngine>(connection);
    if (connection.servesPostgresNatively())
        return std::make_unique<PostgresStatementEngine>(connection);
    return std::make_unique<OdbcStatementEngine>(connection);
}
