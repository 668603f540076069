#pragma once
// Reading SQL text the way each database reads it: tokens with their kind and place. One lexer
// for every reader of SQL in the program (what a statement does, where a script splits, the
// statement under the cursor, completion, the table a result comes from), so that all of them
// agree with each other and with the server on where a string, a quoted name or a comment ends.
//
// Per dialect:
//   SQLite      '...' strings, "..." `...` [...] names, -- and /* */ comments (not nested),
//               ? ?NNN :name @name $name parameters
//   PostgreSQL  '...' strings (a backslash escapes only in E'...'), $tag$...$tag$ strings,
//               "..." names, -- and nested /* */ comments, $1 parameters
//   MariaDB     '...' and "..." strings with backslash escapes, `...` names, "-- " and # comments,
//               /*! ... */ and /*M! ... */ read as the code they hold, @user and @@system
//               variables, the client's DELIMITER command
//   SQL Server  '...' strings, [...] and "..." names, -- and nested /* */ comments, @variables,
//               #temporary names, GO lines between batches
//   Generic     '...' strings, "..." names, -- and /* */ comments (other ODBC databases)
// A string, name or comment that is not closed runs to the end of the text.
#include <QString>
#include <QStringView>

enum class SqlDialect { Sqlite, Postgres, MariaDb, SqlServer, Generic };

enum class SqlTokenKind : quint8 {
    Whitespace,
    Comment,               // -- ..., # ..., /* ... */
    Word,                  // a key word or a name as written
    QuotedIdentifier,      // "name", `name`, [name]
    String,                // a constant: '...', E'...', $tag$...$tag$, MariaDB "..."
    Number,
    Parameter,             // ?, ?1, $1, :name, SQLite's @name and $name
    Variable,              // MariaDB @user and @@system variables, SQL Server @name
    Operator,              // + - * / < > = ! and their runs
    OpenParen,
    CloseParen,
    Comma,
    Semicolon,
    Dot,
    Punctuation,           // anything else: { } : ...
    ExecutableCommentOpen, // MariaDB /*!, /*!50100, /*M!: what follows is code
    ExecutableCommentClose,
    StatementDelimiter,    // MariaDB: the delimiter set by DELIMITER, when it is not ";"
    ClientCommand,         // a line the client reads and the server never sees: DELIMITER, GO
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Whitespace;
    bool unterminated = false;   // a string, name or comment the text ends inside
    qsizetype start = 0;
    qsizetype length = 0;

    [[nodiscard]] qsizetype end() const { return start + length; }
    [[nodiscard]] QStringView text(QStringView source) const { return source.mid(start, length); }
    // Neither blanks nor a comment.
    [[nodiscard]] bool isCode() const { return kind != SqlTokenKind::Whitespace && kind != SqlTokenKind::Comment; }
};

class SqlLexer {
public:
    SqlLexer(QStringView text, SqlDialect dialect);

    // The next token; false at the end of the text. Tokens follow one another without gaps, so
    // together they cover the text exactly.
    bool next(SqlToken& token);

    // Whether `token` ends a statement: ";" (unless a MariaDB DELIMITER chose another) or the
    // chosen delimiter.
    [[nodiscard]] bool endsStatement(const SqlToken& token) const;
    // Tells the lexer that a statement ended, so a MariaDB DELIMITER line may follow.
    void statementEnded() { m_atStatementStart = true; }

    [[nodiscard]] SqlDialect dialect() const { return m_dialect; }

private:
    [[nodiscard]] QChar at(qsizetype i) const { return i < m_text.size() ? m_text[i] : QChar(); }
    [[nodiscard]] bool delimiterAt(qsizetype i) const;
    [[nodiscard]] bool commentStartsAt(qsizetype i) const;
    qsizetype quoted(qsizetype i, QChar close, bool backslashEscapes, bool& unterminated) const;
    qsizetype blockComment(qsizetype i, bool& unterminated) const;
    qsizetype word(qsizetype i) const;
    qsizetype number(qsizetype i) const;
    qsizetype lineEnd(qsizetype i) const;
    bool clientCommand(qsizetype i, qsizetype wordEnd, SqlToken& token);

    QStringView m_text;
    SqlDialect m_dialect;
    qsizetype m_pos = 0;
    bool m_inExecutableComment = false;
    bool m_atStatementStart = true;
    QString m_delimiter;   // MariaDB: empty while it is ";"
};

// Whether `c` may continue a name or key word written without quotes.
[[nodiscard]] bool IsSqlWordCharacter(QChar c, SqlDialect dialect);

// The text of a name as the database reads it: quotes taken off and doubled quotes made one;
// a word as written.
[[nodiscard]] QString UnquotedName(QStringView tokenText);
