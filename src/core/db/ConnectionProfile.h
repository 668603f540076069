#pragma once
// A connection as every opener has it: built once from a saved connection or a typed string,
// it holds the string with its placeholders resolved, which session serves it and with what
// keys (SessionPlan), the kind of database and the SQL dialect it speaks, and the connection's
// own settings (read-only, its ODBC driver, commit mode, protection, colour and label). Every
// session is opened from a profile (OpenSession), and nothing else decides the kind of database.
// The saved connection itself is left as it was stored.
#include "config/ConnectionSettings.h"
#include "db/SessionPlan.h"

#include <QString>

struct SavedConnection;

struct ConnectionProfile {
    QString type;               // the saved connection's database type; empty for a typed string
    QString name;               // its name; empty for a typed string
    QString connectionString;   // as stored, its placeholders resolved
    ConnectionSettings settings;
    SessionPlan plan;
    QString problem;            // why no session can be opened from it; empty when one can
    bool resolved = false;      // the placeholders could be filled in (connectionString holds the result)

    [[nodiscard]] DatabaseKind kind() const { return plan.kind; }
    [[nodiscard]] SqlDialect dialect() const { return DialectOf(plan.kind); }
    [[nodiscard]] bool readOnly() const { return settings.readOnly; }
    [[nodiscard]] bool isOpenable() const { return problem.isEmpty(); }
    // Whether a session opened for `other` would be the same as one opened for this: the same
    // string and the same settings that change how it is opened.
    [[nodiscard]] bool opensLike(const ConnectionProfile& other) const
    {
        return connectionString == other.connectionString && settings.useOdbcDriver == other.settings.useOdbcDriver
               && settings.readOnly == other.settings.readOnly;
    }
};

// The saved connection's profile, with the settings it was listed with. Never throws: a string
// that cannot be used leaves its reason in `problem`.
[[nodiscard]] ConnectionProfile ProfileOf(const SavedConnection& info);
// A typed connection string's profile (the command line, a file opened, the string builder).
[[nodiscard]] ConnectionProfile ProfileOfString(const QString& connectionString, const ConnectionSettings& settings = {});
