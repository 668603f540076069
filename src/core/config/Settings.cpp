/*
 * Reads and writes the two one-attribute settings of option.xml, and writes a bare skeleton of the
 * file when it is missing. Reads fall back to each setting's default when the element or its Name
 * attribute is absent. Writes change only an element that already exists. Changing the language
 * and creating the file both call InvalidateLanguageCache after writing.
 */
#include "config/Settings.h"

#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QStringList>

const QStringList& DatabaseTypeNames()
{
    // Both skeleton sections in EnsureConfigFile are built from this list, so its order becomes
    // their document order.
    static const QStringList names{
        "Microsoft SQL Server", "Oracle DBMS", "Microsoft Access", "InterBase", "FoxPro/dBase",
        "Paradox", "SqlAnyWhere", "MySQL", "DB2", "Informix", "Other Databases", "Custom Connect"};
    return names;
}

QString GetConfigVersion()
{
    const ConfigDocument doc = ConfigDocument::load();
    if (!doc.hasRoot() || !doc.root().hasAttribute(QStringLiteral("version")))
        return QStringLiteral("0");
    return doc.root().attribute(QStringLiteral("version"));
}

QString ReadNameSetting(const NameSetting& setting)
{
    const ConfigDocument doc = ConfigDocument::load();
    const QDomElement e = doc.select(ConfigPath().step(QLatin1String(setting.element)));
    if (e.isNull() || !e.hasAttribute(QStringLiteral("Name")))
        return QLatin1String(setting.fallback);
    return e.attribute(QStringLiteral("Name"));
}

void WriteNameSetting(const NameSetting& setting, const QString& value)
{
    ConfigDocument doc = ConfigDocument::loadCopy();
    QDomElement e = doc.select(ConfigPath().step(QLatin1String(setting.element)));
    // A missing element is not created, so the value is dropped without any report.
    if (e.isNull())
        return;
    e.setAttribute(QStringLiteral("Name"), value);
    doc.save();
}

QString GetLanguage() { return ReadNameSetting(kLanguageSetting); }

void SetLanguage(const QString& name)
{
    WriteNameSetting(kLanguageSetting, name);
    InvalidateLanguageCache();
}

QString GetWindowStyle() { return ReadNameSetting(kWindowStyleSetting); }
void SetWindowStyle(const QString& name) { WriteNameSetting(kWindowStyleSetting, name); }

void EnsureConfigFile(bool recreate)
{
    const QString path = OptionFilePath();
    // Without an option file path nothing is removed or written.
    if (path.isEmpty())
        return;
    if (recreate && QFile::exists(path))
        QFile::remove(path);
    if (QFile::exists(path))
        return;

    QStringList types;
    for (const QString& t : DatabaseTypeNames())
        types << QStringLiteral("<dBaseType Name=\"%1\"/>").arg(t);
    QStringList lines;
    // The same dBaseType list goes under both sections, so from the start every type has a place
    // for templates and for saved connections.
    lines << "<?xml version=\"1.0\" encoding=\"utf-8\"?>" << "<Project>"
          << "<ConnectionTemplate>" << types << "</ConnectionTemplate>"
          << "<ConnectionInfo>" << types << "</ConnectionInfo>"
          << "<LogContents>" << "<AutoLog>" << "</AutoLog>" << "<UserLog>" << "</UserLog>" << "</LogContents>"
          << "<WindowStyle Name=\"Office\"/>" << "<Languages Name=\"Simplified Chinese\"/>"
          << "</Project>";
    ConfigDocument::fromText(lines.join(QStringLiteral("\r\n")).toUtf8()).save();
    InvalidateLanguageCache();
}
