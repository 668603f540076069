#pragma once
// When a connection to the SQLite3 driver is served by SQLite's own library instead: the
// driver's connection string names the driver and a database file, and holds no key but those
// the native engine understands (Timeout is its busy timeout; NoCreat and StepAPI only matter to
// the driver, which still opens the file). A DSN, or any other key (LoadExt, SyncPragma, ...),
// keeps the connection with the driver; that is also how a user chooses it.
#include <QString>
#include <optional>

struct NativeSqliteSettings {
    int busyTimeoutMs = 5000;
};

[[nodiscard]] std::optional<NativeSqliteSettings> NativeSqliteSettingsFor(const QString& odbcConnectionString);
