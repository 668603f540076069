#pragma once
// The automatic SQL log: one XML file per day ("Qorvane_Log_YYYYMMDD.xml" in the working
// folder, root Project, one Item per statement with its Time) and an index of years, months
// and days under LogContents/AutoLog in option.xml.
//
// Appending costs the same whatever the size of the day file: a file this program wrote gets
// the new item inserted before its closing tag; any other file is parsed and rewritten. A day
// file that cannot be parsed is kept under a new name and a new day file is started.
#include <QDateTime>
#include <QString>
#include <functional>

// `when` decides the day; the clock decides the Time attribute. Throws AppError when a file
// cannot be written.
void AppendAutoLog(const QString& sqlText, const QDateTime& when);

[[nodiscard]] QString DayFilePath(const QDate& day);

// Replaces the clock that gives the Time attribute (tests); an empty function restores it.
void SetAutoLogClock(std::function<QTime()> clock);
