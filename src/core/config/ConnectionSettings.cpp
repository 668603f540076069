/*
 * Keeps per-connection settings, the chosen protected statement kinds and the diagram table
 * positions in one JSON file in the work folder. No copy is kept in memory. Each public function
 * calls Load() again, and each change follows Load(), edit, Save() of the whole file. Connections
 * are identified by their type together with their name. A file that exists but cannot be read
 * sets problem, and readers then see defaults. The next Save() moves that file aside as .damaged
 * before writing a new one.
 */
#include "config/ConnectionSettings.h"

#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "guard/StatementClassifier.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// The file's format field must equal this exactly; any other value is handled as a damaged file.
constexpr int kSettingsFormat = 1;

struct Entry {
    QString type;
    QString name;
    ConnectionSettings settings;
};

struct Loaded {
    QList<Entry> entries;
    // Unset when the file has no protectedKinds array. ProtectedStatementKinds() then treats every
    // kind as protected.
    std::optional<QStringList> protectedKinds;
    QString problem;   // the file exists and cannot be read
    // Diagram positions: {type, name, schema, positions: {table: [x, y]}}, kept as read.
    QJsonArray diagrams;
};

// A missing file gives an empty result with no problem, so the first Save() simply creates the
// file.
Loaded Load()
{
    Loaded loaded;
    QFile file(ConnectionSettingsPath());
    if (!file.exists())
        return loaded;
    // Each early exit returns no entries, no kinds and no diagrams, together with the reason.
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
    // doc.object() of a non-object document is empty, so the isObject test decides that case.
    if (!doc.isObject() || root.value(QLatin1String("format")).toInt() != kSettingsFormat
        || !root.value(QLatin1String("connections")).isArray())
        return damaged(OwnText("not a connection settings file of this program", "不是本程序的连接设置文件"));
    for (const QJsonValue& v : root.value(QLatin1String("connections")).toArray()) {
        const QJsonObject o = v.toObject();
        // Absent type or name fields read as empty strings.
        Entry e{o.value(QLatin1String("type")).toString(), o.value(QLatin1String("name")).toString(), {}};
        e.settings.useOdbcDriver = o.value(QLatin1String("useOdbcDriver")).toBool(false);
        e.settings.manualCommit = o.value(QLatin1String("manualCommit")).toBool(false);
        e.settings.readOnly = o.value(QLatin1String("readOnly")).toBool(false);
        e.settings.colour = o.value(QLatin1String("colour")).toString();
        e.settings.label = o.value(QLatin1String("label")).toString();
        // Left unset unless the value is a real boolean, so "not chosen" stays distinct from
        // false.
        if (o.value(QLatin1String("protected")).isBool())
            e.settings.protectedSetting = o.value(QLatin1String("protected")).toBool();
        // Entries without a name are dropped when reading.
        if (!e.name.isEmpty())
            loaded.entries.append(std::move(e));
    }
    // A missing or non-array diagrams value reads as an empty array.
    loaded.diagrams = root.value(QLatin1String("diagrams")).toArray();
    if (root.value(QLatin1String("protectedKinds")).isArray()) {
        QStringList kinds;
        for (const QJsonValue& v : root.value(QLatin1String("protectedKinds")).toArray())
            kinds << v.toString();
        // A kind the options did not offer when the choice was made is asked about, as new kinds are.
        QStringList offered;
        if (root.value(QLatin1String("protectedKindsOffered")).isArray())
            for (const QJsonValue& v : root.value(QLatin1String("protectedKindsOffered")).toArray())
                offered << v.toString();
        else
            offered = {QStringLiteral("update-without-where"), QStringLiteral("delete-without-where"),
                       QStringLiteral("drop"), QStringLiteral("truncate"), QStringLiteral("alter")};
        // A kind the file had never offered is added as protected. A kind that was offered and
        // left unchosen stays out. For example, a newer kind missing from both lists is added.
        for (const ProtectedKind kind : kProtectedKinds)
            if (!offered.contains(ProtectedKindKey(kind)) && !kinds.contains(ProtectedKindKey(kind)))
                kinds << ProtectedKindKey(kind);
        loaded.protectedKinds = kinds;
    }
    return loaded;
}

