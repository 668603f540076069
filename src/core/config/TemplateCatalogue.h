#pragma once
// The connection-template catalogue: database types, their versions, and the connection-string
// templates of each version, kept under ConnectionTemplate in option.xml. Names are compared
// exactly; lookups find the first element of a name; lists keep duplicates and document order.
// A changing operation whose target does not exist writes nothing.
#include <QString>
#include <QStringList>

[[nodiscard]] QStringList ListDatabaseTypes();
[[nodiscard]] QStringList ListVersions(const QString& type);
[[nodiscard]] QStringList ListTemplates(const QString& type, const QString& version);
// The template with leading and trailing white space removed; empty when there is none.
[[nodiscard]] QString GetTemplateText(const QString& type, const QString& version, const QString& name);

void SetTemplateText(const QString& type, const QString& version, const QString& name, const QString& text);
void AddTemplate(const QString& type, const QString& version, const QString& name);
void DeleteTemplate(const QString& type, const QString& version, const QString& name);
void AddVersion(const QString& type, const QString& version);
void DeleteVersion(const QString& type, const QString& version);

class ConfigPath;
// Paths into the catalogue, shared with the saved connections.
[[nodiscard]] ConfigPath CataloguePath(const QString& type);
[[nodiscard]] ConfigPath CataloguePath(const QString& type, const QString& version);
[[nodiscard]] ConfigPath CataloguePath(const QString& type, const QString& version, const QString& name);
