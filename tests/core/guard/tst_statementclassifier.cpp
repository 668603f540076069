// Classifying the statements of a script before it runs on a protected or read-only connection.
#include "guard/StatementClassifier.h"

#include <QTest>

Q_DECLARE_METATYPE(ProtectedKind)

class TestStatementClassifier : public QObject {
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void scriptsSplitOutsideQuotes();
};

void TestStatementClassifier::classify_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<bool>("asksReadWrite");
    QTest::addColumn<ProtectedKind>("kind");
    const auto row = [](const char* name, const char* sql, const char* keyword, bool writes, ProtectedKind kind,
                        bool readWrite = false) {
        QTest::newRow(name) << QString::fromUtf8(sql) << QString(keyword) << writes << readWrite << kind;
    };
    using K = ProtectedKind;
    row("select", "select * from t", "SELECT", false, K::None);
    row("update with where", "UPDATE t SET a = 1 WHERE id = 2", "UPDATE", true, K::None);
    row("update without where", "update t set a = 1", "UPDATE", true, K::UpdateWithoutWhere);
    row("where only in a subquery", "UPDATE t SET a = (SELECT max(b) FROM u WHERE u.id = 1)", "UPDATE", true,
        K::UpdateWithoutWhere);
    row("where only in a string", "UPDATE t SET note = 'where it was'", "UPDATE", true, K::UpdateWithoutWhere);
    row("where only in a comment", "UPDATE t SET a = 1 -- WHERE id = 2", "UPDATE", true, K::UpdateWithoutWhere);
    row("where in a block comment", "UPDATE t SET a = 1 /* WHERE id = 2 */", "UPDATE", true, K::UpdateWithoutWhere);
    row("where in a quoted name", "UPDATE t SET \"where\" = 1", "UPDATE", true, K::UpdateWithoutWhere);
    row("delete without where", "DELETE FROM orders", "DELETE", true, K::DeleteWithoutWhere);
    row("delete with where after a join", "DELETE o FROM orders o JOIN c ON c.id = o.c WHERE c.gone", "DELETE",
        true, K::None);
    row("comments first", "/* tidy */ -- up\n  delete from t", "DELETE", true, K::DeleteWithoutWhere);
    row("with then delete", "WITH old AS (SELECT id FROM t WHERE d < now()) DELETE FROM t", "DELETE", true,
        K::DeleteWithoutWhere);
    row("with recursive, columns, two parts",
        "WITH RECURSIVE a(x) AS (SELECT 1), b AS MATERIALIZED (SELECT 2) SELECT * FROM a, b", "SELECT", false,
        K::None);
    row("data-changing with part", "WITH gone AS (DELETE FROM t RETURNING *) SELECT count(*) FROM gone", "SELECT",
        true, K::None);
    row("query in parentheses", "(SELECT 1) UNION (SELECT 2)", "SELECT", false, K::None);
    row("drop", "drop table t", "DROP", true, K::Drop);
    row("truncate", "TRUNCATE t", "TRUNCATE", true, K::Truncate);
    row("alter", "ALTER TABLE t ADD c int", "ALTER", true, K::Alter);
    row("insert", "INSERT INTO t VALUES (1)", "INSERT", true, K::None);
    row("create", "CREATE INDEX i ON t(a)", "CREATE", true, K::None);
    row("select into a table", "SELECT * INTO backup FROM t", "SELECT", true, K::None);
    row("select into a variable", "SELECT count(*) INTO @n FROM t", "SELECT", false, K::None);
    row("pragma read", "PRAGMA table_info(t)", "PRAGMA", false, K::None);
    row("pragma write", "PRAGMA user_version = 3", "PRAGMA", true, K::None);
    row("explain", "EXPLAIN SELECT 1", "EXPLAIN", false, K::None);
    row("explain without running", "EXPLAIN DELETE FROM t", "EXPLAIN", false, K::None);
    row("explain analyze runs it", "EXPLAIN ANALYZE DELETE FROM t", "EXPLAIN", true, K::DeleteWithoutWhere);
    row("explain with options runs it", "explain (analyze, buffers) update t set a = 1 where id = 2", "EXPLAIN", true,
        K::None);
    row("explain analyze of a query", "EXPLAIN ANALYZE SELECT * FROM t", "EXPLAIN", false, K::None);
    row("mariadb analyze runs it", "ANALYZE UPDATE t SET a = 1", "ANALYZE", true, K::UpdateWithoutWhere);
    row("analyze table", "ANALYZE TABLE t", "ANALYZE", false, K::None);
    row("show", "SHOW TABLES", "SHOW", false, K::None);
    row("set read write", "SET TRANSACTION READ WRITE", "SET", false, K::None, true);
    row("begin read write", "BEGIN READ WRITE", "BEGIN", false, K::None, true);
    row("start transaction read write", "START TRANSACTION READ WRITE", "START", false, K::None, true);
    row("session read write", "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE", "SET", false, K::None, true);
    row("read-only setting off", "SET default_transaction_read_only = off", "SET", false, K::None, true);
    row("read-only setting on", "SET default_transaction_read_only = on", "SET", false, K::None);
    row("mariadb setting off", "SET SESSION tx_read_only = 0", "SET", false, K::None, true);
    row("begin read only", "BEGIN READ ONLY", "BEGIN", false, K::None);
    row("sqlite query_only off", "PRAGMA query_only = 0", "PRAGMA", true, K::None, true);
    row("sqlite query_only read", "PRAGMA query_only", "PRAGMA", false, K::None);
    row("dollar-quoted body", "DO $$ BEGIN UPDATE t SET a = 1; END $$", "DO", true, K::None);
    row("only a comment", "-- nothing", "", false, K::None);
}

void TestStatementClassifier::classify()
{
    QFETCH(QString, sql);
    QFETCH(QString, keyword);
    QFETCH(bool, writes);
    QFETCH(bool, asksReadWrite);
    QFETCH(ProtectedKind, kind);
    const QList<ClassifiedStatement> statements = ClassifyScript(sql);
    if (keyword.isEmpty()) {
        QVERIFY(statements.isEmpty());
        return;
    }
    QCOMPARE(statements.size(), 1);
    const ClassifiedStatement& s = statements.front();
    QCOMPARE(s.keyword, keyword);
    QCOMPARE(s.writes, writes);
    QCOMPARE(s.asksReadWrite, asksReadWrite);
    QCOMPARE(s.protectedKind, kind);
}

void TestStatementClassifier::scriptsSplitOutsideQuotes()
{
    const QList<ClassifiedStatement> s =
        ClassifyScript("select 'a;b';\nDELETE FROM t; -- gone; really\n;UPDATE t SET x = $$;$$ WHERE id = 1;");
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0].text, QString("select 'a;b'"));
    QCOMPARE(s[1].protectedKind, ProtectedKind::DeleteWithoutWhere);
    QCOMPARE(s[2].text, QString("UPDATE t SET x = $$;$$ WHERE id = 1"));
    QCOMPARE(s[2].protectedKind, ProtectedKind::None);
    for (const ProtectedKind kind : kProtectedKinds)
        QCOMPARE(ProtectedKindFromKey(ProtectedKindKey(kind)), kind);
}

QTEST_GUILESS_MAIN(TestStatementClassifier)
#include "tst_statementclassifier.moc"
