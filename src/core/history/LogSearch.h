#pragma once
// Searching the whole automatic SQL log: every day file in the working folder, read straight
// from disk each time (the day files are the only record, so there is no index to go stale).
// Files this program wrote are scanned without building a document; any other day file is
// parsed as XML; one that cannot be read is counted and passed over.
#include <QDate>
#include <QList>
#include <QString>

struct LoggedStatement {
    QDate day;
    QString time;   // hh:mm:ss as logged
    QString text;   // the statement exactly as logged
};

struct LogSearchResult {
    QList<LoggedStatement> hits;   // newest first, at most the limit asked for
    qsizetype matched = 0;         // every match, also those past the limit
    int unreadableFiles = 0;
};

// The logged statements whose text contains `needle`, ignoring case; an empty needle matches
// nothing.
[[nodiscard]] LogSearchResult SearchSqlLog(const QString& needle, qsizetype limit = 1000);
// The same over the day files of `folder` (Qorvane_Log_YYYYMMDD.xml).
[[nodiscard]] LogSearchResult SearchSqlLogIn(const QString& folder, const QString& needle, qsizetype limit = 1000);
