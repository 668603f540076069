#include "guard/StatementClassifier.h"

#include "lang/LanguageText.h"
#include "sql/SqlStatements.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// A token that is code: blanks, comments and MariaDB's executable-comment marks are left out
// (what such a comment holds is code and is kept).
struct Code {
    SqlTokenKind kind;
    QString word;   // upper case, for words
    QStringView text;
};
using Codes = std::vector<Code>;

Codes CodeOf(QStringView text, SqlDialect dialect)
{
    Codes codes;
    SqlLexer lexer(text, dialect);
    SqlToken t;
    while (lexer.next(t)) {
        if (!t.isCode() || t.kind == SqlTokenKind::ExecutableCommentOpen || t.kind == SqlTokenKind::ExecutableCommentClose)
            continue;
        const QStringView tokenText = t.text(text);
        codes.push_back({t.kind, t.kind == SqlTokenKind::Word ? tokenText.toString().toUpper() : QString(), tokenText});
    }
    return codes;
}

bool IsWord(const Codes& t, qsizetype i, const char* word)
{
    return i >= 0 && i < qsizetype(t.size()) && t[std::size_t(i)].kind == SqlTokenKind::Word
           && t[std::size_t(i)].word == QLatin1String(word);
}

bool IsKind(const Codes& t, qsizetype i, SqlTokenKind kind)
{
    return i >= 0 && i < qsizetype(t.size()) && t[std::size_t(i)].kind == kind;
}

bool IsWordIn(const Codes& t, qsizetype i, const QSet<QString>& words)
{
    return IsKind(t, i, SqlTokenKind::Word) && words.contains(t[std::size_t(i)].word);
}

// Past a parenthesised group starting at `i` (an open parenthesis): the index after its close.
qsizetype SkipGroup(const Codes& t, qsizetype i)
{
    int depth = 0;
    for (; i < qsizetype(t.size()); ++i) {
        if (t[std::size_t(i)].kind == SqlTokenKind::OpenParen)
            ++depth;
        else if (t[std::size_t(i)].kind == SqlTokenKind::CloseParen && --depth == 0)
            return i + 1;
    }
    return qsizetype(t.size());
}

bool HasTopLevelWord(const Codes& t, qsizetype from, qsizetype to, const char* word)
{
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (t[std::size_t(i)].kind == SqlTokenKind::OpenParen)
            ++depth;
        else if (t[std::size_t(i)].kind == SqlTokenKind::CloseParen)
            --depth;
        else if (depth == 0 && IsWord(t, i, word))
            return true;
    }
    return false;
}

const QSet<QString>& WritingKeywords()
{
    static const QSet<QString> words = {
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),   QStringLiteral("MERGE"),
        QStringLiteral("REPLACE"),  QStringLiteral("UPSERT"),    QStringLiteral("CREATE"),   QStringLiteral("DROP"),
        QStringLiteral("ALTER"),    QStringLiteral("TRUNCATE"),  QStringLiteral("RENAME"),   QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),   QStringLiteral("COMMENT"),   QStringLiteral("LOAD"),     QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"),  QStringLiteral("CLUSTER"),   QStringLiteral("REFRESH"),  QStringLiteral("ATTACH"),
        QStringLiteral("DETACH"),   QStringLiteral("LOCK"),      QStringLiteral("IMPORT"),   QStringLiteral("SECURITY"),
        QStringLiteral("REASSIGN"), QStringLiteral("OPTIMIZE"),  QStringLiteral("REPAIR"),   QStringLiteral("FLUSH"),
        QStringLiteral("INSTALL"),  QStringLiteral("UNINSTALL"), QStringLiteral("PURGE"),    QStringLiteral("KILL"),
        QStringLiteral("SHUTDOWN"), QStringLiteral("CHECKPOINT"), QStringLiteral("DENY"),    QStringLiteral("BULK"),
        QStringLiteral("HANDLER"),
    };
    return words;
}

// Statements whose effect is not in their text: a block of procedural code, a procedure call, a
// prepared statement run by name or a string run as a statement.
const QSet<QString>& OpaqueKeywords()
{
    static const QSet<QString> words = {QStringLiteral("DO"), QStringLiteral("CALL"), QStringLiteral("EXEC"),
                                        QStringLiteral("EXECUTE")};
    return words;
}

