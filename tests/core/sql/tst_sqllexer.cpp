// Reading SQL text by each database's rules: where scripts split into the statements that run,
// what kind each token is, that tokens and statements cover the text exactly, and which
// statement holds the cursor.
#include "sql/SqlStatements.h"

#include <QTest>

// Registering both enums as metatypes lets them be QTest data columns, which addColumn and QFETCH
// in the data-driven slots need.
Q_DECLARE_METATYPE(SqlDialect)
Q_DECLARE_METATYPE(SqlSplit)

class TestSqlLexer : public QObject {
    Q_OBJECT
private slots:
    // Each *_data slot fills a table, and QTest runs the slot of the same name once per row of it;
    // statementAtTheCursor has no table and runs once.
    void statements_data();
    void statements();
    void tokens_data();
    void tokens();
    void statementAtTheCursor();
};

namespace {
// Gives the label that the rows of tokens_data spell out, so a row's expected string is these
// labels for its non-blank tokens, joined by single spaces. Whitespace maps to "_" but tokens()
// drops those tokens before joining.
QString KindName(SqlTokenKind kind)
{
    switch (kind) {
    case SqlTokenKind::Whitespace: return "_";
    case SqlTokenKind::Comment: return "comment";
    case SqlTokenKind::Word: return "word";
    case SqlTokenKind::QuotedIdentifier: return "name";
    case SqlTokenKind::String: return "string";
    case SqlTokenKind::Number: return "number";
    case SqlTokenKind::Parameter: return "param";
    case SqlTokenKind::Variable: return "var";
    case SqlTokenKind::Operator: return "op";
    case SqlTokenKind::OpenParen: return "(";
    case SqlTokenKind::CloseParen: return ")";
    case SqlTokenKind::Comma: return ",";
    case SqlTokenKind::Semicolon: return ";";
    case SqlTokenKind::Dot: return ".";
    case SqlTokenKind::Punctuation: return "punct";
    case SqlTokenKind::ExecutableCommentOpen: return "/*!";
    case SqlTokenKind::ExecutableCommentClose: return "*/";
    case SqlTokenKind::StatementDelimiter: return "delimiter";
    case SqlTokenKind::ClientCommand: return "client";
    }
    // Reached only for a value outside the listed enumerators, so an unexpected kind shows up as
    // "?" in the failed comparison.
    return "?";
}

// Tokens and statements follow one another without gaps and cover the text exactly.
void CheckCoverage(const QString& text, SqlDialect dialect, SqlSplit split)
{
    // First pass: each token must start exactly where the previous one ended and be non-empty. A
    // skipped or repeated character fails the start check, and a zero-length token fails the
    // length check instead of leaving the loop stuck at one position.
    SqlLexer lexer(text, dialect);
    SqlToken t;
    qsizetype at = 0;
    while (lexer.next(t)) {
        QCOMPARE(t.start, at);
        QVERIFY(t.length > 0);
        at = t.end();
    }
    // After the last token the position must equal the text size, so for a 5-character text the
    // last token ends at 5.
    QCOMPARE(at, text.size());
    // Second pass: statement spans must also tile the text, each spanStart equal to the previous
    // spanEnd. The trimmed start..end must lie inside its span, so the separators and blanks that
    // a statement's text leaves out still belong to some span.
    qsizetype covered = 0;
    for (const SqlStatement& s : SplitSql(text, dialect, split)) {
        QCOMPARE(s.spanStart, covered);
        QVERIFY(s.spanStart <= s.start && s.start <= s.end && s.end <= s.spanEnd);
        covered = s.spanEnd;
    }
    QCOMPARE(covered, text.size());
}
}   // namespace

