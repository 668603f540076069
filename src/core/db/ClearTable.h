#pragma once
// Emptying a table of a saved connection: "Delete From <name>" on a connection of its own,
// recorded in the automatic SQL log.
#include <QString>

struct TConnectionInfo;

// The statement that empties the table.
[[nodiscard]] QString ClearTableStatement(const QString& tableName);

// False when the connection could not be opened (OpenConnection has shown why). Throws
// OdbcError when the statement fails; it is then not logged.
bool ClearTable(TConnectionInfo& info, const QString& tableName);
