/*
 * Builds parameterised UPDATE, DELETE and INSERT statements for one table from a row's field
 * descriptions, its original values and its changes. It also decides whether a SELECT reads a
 * single table that such statements could target. Columns are named by baseColumn when it is
 * known, quoted with the target's quote string. Each value is bound as a pair of field index and
 * value, in the order its "?" appears. Rows are located by the key fields or, without keys, by
 * every non-binary field, each compared with its original value.
 */
#include "dataset/RecordWriter.h"

#include "lang/LanguageText.h"

#include <QRegularExpression>
#include <QStringList>

QString QuotedColumn(const WriteTarget& t, const FieldInfo& f)
{
    // When the base column is empty, the result column's name is used instead.
    const QString name = f.baseColumn.isEmpty() ? f.column.name : f.baseColumn;
    if (t.quote.isEmpty())
        return name;
    QString inner = name;
    // The quote string is doubled inside the name. With quote " the name a"b becomes "a""b". An
    // empty quote string leaves names unquoted.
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
        // A NULL original becomes IS NULL and binds no parameter, so whereParameters stays in step
        // with the "?" marks.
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
    // Without key fields every column except binary ones is used.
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
        // SET parameters are added first and the WHERE parameters are appended afterwards, which
        // matches the order of the "?" marks in UPDATE … SET … WHERE ….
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
    // With no values, the statement uses DEFAULT VALUES instead of an empty column list.
    s.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.quotedTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(target.quotedTable, names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    return s;
}

BoundStatement BuildConditions(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                               const std::vector<CellValue>& values, const std::vector<int>& which)
{
    // Only whereSql and whereParameters are filled; sql stays empty.
    BoundStatement s;
    AddConditions(target, fields, values, which, s);
    return s;
}

// Returns the last part of the table name, unquoted, when the statement is one SELECT over one
// table; otherwise it returns an empty string. For example, "SELECT a FROM s.t x WHERE a = 1"
// gives "t".
QString SingleTableOf(const QString& sql, SqlDialect dialect)
{
    struct Code {
        SqlTokenKind kind;
        QStringView text;
        [[nodiscard]] bool is(const char16_t* word) const
        {
            return kind == SqlTokenKind::Word && text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
        }
    };
    std::vector<Code> t;
    SqlLexer lexer(sql, dialect);
    SqlToken token;
    while (lexer.next(token))
        if (token.isCode())
            t.push_back({token.kind, token.text(sql)});
    // One trailing semicolon is dropped. Any other semicolon means more than one statement, and
    // the result is empty.
    if (!t.empty() && t.back().kind == SqlTokenKind::Semicolon)
        t.pop_back();
    if (t.empty() || !t.front().is(u"SELECT"))
        return {};
    // More than one table: joins, set operations, grouping, sub-selects.
    std::size_t from = 0;
    int depth = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const Code& c = t[i];
        if (c.kind == SqlTokenKind::OpenParen) {
            ++depth;
            // An opening parenthesis followed by SELECT marks a sub-select.
            if (i + 1 < t.size() && t[i + 1].is(u"SELECT"))
                return {};
        } else if (c.kind == SqlTokenKind::CloseParen) {
            --depth;
        } else if (c.kind == SqlTokenKind::Semicolon) {
            return {};
        } else if (c.is(u"JOIN") || c.is(u"UNION") || c.is(u"INTERSECT") || c.is(u"EXCEPT") || c.is(u"HAVING")
                   || c.is(u"DISTINCT") || (c.is(u"GROUP") && i + 1 < t.size() && t[i + 1].is(u"BY"))) {
            return {};
        } else if (depth == 0 && from == 0 && c.is(u"FROM")) {
            from = i;
        }
    }
    // A FROM at index 0 or 1 leaves nothing between SELECT and FROM.
    if (from < 2)
        return {};
    const auto isName = [](const Code& c) { return c.kind == SqlTokenKind::Word || c.kind == SqlTokenKind::QuotedIdentifier; };
    std::size_t i = from + 1;
    if (i >= t.size() || !isName(t[i]))
        return {};
    QStringView last = t[i++].text;
    // A dotted name keeps its last part, so db.schema.tbl gives tbl.
    while (i + 1 < t.size() && t[i].kind == SqlTokenKind::Dot && isName(t[i + 1])) {
        last = t[i + 1].text;
        i += 2;
    }
    const auto isClause = [](const Code& c) {
        return c.is(u"WHERE") || c.is(u"ORDER") || c.is(u"LIMIT") || c.is(u"JOIN") || c.is(u"INNER") || c.is(u"LEFT")
               || c.is(u"RIGHT") || c.is(u"CROSS") || c.is(u"FULL") || c.is(u"NATURAL");
    };
    // An alias, with or without AS.
    if (i < t.size() && t[i].is(u"AS"))
        ++i;
    // One bare word that is not a clause keyword is skipped as the alias, so in "FROM t x WHERE"
    // the x is skipped.
    if (i < t.size() && t[i].kind == SqlTokenKind::Word && !isClause(t[i]))
        ++i;
    // Then the end or one of the clauses a single table may have.
    if (i < t.size() && !(t[i].is(u"WHERE") || t[i].is(u"LIMIT") || (t[i].is(u"ORDER") && i + 1 < t.size() && t[i + 1].is(u"BY"))))
        return {};
    // An unquoted table name that is itself a clause keyword is rejected. A quoted one that starts
    // with ", ` or [ is kept.
    if (last.front() != u'"' && last.front() != u'`' && last.front() != u'['
        && (isClause({SqlTokenKind::Word, last})))
        return {};
    return UnquotedName(last);
}