// The words that, anywhere in a text, begin a statement that changes something: for databases
// whose batches need no ";" between statements (SQL Server, other ODBC databases), where the
// first keyword alone does not tell.
bool WritesAnywhere(const Codes& t)
{
    static const QSet<QString> verbs = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"),   QStringLiteral("DELETE"), QStringLiteral("MERGE"),
        QStringLiteral("CREATE"), QStringLiteral("DROP"),     QStringLiteral("ALTER"),  QStringLiteral("TRUNCATE"),
        QStringLiteral("GRANT"),  QStringLiteral("REVOKE"),   QStringLiteral("DENY"),   QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"), QStringLiteral("BULK"),
    };
    static const QSet<QString> notAStatement = {QStringLiteral("FOR"), QStringLiteral("ON"), QStringLiteral("OF"),
                                                QStringLiteral("BEFORE"), QStringLiteral("AFTER")};
    for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
        if (!IsWordIn(t, i, verbs) || IsKind(t, i + 1, SqlTokenKind::OpenParen) || IsKind(t, i - 1, SqlTokenKind::Dot))
            continue;
        if (!IsWordIn(t, i - 1, notAStatement))
            return true;
    }
    return false;
}

// Names of the settings that hold a transaction's access mode (PostgreSQL's
// transaction_read_only and default_transaction_read_only, MariaDB's tx_read_only and
// transaction_read_only, SQLite's query_only).
bool NamesAccessMode(const Code& c)
{
    if (c.kind != SqlTokenKind::Word && c.kind != SqlTokenKind::Variable && c.kind != SqlTokenKind::QuotedIdentifier
        && c.kind != SqlTokenKind::String)
        return false;
    return c.text.contains(u"read_only", Qt::CaseInsensitive) || c.text.contains(u"query_only", Qt::CaseInsensitive);
}

bool HasReadWrite(const Codes& t, qsizetype from)
{
    for (qsizetype i = from; i + 1 < qsizetype(t.size()); ++i)
        if (IsWord(t, i, "READ") && IsWord(t, i + 1, "WRITE"))
            return true;
    return false;
}

// Whether the statement could switch the connection's access mode: any assignment or reset of
// it (whatever the value: a variable may hold anything), set_config(), RESET ALL, DISCARD ALL,
// a transaction begun READ WRITE.
bool ChangesAccessMode(const Codes& t, qsizetype first)
{
    for (qsizetype i = first; i + 1 < qsizetype(t.size()); ++i)
        if (t[std::size_t(i)].kind == SqlTokenKind::Word && t[std::size_t(i)].word.endsWith(QLatin1String("SET_CONFIG"))
            && IsKind(t, i + 1, SqlTokenKind::OpenParen))
            return true;
    const QString& k = t[std::size_t(first)].word;
    if (k == u"SET" || k == u"RESET" || k == u"PRAGMA") {
        if (k == u"RESET" && IsWord(t, first + 1, "ALL"))
            return true;
        if (HasReadWrite(t, first))
            return true;
        for (qsizetype i = first + 1; i < qsizetype(t.size()); ++i)
            if (NamesAccessMode(t[std::size_t(i)]))
                return true;
        return false;
    }
    if (k == u"DISCARD")
        return IsWord(t, first + 1, "ALL");
    if (k == u"BEGIN" || k == u"START")
        return HasReadWrite(t, first);
    return false;
}

bool EndsTransaction(const Codes& t, qsizetype first)
{
    const QString& k = t[std::size_t(first)].word;
    if (k == u"COMMIT" || k == u"END" || k == u"ABORT" || k == u"BEGIN" || k == u"START" || k == u"XA")
        return true;
    if (k == u"ROLLBACK") {
        // ROLLBACK [WORK | TRANSACTION] TO [SAVEPOINT] name ends nothing.
        qsizetype i = first + 1;
        if (IsWord(t, i, "WORK") || IsWord(t, i, "TRANSACTION") || IsWord(t, i, "TRAN"))
            ++i;
        return !IsWord(t, i, "TO");
    }
    if (k == u"PREPARE")
        return IsWord(t, first + 1, "TRANSACTION");
    if (k == u"SET") {
        // MariaDB commits the open transaction when autocommit is set.
        for (qsizetype i = first + 1; i < qsizetype(t.size()); ++i)
            if (t[std::size_t(i)].text.contains(u"autocommit", Qt::CaseInsensitive)
                && (t[std::size_t(i)].kind == SqlTokenKind::Word || t[std::size_t(i)].kind == SqlTokenKind::Variable))
                return true;
    }
    return false;
}

