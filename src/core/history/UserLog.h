#pragma once
// Saved SQL logs: the editor's text saved under a name, indexed under LogContents/UserLog in
// option.xml (Item with Name and FileID) and kept as "Qorvane_ULog_<FileID>.txt".
#include <QDateTime>
#include <QList>
#include <QString>

struct UserLogEntry {
    QString name;
    QString fileId;
};

[[nodiscard]] QString UserLogPath(const QString& fileId);

// False (after telling the user with text "1007") when a log of that name exists. The text is
// written line by line, each line ending in CR LF, before the index is saved. Throws AppError
// when a file cannot be written.
bool SaveUserLog(const QString& name, const QString& sqlText, const QDateTime& now = QDateTime::currentDateTime());

// The text of a saved log as the editor had it (without the line end added after its last
// line). Throws AppError when the file cannot be read.
[[nodiscard]] QString ReadUserLog(const QString& fileId);

// Removes the log's index entry and its file (a missing file is no error).
void DeleteUserLog(const QString& name);

[[nodiscard]] QList<UserLogEntry> ListUserLogs();

