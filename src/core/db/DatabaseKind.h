#pragma once
// What kind of database a connection reaches, told from the ODBC driver it names (its registered
// name or its library's path) or from the name the database gives itself. The one place where
// driver and product names are compared.
#include "sql/SqlLexer.h"

#include <QString>

enum class DatabaseKind { Sqlite, Postgres, MariaDb, SqlServer, Access, Other };

// "SQLite3" or .../libsqlite3odbc.so; "PostgreSQL Unicode", "PostgreSQL ANSI" or psqlodbc*.so;
// anything naming MariaDB or libmaodbc.so; FreeTDS; MDBTools. Braces around the name are ignored.
[[nodiscard]] DatabaseKind DatabaseKindOfDriver(QString driver);
// From SQL_DBMS_NAME ("SQLite", "PostgreSQL", "MySQL", "MariaDB", "Microsoft SQL Server", ...).
[[nodiscard]] DatabaseKind DatabaseKindOfDbms(const QString& dbmsName);
// The Unicode flavour of psqlODBC (texts as wide characters) rather than its ANSI one.
[[nodiscard]] bool IsPostgresUnicodeDriver(QString driver);

// The rules the database reads SQL text by.
[[nodiscard]] SqlDialect DialectOf(DatabaseKind kind);
