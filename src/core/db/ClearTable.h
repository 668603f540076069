#pragma once
// Emptying a table of a saved connection: "Delete From <quoted name>" on a connection of its
// own, recorded in the automatic SQL log as it was run.
#include <QString>

struct TConnectionInfo;

struct SchemaObject;

// The statement that empties the table.
[[nodiscard]] QString ClearTableStatement(const SchemaObject& table);

// False when the connection could not be opened (OpenConnection has shown why). Throws
// OdbcError when the statement fails; it is then not logged.
bool ClearTable(TConnectionInfo& info, const SchemaObject& table);
