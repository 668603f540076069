#pragma once
// Reading the text of PostgreSQL statements the way the server splits it: string constants
// ('...', E'...', $tag$...$tag$), quoted names and comments are passed over.
#include <QString>
#include <QStringList>

// ODBC's "?" parameter markers in PostgreSQL's numbered form ($1, $2, ...).
[[nodiscard]] QString NumberedMarkers(const QString& sql);

// The statements of a script, each without its ";" (empty ones left out).
[[nodiscard]] QStringList SplitStatements(const QString& sql);

// Whether a statement of the text may change the connection's client encoding (SET
// client_encoding, SET NAMES, RESET ALL, set_config of it).
[[nodiscard]] bool MayChangeClientEncoding(const QString& sql);
