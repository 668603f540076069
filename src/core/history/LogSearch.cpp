/*
 * Searches every day file of the automatic SQL log for a text, ignoring case, and returns the
 * newest statements first. DayFilesNewestFirst picks the files and orders them by the date in
 * their names. Each file is first tried with ScanOwnDayFile, which walks the text without building
 * a document and hands each item to a visitor. Entity references are decoded through DecodeText
 * only when an item holds an '&'. A file that scan refuses is parsed with ParseDayFileText
 * instead, and one that cannot be opened or parsed is counted as unreadable.
 */
#include "history/LogSearch.h"

#include "history/AutoLog.h"
#include "base/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QStringMatcher>
#include <algorithm>
#include <functional>
#include <vector>

namespace {
struct DayFile {
    QDate day;
    QString path;
};

QList<DayFile> DayFilesNewestFirst(const QString& folder)
{
    QList<DayFile> files;
    const QStringList names = QDir(folder).entryList({QStringLiteral("Qorvane_Log_*.xml")}, QDir::Files);
    for (const QString& name : names) {
        // Only names of exactly 24 characters, with a valid date in the eight after the
        // 12-character prefix, are kept. A set-aside Qorvane_Log_YYYYMMDD.unreadable-1.xml has the
        // date but is longer, so it is skipped.
        const QDate day = QDate::fromString(name.mid(12, 8), QStringLiteral("yyyyMMdd"));
        if (day.isValid() && name.size() == 24)
            files.append({day, folder + u'/' + name});
    }
    // Sorts by date, newest first. With one file per day, this is newest-first order across files.
    std::sort(files.begin(), files.end(), [](const DayFile& a, const DayFile& b) { return a.day > b.day; });
    return files;
}

// The character data of an item as this program writes it: markup escaped as &amp; &lt; &gt;,
// CR as &#13;; other references are decoded too.
QString DecodeText(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An '&' with no ';' anywhere after it is copied as it stands.
        const qsizetype semi = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        if (semi < 0) {
            out += text[i];
            continue;
        }
        const QStringView name = text.sliced(i + 1, semi - i - 1);
        char32_t c = 0;
        if (name == u"amp") c = '&';
        else if (name == u"lt") c = '<';
        else if (name == u"gt") c = '>';
        else if (name == u"quot") c = '"';
        else if (name == u"apos") c = '\'';
        else if (name.startsWith(u"#x")) c = name.sliced(2).toUInt(nullptr, 16);
        else if (name.startsWith(u'#')) c = name.sliced(1).toUInt();
        // Unknown names, &#0; and numbers that fail to parse all give 0, so the '&' is copied and
        // the rest follows as plain characters: "&foo;" stays as it is, while "&#13;" becomes CR.
        if (c == 0) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&c, 1);
        i = semi;
    }
    return out;
}

using ItemVisitor = std::function<void(QStringView time, QStringView text)>;

