#pragma once
// Reading the text of PostgreSQL statements the way the server splits it: string constants
// ('...', E'...', $tag$...$tag$), quoted names and comments are passed over.
#include <QString>

// ODBC's "?" parameter markers in PostgreSQL's numbered form ($1, $2, ...).
[[nodiscard]] QString NumberedMarkers(const QString& sql);

// Whether a statement of the text begins, ends or marks a transaction (BEGIN, START
// TRANSACTION, COMMIT, END, ROLLBACK, ABORT, SAVEPOINT, RELEASE, PREPARE TRANSACTION).
[[nodiscard]] bool ControlsTransactions(const QString& sql);