// Where the statement that EXPLAIN ANALYZE (PostgreSQL, also "EXPLAIN (ANALYZE ...)") or
// MariaDB's "ANALYZE <statement>" runs begins; -1 when the statement at `first` runs no other.
qsizetype ExplainedAndRun(const Codes& t, qsizetype first)
{
    static const QSet<QString> starts = {
        QStringLiteral("SELECT"),  QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),   QStringLiteral("REPLACE"), QStringLiteral("WITH"),  QStringLiteral("CREATE"),
        QStringLiteral("EXECUTE"), QStringLiteral("VALUES"), QStringLiteral("TABLE"),  QStringLiteral("DECLARE"),
    };
    const QString& k = t[std::size_t(first)].word;
    if (k == u"ANALYZE" || k == u"ANALYSE")
        return IsWordIn(t, first + 1, starts) ? first + 1 : -1;
    if (k != u"EXPLAIN")
        return -1;
    bool runs = false;
    for (qsizetype i = first + 1; i < qsizetype(t.size()); ++i) {
        if (IsWordIn(t, i, starts))
            return runs ? i : -1;
        runs = runs || IsWord(t, i, "ANALYZE") || IsWord(t, i, "ANALYSE");
    }
    return -1;
}

struct Reading {
    QString keyword;
    bool writes = false;
    bool clientData = false;
    bool changesAccessMode = false;
    bool endsTransaction = false;
    bool opaque = false;
    QList<ProtectedKind> kinds;

    void add(ProtectedKind kind)
    {
        if (kind != ProtectedKind::None && !kinds.contains(kind))
            kinds << kind;
    }
    void take(const Reading& inner)
    {
        writes = writes || inner.writes;
        changesAccessMode = changesAccessMode || inner.changesAccessMode;
        endsTransaction = endsTransaction || inner.endsTransaction;
        opaque = opaque || inner.opaque;
        clientData = clientData || inner.clientData;
        for (const ProtectedKind kind : inner.kinds)
            add(kind);
    }
};

Reading Read(const Codes& t, qsizetype first, qsizetype to, SqlDialect dialect);

// The statements of a WITH clause starting at `i` ("WITH [RECURSIVE] name [(columns)] AS [[NOT]
// MATERIALIZED] (...) [, ...]"), each read into `r` (a data-changing part is what it changes);
// returns where the main statement begins.
qsizetype ReadWith(const Codes& t, qsizetype i, qsizetype to, SqlDialect dialect, Reading& r)
{
    ++i;
    if (IsWord(t, i, "RECURSIVE"))
        ++i;
    while (i < to) {
        ++i;   // the name
        if (IsKind(t, i, SqlTokenKind::OpenParen))
            i = SkipGroup(t, i);
        if (IsWord(t, i, "AS"))
            ++i;
        if (IsWord(t, i, "NOT"))
            ++i;
        if (IsWord(t, i, "MATERIALIZED"))
            ++i;
        if (IsKind(t, i, SqlTokenKind::OpenParen)) {
            const qsizetype close = SkipGroup(t, i);
            r.take(Read(t, i + 1, std::min(close - 1, to), dialect));
            i = close;
        }
        if (IsKind(t, i, SqlTokenKind::Comma)) {
            ++i;
            continue;
        }
        break;
    }
    return i;
}

