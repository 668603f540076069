#include "db/odbc/OdbcConfiguration.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace odbc {
namespace {

// Whether the INI section's lines register psqlODBC (by its name or its library).
bool IsPostgresDriverSection(const QByteArray& header, const QList<QByteArray>& lines)
{
    if (header.toLower().contains("postgresql"))
        return true;
    for (const QByteArray& line : lines) {
        const QByteArray key = line.left(line.indexOf('=')).trimmed().toLower();
        if ((key == "driver" || key == "setup") && line.toLower().contains("psqlodbc"))
            return true;
    }
    return false;
}

// odbcinst.ini with CommLog and Debug at 0 in every psqlODBC section.
QByteArray WithoutDriverLogs(const QByteArray& text)
{
    struct Section {
        QByteArray header;
        QList<QByteArray> lines;
    };
    QList<Section> sections{{}};
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']'))
            sections.append({trimmed, {}});
        else
            sections.back().lines.append(line);
    }
    QByteArray out;
    for (Section& s : sections) {
        if (!s.header.isEmpty()) {
            out += s.header + '\n';
            if (IsPostgresDriverSection(s.header, s.lines)) {
                s.lines.removeIf([](const QByteArray& line) {
                    const QByteArray key = line.left(line.indexOf('=')).trimmed().toLower();
                    return line.contains('=') && (key == "commlog" || key == "debug");
                });
                out += "CommLog=0\nDebug=0\n";
            }
        }
        for (const QByteArray& line : s.lines)
            out += line + '\n';
    }
    return out;
}

}   // namespace

void UsePrivateConfiguration()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray current = qgetenv("ODBCSYSINI");
        const QString from = current.isEmpty() ? QStringLiteral("/etc") : QFile::decodeName(current);
        QFile odbcinst(from + QStringLiteral("/odbcinst.ini"));
        if (!odbcinst.open(QIODevice::ReadOnly))
            return;
        const QByteArray registered = odbcinst.readAll();
        if (!registered.toLower().contains("psqlodbc"))
            return;   // nothing to quieten
        // Kept for the process's lifetime, removed at its end.
        static std::unique_ptr<QTemporaryDir> folder;
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestrine-odbc-XXXXXX"));
        if (!folder->isValid())
            return;
        QFile copy(folder->filePath(QStringLiteral("odbcinst.ini")));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(WithoutDriverLogs(registered)) < 0)
            return;
        copy.close();
        // The system's data sources come along unchanged (a missing file stays missing).
        if (QFile::exists(from + QStringLiteral("/odbc.ini"))
            && !QFile::copy(from + QStringLiteral("/odbc.ini"), folder->filePath(QStringLiteral("odbc.ini"))))
            return;
        setenv("ODBCSYSINI", QFile::encodeName(folder->path()).constData(), 1);
    });
}

}   // namespace odbc
