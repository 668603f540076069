#include "db/odbc/OdbcConfiguration.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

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

namespace {

// The folder of the user's own copies: <temp>/kestrine-odbc-<uid>, made private, or empty when
// the name is taken by something that is not the user's own private folder.
QString UsersFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/kestrine-odbc-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return path;
}

// Folders of the one-per-process kind that earlier versions made, left by processes that were
// killed: the user's own, untouched for a day.
void RemoveStaleFolders()
{
    const QDir temp(QDir::tempPath());
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& f : temp.entryInfoList({QStringLiteral("kestrine-odbc-??????")}, QDir::Dirs | QDir::NoSymLinks)) {
        if (f.ownerId() != getuid() || f.lastModified() > dayAgo)
            continue;
        QDir(f.filePath()).removeRecursively();
    }
}

// Writes `bytes` to `path` whole, readable by the user alone.
bool WritePrivately(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(bytes) == bytes.size() && file.commit();
}

}   // namespace

void UsePrivateConfiguration()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RemoveStaleFolders();
        const QByteArray current = qgetenv("ODBCSYSINI");
        const QString from = current.isEmpty() ? QStringLiteral("/etc") : QFile::decodeName(current);
        QFile odbcinst(from + QStringLiteral("/odbcinst.ini"));
        if (!odbcinst.open(QIODevice::ReadOnly))
            return;
        const QByteArray registered = odbcinst.readAll();
        if (!registered.toLower().contains("psqlodbc"))
            return;   // nothing to quieten
        // One folder per user and configuration read, written again at every start: a process
        // that is killed leaves nothing of its own behind.
        const QString users = UsersFolder();
        if (users.isEmpty())
            return;
        const QString folder = users + u'/'
                               + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(from), QCryptographicHash::Sha1)
                                                         .toHex()
                                                         .left(16));
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                         | QFileDevice::ExeOwner))
            return;
        if (!WritePrivately(folder + QStringLiteral("/odbcinst.ini"), WithoutDriverLogs(registered)))
            return;
        // The system's data sources come along unchanged (a missing file stays missing).
        QFile sources(from + QStringLiteral("/odbc.ini"));
        if (sources.exists()) {
            if (!sources.open(QIODevice::ReadOnly) || !WritePrivately(folder + QStringLiteral("/odbc.ini"), sources.readAll()))
                return;
        } else {
            QFile::remove(folder + QStringLiteral("/odbc.ini"));
        }
        setenv("ODBCSYSINI", QFile::encodeName(folder).constData(), 1);
    });
}

}   // namespace odbc