// What the statement in t[first, to) does.
Reading Read(const Codes& t, qsizetype first, qsizetype to, SqlDialect dialect)
{
    Reading r;
    while (first < to && IsKind(t, first, SqlTokenKind::OpenParen))
        ++first;
    if (IsWord(t, first, "WITH")) {
        Reading parts;
        first = ReadWith(t, first, to, dialect, parts);
        r.take(parts);
    }
    if (first >= to || !IsKind(t, first, SqlTokenKind::Word))
        return r;
    r.keyword = t[std::size_t(first)].word;
    const QString& k = r.keyword;

    r.changesAccessMode = r.changesAccessMode || ChangesAccessMode(t, first);
    r.endsTransaction = r.endsTransaction || EndsTransaction(t, first);

    // MariaDB's SET STATEMENT var = value [, ...] FOR <statement>: the statement, with the settings.
    if (k == u"SET" && IsWord(t, first + 1, "STATEMENT")) {
        for (qsizetype i = first + 2; i < to; ++i) {
            if (IsWord(t, i, "FOR")) {
                const Reading inner = Read(t, i + 1, to, dialect);
                r.take(inner);
                r.keyword = inner.keyword;
                break;
            }
        }
        return r;
    }
    // A statement that is explained by running it does what it does.
    if (const qsizetype inner = ExplainedAndRun(t, first); inner >= 0) {
        r.take(Read(t, inner, to, dialect));
        return r;
    }
    // PostgreSQL's PREPARE name [(types)] AS <statement> shows it; a string prepared is opaque.
    if (k == u"PREPARE" && !IsWord(t, first + 1, "TRANSACTION")) {
        for (qsizetype i = first + 1; i < to; ++i) {
            if (IsWord(t, i, "AS")) {
                Reading inner = Read(t, i + 1, to, dialect);
                inner.keyword.clear();
                r.take(inner);
                return r;
            }
        }
        r.opaque = true;
        r.add(ProtectedKind::Opaque);
        return r;
    }
    // MariaDB's BEGIN NOT ATOMIC ... END runs the statements it holds as one.
    const bool block = k == u"BEGIN" && IsWord(t, first + 1, "NOT") && IsWord(t, first + 2, "ATOMIC");
    if (OpaqueKeywords().contains(k) || block) {
        r.opaque = true;
        r.add(ProtectedKind::Opaque);
        return r;
    }

    if (k == u"UPDATE" && !HasTopLevelWord(t, first + 1, to, "WHERE"))
        r.add(ProtectedKind::UpdateWithoutWhere);
    else if (k == u"DELETE" && !HasTopLevelWord(t, first + 1, to, "WHERE"))
        r.add(ProtectedKind::DeleteWithoutWhere);
    else if (k == u"DROP")
        r.add(ProtectedKind::Drop);
    else if (k == u"TRUNCATE")
        r.add(ProtectedKind::Truncate);
    else if (k == u"ALTER")
        r.add(ProtectedKind::Alter);

    bool writes = WritingKeywords().contains(k);
    // COPY writes when it reads FROM a file or the client; COPY ... TO only reads.
    if (k == u"COPY") {
        writes = HasTopLevelWord(t, first + 1, to, "FROM");
        r.clientData = HasTopLevelWord(t, first + 1, to, "STDIN") || HasTopLevelWord(t, first + 1, to, "STDOUT");
    }
    if (k == u"LOAD")
        r.clientData = HasTopLevelWord(t, first + 1, to, "LOCAL");
    // SELECT ... INTO a new table or a file (not MariaDB's INTO @variable, which only sets it).
    if (k == u"SELECT") {
        int depth = 0;
        for (qsizetype i = first + 1; i < to && !writes; ++i) {
            const SqlTokenKind kind = t[std::size_t(i)].kind;
            depth += kind == SqlTokenKind::OpenParen ? 1 : kind == SqlTokenKind::CloseParen ? -1 : 0;
            writes = depth == 0 && IsWord(t, i, "INTO") && !IsKind(t, i + 1, SqlTokenKind::Variable);
        }
    }
    // PRAGMA name = value, PRAGMA name(value) of a setting.
    if (k == u"PRAGMA")
        writes = std::any_of(t.begin() + first, t.begin() + to,
                             [](const Code& c) { return c.kind == SqlTokenKind::Operator && c.text == u"="; });
    // SET GLOBAL / PERSIST changes the server for everyone.
    if (k == u"SET" && (IsWord(t, first + 1, "GLOBAL") || IsWord(t, first + 1, "PERSIST")
                        || (IsKind(t, first + 1, SqlTokenKind::Variable)
                            && t[std::size_t(first + 1)].text.startsWith(u"@@global", Qt::CaseInsensitive))))
        writes = true;
    r.writes = r.writes || writes;

    // Data-changing statements inside groups: "(INSERT", "(UPDATE", "(DELETE", "(MERGE" (a
    // subquery of a procedure call, a rule's actions).
    for (qsizetype i = first + 1; i + 1 < to; ++i) {
        if (!IsKind(t, i, SqlTokenKind::OpenParen))
            continue;
        if (IsWord(t, i + 1, "INSERT") || IsWord(t, i + 1, "UPDATE") || IsWord(t, i + 1, "DELETE")
            || IsWord(t, i + 1, "MERGE") || IsWord(t, i + 1, "WITH")) {
            const qsizetype close = SkipGroup(t, i);
            Reading inner = Read(t, i + 1, std::min(close - 1, to), dialect);
            inner.keyword.clear();
            r.take(inner);
        }
    }
    if ((dialect == SqlDialect::SqlServer || dialect == SqlDialect::Generic) && WritesAnywhere(t))
        r.writes = true;
    return r;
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
    case ProtectedKind::Opaque: return QStringLiteral("opaque");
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
    case ProtectedKind::Opaque:
        return OwnText("Code whose effect the text does not show (DO, CALL, EXECUTE)",
                       "无法从文本看出作用的代码（DO、CALL、EXECUTE）");
    case ProtectedKind::None: break;
    }
    return {};
}

