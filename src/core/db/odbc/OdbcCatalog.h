#pragma once
// The ODBC drivers installed on this machine, and connection strings built
// from the usual keys.
#include <QString>
#include <QStringList>

[[nodiscard]] QStringList ListOdbcDrivers();

// The parts of an ODBC connection string the builder lets the user fill.
struct OdbcStringParts {
    QString driver;       // Driver={...}, or
    QString dataSource;   // DSN=...
    QString file;         // a database file (Database=, DBQ= for MDB files)
    QString server;
    QString port;
    QString database;
    QString user;
    QString password;
};

[[nodiscard]] QString BuildOdbcString(const OdbcStringParts& parts);
[[nodiscard]] OdbcStringParts ParseOdbcStringParts(const QString& text);
