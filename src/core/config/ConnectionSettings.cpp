#include "config/ConnectionSettings.h"

#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "guard/StatementClassifier.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kFormat = 1;

struct Entry {
    QString type;
    QString name;
    ConnectionSettings settings;
};

struct Loaded {
    QList<Entry> entries;
    std::optional<QStringList> protectedKinds;
    QString problem;   // the file exists and cannot be read
};

Loaded Load()
{
    Loaded loaded;
    QFile file(ConnectionSettingsPath());
    if (!file.exists())
        return loaded;
    const auto damaged = [&](const QString& reason) {
        loaded.problem = OwnText("The connection settings in %1 could not be read (%2); every connection uses its "
                                 "default settings until one is changed, and the file is then kept as %1.damaged.",
                                 "无法读取 %1 中的连接设置（%2）；在更改某个连接的设置之前，所有连接都使用默认设置，"
                                 "更改时原文件保留为 %1.damaged。")
                             .arg(ConnectionSettingsPath(), reason);
        return loaded;
    };
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return damaged(OwnText("%1 at offset %2", "位置 %2：%1").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QLatin1String("format")).toInt() != kFormat
        || !root.value(QLatin1String("connections")).isArray())
        return damaged(OwnText("not a connection settings file of this program", "不是本程序的连接设置文件"));
    for (const QJsonValue& v : root.value(QLatin1String("connections")).toArray()) {
        const QJsonObject o = v.toObject();
        Entry e{o.value(QLatin1String("type")).toString(), o.value(QLatin1String("name")).toString(), {}};
        e.settings.useOdbcDriver = o.value(QLatin1String("useOdbcDriver")).toBool(false);
        e.settings.manualCommit = o.value(QLatin1String("manualCommit")).toBool(false);
        e.settings.readOnly = o.value(QLatin1String("readOnly")).toBool(false);
        e.settings.colour = o.value(QLatin1String("colour")).toString();
        e.settings.label = o.value(QLatin1String("label")).toString();
        if (o.value(QLatin1String("protected")).isBool())
            e.settings.protectedSetting = o.value(QLatin1String("protected")).toBool();
        if (!e.name.isEmpty())
            loaded.entries.append(std::move(e));
    }
    if (root.value(QLatin1String("protectedKinds")).isArray()) {
        QStringList kinds;
        for (const QJsonValue& v : root.value(QLatin1String("protectedKinds")).toArray())
            kinds << v.toString();
        loaded.protectedKinds = kinds;
    }
    return loaded;
}

void Save(const Loaded& loaded)
{
    if (!loaded.problem.isEmpty()) {
        const QString aside = ConnectionSettingsPath() + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(ConnectionSettingsPath(), aside);
    }
    QJsonArray connections;
    for (const Entry& e : loaded.entries) {
        if (e.settings == ConnectionSettings{})
            continue;
        QJsonObject o{{QLatin1String("type"), e.type},
                      {QLatin1String("name"), e.name},
                      {QLatin1String("useOdbcDriver"), e.settings.useOdbcDriver},
                      {QLatin1String("manualCommit"), e.settings.manualCommit},
                      {QLatin1String("readOnly"), e.settings.readOnly},
                      {QLatin1String("colour"), e.settings.colour},
                      {QLatin1String("label"), e.settings.label}};
        if (e.settings.protectedSetting)
            o.insert(QLatin1String("protected"), *e.settings.protectedSetting);
        connections.append(o);
    }
    QJsonObject root{{QLatin1String("format"), kFormat}, {QLatin1String("connections"), connections}};
    if (loaded.protectedKinds)
        root.insert(QLatin1String("protectedKinds"), QJsonArray::fromStringList(*loaded.protectedKinds));
    WriteFileAtomically(ConnectionSettingsPath(), QJsonDocument(root).toJson(QJsonDocument::Indented));
}

Entry* Find(Loaded& loaded, const QString& type, const QString& name)
{
    for (Entry& e : loaded.entries)
        if (e.type == type && e.name == name)
            return &e;
    return nullptr;
}
}   // namespace

QString ConnectionSettingsPath()
{
    return WorkFolder() + QStringLiteral("/Qorvane_Connections.json");
}

ConnectionSettings SettingsOfConnection(const QString& type, const QString& name)
{
    Loaded loaded = Load();
    const Entry* e = Find(loaded, type, name);
    return e ? e->settings : ConnectionSettings{};
}

QHash<QString, ConnectionSettings> SettingsOfType(const QString& type)
{
    QHash<QString, ConnectionSettings> settings;
    for (const Entry& e : Load().entries)
        if (e.type == type)
            settings.insert(e.name, e.settings);
    return settings;
}

QString ConnectionSettingsProblem()
{
    return Load().problem;
}

void StoreConnectionSettings(const QString& type, const QString& name, const ConnectionSettings& settings)
{
    Loaded loaded = Load();
    if (Entry* e = Find(loaded, type, name))
        e->settings = settings;
    else
        loaded.entries.append({type, name, settings});
    Save(loaded);
}

QStringList ProtectedStatementKinds()
{
    const Loaded loaded = Load();
    if (loaded.protectedKinds)
        return *loaded.protectedKinds;
    QStringList all;
    for (const ProtectedKind kind : kProtectedKinds)
        all << ProtectedKindKey(kind);
    return all;
}

void StoreProtectedStatementKinds(const QStringList& kinds)
{
    Loaded loaded = Load();
    loaded.protectedKinds = kinds;
    Save(loaded);
}

void RenameConnectionSettings(const QString& type, const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return;
    Loaded loaded = Load();
    Entry* e = Find(loaded, type, oldName);
    if (!e)
        return;
    // The renamed connection's settings replace any left behind under the new name.
    const ConnectionSettings settings = e->settings;
    loaded.entries.removeIf([&](const Entry& x) { return x.type == type && (x.name == oldName || x.name == newName); });
    loaded.entries.append({type, newName, settings});
    Save(loaded);
}

void ForgetConnectionSettings(const QString& type, const QString& name)
{
    Loaded loaded = Load();
    if (!Find(loaded, type, name))
        return;
    loaded.entries.removeIf([&](const Entry& x) { return x.type == type && x.name == name; });
    Save(loaded);
}
