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
#include "db/ConnectionStringParser.h"

#include <QString>
#include <optional>

struct OdbcTarget {
    QString connectionString;                 // for SQLDriverConnect
    QString driver;                           // registered driver name, when the translator chose it
    std::optional<int> loginTimeoutSeconds;   // when the stored string asked for one (at most the cap)
    KeyValueList keys;                        // the string's keys, read by ODBC rules
};

// A login cannot be cancelled once the driver has it, so no string makes it wait longer.
inline constexpr int kMaxLoginTimeoutSeconds = 15;

// Throws AppError with a message for the user.
[[nodiscard]] OdbcTarget TranslateConnectionString(const QString& stored);

// A value as it goes into an ODBC string for that driver: as it is where nothing in it needs
// quoting, otherwise braced ("}" doubled) where the driver reads braces. Throws AppError naming
// the key and the characters where the driver cannot be given the value at all (the SQLite3 and
// MDBTools drivers take braces literally, so ";" cannot be carried; FreeTDS cannot carry a
// value holding both ";" and "}").
[[nodiscard]] QString QuoteOdbcValue(const QString& key, const QString& value, const QString& driver);
// The driver an ODBC string reaches: its Driver, or the Driver of its DSN ("" when unknown).
[[nodiscard]] QString DriverOfOdbcString(const QString& odbcString);

// Registered driver names this translator targets.
namespace drivers {
inline constexpr char kFreeTds[] = "FreeTDS";
inline constexpr char kMariaDb[] = "MariaDB Unicode";
inline constexpr char kPostgreSql[] = "PostgreSQL Unicode";
inline constexpr char kMdbTools[] = "MDBTools";
inline constexpr char kSqlite[] = "SQLite3";
}
