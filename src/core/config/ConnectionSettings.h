#pragma once
// A saved connection's own settings, in a file of their own beside option.xml
// ("Qorvane_Connections.json"), so option.xml stays as every reader of it expects. A connection
// is known by its database type and name; one without an entry has the defaults. A file that
// cannot be read means the defaults for every connection and a message, never a failed start;
// the unreadable file is set aside (".damaged") before the next change writes a new one.
#include <QHash>
#include <QPointF>
#include <QString>

#include <QStringList>
#include <optional>

struct ConnectionSettings {
    // Run this connection through its ODBC driver even where a native session could serve it.
    bool useOdbcDriver = false;
    // New windows on it start in manual commit mode (a transaction stays open until Commit or
    // Rollback).
    bool manualCommit = false;
    // Nothing is written through it: the database enforces it where it can, the program
    // everywhere.
    bool readOnly = false;
    // A colour ("#rrggbb", empty for none) and a label ("production") shown wherever it is used.
    QString colour;
    QString label;
    // Statements of the protected kinds ask before they run; unset means on exactly when the
    // label is "production".
    std::optional<bool> protectedSetting;

    [[nodiscard]] bool isProtected() const
    {
        return protectedSetting.value_or(label.trimmed().compare(QLatin1String("production"), Qt::CaseInsensitive) == 0);
    }

    friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

[[nodiscard]] QString ConnectionSettingsPath();

// The settings of one connection; the defaults when it has none or the file cannot be read.
[[nodiscard]] ConnectionSettings SettingsOfConnection(const QString& type, const QString& name);

// The settings of every connection of the type that has any, by name.
[[nodiscard]] QHash<QString, ConnectionSettings> SettingsOfType(const QString& type);

// Why the file cannot be read, in the interface language; empty when it can (or is missing).
[[nodiscard]] QString ConnectionSettingsProblem();

// Stores one connection's settings (the defaults remove its entry). Throws AppError when the
// file cannot be written.
void StoreConnectionSettings(const QString& type, const QString& name, const ConnectionSettings& settings);

// The statement kinds a protected connection asks about (ProtectedKindKey names); every kind
// when the file names none.
[[nodiscard]] QStringList ProtectedStatementKinds();
void StoreProtectedStatementKinds(const QStringList& kinds);

// Follows a saved connection renamed or removed; nothing happens when it had no entry.
void RenameConnectionSettings(const QString& type, const QString& oldName, const QString& newName);
void ForgetConnectionSettings(const QString& type, const QString& name);

// Where the user placed the boxes of a diagram of the connection's tables of one schema, by table
// name; kept with the connection's settings (renamed and forgotten with it). Storing merges:
// tables not given keep their places.
[[nodiscard]] QHash<QString, QPointF> DiagramPositions(const QString& type, const QString& name, const QString& schema);
void StoreDiagramPositions(const QString& type, const QString& name, const QString& schema,
                           const QHash<QString, QPointF>& positions);