void Save(const Loaded& loaded)
{
    // QFile::rename does not overwrite an existing file, so an older .damaged copy is removed
    // first.
    if (!loaded.problem.isEmpty()) {
        const QString aside = ConnectionSettingsPath() + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(ConnectionSettingsPath(), aside);
    }
    QJsonArray connections;
    for (const Entry& e : loaded.entries) {
        // Settings equal to the defaults are not written, so resetting a connection to the
        // defaults removes its entry.
        if (e.settings == ConnectionSettings{})
            continue;
        QJsonObject o{{QLatin1String("type"), e.type},
                      {QLatin1String("name"), e.name},
                      {QLatin1String("useOdbcDriver"), e.settings.useOdbcDriver},
                      {QLatin1String("manualCommit"), e.settings.manualCommit},
                      {QLatin1String("readOnly"), e.settings.readOnly},
                      {QLatin1String("colour"), e.settings.colour},
                      {QLatin1String("label"), e.settings.label}};
        // Written only when set, so an unset value reads back as unset.
        if (e.settings.protectedSetting)
            o.insert(QLatin1String("protected"), *e.settings.protectedSetting);
        connections.append(o);
    }
    QJsonObject root{{QLatin1String("format"), kSettingsFormat}, {QLatin1String("connections"), connections}};
    // Records every kind known at save time, which lets a later Load() tell which kinds are newer
    // than the choice.
    if (loaded.protectedKinds) {
        root.insert(QLatin1String("protectedKinds"), QJsonArray::fromStringList(*loaded.protectedKinds));
        QStringList offered;
        for (const ProtectedKind kind : kProtectedKinds)
            offered << ProtectedKindKey(kind);
        root.insert(QLatin1String("protectedKindsOffered"), QJsonArray::fromStringList(offered));
    }
    if (!loaded.diagrams.isEmpty())
        root.insert(QLatin1String("diagrams"), loaded.diagrams);
    WriteFileAtomically(ConnectionSettingsPath(), QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// A missing field compares as an empty string.
bool IsDiagramOf(const QJsonValue& v, const QString& type, const QString& name)
{
    const QJsonObject o = v.toObject();
    return o.value(QLatin1String("type")).toString() == type && o.value(QLatin1String("name")).toString() == name;
}

// Moves the diagrams of a connection to another name (none: removes them); whether any moved.
bool MoveDiagrams(Loaded& loaded, const QString& type, const QString& from, const std::optional<QString>& to)
{
    QJsonArray kept;
    bool moved = false;
    for (const QJsonValue& v : loaded.diagrams) {
        // Diagrams already under the target name are skipped, so the moved ones replace them.
        if (to && IsDiagramOf(v, type, *to))
            continue;   // replaced by the renamed connection's
        if (!IsDiagramOf(v, type, from)) {
            kept.append(v);
            continue;
        }
        moved = true;
        if (to) {
            QJsonObject o = v.toObject();
            o.insert(QLatin1String("name"), *to);
            kept.append(o);
        }
    }
    // The array is replaced only when something moved. With nothing to move, diagrams under the
    // target name are kept.
    if (moved)
        loaded.diagrams = kept;
    return moved;
}

// The pointer points into loaded.entries and holds only until that list changes. The first entry
// that matches wins.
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
    // An unknown connection, or a damaged or missing file, gives the default settings.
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
    // Default settings are stored here too; Save() then leaves them out of the file.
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

// Renaming to the same name writes nothing.
void RenameConnectionSettings(const QString& type, const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return;
    Loaded loaded = Load();
    // Diagrams move even when the connection has no settings entry, and they are saved on their
    // own in that case.
    const bool diagramsMoved = MoveDiagrams(loaded, type, oldName, newName);
    Entry* e = Find(loaded, type, oldName);
    if (!e) {
        if (diagramsMoved)
            Save(loaded);
        return;
    }
    // The renamed connection's settings replace any left behind under the new name.
    const ConnectionSettings settings = e->settings;
    // Removes the old entry and any entry left under the new name, then adds one entry under the
    // new name.
    loaded.entries.removeIf([&](const Entry& x) { return x.type == type && (x.name == oldName || x.name == newName); });
    loaded.entries.append({type, newName, settings});
    Save(loaded);
}

void ForgetConnectionSettings(const QString& type, const QString& name)
{
    Loaded loaded = Load();
    // Removes every diagram of the connection, whether or not it has a settings entry.
    const bool diagramsMoved = MoveDiagrams(loaded, type, name, std::nullopt);
    if (!Find(loaded, type, name)) {
        if (diagramsMoved)
            Save(loaded);
        return;
    }
    loaded.entries.removeIf([&](const Entry& x) { return x.type == type && x.name == name; });
    Save(loaded);
}

QHash<QString, QPointF> DiagramPositions(const QString& type, const QString& name, const QString& schema)
{
    QHash<QString, QPointF> positions;
    // Positions from all matching diagram entries are merged. A pair that is not exactly two
    // numbers is skipped.
    for (const QJsonValue& v : Load().diagrams) {
        if (!IsDiagramOf(v, type, name) || v.toObject().value(QLatin1String("schema")).toString() != schema)
            continue;
        const QJsonObject placed = v.toObject().value(QLatin1String("positions")).toObject();
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            const QJsonArray xy = it.value().toArray();
            if (xy.size() == 2 && xy[0].isDouble() && xy[1].isDouble())
                positions.insert(it.key(), QPointF(xy[0].toDouble(), xy[1].toDouble()));
        }
    }
    return positions;
}

void StoreDiagramPositions(const QString& type, const QString& name, const QString& schema,
                           const QHash<QString, QPointF>& positions)
{
    Loaded loaded = Load();
    QJsonObject placed;
    qsizetype at = -1;
    // If several entries match, the last one found is the one updated.
    for (qsizetype i = 0; i < loaded.diagrams.size(); ++i)
        if (IsDiagramOf(loaded.diagrams[i], type, name)
            && loaded.diagrams[i].toObject().value(QLatin1String("schema")).toString() == schema) {
            at = i;
            placed = loaded.diagrams[i].toObject().value(QLatin1String("positions")).toObject();
        }
    // Merges into the stored positions, so tables missing from the new hash keep their old places.
    for (auto it = positions.begin(); it != positions.end(); ++it)
        placed.insert(it.key(), QJsonArray{std::round(it.value().x()), std::round(it.value().y())});
    const QJsonObject entry{{QLatin1String("type"), type},
                            {QLatin1String("name"), name},
                            {QLatin1String("schema"), schema},
                            {QLatin1String("positions"), placed}};
    if (at >= 0)
        loaded.diagrams[at] = entry;
    else
        loaded.diagrams.append(entry);
    Save(loaded);
}
