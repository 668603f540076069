#pragma once
// Key words the SQL editor offers, by the dialect of the connection a statement runs on.
#include "sql/SqlLexer.h"

#include <QString>
#include <QStringList>

// Upper-case key words, the common ones first, then the dialect's own; sorted, no repeats.
[[nodiscard]] QStringList DialectKeywords(SqlDialect dialect);
