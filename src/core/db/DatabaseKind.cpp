/*
 * Maps ODBC driver names or library paths, and DBMS names, onto DatabaseKind, and maps a kind onto
 * the SQL dialect used for it. Unbraced first strips one pair of surrounding braces and the blanks
 * from a driver name. Each mapper tests its patterns in a fixed order, returns the first match,
 * and falls back to Other.
 */
#include "db/DatabaseKind.h"

namespace {
QString Unbraced(QString driver)
{
    driver = driver.trimmed();
    if (driver.startsWith(u'{') && driver.endsWith(u'}'))
        driver = driver.mid(1, driver.size() - 2).trimmed();
    return driver;
}
}   // namespace

DatabaseKind DatabaseKindOfDriver(QString driver)
{
    driver = Unbraced(driver);
    // Example: "{ PostgreSQL Unicode }" is unbraced to "PostgreSQL Unicode" and matches the
    // PostgreSQL test below. The library-path tests are case-sensitive substring checks.
    if (driver.compare(QLatin1String("SQLite3"), Qt::CaseInsensitive) == 0 || driver.contains(QLatin1String("sqlite3odbc")))
        return DatabaseKind::Sqlite;
    if (driver.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) || driver.contains(QLatin1String("psqlodbc")))
        return DatabaseKind::Postgres;
    if (driver.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || driver.contains(QLatin1String("maodbc")))
        return DatabaseKind::MariaDb;
    if (driver.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0 || driver.contains(QLatin1String("libtdsodbc")))
        return DatabaseKind::SqlServer;
    if (driver.compare(QLatin1String("MDBTools"), Qt::CaseInsensitive) == 0 || driver.contains(QLatin1String("libmdbodbc")))
        return DatabaseKind::Access;
    return DatabaseKind::Other;
}

DatabaseKind DatabaseKindOfDbms(const QString& dbmsName)
{
    if (dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return DatabaseKind::Sqlite;
    if (dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return DatabaseKind::Postgres;
    // MySQL and MariaDB names both map to MariaDb; "Microsoft SQL Server" reaches the SQL Server
    // test below.
    if (dbmsName.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) || dbmsName.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return DatabaseKind::MariaDb;
    if (dbmsName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return DatabaseKind::SqlServer;
    if (dbmsName.contains(QLatin1String("Access"), Qt::CaseInsensitive) || dbmsName.contains(QLatin1String("MDB"), Qt::CaseInsensitive))
        return DatabaseKind::Access;
    return DatabaseKind::Other;
}

bool IsPostgresUnicodeDriver(QString driver)
{
    driver = Unbraced(driver);
    // Only the exact registered name or a path ending in psqlodbcw.so counts, so "PostgreSQL ANSI"
    // gives false.
    return driver.compare(QLatin1String("PostgreSQL Unicode"), Qt::CaseInsensitive) == 0 || driver.endsWith(QLatin1String("psqlodbcw.so"));
}

SqlDialect DialectOf(DatabaseKind kind)
{
    switch (kind) {
    case DatabaseKind::Sqlite: return SqlDialect::Sqlite;
    case DatabaseKind::Postgres: return SqlDialect::Postgres;
    case DatabaseKind::MariaDb: return SqlDialect::MariaDb;
    case DatabaseKind::SqlServer: return SqlDialect::SqlServer;
    // Access and Other have no dialect of their own and fall through to Generic.
    case DatabaseKind::Access:
    case DatabaseKind::Other: break;
    }
    return SqlDialect::Generic;
}
