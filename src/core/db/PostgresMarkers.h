#pragma once
// ODBC's "?" parameter markers in PostgreSQL's numbered form ($1, $2, ...), outside string
// constants ('...', E'...', $tag$...$tag$), quoted names and comments.
#include <QString>

[[nodiscard]] QString NumberedMarkers(const QString& sql);