void TestSqlLexer::statements_data()
{
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<SqlSplit>("split");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    // split defaults to Statements, so only the batches row passes its own mode. Each expected
    // entry is a statement's text without its separator or surrounding blanks.
    const auto row = [](const char* name, SqlDialect dialect, const char* script, QStringList expected,
                        SqlSplit split = SqlSplit::Statements) {
        QTest::newRow(name) << dialect << split << QString::fromUtf8(script) << expected;
    };
    using D = SqlDialect;
    row("strings and names hide ;", D::Postgres, "select 'a;b'; select \"a;b\" from t;", {"select 'a;b'", "select \"a;b\" from t"});
    // A tagged dollar quote ($x$) ends only at the same tag, so the inner $y$ and both semicolons
    // stay inside it; the empty tag $$ works the same way.
    row("dollar quotes", D::Postgres, "select $x$;$y$;$x$; select $$;$$", {"select $x$;$y$;$x$", "select $$;$$"});
    // With the E prefix a backslash escapes the quote, so the string runs to the second quote. The
    // next row has no prefix, so there the backslash is literal and the first ; ends the
    // statement.
    row("escape string", D::Postgres, "select E'\\';'; select 2", {"select E'\\';'", "select 2"});
    row("standard string has no escape", D::Postgres, "select '\\'; select 2", {"select '\\'", "select 2"});
    row("nested comments", D::Postgres, "select 1 /* ; /* ; */ ; */; select 2", {"select 1 /* ; /* ; */ ; */", "select 2"});
    // The line comment runs to the newline, so its ; and "select 2" stay in the first statement's
    // text, and the ; after the newline ends it.
    row("a comment to the end of the line", D::Postgres, "select 1 -- ; select 2\n; select 3", {"select 1 -- ; select 2", "select 3"});
    // Here "--" starts a comment even right after a digit, so the rest of the script is one
    // statement. The MariaDb row for the same text expects two.
    row("dashes are a comment", D::Postgres, "select 1--1; select 2", {"select 1--1; select 2"});
    // A ; inside parentheses does not end the statement.
    row("semicolons inside parentheses", D::Postgres,
        "CREATE RULE r AS ON INSERT TO t DO INSTEAD (INSERT INTO a VALUES (1); INSERT INTO b VALUES (2)); SELECT 1",
        {"CREATE RULE r AS ON INSERT TO t DO INSTEAD (INSERT INTO a VALUES (1); INSERT INTO b VALUES (2))", "SELECT 1"});
    // BEGIN ATOMIC opens a body that only END closes, so its inner semicolons do not split. The
    // next row has a bare BEGIN followed by ;, and that BEGIN stands alone.
    row("begin atomic body", D::Postgres,
        "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END; SELECT f()",
        {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END", "SELECT f()"});
    row("a transaction's begin is a statement", D::Postgres, "BEGIN; SELECT 1; COMMIT", {"BEGIN", "SELECT 1", "COMMIT"});
    // Pieces made only of semicolons, blanks or comments yield no entry.
    row("empty statements and comments are left out", D::Postgres, ";; -- only\n; /* this */ ;select 1;;", {"select 1"});
    // An unclosed string swallows the rest of the script as one statement instead of failing.
    row("unterminated string", D::Postgres, "select 'open; select 2", {"select 'open; select 2"});
    row("sqlite names", D::Sqlite, "select [a;b], `c;d`, \"e;f\"; select 2", {"select [a;b], `c;d`, \"e;f\"", "select 2"});
    row("sqlite comments do not nest", D::Sqlite, "select 1 /* /* */ ; select 2", {"select 1 /* /* */", "select 2"});
    // The trigger body runs from BEGIN to its END. The END of the CASE inside it must not be taken
    // as the body's end.
    row("sqlite trigger body", D::Sqlite,
        "CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET n = CASE WHEN 1 THEN 2 ELSE 3 END; DELETE FROM v; "
        "END; SELECT 1",
        {"CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET n = CASE WHEN 1 THEN 2 ELSE 3 END; DELETE FROM v; END",
         "SELECT 1"});
    row("mariadb escaped quote", D::MariaDb, "select 'a\\';b'; select \"c\\\";d\"", {"select 'a\\';b'", "select \"c\\\";d\""});
    // The # comment runs to the newline and stays part of the statement that follows it.
    row("mariadb hash comment", D::MariaDb, "# a;b\nselect 1; select 2", {"# a;b\nselect 1", "select 2"});
    row("mariadb dashes without a blank", D::MariaDb, "select 1--1; select 2", {"select 1--1", "select 2"});
    // An executable comment counts as a statement of its own rather than being dropped as a
    // comment.
    row("mariadb executable comment", D::MariaDb, "/*!40101 SET NAMES utf8 */; select 1",
        {"/*!40101 SET NAMES utf8 */", "select 1"});
    // DELIMITER lines switch the separator and produce no entry. While // is in force, the
    // semicolons inside the procedure do not split. DELIMITER ; restores the usual separator for
    // the last statement.
    row("mariadb delimiter", D::MariaDb,
        "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END//\nCALL p()//\nDELIMITER ;\nSELECT 3;",
        {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "CALL p()", "SELECT 3"});
    // The $$ delimiter is recognised even when it touches the word before it, as in "a$$".
    row("mariadb dollar delimiter next to a word", D::MariaDb, "DELIMITER $$\nSELECT 1 AS a$$\nSELECT 2$$",
        {"SELECT 1 AS a", "SELECT 2"});
    // With no DELIMITER line, the inner END IF and END LOOP must not close the body. Only the
    // final END does, so the whole procedure is one statement.
    row("mariadb procedure without delimiter", D::MariaDb,
        "CREATE DEFINER=`u`@`%` PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF; LOOP LEAVE x; END LOOP; END; SELECT 2",
        {"CREATE DEFINER=`u`@`%` PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF; LOOP LEAVE x; END LOOP; END", "SELECT 2"});
    row("mariadb compound statement", D::MariaDb, "BEGIN NOT ATOMIC SELECT 1; END; SELECT 2",
        {"BEGIN NOT ATOMIC SELECT 1; END", "SELECT 2"});
    // In Batches mode only a GO line ends a batch, and semicolons do not. The go inside the nested
    // comment does not count. "go 2" ends the second batch, and the blanks after it produce no
    // entry.
    row("sql server batches", D::SqlServer, "DECLARE @x int; SET @x = 1\nGO\nselect [a;b] /* /* */ go */\n  go 2\n",
        {"DECLARE @x int; SET @x = 1", "select [a;b] /* /* */ go */"}, SqlSplit::Batches);
    // In Statements mode both ; and the GO line separate statements.
    row("sql server statements", D::SqlServer, "select 1; select 2\nGO\nselect 3", {"select 1", "select 2", "select 3"});
    // In the generic dialect a BEGIN not followed by TRANSACTION opens a block ending at END. The
    // next row shows BEGIN TRANSACTION as a statement of its own.
    row("generic block", D::Generic, "BEGIN UPDATE t SET a = 1; DELETE FROM u; END; SELECT 1",
        {"BEGIN UPDATE t SET a = 1; DELETE FROM u; END", "SELECT 1"});
    row("generic transaction", D::Generic, "BEGIN TRANSACTION; SELECT 1", {"BEGIN TRANSACTION", "SELECT 1"});
}

void TestSqlLexer::statements()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(SqlSplit, split);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QCOMPARE(SqlStatementTexts(script, dialect, split), expected);
    // Coverage is checked under all five dialects and both split modes, not only the row's own, so
    // even reading a script by another dialect's rules must tile the text.
    for (const SqlDialect d : {SqlDialect::Sqlite, SqlDialect::Postgres, SqlDialect::MariaDb, SqlDialect::SqlServer,
                               SqlDialect::Generic})
        for (const SqlSplit s : {SqlSplit::Statements, SqlSplit::Batches})
            CheckCoverage(script, d, s);
}

void TestSqlLexer::tokens_data()
{
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kinds");   // of the tokens that are not blanks
    using D = SqlDialect;
    // kinds is the KindName labels of the non-blank tokens, in order.
    const auto row = [](const char* name, D dialect, const char* text, const char* kinds) {
        QTest::newRow(name) << dialect << QString::fromUtf8(text) << QString(kinds);
    };
    // E'a\'b', the tagged dollar quote and 'c''d' are each one string. The B before '01' is a
    // separate word followed by a string, and $1 is a parameter.
    row("pg constants", D::Postgres, "E'a\\'b' $t$x$t$ 'c''d' B'01' $1", "string string string word string param");
    // "::", "->>" and "@>" are each a single operator token, and ? is a parameter.
    row("pg operators and casts", D::Postgres, "a::int->>'k' @> ?", "word op word op string op param");
    row("pg unterminated comment", D::Postgres, "x /* /* */", "word comment");
    // A doubled backtick stays inside the name. @@global is a var token followed by a separate dot
    // and word. @'q r' is one var token despite the blank inside it.
    row("mariadb", D::MariaDb, "`a``b` \"s\\\"\" @v @@global.x @'q r' # c", "name string var var . word var comment");
    row("mariadb executable comment", D::MariaDb, "/*!50100 SELECT */ /*M!100100 1 */ /* plain */",
        "/*! word */ /*! number */ comment");
    // Without a following blank, "--" is one operator between two numbers. With the blank, the
    // rest is a comment.
    row("mariadb dash dash", D::MariaDb, "1--2 -- c", "number op number comment");
    // All five prefix forms are parameters, and the bracketed name keeps its inner blank as one
    // token.
    row("sqlite parameters", D::Sqlite, "?1 ? :a @b $c [x y]", "param param param param param name");
    // N before a quote is its own word token. "]]" inside brackets stays part of the name, and
    // #tmp is a word.
    row("sql server", D::SqlServer, "N'x' [a]]b] #tmp @v @@ROWCOUNT", "word string name word var var");
    // A leading-dot number like .5 comes out as a dot token followed by a number. 1e-3 and 0x1F
    // are one number each.
    row("numbers", D::Postgres, "1 2.5 1e-3 .5 0x1F", "number number number . number number");
    // Non-Latin letters form ordinary words.
    row("cjk names", D::Postgres, "select 名前 from 表", "word word word word");
}

void TestSqlLexer::tokens()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, text);
    QFETCH(QString, kinds);
    QStringList found;
    SqlLexer lexer(text, dialect);
    SqlToken t;
    while (lexer.next(t))
        if (t.kind != SqlTokenKind::Whitespace)
            found << KindName(t.kind);
    // Labels are joined with single spaces to match the row's string exactly.
    QCOMPARE(found.join(u' '), kinds);
    // Tokens rows check coverage only for their own dialect, in Statements mode.
    CheckCoverage(text, dialect, SqlSplit::Statements);
}

