#include "guard/StatementClassifier.h"

#include "lang/LanguageText.h"

#include <QRegularExpression>
#include <QSet>

namespace {
enum class TokenType { Word, Open, Close, Semicolon, Other };

struct Token {
    TokenType type;
    QString word;          // upper case, for words
    QChar symbol;          // the character, for the others
};

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where the constant, quoted name or comment starting at `i` ends (one past it), or `i` when
// none starts there. A backslash escapes only in E'...' constants; elsewhere quotes are doubled.
qsizetype SkipQuoted(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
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
    if (c == u'[') {
        const qsizetype close = sql.indexOf(u']', i + 1);
        return close < 0 ? n : close + 1;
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
        while (j < n && IsWordCharacter(sql[j]) && sql[j] != u'$' && !(j == i + 1 && sql[j].isDigit()))
            ++j;
        if (j < n && sql[j] == u'$') {
            const QString tag = sql.mid(i, j - i + 1);
            const qsizetype close = sql.indexOf(tag, j + 1);
            return close < 0 ? n : close + tag.size();
        }
    }
    return i;
}

QList<Token> Tokens(const QString& sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (const qsizetype skipped = SkipQuoted(sql, i); skipped != i) {
            const bool comment = c == u'-' || c == u'/';
            if (!comment)
                tokens.push_back({TokenType::Other, {}, c});
            i = skipped;
            continue;
        }
        if (IsWordCharacter(c)) {
            qsizetype j = i;
            while (j < n && IsWordCharacter(sql[j]))
                ++j;
            tokens.push_back({TokenType::Word, sql.mid(i, j - i).toUpper(), {}});
            i = j;
            continue;
        }
        const TokenType type = c == u'(' ? TokenType::Open
                               : c == u')' ? TokenType::Close
                               : c == u';' ? TokenType::Semicolon
                                           : TokenType::Other;
        tokens.push_back({type, {}, c});
        ++i;
    }
    return tokens;
}

bool IsWord(const QList<Token>& t, qsizetype i, const char* word)
{
    return i >= 0 && i < t.size() && t[i].type == TokenType::Word && t[i].word == QLatin1String(word);
}

// Past a parenthesised group starting at `i` (an Open token): the index after its Close.
qsizetype SkipGroup(const QList<Token>& t, qsizetype i)
{
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].type == TokenType::Open)
            ++depth;
        else if (t[i].type == TokenType::Close && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// The index of the main statement's first keyword after a WITH clause starting at `i`
// ("WITH [RECURSIVE] name [(columns)] AS [[NOT] MATERIALIZED] (...) [, ...]").
qsizetype SkipWith(const QList<Token>& t, qsizetype i)
{
    ++i;
    if (IsWord(t, i, "RECURSIVE"))
        ++i;
    while (i < t.size()) {
        ++i;   // the name
        if (i < t.size() && t[i].type == TokenType::Open)
            i = SkipGroup(t, i);
        if (IsWord(t, i, "AS"))
            ++i;
        if (IsWord(t, i, "NOT"))
            ++i;
        if (IsWord(t, i, "MATERIALIZED"))
            ++i;
        if (i < t.size() && t[i].type == TokenType::Open)
            i = SkipGroup(t, i);
        if (i < t.size() && t[i].type == TokenType::Other && t[i].symbol == u',') {
            // A comma goes on to the next name.
            ++i;
            continue;
        }
        break;
    }
    return i;
}

bool IsWordIn(const QList<Token>& t, qsizetype i, const QSet<QString>& words)
{
    return i < t.size() && t[i].type == TokenType::Word && words.contains(t[i].word);
}

bool HasTopLevelWord(const QList<Token>& t, qsizetype from, const char* word)
{
    int depth = 0;
    for (qsizetype i = from; i < t.size(); ++i) {
        if (t[i].type == TokenType::Open)
            ++depth;
        else if (t[i].type == TokenType::Close)
            --depth;
        else if (depth == 0 && IsWord(t, i, word))
            return true;
    }
    return false;
}

// A statement that changes data inside a group: "(INSERT", "(UPDATE", "(DELETE", "(MERGE" (a
// data-changing WITH part, a subquery of a procedure call).
bool ChangesDataInGroups(const QList<Token>& t)
{
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t[i].type == TokenType::Open
            && (IsWord(t, i + 1, "INSERT") || IsWord(t, i + 1, "UPDATE") || IsWord(t, i + 1, "DELETE")
                || IsWord(t, i + 1, "MERGE")))
            return true;
    return false;
}

