/*
 * Reads a cell's value from a file, refusing files above a size limit, and writes a value to a
 * file through QSaveFile so that a failed write does not replace the existing file.
 */
#include "viewer/CellFile.h"

#include "base/AppError.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

QByteArray ReadCellFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(OwnText("%1 could not be read: %2", "无法读取 %1：%2").arg(path, file.errorString()));
    // The size is checked before readAll, so a file over the limit is never loaded. Both numbers
    // are shown with English group separators, for example 20,000,000.
    if (file.size() > maxBytes)
        throw AppError(OwnText("%1 holds %2 bytes, more than a value may (%3 bytes, the fetch memory budget).",
                               "%1 有 %2 字节，超过一个值允许的大小（%3 字节，即读取内存预算）。")
                           .arg(path, QLocale(QLocale::English).toString(file.size()), QLocale(QLocale::English).toString(maxBytes)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        throw AppError(OwnText("%1 could not be read: %2", "无法读取 %1：%2").arg(path, file.errorString()));
    return bytes;
}

void WriteCellFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves the
    // old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(OwnText("%1 could not be written: %2", "无法写入 %1：%2").arg(path, file.errorString()));
}
