#pragma once
// PostgreSQL statement texts for libpq.
#include <QString>

// ODBC's "?" parameter markers in PostgreSQL's numbered form ($1, $2, ...); a "?" inside a
// constant, a quoted name or a comment stays as it is.
[[nodiscard]] QString NumberedMarkers(const QString& sql);
