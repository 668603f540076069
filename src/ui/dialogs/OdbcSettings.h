#pragma once
// The wizard's "ODBC" button on Linux: opens the user's ODBC data-source file (odbc.ini in the
// home folder, or the one ODBCINI names) with the desktop's opener, without waiting. The file
// is created with a short explanation when it does not exist yet.
#include <QString>

// The file the button opens.
[[nodiscard]] QString UserOdbcIniPath();
// Starts the opener; false (and a warning) when it could not be started.
bool OpenOdbcSettings();
