/*
 * Keeps the window layout in a JSON file in the working folder. SaveLayout writes the four state
 * blobs as Base64 strings, together with a format number and the newest column-width entries.
 * LoadLayout reads them back and refuses any file whose format number differs. RemoveLayout
 * deletes the file, so the next load yields nothing.
 */
#include "config/LayoutStore.h"

#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Written into every file and required on load; a file carrying another value is treated as
// unreadable and gives nothing.
constexpr int kLayoutFormat = 1;

// A missing key reads as an empty string and so gives an empty blob.
QByteArray Blob(const QJsonObject& o, const char* key)
{
    return QByteArray::fromBase64(o.value(QLatin1String(key)).toString().toLatin1());
}
}   // namespace

QString LayoutFilePath()
{
    return WorkFolder() + QStringLiteral("/Qorvane_Layout.json");
}

std::optional<StoredLayout> LoadLayout()
{
    QFile file(LayoutFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QLatin1String("format")).toInt() != kLayoutFormat)
        return std::nullopt;
    StoredLayout layout;
    layout.windowGeometry = Blob(o, "windowGeometry");
    layout.windowState = Blob(o, "windowState");
    layout.workspaceState = Blob(o, "workspaceState");
    layout.lowerState = Blob(o, "lowerState");
    for (const QJsonValue& v : o.value(QLatin1String("columnWidths")).toArray()) {
        const QJsonObject entry = v.toObject();
        QList<int> widths;
        for (const QJsonValue& w : entry.value(QLatin1String("widths")).toArray())
            widths << std::clamp(w.toInt(), 0, 10000);
        const QString statement = entry.value(QLatin1String("statement")).toString();
        if (!statement.isEmpty() && !widths.isEmpty())
            layout.columnWidths.append({statement, widths});
    }
    // The list is oldest first, so trimming from the front keeps the newest kRememberedStatements;
    // for example, 205 stored entries lose their first 5.
    while (layout.columnWidths.size() > kRememberedStatements)
        layout.columnWidths.removeFirst();
    return layout;
}

void SaveLayout(const StoredLayout& layout)
{
    QJsonObject o;
    o.insert(QLatin1String("format"), kLayoutFormat);
    o.insert(QLatin1String("windowGeometry"), QString::fromLatin1(layout.windowGeometry.toBase64()));
    o.insert(QLatin1String("windowState"), QString::fromLatin1(layout.windowState.toBase64()));
    o.insert(QLatin1String("workspaceState"), QString::fromLatin1(layout.workspaceState.toBase64()));
    o.insert(QLatin1String("lowerState"), QString::fromLatin1(layout.lowerState.toBase64()));
    QJsonArray columns;
    // Only the last kRememberedStatements entries are written: with 250 entries first is 50, and
    // with 120 it is 0.
    const qsizetype first = std::max<qsizetype>(0, layout.columnWidths.size() - kRememberedStatements);
    for (qsizetype i = first; i < layout.columnWidths.size(); ++i) {
        QJsonArray widths;
        for (const int w : layout.columnWidths[i].second)
            widths.append(w);
        columns.append(QJsonObject{{QLatin1String("statement"), layout.columnWidths[i].first},
                                   {QLatin1String("widths"), widths}});
    }
    o.insert(QLatin1String("columnWidths"), columns);
    // A failed write surfaces here as the AppError thrown by WriteFileAtomically and passes on to
    // the caller.
    WriteFileAtomically(LayoutFilePath(), QJsonDocument(o).toJson(QJsonDocument::Indented));
}

void RemoveLayout()
{
    QFile::remove(LayoutFilePath());
}
