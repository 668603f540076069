/*
 * Keeps named SQL texts the user saves. Each text goes to its own file in the working folder,
 * named by a timestamp id. LogContents/UserLog in the configuration document holds one Item per
 * log, with its Name and FileID. Saving and deleting change both the file and the document;
 * listing reads only the document, and reading only the file.
 */
#include "history/UserLog.h"

#include "base/AppError.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {
ConfigPath UserLogElement()
{
    return ConfigPath().step(QStringLiteral("LogContents")).step(QStringLiteral("UserLog"));
}

ConfigPath UserLogItem(const QString& name)
{
    return UserLogElement().step(QStringLiteral("Item"), name);
}

QByteArray LinesWithCrLf(const QString& text)
{
    // Empty text gives an empty file, which ReadUserLog reads back as empty.
    if (text.isEmpty())
        return {};
    QString normal = text;
    // CRLF and lone CR both become LF first, so every line end is written as CRLF.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    // A trailing line end leaves an empty last piece, and dropping it stops a blank line being
    // added: "a\nb\n" is written as "a\r\nb\r\n" and read back as "a\r\nb".
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}
}   // namespace

QString UserLogPath(const QString& fileId)
{
    return WorkFolder() + QStringLiteral("/Qorvane_ULog_") + fileId + QStringLiteral(".txt");
}

bool SaveUserLog(const QString& name, const QString& sqlText, const QDateTime& now)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    if (!doc.hasRoot())
        throw AppError(OwnText("The configuration file cannot be read; the log was not saved.",
                               "无法读取配置文件，日志未保存。"));
    // A name already in use shows a message and returns false, with nothing written.
    if (!doc.select(UserLogItem(name)).isNull()) {
        ShowInfo(GetLanguageText(QStringLiteral("1007"), QStringLiteral("当前连接名称已经存在！")));
        return false;
    }
    QDomElement userLog = doc.select(UserLogElement());
    // LogContents and UserLog are created only in the loaded copy; nothing is saved before the
    // file is written.
    if (userLog.isNull()) {
        QDomElement contents = doc.select(ConfigPath().step(QStringLiteral("LogContents")));
        if (contents.isNull()) {
            contents = doc.dom().createElement(QStringLiteral("LogContents"));
            doc.root().appendChild(contents);
        }
        userLog = doc.dom().createElement(QStringLiteral("UserLog"));
        contents.appendChild(userLog);
    }
    // One second resolution: a second save within the same second takes the next free second
    // instead of replacing the other log's file.
    QDateTime stamp = now;
    QString fileId = stamp.toString(QStringLiteral("yyyyMMddhhmmss"));
    // An id ending 120000 that is taken becomes 120001, then 120002, and so on until no file has
    // it.
    while (QFile::exists(UserLogPath(fileId))) {
        stamp = stamp.addSecs(1);
        fileId = stamp.toString(QStringLiteral("yyyyMMddhhmmss"));
    }
    QDomElement item = doc.dom().createElement(QStringLiteral("Item"));
    userLog.appendChild(item);
    item.setAttribute(QStringLiteral("Name"), name);
    item.setAttribute(QStringLiteral("FileID"), fileId);

    // The document is saved only after the file is committed, so when opening throws, the new Item
    // never reaches the saved configuration.
    QSaveFile file(UserLogPath(fileId));
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(CannotWriteText(UserLogPath(fileId), file.errorString()));
    file.write(LinesWithCrLf(sqlText));
    CommitAtomically(file, UserLogPath(fileId));
    doc.save();
    return true;
}

QString ReadUserLog(const QString& fileId)
{
    const QString path = UserLogPath(fileId);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(OwnText("Cannot read %1: %2", "无法读取 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    // Removes the one CRLF that LinesWithCrLf put after the last line.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

void DeleteUserLog(const QString& name)
{
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement item = doc.select(UserLogItem(name));
    // An unknown name changes nothing and saves nothing.
    if (item.isNull())
        return;
    QFile::remove(UserLogPath(item.attribute(QStringLiteral("FileID"))));
    item.parentNode().removeChild(item);
    doc.save();
}

QList<UserLogEntry> ListUserLogs()
{
    QList<UserLogEntry> logs;
    const QDomElement userLog = ConfigDocument::load().select(UserLogElement());
    // Takes every child element in document order, whatever its tag, and gives none when UserLog
    // is missing.
    for (QDomElement e = userLog.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        logs.append({e.attribute(QStringLiteral("Name")), e.attribute(QStringLiteral("FileID"))});
    return logs;
}

