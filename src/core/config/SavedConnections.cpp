/*
 * Reads and edits the Connection elements of option.xml through ConfigDocument. Listing loads the
 * document and joins each element with its own settings and its catalogue template. Every change
 * loads the document for change, edits the element found by name or by position, and saves.
 * Renaming and removal also carry the connection's settings along through ConnectionSettings. A
 * position counts the children of the type's element in document order, so it matches only while
 * that list is unchanged.
 */
#include "config/SavedConnections.h"

#include "config/ConfigDocument.h"
#include "config/ConnectionSettings.h"
#include "config/TemplateCatalogue.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

namespace {
ConfigPath typePath(const QString& type)
{
    return ConfigPath().step("ConnectionInfo").step("dBaseType", type);
}

ConfigPath connectionPath(const QString& type, const QString& name)
{
    return typePath(type).step("Connection", name);
}

bool isCustom(const QString& type)
{
    return type == QLatin1String(kCustomConnect);
}

// The seven attribute values, in the order AddConnection and UpdateConnection hand them to
// attributesOf.
struct Values {
    QString name, userName, passWord, addr, dbName, version, templ;
};

// Attribute names and values in the order they are written.
QList<std::pair<QString, QString>> attributesOf(const QString& type, const Values& v)
{
    // Custom Connect writes only Name and DbName, so updating such a connection leaves any other
    // attributes already on the element as they were.
    if (isCustom(type))
        return {{"Name", v.name}, {"DbName", v.dbName}};
    return {{"Name", v.name},       {"UserName", v.userName}, {"PassWord", v.passWord}, {"Addr", v.addr},
            {"DbName", v.dbName},   {"Version", v.version},   {"Template", v.templ}};
}

// The saved connection at `position` when it bears `name`; without a position, the first of
// that name.
QDomElement findConnection(const ConfigDocument& doc, const QString& type, const QString& name, int position)
{
    if (position < 0)
        return doc.select(connectionPath(type, name));
    int at = 0;
    // The element at the position must still bear the name; when another connection now stands
    // there, nothing is found rather than the wrong one.
    for (QDomElement c = doc.select(typePath(type)).firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++at)
        if (at == position)
            return c.attribute("Name") == name ? c : QDomElement();
    return {};
}
}   // namespace

QList<SavedConnectionPtr> ListConnections(const QString& type)
{
    const ConfigDocument doc = ConfigDocument::load();
    QList<SavedConnectionPtr> result;
    const QHash<QString, ConnectionSettings> settings = SettingsOfType(type);
    const QDomElement parent = doc.select(typePath(type));
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        auto info = std::make_shared<SavedConnection>();
        // The index among all children of the type's element, counted the same way findConnection
        // and ConnectionNameTaken count.
        info->position = int(result.size());
        info->type = type;
        info->name = c.attribute("Name");
        info->dbName = c.attribute("DbName");
        // A name without an entry gets default-constructed settings from QHash::value.
        info->settings = settings.value(info->name);
        if (isCustom(type)) {
            info->connectionString = info->dbName;
        } else {
            info->userName = c.attribute("UserName");
            info->password = c.attribute("PassWord");
            info->address = c.attribute("Addr");
            info->version = c.attribute("Version");
            info->templateName = c.attribute("Template");
            const QDomElement t = doc.select(CataloguePath(type, info->version, info->templateName));
            if (!t.isNull())
                info->connectionString = t.text().trimmed();
        }
        result.append(std::move(info));
    }
    return result;
}

void AddConnection(const QString& type, const QString& name, const QString& userName, const QString& passWord,
                   const QString& addr, const QString& dbName, const QString& version, const QString& templ)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    // When the name is already taken the warning is shown and nothing is saved.
    if (!doc.select(connectionPath(type, name)).isNull()) {
        ShowWarning(GetLanguageText("1049", QStringLiteral("连接名称已经存在！")));
        return;
    }
    QDomElement parent = doc.select(typePath(type));
    // A type with no dBaseType element under ConnectionInfo gets nothing, and no message is shown.
    if (parent.isNull())
        return;
    QDomElement c = doc.dom().createElement("Connection");
    parent.appendChild(c);
    // For a non-custom type all seven attributes are written, even the empty ones.
    for (const auto& [attr, value] : attributesOf(type, {name, userName, passWord, addr, dbName, version, templ}))
        c.setAttribute(attr, value);
    doc.save();
}

bool UpdateConnection(const QString& type, const QString& oldName, const QString& newName,
                      const QString& userName, const QString& passWord, const QString& addr,
                      const QString& dbName, const QString& version, const QString& templ, int position)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement c = findConnection(doc, type, oldName, position);
    if (c.isNull())
        return false;
    for (const auto& [attr, value] : attributesOf(type, {newName, userName, passWord, addr, dbName, version, templ}))
        c.setAttribute(attr, value);
    doc.save();
    // The settings live in their own file, so they are moved by this separate call after
    // option.xml is saved.
    RenameConnectionSettings(type, oldName, newName);
    return true;
}

bool DeleteConnection(const QString& type, const QString& name, int position)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement c = findConnection(doc, type, name, position);
    if (c.isNull())
        return false;
    c.parentNode().removeChild(c);
    doc.save();
    if (ConnectionNameTaken(type, name))
        return true;   // another connection of that name keeps the settings
    ForgetConnectionSettings(type, name);
    return true;
}

bool ConnectionNameTaken(const QString& type, const QString& name, int exceptPosition)
{
    const ConfigDocument doc = ConfigDocument::load();
    int at = 0;
    for (QDomElement c = doc.select(typePath(type)).firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++at)
        if (at != exceptPosition && c.attribute("Name") == name)
            return true;
    return false;
}
