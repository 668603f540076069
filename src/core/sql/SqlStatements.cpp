/*
 * Groups the lexer's tokens into statements. SqlStatementReader::next reads tokens until a
 * terminator, and in a Block tracks parentheses and BEGIN/CASE ... END depth, so a ";" inside
 * parentheses, inside a body that the dialect's CREATE allows, or inside a BEGIN block does not
 * split. In Batches mode only the chosen delimiter and client commands split. Each statement keeps
 * its span, blanks and comments around it included, along with the range of its own text; a client
 * command met after code is held back and returned alone on the next call. SplitSql,
 * SqlStatementTexts, SqlStatementAt and HoldsCode are built on this reader or on the lexer.
 */
#include "sql/SqlStatements.h"

namespace {

// Case-insensitive; an empty view, used for tokens that are not words, matches nothing.
bool IsWordIn(QStringView word, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words)
        if (word.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The kinds of object whose CREATE may hold a body of statements, per dialect.
bool HasBody(QStringView kind, SqlDialect dialect)
{
    // SQL Server gets no body tracking, so there a ";" inside CREATE PROCEDURE ends the statement
    // unless splitting by batches.
    switch (dialect) {
    case SqlDialect::Sqlite: return IsWordIn(kind, {u"TRIGGER"});
    case SqlDialect::Postgres: return IsWordIn(kind, {u"FUNCTION", u"PROCEDURE"});
    case SqlDialect::MariaDb: return IsWordIn(kind, {u"TRIGGER", u"PROCEDURE", u"FUNCTION", u"EVENT", u"PACKAGE"});
    case SqlDialect::Generic: return IsWordIn(kind, {u"TRIGGER", u"PROCEDURE", u"FUNCTION", u"PACKAGE"});
    case SqlDialect::SqlServer: return false;
    }
    return false;
}

// Lets the reader pass modifiers between CREATE and the kind, as in CREATE OR REPLACE FUNCTION,
// where FUNCTION is the fourth code token.
bool IsObjectKind(QStringView word)
{
    return IsWordIn(word, {u"TABLE", u"VIEW", u"INDEX", u"TRIGGER", u"PROCEDURE", u"FUNCTION", u"EVENT", u"PACKAGE",
                           u"SCHEMA", u"DATABASE", u"SEQUENCE", u"TYPE", u"DOMAIN", u"USER", u"ROLE", u"RULE",
                           u"EXTENSION", u"SERVER", u"POLICY"});
}

}   // namespace

// What the statement read so far says about the ";" that may end it.
struct SqlStatementReader::Block {
    int parens = 0;
    int depth = 0;           // BEGIN / CASE ... END inside a body
    int codeWords = 0;       // code tokens seen, up to the point where the kind is known
    // Set by a leading CREATE and cleared at the object kind, at "(" or after twelve code tokens.
    bool lookingForKind = false;
    bool body = false;       // a statement that may hold ";" inside BEGIN ... END
    bool firstIsBegin = false;
    bool pendingEnd = false; // an END whose next word says whether it closes a block
};

SqlStatementReader::SqlStatementReader(QStringView text, SqlDialect dialect, SqlSplit split)
    : m_text(text), m_lexer(text, dialect), m_split(split)
{
}

bool SqlStatementReader::next(SqlStatement& s)
{
    // start and end stay -1 until a comment or code token is seen; the span starts where the
    // previous call stopped, so spans follow one another without gaps.
    s = SqlStatement{};
    s.spanStart = s.spanEnd = m_pos;
    s.start = s.end = -1;
    const SqlDialect dialect = m_lexer.dialect();
    const bool batches = m_split == SqlSplit::Batches;
    Block b;
    // A statement with nothing but blanks gets an empty range at its span's end.
    auto finish = [&](qsizetype spanEnd) {
        s.spanEnd = m_pos = spanEnd;
        if (s.start < 0)
            s.start = s.end = spanEnd;
        return true;
    };

    SqlToken t;
    for (;;) {
        // A client command held back on the previous call is handed out first.
        if (m_pending) {
            t = m_next;
            m_pending = false;
        } else if (!m_lexer.next(t)) {
            // Returns false only when this call read nothing; trailing blanks or comments become a
            // last statement without code.
            if (s.spanEnd == s.spanStart && m_pos >= m_text.size())
                return false;
            return finish(m_text.size());
        }
        s.spanEnd = t.end();

        if (t.kind == SqlTokenKind::ClientCommand) {
            if (s.start >= 0) {
                // It begins the next statement.
                m_next = t;
                m_pending = true;
                // The command is returned alone on the next call.
                return finish(t.start);
            }
            s.start = t.start;
            s.end = t.end();
            s.clientCommand = true;
            s.hasCode = true;
            return finish(t.end());
        }
        // Blanks never set start or end, so the statement's range leaves out blanks before and
        // after it.
        if (t.kind == SqlTokenKind::Whitespace)
            continue;

        if (t.isCode()) {
            const QStringView word = t.kind == SqlTokenKind::Word ? t.text(m_text) : QStringView();
            // Worked example: "END IF" leaves depth unchanged, since IF blocks are never counted;
            // in "END;" the ";" arrives with pendingEnd set, depth drops from 1 to 0, and the same
            // ";" then ends the statement.
            if (b.pendingEnd) {
                b.pendingEnd = false;
                if (b.depth > 0 && !IsWordIn(word, {u"IF", u"LOOP", u"WHILE", u"REPEAT", u"FOR"}))
                    --b.depth;
            }
            // Only the chosen delimiter ends a batch; when splitting statements, ";" also counts
            // once no parenthesis or block is open.
            const bool terminator = t.kind == SqlTokenKind::StatementDelimiter
                                    || (!batches && m_lexer.endsStatement(t) && b.parens == 0 && b.depth == 0);
            if (terminator) {
                // A terminator with nothing before it gives an empty statement whose range starts
                // at it.
                if (s.start < 0)
                    s.start = s.end = t.start;
                return finish(t.end());
            }
            if (t.kind == SqlTokenKind::OpenParen)
                ++b.parens;
            else if (t.kind == SqlTokenKind::CloseParen && b.parens > 0)
                --b.parens;
            if (t.kind != SqlTokenKind::ExecutableCommentOpen && t.kind != SqlTokenKind::ExecutableCommentClose)
                s.hasCode = true;
            if (!batches && s.hasCode) {
                ++b.codeWords;
                if (b.codeWords == 1) {
                    b.lookingForKind = IsWordIn(word, {u"CREATE"});
                    b.firstIsBegin = IsWordIn(word, {u"BEGIN"});
                    if (dialect == SqlDialect::Generic && IsWordIn(word, {u"DECLARE"}))
                        b.body = true;
                } else if (b.codeWords == 2 && b.firstIsBegin) {
                    // BEGIN NOT ATOMIC (MariaDB) or a block (other databases) rather than BEGIN of
                    // a transaction.
                    if ((dialect == SqlDialect::MariaDb && IsWordIn(word, {u"NOT"}))
                        || (dialect == SqlDialect::Generic && !word.isEmpty()
                            && !IsWordIn(word, {u"TRANSACTION", u"WORK", u"TRAN"}))) {
                        // Depth starts at 1 because the opening BEGIN was already passed as the
                        // first word. "BEGIN TRANSACTION;" does not get here, so its ";" ends it.
                        b.body = true;
                        b.depth = 1;
                    }
                } else if (b.lookingForKind) {
                    // A "(" or the twelfth code token ends the search, so a CREATE whose kind is
                    // not listed is read as an ordinary statement.
                    if (t.kind == SqlTokenKind::OpenParen || b.codeWords > 12) {
                        b.lookingForKind = false;
                    } else if (IsObjectKind(word)) {
                        b.lookingForKind = false;
                        b.body = HasBody(word, dialect);
                    }
                } else if (b.body && !word.isEmpty()) {
                    // BEGIN and CASE open a level; END waits for the next word before it closes
                    // one.
                    if (IsWordIn(word, {u"BEGIN", u"CASE"}))
                        ++b.depth;
                    else if (IsWordIn(word, {u"END"}))
                        b.pendingEnd = true;
                }
            }
        }
        // Comments set the range as blanks do not, so a comment directly before or inside a
        // statement is part of its text.
        if (s.start < 0)
            s.start = t.start;
        s.end = t.end();
    }
}

QList<SqlStatement> SplitSql(QStringView text, SqlDialect dialect, SqlSplit split)
{
    // Every statement is kept, including those without code, so their spans cover the whole text.
    QList<SqlStatement> statements;
    SqlStatementReader reader(text, dialect, split);
    SqlStatement s;
    while (reader.next(s))
        statements << s;
    return statements;
}

QStringList SqlStatementTexts(QStringView text, SqlDialect dialect, SqlSplit split)
{
    QStringList texts;
    SqlStatementReader reader(text, dialect, split);
    SqlStatement s;
    // Keeps only the statements for which runs() holds.
    while (reader.next(s))
        if (s.runs())
            texts << s.text(text).toString();
    return texts;
}

std::optional<SqlStatement> SqlStatementAt(QStringView text, qsizetype position, SqlDialect dialect)
{
    std::optional<SqlStatement> previous;
    SqlStatementReader reader(text, dialect);
    SqlStatement s;
    while (reader.next(s)) {
        // Worked example: for "select 1;  " the first span is 0 to 9 and the blanks form a second
        // one, 9 to 11. Position 10 is outside the first, so it becomes `previous`; the second
        // holds 10 but has no code, so the first is returned. A position at or past the end of the
        // text belongs to the last statement.
        const bool holds = position < s.spanEnd || (s.spanEnd == text.size() && position >= s.spanEnd);
        if (s.hasCode && !s.clientCommand) {
            if (holds)
                return s;
            previous = s;
        } else if (holds && position >= s.spanStart) {
            // Blanks, comments or a client command: the statement before them, if any, else the
            // one after.
            if (previous)
                return previous;
        }
    }
    // Reached when no statement with code holds the position; nullopt if the text has no code at
    // all.
    return previous;
}

bool HoldsCode(QStringView text, SqlDialect dialect)
{
    SqlLexer lexer(text, dialect);
    SqlToken t;
    while (lexer.next(t))
        if (t.isCode() && t.kind != SqlTokenKind::ExecutableCommentOpen && t.kind != SqlTokenKind::ExecutableCommentClose)
            return true;
    return false;
}
