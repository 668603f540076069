#include "dataset/RecordWriter.h"

#include "lang/LanguageText.h"

#include <QRegularExpression>
#include <QStringList>

QString QuotedColumn(const WriteTarget& t, const FieldInfo& f)
{
    const QString name = f.baseColumn.isEmpty() ? f.column.name : f.baseColumn;
    if (t.quote.isEmpty())
        return name;
    QString inner = name;
    inner.replace(t.quote, t.quote + t.quote);
    return t.quote + inner + t.quote;
}

namespace {

QString Quoted(const WriteTarget& t, const FieldInfo& f)
{
    return QuotedColumn(t, f);
}

// "k1" = ? AND "k2" IS NULL ...
void AddConditions(const WriteTarget& t, const std::vector<FieldInfo>& fields, const std::vector<CellValue>& original,
                   const std::vector<int>& which, BoundStatement& s)
{
    QStringList parts;
    for (const int i : which) {
        const CellValue& v = original[std::size_t(i)];
        if (v.null) {
            parts << Quoted(t, fields[std::size_t(i)]) + QStringLiteral(" IS NULL");
        } else {
            parts << Quoted(t, fields[std::size_t(i)]) + QStringLiteral(" = ?");
            s.whereParameters.emplace_back(i, v);
        }
    }
    s.whereSql = parts.join(QStringLiteral(" AND "));
}

std::vector<int> KeyOf(const WriteTarget& t, const std::vector<FieldInfo>& fields)
{
    if (!t.keyFields.empty())
        return t.keyFields;
    std::vector<int> all;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].storage != Storage::Binary)
            all.push_back(int(i));
    return all;
}

}   // namespace

BoundStatement BuildUpdate(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                           const std::vector<CellValue>& original, const std::vector<std::pair<int, CellValue>>& changes)
{
    BoundStatement s;
    QStringList sets;
    std::vector<int> where = KeyOf(target, fields);
    for (const auto& [field, value] : changes) {
        sets << Quoted(target, fields[std::size_t(field)]) + QStringLiteral(" = ?");
        s.parameters.emplace_back(field, value);
        // The changed fields' old values guard against a change made by someone else meanwhile.
        if (std::find(where.begin(), where.end(), field) == where.end()
            && fields[std::size_t(field)].storage != Storage::Binary)
            where.push_back(field);
    }
    AddConditions(target, fields, original, where, s);
    s.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(target.quotedTable, sets.join(QStringLiteral(", ")), s.whereSql);
    s.parameters.insert(s.parameters.end(), s.whereParameters.begin(), s.whereParameters.end());
    return s;
}

BoundStatement BuildDelete(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                           const std::vector<CellValue>& original)
{
    BoundStatement s;
    AddConditions(target, fields, original, KeyOf(target, fields), s);
    s.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target.quotedTable, s.whereSql);
    s.parameters = s.whereParameters;
    return s;
}

BoundStatement BuildInsert(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                           const std::vector<std::pair<int, CellValue>>& values)
{
    BoundStatement s;
    QStringList names, marks;
    for (const auto& [field, value] : values) {
        names << Quoted(target, fields[std::size_t(field)]);
        marks << QStringLiteral("?");
        s.parameters.emplace_back(field, value);
    }
    s.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.quotedTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(target.quotedTable, names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    return s;
}

BoundStatement BuildConditions(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                               const std::vector<CellValue>& values, const std::vector<int>& which)
{
    BoundStatement s;
    AddConditions(target, fields, values, which, s);
    return s;
}

QString SingleTableOf(const QString& sql)
{
    // A name part: quoted ("" inside a "..." name, `` inside `...`, ]] inside [...]) or plain.
    static const QString part = QStringLiteral("(?:\"(?:[^\"]|\"\")+\"|`(?:[^`]|``)+`|\\[(?:[^\\]]|\\]\\])+\\]|[^\\s,;()\"`\\[.]+)");
    static const QRegularExpression plain(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+(%1(?:\\.%1)*)"
                       "(?:\\s+(?:as\\s+)?[A-Za-z_]\\w*)?"
                       "(?:\\s+(?:where|order\\s+by|limit)\\b(.*))?\\s*;?\\s*$")
            .arg(part),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = plain.match(sql);
    if (!m.hasMatch())
        return {};
    // Keywords that make it more than one table; quoted names are taken out first, so a name
    // such as "t union u" is not mistaken for one.
    static const QRegularExpression quotedNames(part.left(part.lastIndexOf(u'|')) + u')');
    QString outside = sql;
    outside.replace(quotedNames, QStringLiteral("q"));
    static const QRegularExpression multi(
        QStringLiteral("\\b(join|union|intersect|except|group\\s+by|having|distinct)\\b|\\(\\s*select\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (multi.match(outside).hasMatch())
        return {};
    static const QRegularExpression aliasWord(QStringLiteral("^(where|order|limit|join|inner|left|right|cross|full|natural)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The last part of the name, unquoted.
    static const QRegularExpression parts(part);
    QString last;
    for (auto it = parts.globalMatch(m.captured(2)); it.hasNext();)
        last = it.next().captured(0);
    if (last.size() >= 2) {
        const QChar open = last.front(), close = last.back();
        if ((open == u'"' && close == u'"') || (open == u'`' && close == u'`'))
            return last.mid(1, last.size() - 2).replace(QString(2, open), QString(open));
        if (open == u'[' && close == u']')
            return last.mid(1, last.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
    }
    if (aliasWord.match(last).hasMatch())
        return {};
    return last;
}
