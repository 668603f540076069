#pragma once
// Turns a stored ADO / OLE DB connection string into a connection string for an installed
// unixODBC driver.
//
//  - "Provider=..." strings: the provider picks the driver (SQL Server and Sybase: FreeTDS;
//    MySQL: MariaDB; PostgreSQL; Access: MDBTools), the OLE DB keywords are translated and the
//    result is written as Driver={name};key=value;...; with no blanks. A provider that no
//    driver on this system serves fails with a message that names it.
//  - Provider=MSDASQL, and strings that already name a Driver, DSN or FILEDSN, pass through.
//  - A string with neither Provider nor Driver/DSN but a Server is taken as SQL Server.
//  - Strings that reach the SQLite3 driver get NoCreat=1, so opening never creates a file.
#include <QString>
#include <optional>

struct OdbcTarget {
    QString connectionString;                 // for SQLDriverConnect
    QString driver;                           // registered driver name, when the translator chose it
    std::optional<int> loginTimeoutSeconds;   // when the stored string asked for one
};

// Throws AppError with a message for the user.
[[nodiscard]] OdbcTarget TranslateConnectionString(const QString& stored);

// Registered driver names this translator targets.
namespace drivers {
inline constexpr char kFreeTds[] = "FreeTDS";
inline constexpr char kMariaDb[] = "MariaDB Unicode";
inline constexpr char kPostgreSql[] = "PostgreSQL Unicode";
inline constexpr char kMdbTools[] = "MDBTools";
inline constexpr char kSqlite[] = "SQLite3";
}
