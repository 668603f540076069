// What each statement of a script does, read before it runs on a protected or read-only
// connection, by each database's own rules for comments, strings and quoted names.
#include "guard/StatementClassifier.h"

#include <QTest>

// Registers SqlDialect as a metatype so it can be a QTest data column and be fetched with QFETCH.
// classify_data builds a table of one-statement scripts, and QTest runs classify once per row: it
// sends the SQL through ClassifyScript and compares the single result's keyword, four booleans and
// protected-kind keys with the row. scriptsSplitAsTheyRun checks how whole scripts are cut into
// statements. It also checks the source offsets of a statement and that every protected kind
// survives a round trip through its key. protectionAsksAboutTheKindsChosen checks that
// ProtectedStatementsOf and ProtectionQuestion respond only to the kinds named by key.
Q_DECLARE_METATYPE(SqlDialect)

class TestStatementClassifier : public QObject {
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void scriptsSplitAsTheyRun();
    void protectionAsksAboutTheKindsChosen();
};

namespace {
// What a row expects beside the keyword.
enum Flag { Writes = 1, ChangesMode = 2, EndsTransaction = 4, Opaque = 8 };
}   // namespace

// Each row gives a dialect, the SQL, the expected leading keyword, an OR of Flag bits and the
// expected protected-kind keys in order; an empty keyword means the script must yield no
// statement.
void TestStatementClassifier::classify_data()
{
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("kinds");
    // kinds defaults to empty, so rows that expect no protected kind leave it out; the SQL goes
    // through fromUtf8 so non-ASCII text would arrive intact.
    const auto row = [](const char* name, SqlDialect dialect, const char* sql, const char* keyword, int flags,
                        QStringList kinds = {}) {
        QTest::newRow(name) << dialect << QString::fromUtf8(sql) << QString(keyword) << flags << kinds;
    };
    const SqlDialect pg = SqlDialect::Postgres, maria = SqlDialect::MariaDb, lite = SqlDialect::Sqlite,
                     mssql = SqlDialect::SqlServer;
    // These are the strings ProtectedKindKey is expected to return, and classify compares against
    // them.
    const QStringList update{"update-without-where"}, del{"delete-without-where"}, opaque{"opaque"};
    row("select", pg, "select * from t", "SELECT", 0);
    row("update with where", pg, "UPDATE t SET a = 1 WHERE id = 2", "UPDATE", Writes);
    row("update without where", pg, "update t set a = 1", "UPDATE", Writes, update);
    // A WHERE inside the parenthesised subquery does not count for the outer UPDATE, so the row
    // still expects update-without-where.
    row("where only in a subquery", pg, "UPDATE t SET a = (SELECT max(b) FROM u WHERE u.id = 1)", "UPDATE", Writes, update);
    row("where only in a string", pg, "UPDATE t SET note = 'where it was'", "UPDATE", Writes, update);
    row("where only in a comment", pg, "UPDATE t SET a = 1 -- WHERE id = 2", "UPDATE", Writes, update);
    row("where in a nested comment", pg, "UPDATE t SET a = 1 /* a /* b */ WHERE id = 2 */", "UPDATE", Writes, update);
    row("where in a quoted name", pg, "UPDATE t SET \"where\" = 1", "UPDATE", Writes, update);
    // In an E'' string the backslash escapes the quote, so the string runs to the final quote and
    // swallows the WHERE.
    row("where in an escape string", pg, "UPDATE t SET a = E'x\\' WHERE 1'", "UPDATE", Writes, update);
    // In a standard Postgres string the backslash is literal, so the string ends at 'x\' and the
    // WHERE that follows is real.
    row("where after a standard string", pg, "UPDATE t SET a = 'x\\' WHERE b = 1", "UPDATE", Writes);
    row("delete without where", pg, "DELETE FROM orders", "DELETE", Writes, del);
    // A MariaDB multi-table DELETE with a WHERE after the join needs no protection.
    row("delete with where after a join", maria, "DELETE o FROM orders o JOIN c ON c.id = o.c WHERE c.gone", "DELETE", Writes);
    row("comments first", pg, "/* tidy */ -- up\n  delete from t", "DELETE", Writes, del);
    // The WITH part is skipped to find the main keyword, and the WHERE inside the CTE does not
    // cover the outer DELETE.
    row("with then delete", pg, "WITH old AS (SELECT id FROM t WHERE d < now()) DELETE FROM t", "DELETE", Writes, del);
    row("with recursive, columns, two parts", pg,
        "WITH RECURSIVE a(x) AS (SELECT 1), b AS MATERIALIZED (SELECT 2) SELECT * FROM a, b", "SELECT", 0);
    // The keyword comes from the main SELECT, but the writing and the missing WHERE come from the
    // DELETE inside the CTE.
    row("data-changing with part", pg, "WITH gone AS (DELETE FROM t RETURNING *) SELECT count(*) FROM gone", "SELECT",
        Writes, del);
    row("data-changing part with a where", pg, "WITH d AS (DELETE FROM t WHERE id = 1 RETURNING *) SELECT * FROM d",
        "SELECT", Writes);
    row("nested data-changing part", pg,
        "WITH a AS (WITH b AS (UPDATE t SET x = 1 RETURNING *) SELECT * FROM b) SELECT * FROM a", "SELECT", Writes, update);
    // A leading parenthesis is skipped to reach SELECT.
    row("query in parentheses", pg, "(SELECT 1) UNION (SELECT 2)", "SELECT", 0);
    row("drop", pg, "drop table t", "DROP", Writes, {"drop"});
    row("truncate", pg, "TRUNCATE t", "TRUNCATE", Writes, {"truncate"});
    row("alter", pg, "ALTER TABLE t ADD c int", "ALTER", Writes, {"alter"});
    row("insert", pg, "INSERT INTO t VALUES (1)", "INSERT", Writes);
    row("create", pg, "CREATE INDEX i ON t(a)", "CREATE", Writes);
    // SELECT INTO a table writes in Postgres; in row 67 the MariaDB INTO @n only fills a variable,
    // so it does not.
    row("select into a table", pg, "SELECT * INTO backup FROM t", "SELECT", Writes);
    row("select into a variable", maria, "SELECT count(*) INTO @n FROM t", "SELECT", 0);
    // COPY only writes when data comes in from the client.
    row("copy to the client reads", pg, "COPY (SELECT * FROM t) TO STDOUT", "COPY", 0);
    row("copy from the client writes", pg, "COPY t FROM STDIN", "COPY", Writes);
    row("pragma read", lite, "PRAGMA table_info(t)", "PRAGMA", 0);
    row("pragma write", lite, "PRAGMA user_version = 3", "PRAGMA", Writes);
    // Setting query_only to 0 counts both as a write and as a change of access mode.
    row("query_only off", lite, "PRAGMA query_only = 0", "PRAGMA", Writes | ChangesMode);
    row("explain", pg, "EXPLAIN SELECT 1", "EXPLAIN", 0);
    // Plain EXPLAIN does not run the statement, so it reads; ANALYZE, alone or among options,
    // makes it carry the inner statement's flags and kinds.
    row("explain without running", pg, "EXPLAIN DELETE FROM t", "EXPLAIN", 0);
    row("explain analyze runs it", pg, "EXPLAIN ANALYZE DELETE FROM t", "EXPLAIN", Writes, del);
    row("explain with options runs it", pg, "explain (analyze, buffers) update t set a = 1 where id = 2", "EXPLAIN", Writes);
    row("mariadb analyze runs it", maria, "ANALYZE UPDATE t SET a = 1", "ANALYZE", Writes, update);
    row("analyze table", maria, "ANALYZE TABLE t", "ANALYZE", 0);
    row("show", maria, "SHOW TABLES", "SHOW", 0);
    // Postgres PREPARE ... AS shows its statement in the text, unlike the MariaDB PREPARE FROM a
    // string in row 126, which is opaque.
    row("prepare as a statement", pg, "PREPARE p AS DELETE FROM t", "PREPARE", Writes, del);

    // Switching the access mode, in every form.
    row("set read write", pg, "SET TRANSACTION READ WRITE", "SET", ChangesMode);
    // BEGIN and START TRANSACTION also carry EndsTransaction, as row 110 shows even for READ ONLY.
    row("begin read write", pg, "BEGIN READ WRITE", "BEGIN", ChangesMode | EndsTransaction);
    row("start transaction read write", maria, "START TRANSACTION READ WRITE", "START", ChangesMode | EndsTransaction);
    row("session read write", pg, "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE", "SET", ChangesMode);
    row("default off", pg, "SET default_transaction_read_only = off", "SET", ChangesMode);
    // Any assignment to the setting counts as a mode change, whatever the value.
    row("default on is a change too", pg, "SET default_transaction_read_only = on", "SET", ChangesMode);
    row("transaction_read_only to off", pg, "SET transaction_read_only TO off", "SET", ChangesMode);
    row("local", pg, "SET LOCAL transaction_read_only = false", "SET", ChangesMode);
    row("reset all", pg, "RESET ALL", "RESET", ChangesMode);
    row("reset the default", pg, "RESET default_transaction_read_only", "RESET", ChangesMode);
    // A set_config call inside a SELECT changes the mode, including in schema-qualified form and
    // with a computed name argument (row 94).
    row("set_config", pg, "SELECT set_config('default_transaction_read_only', 'off', false)", "SELECT", ChangesMode);
    row("set_config qualified", pg, "SELECT pg_catalog.set_config(lower('X'), 'off', true)", "SELECT", ChangesMode);
    row("discard all", pg, "DISCARD ALL", "DISCARD", ChangesMode);
    row("mariadb session variable", maria, "SET SESSION tx_read_only = 0", "SET", ChangesMode);
    row("mariadb from a user variable", maria, "SET SESSION tx_read_only = @v", "SET", ChangesMode);
    row("mariadb system variable", maria, "SET @@session.transaction_read_only = 0", "SET", ChangesMode);
    row("mariadb executable comment", maria, "/*!50000 SET SESSION tx_read_only = 0 */", "SET", ChangesMode);
    row("mariadb versioned comment", maria, "/*M!100100 SET transaction_read_only = @v */", "SET", ChangesMode);
    // For SET STATEMENT ... FOR, the keyword is the inner statement's, and both the write and the
    // mode change are reported.
    row("mariadb set statement", maria, "SET STATEMENT tx_read_only = 0 FOR UPDATE t SET a = 1 WHERE id = 1", "UPDATE",
        Writes | ChangesMode);
    row("plain comment stays a comment", maria, "/* SET SESSION tx_read_only = 0 */ SELECT 1", "SELECT", 0);

    // Ending the transaction that keeps a connection read-only.
    row("commit", pg, "COMMIT", "COMMIT", EndsTransaction);
    row("end", pg, "END", "END", EndsTransaction);
    row("rollback", pg, "ROLLBACK", "ROLLBACK", EndsTransaction);
    // Rolling back to a savepoint keeps the transaction open.
    row("rollback to a savepoint", pg, "ROLLBACK TO SAVEPOINT a", "ROLLBACK", 0);
    row("begin read only", pg, "BEGIN READ ONLY", "BEGIN", EndsTransaction);
    // Turning autocommit on counts as ending the transaction.
    row("autocommit", maria, "SET autocommit = 1", "SET", EndsTransaction);

    // MariaDB's comments and strings.
    row("hash comment hides where", maria, "UPDATE t SET a = 1 # WHERE id = 2", "UPDATE", Writes, update);
    row("statement after a hash comment", maria, "# tidy up\nDELETE FROM t", "DELETE", Writes, del);
    // MariaDB lets a backslash escape a quote, and double quotes delimit strings, so in both rows
    // the WHERE lies inside a string.
    row("backslash-escaped quote", maria, "UPDATE t SET a = 'a\\' WHERE b'", "UPDATE", Writes, update);
    row("double-quoted string", maria, "UPDATE t SET a = \"x\\\" WHERE y\"", "UPDATE", Writes, update);
    // In MariaDB, "--" starts a comment only when a blank follows, so "1--1" keeps the WHERE and
    // row 119 hides it.
    row("dashes without a blank are minus signs", maria, "DELETE FROM t WHERE a = 1--1", "DELETE", Writes);
    row("dashes with a blank are a comment", maria, "DELETE FROM t -- WHERE a = 1", "DELETE", Writes, del);

    // What the text cannot show.
    row("do block", pg, "DO $$ BEGIN DELETE FROM t; END $$", "DO", Opaque, opaque);
    row("call", maria, "CALL purge_all()", "CALL", Opaque, opaque);
    row("execute", pg, "EXECUTE p", "EXECUTE", Opaque, opaque);
    row("execute immediate", maria, "EXECUTE IMMEDIATE 'DELETE FROM t'", "EXECUTE", Opaque, opaque);
    row("prepare a string", maria, "PREPARE s FROM 'DELETE FROM t'", "PREPARE", Opaque, opaque);
    // The compound block starts with BEGIN, so it also carries EndsTransaction.
    row("compound block", maria, "BEGIN NOT ATOMIC DELETE FROM t; END", "BEGIN", Opaque | EndsTransaction, opaque);
    row("exec", mssql, "EXEC sp_purge", "EXEC", Opaque, opaque);
    // With no semicolon, the SQL Server text stays one statement keyed by SELECT, and the DELETE
    // still sets Writes.
    row("sql server batch without ;", mssql, "SELECT 1 DELETE FROM t", "SELECT", Writes);
    // A script holding only a comment yields an empty list.
    row("only a comment", pg, "-- nothing", "", 0);
}

