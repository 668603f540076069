#pragma once
// The statements of a script, read by the lexer: where each begins and ends, so that what is
// run, what is checked before it runs and what the editor marks are the same pieces of text.
//
// A statement ends at ";" outside parentheses (or at MariaDB's chosen DELIMITER). The bodies of
// triggers, procedures and functions written without dollar quotes (SQLite's CREATE TRIGGER ...
// BEGIN ... END, MariaDB's CREATE PROCEDURE ... BEGIN ... END and BEGIN NOT ATOMIC, PostgreSQL's
// BEGIN ATOMIC ... END) hold their ";" inside. SQL Server runs batches: GO lines end them.
#include "sql/SqlLexer.h"

#include <QList>
#include <QStringList>
#include <optional>

struct SqlStatement {
    // The statement with the blanks before it and its terminator: the spans of a text's
    // statements follow one another and cover the text exactly.
    qsizetype spanStart = 0;
    qsizetype spanEnd = 0;
    // The statement itself, from its first token that is not blank to its last before the
    // terminator (comments within it included).
    qsizetype start = 0;
    qsizetype end = 0;
    bool hasCode = false;         // holds more than blanks and comments
    bool clientCommand = false;   // DELIMITER or GO: read by the client, never sent

    [[nodiscard]] QStringView text(QStringView source) const { return source.mid(start, end - start); }
    // Whether it is sent to the database.
    [[nodiscard]] bool runs() const { return hasCode && !clientCommand; }
};

// What a script is cut into: statements, or (SQL Server) the batches between GO lines, which
// are sent whole because their variables live for the batch.
enum class SqlSplit { Statements, Batches };

// What a session sends one at a time.
[[nodiscard]] inline SqlSplit RunUnitOf(SqlDialect dialect)
{
    return dialect == SqlDialect::SqlServer ? SqlSplit::Batches : SqlSplit::Statements;
}

class SqlStatementReader {
public:
    SqlStatementReader(QStringView text, SqlDialect dialect, SqlSplit split = SqlSplit::Statements);
    // The next statement; false at the end of the text.
    bool next(SqlStatement& statement);

private:
    struct Block;

    QStringView m_text;
    SqlLexer m_lexer;
    SqlSplit m_split;
    qsizetype m_pos = 0;
    bool m_pending = false;   // a token read ahead that begins the next statement
    SqlToken m_next;
};

// Every statement of the text, blank ones and client commands included.
[[nodiscard]] QList<SqlStatement> SplitSql(QStringView text, SqlDialect dialect, SqlSplit split = SqlSplit::Statements);
// The texts of the statements that run, in order.
[[nodiscard]] QStringList SqlStatementTexts(QStringView text, SqlDialect dialect, SqlSplit split = SqlSplit::Statements);

// Whether the text holds anything but blanks and comments.
[[nodiscard]] bool HoldsCode(QStringView text, SqlDialect dialect);

// The statement that holds `position` (0 to the text's size): a position right after a ";"
// belongs to the statement that follows; in the blanks after the last statement, that one.
// Nothing when the text holds no statement.
[[nodiscard]] std::optional<SqlStatement> SqlStatementAt(QStringView text, qsizetype position, SqlDialect dialect);
