#pragma once
// Emptying a table of a saved connection: "Delete From <quoted name>" on a session of its own.
#include <QString>

struct SavedConnection;

struct SchemaObject;

// The statement that empties the table.
[[nodiscard]] QString ClearTableStatement(const SchemaObject& table);

// False when the connection could not be opened (OpenConnection has shown why). Throws
// DatabaseError when the statement fails.
bool ClearTable(const SavedConnection& info, const SchemaObject& table);
