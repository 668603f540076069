#pragma once
// Saved connections under ConnectionInfo in option.xml, one Connection element per connection,
// filed under its database type. A "Custom Connect" connection keeps only Name and DbName, and
// DbName holds its whole connection string.
#include "config/ConnectionSettings.h"

#include <QList>
#include <QString>
#include <memory>

inline constexpr char kCustomConnect[] = "Custom Connect";

// One saved connection in memory. Shared by the tree node it hangs on, the object-list items
// filled from it and the statement runner, so it lives as long as any of them holds it.
// Opening writes the resolved connection string into connectionString.
struct SavedConnection {
    QString type;
    QString name;
    QString userName;
    QString password;
    QString dbName;
    QString address;
    QString version;
    QString templateName;
    // When listed: the template text with its placeholders (empty when the catalogue has no
    // such template); for Custom Connect the DbName. After opening: the resolved string.
    QString connectionString;
    // Where it stands among the saved connections of its type (0-based, document order) when it
    // was listed; -1 for a record that was not listed. Edit and delete find the record by it,
    // so two connections that share a name are never mistaken for each other.
    int position = -1;
    // The connection's own settings (config/ConnectionSettings.h) as they were when it was listed.
    ConnectionSettings settings;
};
using SavedConnectionPtr = std::shared_ptr<SavedConnection>;

// One new record per saved connection of the type, in document order.
[[nodiscard]] QList<SavedConnectionPtr> ListConnections(const QString& type);

// Adds a connection unless one of that name exists under the type (then warning "1049",
// nothing written).
void AddConnection(const QString& type, const QString& name, const QString& userName, const QString& passWord,
                   const QString& addr, const QString& dbName, const QString& version, const QString& templ);

// Overwrites the values of the connection named oldName, including its name (its own settings
// follow the new name). With a position
// (see SavedConnection::Position) it is the connection at that place, and only when it still
// bears that name; without one, the first of that name. False when there is no such connection.
bool UpdateConnection(const QString& type, const QString& oldName, const QString& newName,
                      const QString& userName, const QString& passWord, const QString& addr,
                      const QString& dbName, const QString& version, const QString& templ, int position = -1);

// Removes a connection, found as UpdateConnection finds it, with its own settings; true when it
// existed.
bool DeleteConnection(const QString& type, const QString& name, int position = -1);

// True when a connection of the type bears the name, other than the one at `exceptPosition`.
[[nodiscard]] bool ConnectionNameTaken(const QString& type, const QString& name, int exceptPosition = -1);