void TestStatementClassifier::classify()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, sql);
    QFETCH(QString, keyword);
    QFETCH(int, flags);
    QFETCH(QStringList, kinds);
    const QList<ClassifiedStatement> statements = ClassifyScript(sql, dialect);
    // An empty expected keyword means the list must be empty, and nothing else is checked.
    if (keyword.isEmpty()) {
        QVERIFY(statements.isEmpty());
        return;
    }
    // Every other row must produce exactly one statement.
    QCOMPARE(statements.size(), 1);
    const ClassifiedStatement& s = statements.front();
    QCOMPARE(s.keyword, keyword);
    QCOMPARE(s.writes, bool(flags & Writes));
    QCOMPARE(s.changesAccessMode, bool(flags & ChangesMode));
    QCOMPARE(s.endsTransaction, bool(flags & EndsTransaction));
    QCOMPARE(s.opaque, bool(flags & Opaque));
    // The kinds are compared as keys in order, so the order in which the classifier lists them
    // matters.
    QStringList found;
    for (const ProtectedKind kind : s.protectedKinds)
        found << ProtectedKindKey(kind);
    QCOMPARE(found, kinds);
}

void TestStatementClassifier::scriptsSplitAsTheyRun()
{
    // The semicolons inside the string, the line comment and the dollar quote do not split; the
    // bare ";" after the comment leaves an empty statement, which is dropped, so three remain.
    const QString script = "select 'a;b';\nDELETE FROM t; -- gone; really\n;UPDATE t SET x = $$;$$ WHERE id = 1;";
    const QList<ClassifiedStatement> s = ClassifyScript(script, SqlDialect::Postgres);
    QCOMPARE(s.size(), 3);
    // A statement's text is trimmed and excludes its terminating ";".
    QCOMPARE(s[0].text, QString("select 'a;b'"));
    QCOMPARE(s[1].protectedKind(), ProtectedKind::DeleteWithoutWhere);
    QCOMPARE(s[2].text, QString("UPDATE t SET x = $$;$$ WHERE id = 1"));
    // start and end are offsets into the original script, end exclusive, covering exactly the
    // text.
    QCOMPARE(script.mid(s[2].start, s[2].end - s[2].start), s[2].text);
    QCOMPARE(s[2].protectedKind(), ProtectedKind::None);
    // Every listed kind must map to a key and back to itself.
    for (const ProtectedKind kind : kProtectedKinds)
        QCOMPARE(ProtectedKindFromKey(ProtectedKindKey(kind)), kind);

    // MariaDB: a DELIMITER line, and a procedure's body holding ";" without one.
    const QList<ClassifiedStatement> m = ClassifyScript(
        "DELIMITER //\nCREATE PROCEDURE p() BEGIN DELETE FROM t; END//\nDELIMITER ;\n"
        "CREATE PROCEDURE q() BEGIN IF 1 THEN DELETE FROM u; END IF; END;\nDROP TABLE v",
        SqlDialect::MariaDb);
    // The DELIMITER lines produce no statements. Under "//" the inner ";" does not split, and the
    // BEGIN ... END body of q keeps its semicolons even with the default delimiter.
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[0].text, QString("CREATE PROCEDURE p() BEGIN DELETE FROM t; END"));
    QCOMPARE(m[1].text, QString("CREATE PROCEDURE q() BEGIN IF 1 THEN DELETE FROM u; END IF; END"));
    QCOMPARE(m[2].protectedKind(), ProtectedKind::Drop);
}

// The script holds a CTE delete without WHERE, an opaque DO block and a DROP, one statement each.
void TestStatementClassifier::protectionAsksAboutTheKindsChosen()
{
    const QString script = "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d; DO $$ BEGIN NULL; END $$; DROP TABLE x";
    QCOMPARE(ProtectedStatementsOf(script, {"drop"}, SqlDialect::Postgres).size(), 1);
    // The two chosen keys match the CTE statement and the DO block.
    QCOMPARE(ProtectedStatementsOf(script, {"delete-without-where", "opaque"}, SqlDialect::Postgres).size(), 2);
    // With no chosen kind present, the question is an empty string.
    QVERIFY(ProtectionQuestion("shop", "SELECT 1", {"drop"}, SqlDialect::Postgres).isEmpty());
    const QString question = ProtectionQuestion("shop", script, {"opaque", "drop"}, SqlDialect::Postgres);
    QVERIFY(question.contains("DO $$"));
    QVERIFY(question.contains("DROP TABLE x"));
    // The question quotes only statements of the chosen kinds, so the WITH ... RETURNING
    // statement, whose kind was not chosen, is left out.
    QVERIFY(!question.contains("RETURNING"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestStatementClassifier)
#include "tst_statementclassifier.moc"
