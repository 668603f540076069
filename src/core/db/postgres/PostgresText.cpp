#include "db/postgres/PostgresText.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {
bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Where the constant, quoted name or comment starting at `i` ends (one past it), or `i` when
// none starts there.
qsizetype SkipQuoted(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
        // A backslash escapes only in E'...' constants.
        const bool escapes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                             && (i < 2 || !IsWordCharacter(sql[i - 2]));
        qsizetype j = i + 1;
        while (j < n) {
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
        return std::min(j + 1, n);
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const qsizetype end = sql.indexOf(u'\n', i);
        return end < 0 ? n : end;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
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
        return std::min(j, n);
    }
    if (c == u'$' && (i == 0 || !IsWordCharacter(sql[i - 1]))) {
        qsizetype j = i + 1;
        while (j < n && IsWordCharacter(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
            ++j;
        if (j < n && sql[j] == u'$') {
            const QString tag = sql.mid(i, j - i + 1);
            const qsizetype close = sql.indexOf(tag, j + 1);
            return close < 0 ? n : close + tag.size();
        }
    }
    return i;
}
}   // namespace

QString NumberedMarkers(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    int next = 1;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] == u'?') {
            out += u'$' + QString::number(next++);
            ++i;
            continue;
        }
        const qsizetype end = std::max(SkipQuoted(sql, i), i + 1);
        out += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

QStringList SplitStatements(const QString& sql)
{
    QStringList statements;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto add = [&](qsizetype end) {
        const QString statement = sql.mid(start, end - start).trimmed();
        if (!statement.isEmpty())
            statements << statement;
    };
    while (i < n) {
        const qsizetype skipped = SkipQuoted(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (sql[i] == u';') {
            add(i);
            start = i + 1;
        }
        ++i;
    }
    add(n);
    return statements;
}

bool MayChangeClientEncoding(const QString& sql)
{
    // Constants count too: set_config('client_encoding', ...) names it in one.
    const QString lower = sql.toLower();
    if (lower.contains(QLatin1String("client_encoding")))
        return true;
    static const QRegularExpression names(QStringLiteral("\\b(set\\s+names|reset\\s+all)\\b"));
    return names.match(lower).hasMatch();
}
