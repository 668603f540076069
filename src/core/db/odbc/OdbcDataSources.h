#pragma once
// The ODBC data sources the driver manager knows: the user's (~/.odbc.ini, or the file ODBCINI
// names) and the system's (odbc.ini in the system folder).
#include <QString>
#include <vector>

struct OdbcDataSource {
    QString name;
    QString driver;   // the driver's description as the driver manager gives it
    bool system = false;
};

// User data sources first, then system ones, each in the driver manager's order. Empty when
// there are none or the driver manager cannot be reached.
[[nodiscard]] std::vector<OdbcDataSource> ListOdbcDataSources();