void TestSqlLexer::statementAtTheCursor()
{
    // The ; inside the string and the one in the line comment do not split, so the second
    // statement spans a newline. The block comment before "select 3" belongs to that statement's
    // text.
    const QString s = "select 1; select ';' -- ;\n, 2;\n/* ; */ select 3;  \n";
    const auto at = [&](qsizetype position) {
        const std::optional<SqlStatement> found = SqlStatementAt(s, position, SqlDialect::Postgres);
        return found ? found->text(s).toString() : QString("<none>");
    };
    QCOMPARE(at(3), QString("select 1"));
    QCOMPARE(at(8), QString("select 1"));                  // on the ";"
    // Position 9 is the blank right after the first ;, and it already belongs to the next
    // statement.
    QCOMPARE(at(9), QString("select ';' -- ;\n, 2"));      // right after it
    QCOMPARE(at(s.indexOf("select 3")), QString("/* ; */ select 3"));
    // A position equal to the text size, past the trailing blanks, still resolves to the last
    // statement.
    QCOMPARE(at(s.size()), QString("/* ; */ select 3"));   // in the blanks after the last
    // A text with only a comment yields an empty optional, not an empty statement.
    QVERIFY(!SqlStatementAt(QString("  -- nothing\n"), 3, SqlDialect::Postgres));
    const QString one = " select 9 ";
    // Position 0 is on the leading blank, yet it finds the only statement, trimmed of both blanks.
    QCOMPARE(SqlStatementAt(one, 0, SqlDialect::Postgres)->text(one).toString(), QString("select 9"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestSqlLexer)
#include "tst_sqllexer.moc"
