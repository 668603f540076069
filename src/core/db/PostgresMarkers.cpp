/*
 * Rewrites each "?" as $1, $2, ... in order of appearance, in a single pass that copies every
 * other character unchanged. A quote, a comment start or a dollar tag is copied whole in one step
 * by copyUntil, which also advances the shared index i, so a "?" inside such a construct is never
 * counted.
 */
#include "db/PostgresMarkers.h"

#include <algorithm>

namespace {
bool IsTagCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
}   // namespace

QString NumberedMarkers(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    int next = 1;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'?') {
            out += u'$' + QString::number(next++);
            ++i;
        } else if (c == u'\'' || c == u'"') {
            // A backslash escapes only in E'...' constants.
            const bool escapes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                                 && (i < 2 || !IsTagCharacter(sql[i - 2]));
            qsizetype j = i + 1;
            while (j < n) {
                // A backslash skips the character after it, so in E'it\'s ?' the escaped quote
                // does not end the constant; a doubled quote ('' or "") is passed over the same
                // way.
                if (escapes && sql[j] == u'\\') {
                    j += 2;
                } else if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c)
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            // An unclosed constant runs to the end of the text; the min keeps j in range after a
            // trailing backslash.
            copyUntil(std::min(j + 1, n));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            copyUntil(end < 0 ? n : end);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 0;
            qsizetype j = i;
            do {
                if (j + 1 < n && sql[j] == u'/' && sql[j + 1] == u'*') {
                    ++depth;
                    j += 2;
                } else if (j + 1 < n && sql[j] == u'*' && sql[j + 1] == u'/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            } while (depth > 0 && j < n);
            copyUntil(std::min(j, n));
        } else if (c == u'$' && (i == 0 || !IsTagCharacter(sql[i - 1]))) {
            qsizetype j = i + 1;
            // A tag is letters, digits and underscores and cannot start with a digit, so "$1" is
            // copied as plain text; "$$" or "$fn$" opens a constant that ends at the next
            // identical tag.
            while (j < n && IsTagCharacter(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype close = sql.indexOf(tag, j + 1);
                copyUntil(close < 0 ? n : close + tag.size());
            } else {
                copyUntil(i + 1);
            }
        } else {
            copyUntil(i + 1);
        }
    }
    return out;
}
