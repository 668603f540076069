/*
 * Checks whether a path names a readable SQLite file and builds the connection string that opens
 * it without creating a file. SqliteFileProblem returns interface-language text, or an empty
 * string when nothing is wrong. SqliteFileConnectionString only formats the path and does not
 * touch the disk.
 */
#include "db/sqlite/SqliteFile.h"

#include "lang/LanguageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SqliteFileProblem(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return OwnText("%1 does not exist.", "%1 不存在。").arg(shown);
    if (info.isDir())
        return OwnText("%1 is a folder, not a database file.", "%1 是文件夹，不是数据库文件。").arg(shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OwnText("%1 cannot be read: %2", "无法读取 %1：%2").arg(shown, file.errorString());
    // Every SQLite 3 database begins with this header; an empty file is an empty database.
    static const QByteArray header("SQLite format 3\0", 16);
    const QByteArray start = file.read(header.size());
    // A zero-byte file reads nothing and passes. A file shorter than the 16 header bytes reads
    // fewer bytes and fails the comparison.
    if (!start.isEmpty() && start != header)
        return OwnText("%1 is not an SQLite database (it does not begin as one). Nothing was opened or changed.",
                       "%1 不是 SQLite 数据库（文件开头不符）。没有打开或修改任何内容。")
            .arg(shown);
    return {};
}

QString SqliteFileConnectionString(const QString& path)
{
    QString file = QFileInfo(path).absoluteFilePath();
    // Braces keep a path with ";", "{", "}" or outer blanks in one value, with "}" doubled:
    // "C:\a;b}.db" becomes "{C:\a;b}}.db}".
    if (file.contains(u';') || file.contains(u'{') || file.contains(u'}') || file.trimmed() != file)
        file = u'{' + QString(file).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
    return QStringLiteral("Driver=SQLite3;Database=") + file + QStringLiteral(";NoCreat=1");
}