bool AsksReadWrite(const QList<Token>& t, qsizetype first)
{
    const QString& k = t[first].word;
    const bool transactionSetting = k == u"SET" || k == u"BEGIN" || k == u"START" || k == u"PRAGMA";
    if (!transactionSetting)
        return false;
    for (qsizetype i = first; i + 1 < t.size(); ++i)
        if (IsWord(t, i, "READ") && IsWord(t, i + 1, "WRITE"))
            return true;
    // SET default_transaction_read_only / transaction_read_only / tx_read_only = off | 0 | false,
    // PRAGMA query_only = 0.
    for (qsizetype i = first; i < t.size(); ++i) {
        if (t[i].type != TokenType::Word
            || !(t[i].word.endsWith(QLatin1String("READ_ONLY")) || t[i].word == QLatin1String("QUERY_ONLY")))
            continue;
        for (qsizetype j = i + 1; j < t.size(); ++j)
            if (t[j].type == TokenType::Word)
                return t[j].word == u"OFF" || t[j].word == u"0" || t[j].word == u"FALSE" || t[j].word == u"DEFAULT";
        return false;
    }
    return false;
}

const QSet<QString>& WritingKeywords()
{
    static const QSet<QString> words = {
        QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
        QStringLiteral("REPLACE"), QStringLiteral("UPSERT"),   QStringLiteral("CREATE"),  QStringLiteral("DROP"),
        QStringLiteral("ALTER"),   QStringLiteral("TRUNCATE"), QStringLiteral("RENAME"),  QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),  QStringLiteral("COMMENT"),  QStringLiteral("COPY"),    QStringLiteral("LOAD"),
        QStringLiteral("CALL"),    QStringLiteral("EXEC"),     QStringLiteral("EXECUTE"), QStringLiteral("DO"),
        QStringLiteral("VACUUM"),  QStringLiteral("REINDEX"),  QStringLiteral("CLUSTER"), QStringLiteral("REFRESH"),
        QStringLiteral("ATTACH"),  QStringLiteral("DETACH"),   QStringLiteral("LOCK"),    QStringLiteral("IMPORT"),
        QStringLiteral("SECURITY"), QStringLiteral("REASSIGN"), QStringLiteral("OPTIMIZE"), QStringLiteral("REPAIR"),
    };
    return words;
}

// Where the statement that EXPLAIN ANALYZE (PostgreSQL, also "EXPLAIN (ANALYZE ...)") or
// MariaDB's "ANALYZE <statement>" runs begins; -1 when the statement at `first` runs no other.
qsizetype ExplainedAndRun(const QList<Token>& t, qsizetype first)
{
    static const QSet<QString> starts = {
        QStringLiteral("SELECT"), QStringLiteral("INSERT"),  QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),  QStringLiteral("REPLACE"), QStringLiteral("WITH"),   QStringLiteral("CREATE"),
        QStringLiteral("EXECUTE"), QStringLiteral("VALUES"), QStringLiteral("TABLE"),  QStringLiteral("DECLARE"),
    };
    const QString& k = t[first].word;
    if (k == u"ANALYZE" || k == u"ANALYSE")
        return IsWordIn(t, first + 1, starts) ? first + 1 : -1;
    if (k != u"EXPLAIN")
        return -1;
    bool runs = false;
    for (qsizetype i = first + 1; i < t.size(); ++i) {
        if (IsWordIn(t, i, starts))
            return runs ? i : -1;
        runs = runs || IsWord(t, i, "ANALYZE") || IsWord(t, i, "ANALYSE");
    }
    return -1;
}

ClassifiedStatement ClassifyFrom(const QList<Token>& t, qsizetype first, const QString& text);

ClassifiedStatement Classify(const QString& text)
{
    const QList<Token> t = Tokens(text);
    return ClassifyFrom(t, 0, text);
}