// Scans a day file in this program's own form: nothing but items between <Project> and
// </Project>, each with its Time alone, their text free of '<'. False for anything else (the
// caller then parses the bytes as XML, which also recovers a file cut off after an entry).
// Items are visited once the whole file has been checked, last first.
bool ScanOwnDayFile(const QString& file, const ItemVisitor& visit)
{
    static const QString kDeclaration = QStringLiteral("<?xml");
    static const QString kProject = QStringLiteral("<Project>");
    static const QString kOpen = QStringLiteral("<Item Time=\"");
    static const QString kClose = QStringLiteral("</Item>");
    static const QString kEnd = QStringLiteral("</Project>");
    if (!file.startsWith(kDeclaration))
        return false;
    const qsizetype project = file.indexOf(kProject);
    if (project < 0)
        return false;
    const QStringView all(file);
    const qsizetype size = all.size();
    qsizetype at = project + kProject.size();
    const auto skipSpace = [&] {
        while (at < size && (all[at] == u' ' || all[at] == u'\t' || all[at] == u'\r' || all[at] == u'\n'))
            ++at;
    };
    struct Item {
        QStringView time, text;
    };
    // Items are held back until </Project> and the end of the text have been checked. A file
    // refused halfway has then visited none, so the caller's XML fallback does not count its items
    // twice.
    std::vector<Item> items;
    while (true) {
        skipSpace();
        if (all.sliced(at).startsWith(kEnd)) {
            at += kEnd.size();
            skipSpace();
            // Anything but whitespace after </Project> refuses the file.
            if (at != size)
                return false;
            for (auto it = items.crbegin(); it != items.crend(); ++it)
                visit(it->time, it->text);
            return true;
        }
        if (!all.sliced(at).startsWith(kOpen))
            return false;
        const qsizetype timeStart = at + kOpen.size();
        const qsizetype timeEnd = all.indexOf(u'"', timeStart);
        // The two characters after the closing quote must exist before they are read.
        if (timeEnd < 0 || timeEnd + 2 >= size)
            return false;
        const QStringView time = all.sliced(timeStart, timeEnd - timeStart);
        if (all[timeEnd + 1] == u'/' && all[timeEnd + 2] == u'>') {   // an empty statement
            items.push_back({time, {}});
            at = timeEnd + 3;
            continue;
        }
        // Another attribute after Time, or a space before '>', refuses the file.
        if (all[timeEnd + 1] != u'>')
            return false;
        const qsizetype textStart = timeEnd + 2;
        const qsizetype close = all.indexOf(kClose, textStart);
        if (close < 0)
            return false;
        const QStringView text = all.sliced(textStart, close - textStart);
        // A nested element, comment or CDATA cannot be read as plain text here, so the file goes
        // to the XML parser.
        if (text.contains(u'<'))
            return false;
        items.push_back({time, text});
        at = close + kClose.size();
    }
}
}   // namespace

LogSearchResult SearchSqlLogIn(const QString& folder, const QString& needle, qsizetype limit)
{
    LogSearchResult result;
    if (needle.isEmpty())
        return result;
    const QStringMatcher matcher(needle, Qt::CaseInsensitive);
    QDate day;
    // `day` is captured by reference and set for each file before its items are visited. Every
    // match counts in `matched`, but `hits` stops at `limit`, so a limit of 0 gives only the
    // count.
    const auto consider = [&](QStringView time, const QString& text) {
        if (matcher.indexIn(text) < 0)
            return;
        ++result.matched;
        if (result.hits.size() < limit)
            result.hits.append({day, time.toString(), text});
    };
    for (const DayFile& file : DayFilesNewestFirst(folder)) {
        day = file.day;
        QFile f(file.path);
        if (!f.open(QIODevice::ReadOnly)) {
            ++result.unreadableFiles;
            continue;
        }
        const QByteArray bytes = f.readAll();
        // The views point into the temporary QString, which lives until ScanOwnDayFile returns, so
        // they are copied with toString before being kept. Text without '&' is matched as a view,
        // which skips DecodeText and a copy.
        const bool own = ScanOwnDayFile(QString::fromUtf8(bytes), [&](QStringView time, QStringView text) {
            if (!text.contains(u'&')) {
                if (matcher.indexIn(text) < 0)
                    return;
                ++result.matched;
                if (result.hits.size() < limit)
                    result.hits.append({day, time.toString(), text.toString()});
                return;
            }
            consider(time, DecodeText(text));
        });
        if (own)
            continue;
        const auto parsed = ParseDayFileText(bytes);
        if (!parsed) {
            ++result.unreadableFiles;
            continue;
        }
        // Goes backwards, like the scan, so items stay newest first within a day.
        for (auto it = parsed->crbegin(); it != parsed->crend(); ++it)
            consider(it->first, it->second);
    }
    return result;
}

LogSearchResult SearchSqlLog(const QString& needle, qsizetype limit)
{
    return SearchSqlLogIn(WorkFolder(), needle, limit);
}
