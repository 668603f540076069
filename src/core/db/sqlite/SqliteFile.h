#pragma once
// An SQLite database file chosen by the user (File › Open Database File…, a file dropped on the
// window, a file named on the command line): whether it is one, and the connection string that
// opens it without ever creating a file.
#include <QString>

// Why the file cannot be opened as an SQLite database (in the interface language); empty when it
// can. Only reads the first bytes; the file is never created or changed.
[[nodiscard]] QString SqliteFileProblem(const QString& path);

// "Driver=SQLite3;Database=<absolute path>;NoCreat=1" (the path braced when it must be).
[[nodiscard]] QString SqliteFileConnectionString(const QString& path);
