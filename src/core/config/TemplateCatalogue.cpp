/*
 * Lists and edits the ConnectionTemplate part of option.xml. Read operations load the document and
 * collect the Name attributes of an element's children. Changes load it for change, act on the
 * first element matching the path, and save only when that element exists. CataloguePath builds
 * the type, version and template steps that SavedConnections also uses.
 */
#include "config/TemplateCatalogue.h"

#include "config/ConfigDocument.h"

namespace {
const QString kName = QStringLiteral("Name");

// The Name of every child element of the selected parent, in order.
QStringList childNames(const ConfigPath& parent)
{
    const ConfigDocument doc = ConfigDocument::load();
    QStringList names;
    const QDomElement e = doc.select(parent);
    // A missing parent gives an empty list, since a null element has no children.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.attribute(kName);
    return names;
}

// Appends <element Name="name"/> to the selected parent and saves; nothing when it is missing.
void appendNamed(const ConfigPath& parent, const QString& element, const QString& name)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement e = doc.select(parent);
    // Nothing checks for an existing child of that name, so a second add makes a duplicate that
    // path lookups, which find the first match, never reach.
    if (e.isNull())
        return;
    QDomElement child = doc.dom().createElement(element);
    e.appendChild(child);
    child.setAttribute(kName, name);
    doc.save();
}

void removeSelected(const ConfigPath& path)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement e = doc.select(path);
    if (e.isNull())
        return;
    e.parentNode().removeChild(e);
    doc.save();
}
}

ConfigPath CataloguePath(const QString& type)
{
    return ConfigPath().step("ConnectionTemplate").step("dBaseType", type);
}

ConfigPath CataloguePath(const QString& type, const QString& version)
{
    return CataloguePath(type).step("Version", version);
}

ConfigPath CataloguePath(const QString& type, const QString& version, const QString& name)
{
    return CataloguePath(type, version).step("Template", name);
}

QStringList ListDatabaseTypes()
{
    return childNames(ConfigPath().step("ConnectionTemplate"));
}

QStringList ListVersions(const QString& type)
{
    return childNames(CataloguePath(type));
}

QStringList ListTemplates(const QString& type, const QString& version)
{
    return childNames(CataloguePath(type, version));
}

QString GetTemplateText(const QString& type, const QString& version, const QString& name)
{
    const ConfigDocument doc = ConfigDocument::load();
    // A missing template selects a null element, whose text is empty.
    return doc.select(CataloguePath(type, version, name)).text().trimmed();
}

void SetTemplateText(const QString& type, const QString& version, const QString& name, const QString& text)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement e = doc.select(CataloguePath(type, version, name));
    if (e.isNull())
        return;
    // Every child, text or element, is removed first, so the template ends up as exactly one text
    // node.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    // The text is stored as given; trimming happens on read, in GetTemplateText and
    // ListConnections.
    e.appendChild(doc.dom().createTextNode(text));
    doc.save();
}

void AddTemplate(const QString& type, const QString& version, const QString& name)
{
    appendNamed(CataloguePath(type, version), "Template", name);
}

void DeleteTemplate(const QString& type, const QString& version, const QString& name)
{
    removeSelected(CataloguePath(type, version, name));
}

void AddVersion(const QString& type, const QString& version)
{
    appendNamed(CataloguePath(type), "Version", version);
}

void DeleteVersion(const QString& type, const QString& version)
{
    // Removing a Version element removes every Template under it as well.
    removeSelected(CataloguePath(type, version));
}