QList<ClassifiedStatement> ClassifyScript(const QString& sql, SqlDialect dialect)
{
    QList<ClassifiedStatement> statements;
    SqlStatementReader reader(sql, dialect);
    SqlStatement statement;
    while (reader.next(statement)) {
        if (!statement.runs())
            continue;
        const QStringView text = statement.text(sql);
        const Codes codes = CodeOf(text, dialect);
        if (codes.empty())
            continue;
        const Reading r = Read(codes, 0, qsizetype(codes.size()), dialect);
        ClassifiedStatement s;
        s.text = text.toString();
        s.start = statement.start;
        s.end = statement.end;
        s.keyword = r.keyword;
        s.writes = r.writes;
        s.changesAccessMode = r.changesAccessMode;
        s.endsTransaction = r.endsTransaction;
        s.opaque = r.opaque;
        s.clientData = r.clientData;
        s.protectedKinds = r.kinds;
        statements << std::move(s);
    }
    return statements;
}

ProtectedKind AskedKindOf(const ClassifiedStatement& statement, const QStringList& kindKeys)
{
    for (const ProtectedKind kind : statement.protectedKinds)
        if (kindKeys.contains(ProtectedKindKey(kind)))
            return kind;
    return ProtectedKind::None;
}

QList<ClassifiedStatement> ProtectedStatementsOf(const QString& sql, const QStringList& kindKeys, SqlDialect dialect)
{
    QList<ClassifiedStatement> asked;
    for (ClassifiedStatement& s : ClassifyScript(sql, dialect))
        if (AskedKindOf(s, kindKeys) != ProtectedKind::None)
            asked << std::move(s);
    return asked;
}

QString ProtectionQuestion(const QString& connectionName, const QString& sql, const QStringList& kindKeys,
                           SqlDialect dialect)
{
    const QList<ClassifiedStatement> asked = ProtectedStatementsOf(sql, kindKeys, dialect);
    if (asked.isEmpty())
        return {};
    QString list;
    constexpr int kListed = 10;
    for (qsizetype i = 0; i < asked.size() && i < kListed; ++i) {
        QString text = asked[i].text.simplified();
        if (text.size() > 120)
            text = text.left(119) + u'…';
        list += QStringLiteral("\n• %1: %2").arg(ProtectedKindText(AskedKindOf(asked[i], kindKeys)), text);
    }
    if (asked.size() > kListed)
        list += u'\n' + OwnText("… and %1 more", "……另有 %1 条").arg(asked.size() - kListed);
    return OwnText("\"%1\" is a protected connection. The script holds:%2\n\nRun the whole script, or none of it?",
                   "“%1”是受保护的连接。脚本中含有：%2\n\n执行整个脚本，还是一条也不执行？")
        .arg(connectionName, list);
}
