/*
 * Looks up files compiled into the program under the Qt resource root, by a type folder and a file
 * name that are both matched ignoring case. It either returns their bytes or writes them to disk
 * through WriteFileAtomically. ExtractResource reads through ReadResource, so both share the same
 * lookup.
 */
#include "config/EmbeddedResource.h"

#include "base/AppError.h"
#include "config/ConfigDocument.h"

#include <QDir>
#include <QFile>

namespace {
// The entry of `dir` whose name equals `name` ignoring case, or empty.
QString findEntry(const QString& dir, const QString& name, QDir::Filters filters)
{
    const QStringList entries = QDir(dir).entryList(filters);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir + (dir.endsWith(u'/') ? "" : "/") + e;
    return {};
}
}

std::optional<QByteArray> ReadResource(const QString& resType, const QString& resName)
{
    const QString typeDir = findEntry(QStringLiteral(":/"), resType, QDir::Dirs);
    if (typeDir.isEmpty())
        return std::nullopt;
    const QString file = findEntry(typeDir, resName, QDir::Files);
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool ExtractResource(const QString& resType, const QString& resName, const QString& path)
{
    const std::optional<QByteArray> bytes = ReadResource(resType, resName);
    if (!bytes)
        return false;
    try {
        WriteFileAtomically(path, *bytes);
    } catch (const AppError&) {
        return false;
    }
    return true;
}
