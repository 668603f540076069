#pragma once
// The automatic SQL log: one XML file per day ("Qorvane_Log_YYYYMMDD.xml" in the working
// folder, root Project, one Item per statement with its Time) and an index of years, months
// and days under LogContents/AutoLog in option.xml.
//
// Appending costs the same whatever the size of the day file: a file this process last wrote,
// unchanged since, gets the new item inserted before its closing tag. Any other file is read
// whole first (once): one this program wrote gets the item in place, a foreign one is rewritten.
// An append that fails (a full disk) leaves the file as it was. A day file cut off after its last
// whole entry keeps those entries; one that cannot be read at all (a character XML cannot carry,
// broken markup) is kept under a new name, with a message, and a new day file takes the appends.
// option.xml is written only when a new day enters its index.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// `when` decides the day; the clock decides the Time attribute. Throws AppError when a file
// cannot be written. Returns a message for the user when the day file could not be read and was
// set aside; empty otherwise.
QString AppendAutoLog(const QString& sqlText, const QDateTime& when);

[[nodiscard]] QString DayFilePath(const QDate& day);

// The Time and text of every entry of a day file (up to its last whole entry); none when the
// file does not exist. Throws AppError when it cannot be read.
[[nodiscard]] QList<QPair<QString, QString>> ReadDayFile(const QString& path);
// The same for the bytes of a day file; nullopt when they cannot be read as one.
[[nodiscard]] std::optional<QList<QPair<QString, QString>>> ParseDayFileText(const QByteArray& bytes);

// The bytes of a day file holding these (Time, text) entries, in the form AppendAutoLog writes.
[[nodiscard]] QByteArray DayFileBytes(const QList<QPair<QString, QString>>& items);

// Replaces the clock that gives the Time attribute (tests); an empty function restores it.
void SetAutoLogClock(std::function<QTime()> clock);
