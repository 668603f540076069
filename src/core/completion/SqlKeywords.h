#pragma once
// Key words the SQL editor offers, by the dialect of the connection a statement runs on.
#include <QString>
#include <QStringList>

enum class SqlDialect { Generic, SqlServer, SQLite, PostgreSQL, MariaDB };

// The dialect from the driver or provider a connection string names ("" for none known).
[[nodiscard]] SqlDialect DialectOfConnectionString(const QString& connectionString);
// Upper-case key words, the common ones first, then the dialect's own; sorted, no repeats.
[[nodiscard]] QStringList DialectKeywords(SqlDialect dialect);