ClassifiedStatement ClassifyFrom(const QList<Token>& t, qsizetype first, const QString& text)
{
    ClassifiedStatement s;
    s.text = text;
    // Opening parentheses of a query in parentheses.
    while (first < t.size() && t[first].type == TokenType::Open)
        ++first;
    if (IsWord(t, first, "WITH"))
        first = SkipWith(t, first);
    if (first >= t.size() || t[first].type != TokenType::Word)
        return s;
    s.keyword = t[first].word;
    const QString& k = s.keyword;
    // A statement that is explained by running it does what it does.
    if (const qsizetype inner = ExplainedAndRun(t, first); inner >= 0) {
        const ClassifiedStatement run = ClassifyFrom(t, inner, text);
        s.writes = run.writes;
        s.protectedKind = run.protectedKind;
        return s;
    }
    if (k == u"UPDATE" && !HasTopLevelWord(t, first + 1, "WHERE"))
        s.protectedKind = ProtectedKind::UpdateWithoutWhere;
    else if (k == u"DELETE" && !HasTopLevelWord(t, first + 1, "WHERE"))
        s.protectedKind = ProtectedKind::DeleteWithoutWhere;
    else if (k == u"DROP")
        s.protectedKind = ProtectedKind::Drop;
    else if (k == u"TRUNCATE")
        s.protectedKind = ProtectedKind::Truncate;
    else if (k == u"ALTER")
        s.protectedKind = ProtectedKind::Alter;
    s.asksReadWrite = AsksReadWrite(t, first);
    s.writes = WritingKeywords().contains(k) || ChangesDataInGroups(t)
               // SELECT ... INTO a new table (not MySQL's INTO @variable, which only sets a variable)
               || (k == u"SELECT" && HasTopLevelWord(t, first + 1, "INTO")
                   && !text.contains(QRegularExpression(QStringLiteral("\\bINTO\\s+@"),
                                                        QRegularExpression::CaseInsensitiveOption)))
               // PRAGMA name = value
               || (k == u"PRAGMA" && text.contains(u'='));
    return s;
}
}   // namespace

QString ProtectedKindKey(ProtectedKind kind)
{
    switch (kind) {
    case ProtectedKind::UpdateWithoutWhere: return QStringLiteral("update-without-where");
    case ProtectedKind::DeleteWithoutWhere: return QStringLiteral("delete-without-where");
    case ProtectedKind::Drop: return QStringLiteral("drop");
    case ProtectedKind::Truncate: return QStringLiteral("truncate");
    case ProtectedKind::Alter: return QStringLiteral("alter");
    case ProtectedKind::None: break;
    }
    return {};
}

ProtectedKind ProtectedKindFromKey(const QString& key)
{
    for (const ProtectedKind kind : kProtectedKinds)
        if (ProtectedKindKey(kind) == key)
            return kind;
    return ProtectedKind::None;
}

QString ProtectedKindText(ProtectedKind kind)
{
    switch (kind) {
    case ProtectedKind::UpdateWithoutWhere: return OwnText("UPDATE without WHERE", "不带 WHERE 的 UPDATE");
    case ProtectedKind::DeleteWithoutWhere: return OwnText("DELETE without WHERE", "不带 WHERE 的 DELETE");
    case ProtectedKind::Drop: return QStringLiteral("DROP");
    case ProtectedKind::Truncate: return QStringLiteral("TRUNCATE");
    case ProtectedKind::Alter: return QStringLiteral("ALTER");
    case ProtectedKind::None: break;
    }
    return {};
}

QList<ClassifiedStatement> ClassifyScript(const QString& sql)
{
    QList<ClassifiedStatement> statements;
    const qsizetype n = sql.size();
    qsizetype start = 0;
    qsizetype i = 0;
    const auto add = [&](qsizetype end) {
        const QString text = sql.mid(start, end - start).trimmed();
        if (!text.isEmpty()) {
            ClassifiedStatement s = Classify(text);
            if (!s.keyword.isEmpty() || !Tokens(text).isEmpty())
                statements << s;
        }
    };
    while (i < n) {
        if (const qsizetype skipped = SkipQuoted(sql, i); skipped != i) {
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

QList<ClassifiedStatement> ProtectedStatementsOf(const QString& sql, const QStringList& kindKeys)
{
    QList<ClassifiedStatement> asked;
    for (ClassifiedStatement& s : ClassifyScript(sql))
        if (s.protectedKind != ProtectedKind::None && kindKeys.contains(ProtectedKindKey(s.protectedKind)))
            asked << std::move(s);
    return asked;
}

QString ProtectionQuestion(const QString& connectionName, const QString& sql, const QStringList& kindKeys)
{
    const QList<ClassifiedStatement> asked = ProtectedStatementsOf(sql, kindKeys);
    if (asked.isEmpty())
        return {};
    QString list;
    constexpr int kListed = 10;
    for (qsizetype i = 0; i < asked.size() && i < kListed; ++i) {
        QString text = asked[i].text.simplified();
        if (text.size() > 120)
            text = text.left(119) + u'…';
        list += QStringLiteral("\n• %1: %2").arg(ProtectedKindText(asked[i].protectedKind), text);
    }
    if (asked.size() > kListed)
        list += u'\n' + OwnText("… and %1 more", "……另有 %1 条").arg(asked.size() - kListed);
    return OwnText("\"%1\" is a protected connection. The script holds:%2\n\nRun the whole script? (No runs none of it.)",
                   "“%1”是受保护的连接。脚本中含有：%2\n\n执行整个脚本吗？（取消则一条也不执行。）")
        .arg(connectionName, list);
}
