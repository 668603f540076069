#include "sql/SqlLexer.h"

namespace {

// Characters that make up an operator run; @, # and ` join them only in PostgreSQL, where they are
// operators rather than the start of a variable, a temporary name or a quoted name.
bool IsOperatorCharacter(QChar c, SqlDialect dialect)
{
    switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '~': case '!': case '%':
    case '^': case '&': case '|': case ':':
        return true;
    case '@': case '#': case '`':
        return dialect == SqlDialect::Postgres;
    default:
        return false;
    }
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What may begin a name written without quotes.
bool StartsWord(QChar c, SqlDialect dialect)
{
    if (IsAsciiLetter(c) || c == u'_')
        return true;
    // Any non-ASCII character that is not a blank counts as a letter, so names in other scripts
    // read as one word.
    if (c.unicode() >= 0x80)
        return !c.isSpace();
    // In PostgreSQL and SQLite a leading $ never starts a word; next reads it there as a parameter
    // or a dollar-quoted string instead.
    if (c == u'$')
        return dialect == SqlDialect::MariaDb || dialect == SqlDialect::SqlServer || dialect == SqlDialect::Generic;
    if (c == u'#')
        return dialect == SqlDialect::SqlServer;
    return false;
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

}   // namespace

// Digits and $ may continue a word in every dialect, though whether they may start one is up to
// StartsWord; in SQL Server @ and # continue a name too.
bool IsSqlWordCharacter(QChar c, SqlDialect dialect)
{
    if (IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'$')
        return true;
    if (c.unicode() >= 0x80)
        return !c.isSpace();
    if (c == u'@' || c == u'#')
        return dialect == SqlDialect::SqlServer;
    return false;
}

// Worked example: "a""b" gives a"b and [x]]y] gives x]y; text shorter than two characters, or not
// closed by the matching quote, comes back as written.
QString UnquotedName(QStringView t)
{
    if (t.size() >= 2) {
        const QChar open = t.front(), close = t.back();
        if ((open == u'"' && close == u'"') || (open == u'`' && close == u'`'))
            return t.mid(1, t.size() - 2).toString().replace(QString(2, open), QString(open));
        if (open == u'[' && close == u']')
            return t.mid(1, t.size() - 2).toString().replace(QStringLiteral("]]"), QStringLiteral("]"));
    }
    return t.toString();
}

SqlLexer::SqlLexer(QStringView text, SqlDialect dialect) : m_text(text), m_dialect(dialect) {}

bool SqlLexer::delimiterAt(qsizetype i) const
{
    // With no chosen delimiter this is always false, and ";" reaches the switch in next as a
    // Semicolon.
    return !m_delimiter.isEmpty() && m_text.mid(i).startsWith(m_delimiter);
}

bool SqlLexer::commentStartsAt(qsizetype i) const
{
    const QChar c = at(i), d = at(i + 1);
    if (c == u'/' && d == u'*')
        return true;
    if (c == u'-' && d == u'-') {
        // MariaDB reads "--" as a comment only before a blank or a control character.
        if (m_dialect != SqlDialect::MariaDb)
            return true;
        // With the check on `i + 2` first, a "--" that ends the text is still a comment.
        const QChar e = at(i + 2);
        return i + 2 >= m_text.size() || e.unicode() <= 0x20;
    }
    // Only in MariaDB does # start a comment; in SQL Server it starts a temporary name, and in
    // PostgreSQL it is an operator.
    return c == u'#' && m_dialect == SqlDialect::MariaDb;
}

// `i` is the opening quote and the result is the index just past the closing one; for 'it''s' at 0
// the quote at 3 is followed by another, so j jumps to 5, and the quote at 6 closes, giving 7.
// With backslash escapes the character after a backslash is skipped, whatever it is.
qsizetype SqlLexer::quoted(qsizetype i, QChar close, bool backslashEscapes, bool& unterminated) const
{
    // SQLite's [name] has no escape; every other quote is written twice to stand for itself.
    const bool doubled = !(close == u']' && m_dialect == SqlDialect::Sqlite);
    const qsizetype n = m_text.size();
    qsizetype j = i + 1;
    while (j < n) {
        const QChar c = m_text[j];
        if (backslashEscapes && c == u'\\') {
            // A backslash as the last character moves j past n; the loop ends and the token runs
            // to the end of the text, unterminated.
            j += 2;
        } else if (c == close) {
            if (doubled && j + 1 < n && m_text[j + 1] == close)
                j += 2;
            else
                return j + 1;
        } else {
            ++j;
        }
    }
    unterminated = true;
    return n;
}

qsizetype SqlLexer::blockComment(qsizetype i, bool& unterminated) const
{
    const bool nests = m_dialect == SqlDialect::Postgres || m_dialect == SqlDialect::SqlServer;
    const qsizetype n = m_text.size();
    int depth = 1;
    qsizetype j = i + 2;
    while (j < n) {
        if (m_text[j] == u'*' && at(j + 1) == u'/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else if (nests && m_text[j] == u'/' && at(j + 1) == u'*') {
            ++depth;
            j += 2;
        } else {
            ++j;
        }
    }
    unterminated = true;
    return n;
}

qsizetype SqlLexer::word(qsizetype i) const
{
    qsizetype j = i + 1;
    // The scan begins after `i` because the caller has already accepted the first character. It
    // stops at the chosen delimiter, so after DELIMITER $$ the text "END$$" gives the word END and
    // then the delimiter.
    while (j < m_text.size() && IsSqlWordCharacter(m_text[j], m_dialect) && !delimiterAt(j))
        ++j;
    return j;
}

qsizetype SqlLexer::number(qsizetype i) const
{
    const qsizetype n = m_text.size();
    qsizetype j = i;
    // Letters and underscores are taken too, so 0x1F and suffixed numbers stay one token. A dot
    // joins unless another dot follows it. Worked example: 1.5e-3 takes 1, the dot and 5, then at
    // e sees "-3" and takes it, covering all six characters.
    while (j < n && !delimiterAt(j)) {
        const QChar c = m_text[j];
        if (IsDigit(c) || IsAsciiLetter(c) || c == u'_') {
            ++j;
            // An exponent's sign: 1e-5, 2.5E+3.
            if ((c == u'e' || c == u'E') && (at(j) == u'+' || at(j) == u'-') && IsDigit(at(j + 1)))
                j += 2;
        } else if (c == u'.' && at(j + 1) != u'.') {
            ++j;
        } else {
            break;
        }
    }
    return j;
}

// Returns the index of the line break itself, so the break becomes the start of the next
// Whitespace token.
qsizetype SqlLexer::lineEnd(qsizetype i) const
{
    while (i < m_text.size() && !IsLineBreak(m_text[i]))
        ++i;
    return i;
}

// MariaDB's DELIMITER at the start of a statement and SQL Server's GO on a line of its own are
// read by the client: the whole line is one token.
bool SqlLexer::clientCommand(qsizetype i, qsizetype wordEnd, SqlToken& token)
{
    const QStringView w = m_text.mid(i, wordEnd - i);
    // DELIMITER counts only at the start of a statement and needs a space or tab followed by a
    // non-blank word; otherwise it stays an ordinary Word. "DELIMITER $$" sets m_delimiter to
    // "$$". Choosing ";" empties it, which turns ";" back into a Semicolon. The token runs to the
    // end of the line, so anything after the word is part of it.
    if (m_dialect == SqlDialect::MariaDb && m_atStatementStart && w.compare(u"delimiter", Qt::CaseInsensitive) == 0) {
        qsizetype j = wordEnd;
        if (j >= m_text.size() || !(m_text[j] == u' ' || m_text[j] == u'\t'))
            return false;
        while (j < m_text.size() && (m_text[j] == u' ' || m_text[j] == u'\t'))
            ++j;
        qsizetype k = j;
        while (k < m_text.size() && !m_text[k].isSpace())
            ++k;
        if (k == j)
            return false;
        const QStringView chosen = m_text.mid(j, k - j);
        m_delimiter = chosen == u";" ? QString() : chosen.toString();
        token = {SqlTokenKind::ClientCommand, false, i, lineEnd(k) - i};
        return true;
    }
    // GO must be the first non-blank on its line; after it only blanks, an optional count and a
    // trailing -- comment may follow, so "GO 5" is read as a command and "GO x" stays a word. With
    // a comment, the token stops before "--" so the comment is its own token.
    if (m_dialect == SqlDialect::SqlServer && w.compare(u"go", Qt::CaseInsensitive) == 0) {
        for (qsizetype j = i - 1; j >= 0 && !IsLineBreak(m_text[j]); --j)
            if (!m_text[j].isSpace())
                return false;
        qsizetype j = wordEnd;
        while (j < m_text.size() && (m_text[j] == u' ' || m_text[j] == u'\t'))
            ++j;
        while (j < m_text.size() && IsDigit(m_text[j]))
            ++j;
        while (j < m_text.size() && (m_text[j] == u' ' || m_text[j] == u'\t'))
            ++j;
        const bool comment = at(j) == u'-' && at(j + 1) == u'-';
        if (j < m_text.size() && !IsLineBreak(m_text[j]) && !comment)
            return false;
        token = {SqlTokenKind::ClientCommand, false, i, (comment ? j : lineEnd(j)) - i};
        // Set here by hand because this path bypasses give in next.
        m_atStatementStart = true;
        return true;
    }
    return false;
}

bool SqlLexer::next(SqlToken& token)
{
    const qsizetype n = m_text.size();
    const qsizetype i = m_pos;
    if (i >= n)
        return false;
    const QChar c = m_text[i];
    const QChar d = at(i + 1);
    // Each code token clears m_atStatementStart and each statement end sets it again, so a
    // DELIMITER in the middle of a statement is only a word.
    auto give = [&](SqlTokenKind kind, qsizetype end, bool unterminated = false) {
        token = {kind, unterminated, i, end - i};
        m_pos = end;
        if (token.isCode())
            m_atStatementStart = false;
        if (endsStatement(token))
            m_atStatementStart = true;
        return true;
    };

    if (c.isSpace()) {
        qsizetype j = i + 1;
        while (j < n && m_text[j].isSpace() && !delimiterAt(j))
            ++j;
        return give(SqlTokenKind::Whitespace, j);
    }
    // Checked ahead of comments, quotes and operators, so a delimiter such as // or $$ ends the
    // statement even where its characters would start something else.
    if (delimiterAt(i))
        return give(SqlTokenKind::StatementDelimiter, i + m_delimiter.size());
    if (m_inExecutableComment && c == u'*' && d == u'/') {
        m_inExecutableComment = false;
        return give(SqlTokenKind::ExecutableCommentClose, i + 2);
    }
    if (commentStartsAt(i)) {
        if (c == u'/') {
            // MariaDB runs what /*! ... */ and /*M! ... */ hold (a version number may follow the "!").
            if (m_dialect == SqlDialect::MariaDb && !m_inExecutableComment) {
                qsizetype j = i + 2;
                if (at(j) == u'M' && at(j + 1) == u'!')
                    ++j;
                if (at(j) == u'!') {
                    ++j;
                    while (j < n && IsDigit(m_text[j]))
                        ++j;
                    m_inExecutableComment = true;
                    return give(SqlTokenKind::ExecutableCommentOpen, j);
                }
            }
            bool unterminated = false;
            const qsizetype end = blockComment(i, unterminated);
            return give(SqlTokenKind::Comment, end, unterminated);
        }
        // A -- or # comment ends before the line break.
        return give(SqlTokenKind::Comment, lineEnd(i));
    }

    bool unterminated = false;
    switch (c.unicode()) {
    case '\'':
        // Backslash escapes apply in plain '...' only for MariaDB; PostgreSQL's E'...' is caught
        // later with the words.
        return give(SqlTokenKind::String, quoted(i, c, m_dialect == SqlDialect::MariaDb, unterminated), unterminated);
    case '"':
        if (m_dialect == SqlDialect::MariaDb)
            return give(SqlTokenKind::String, quoted(i, c, true, unterminated), unterminated);
        return give(SqlTokenKind::QuotedIdentifier, quoted(i, c, false, unterminated), unterminated);
    case '`':
        if (m_dialect != SqlDialect::Postgres && m_dialect != SqlDialect::SqlServer)
            return give(SqlTokenKind::QuotedIdentifier, quoted(i, c, false, unterminated), unterminated);
        // In PostgreSQL a backtick then joins an operator run; in SQL Server it becomes a single
        // Punctuation token.
        break;
    case '[':
        if (m_dialect == SqlDialect::SqlServer || m_dialect == SqlDialect::Sqlite || m_dialect == SqlDialect::Generic)
            return give(SqlTokenKind::QuotedIdentifier, quoted(i, u']', false, unterminated), unterminated);
        break;
    case '(': return give(SqlTokenKind::OpenParen, i + 1);
    case ')': return give(SqlTokenKind::CloseParen, i + 1);
    case ',': return give(SqlTokenKind::Comma, i + 1);
    case ';': return give(SqlTokenKind::Semicolon, i + 1);
    case '.': return give(SqlTokenKind::Dot, i + 1);
    // Only SQLite takes digits after ? (?NNN); elsewhere ? is a parameter by itself.
    case '?': {
        qsizetype j = i + 1;
        if (m_dialect == SqlDialect::Sqlite)
            while (j < n && IsDigit(m_text[j]))
                ++j;
        return give(SqlTokenKind::Parameter, j);
    }
    case '$':
        if (m_dialect == SqlDialect::Postgres) {
            if (IsDigit(d)) {
                qsizetype j = i + 1;
                while (j < n && IsDigit(m_text[j]))
                    ++j;
                return give(SqlTokenKind::Parameter, j);
            }
            // $tag$ ... $tag$: the tag is empty or a name that does not begin with a digit.
            qsizetype j = i + 1;
            // The `$` test is needed because IsSqlWordCharacter accepts $. Worked example: "$fn$ x
            // $fn$" finds the tag "$fn$", searches for it again after the opening, and ends the
            // String just past the second one. Without a closing tag the String runs to the end of
            // the text. Without a second $ (as in "$x+1") nothing is returned here.
            while (j < n && m_text[j] != u'$' && IsSqlWordCharacter(m_text[j], m_dialect))
                ++j;
            if (at(j) == u'$') {
                const QStringView tag = m_text.mid(i, j - i + 1);
                const qsizetype close = m_text.indexOf(tag, j + 1);
                if (close < 0)
                    return give(SqlTokenKind::String, n, true);
                return give(SqlTokenKind::String, close + tag.size());
            }
        } else if (m_dialect == SqlDialect::Sqlite && StartsWord(d, m_dialect)) {
            return give(SqlTokenKind::Parameter, word(i + 1));
        }
        break;
    // Outside SQLite, ":" falls through to the operator run, so PostgreSQL's "::" is one Operator.
    case ':':
        if (m_dialect == SqlDialect::Sqlite && StartsWord(d, m_dialect))
            return give(SqlTokenKind::Parameter, word(i + 1));
        break;
    case '@':
        if (m_dialect == SqlDialect::Sqlite && StartsWord(d, m_dialect))
            return give(SqlTokenKind::Parameter, word(i + 1));
        // @@ names a system variable; the quoted forms are taken only after a single @.
        if (m_dialect == SqlDialect::MariaDb || m_dialect == SqlDialect::SqlServer) {
            qsizetype j = i + 1;
            if (at(j) == u'@')
                ++j;
            // MariaDB's @'name', @"name" and @`name`.
            if (m_dialect == SqlDialect::MariaDb && j == i + 1 && (d == u'\'' || d == u'"' || d == u'`'))
                return give(SqlTokenKind::Variable, quoted(j, d, d != u'`', unterminated), unterminated);
            while (j < n && (IsSqlWordCharacter(m_text[j], m_dialect)) && !delimiterAt(j))
                ++j;
            return give(SqlTokenKind::Variable, j);
        }
        break;
    default: break;
    }

    // A number starts only with a digit; ".5" has already given a Dot, and the 5 then becomes a
    // Number.
    if (IsDigit(c))
        return give(SqlTokenKind::Number, number(i));
    if (StartsWord(c, m_dialect)) {
        const qsizetype end = word(i);
        // PostgreSQL's E'...' is one constant, and only in it does a backslash escape.
        if (m_dialect == SqlDialect::Postgres && end == i + 1 && (c == u'E' || c == u'e') && at(end) == u'\'')
            return give(SqlTokenKind::String, quoted(end, u'\'', true, unterminated), unterminated);
        // clientCommand fills `token` itself, so only the position is advanced here.
        if (clientCommand(i, end, token)) {
            m_pos = token.end();
            return true;
        }
        return give(SqlTokenKind::Word, end);
    }
    if (IsOperatorCharacter(c, m_dialect)) {
        qsizetype j = i + 1;
        while (j < n && IsOperatorCharacter(m_text[j], m_dialect) && !commentStartsAt(j) && !delimiterAt(j)
               && !(m_inExecutableComment && m_text[j] == u'*' && at(j + 1) == u'/'))
            ++j;
        return give(SqlTokenKind::Operator, j);
    }
    // Any other character is one Punctuation token.
    return give(SqlTokenKind::Punctuation, i + 1);
}

bool SqlLexer::endsStatement(const SqlToken& token) const
{
    // While a DELIMITER is in force, ";" stays a Semicolon that ends nothing, so bodies may hold
    // it.
    return token.kind == SqlTokenKind::StatementDelimiter
           || (token.kind == SqlTokenKind::Semicolon && m_delimiter.isEmpty());
}
