// Query plans as trees: one fixed plan per database (node count, the costliest node on
// PostgreSQL, the most rows on MariaDB, SQLite's nesting), the statement under the cursor, and
// the plan asked of each database, ANALYZE of an UPDATE leaving the data as it was.
#include "common/TestSupport.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "plan/QueryPlan.h"

#include <QFile>
#include <QTest>

namespace {
QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(KESTRINE_FIXTURES "/plans/") + name);
    // A missing fixture gives empty bytes rather than an error at this point.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}   // namespace

class TestQueryPlan : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Destroying the old folder first makes its teardown run before the new one is set up;
        // make_unique alone would build the new one while the old still exists.
        m_folder.reset();
        m_folder = std::make_unique<TempWorkFolder>();
    }
    void fixedPlans();
    void statementUnderTheCursor_data();
    void statementUnderTheCursor();
    void explainOnEachDatabase_data();
    void explainOnEachDatabase();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestQueryPlan::fixedPlans()
{
    // Sort > Aggregate > Hash Join > (Seq Scan pl_o, Hash > Seq Scan pl_c); the scan of pl_o
    // costs most on its own (359 of 604).
    const QueryPlan pg = ParsePostgresPlan(Fixture("postgres.json"));
    QCOMPARE(int(pg.nodes.size()), 6);
    QVERIFY(pg.heaviest >= 0);
    QCOMPARE(pg.nodes[std::size_t(pg.heaviest)].operation, QString("Seq Scan"));
    QVERIFY(pg.nodes[std::size_t(pg.heaviest)].object.startsWith("pl_o"));
    // The heaviest node is judged by its own cost: the scan of pl_o is marked while the root,
    // whose 604.29 is the whole plan's total, is not.
    QVERIFY(pg.nodes[std::size_t(pg.heaviest)].marked);
    // Node 0 is the root and has no parent, shown as -1.
    QCOMPARE(pg.nodes[0].parent, -1);
    QCOMPARE(pg.nodes[0].cost, std::optional<double>(604.29));
    QCOMPARE(pg.nodes[0].rows, std::optional<double>(1000));
    QVERIFY(!pg.nodes[0].marked);

    // query_block > filesort > temporary_table > (table c, table o): c reads the most rows.
    const QueryPlan maria = ParseMariaDbPlan(Fixture("mariadb.json"));
    QCOMPARE(int(maria.nodes.size()), 5);
    // On MariaDB the heaviest node is the one reading the most rows: 1000 for table c.
    QCOMPARE(maria.nodes[std::size_t(maria.heaviest)].object, QString("c"));
    QCOMPARE(maria.nodes[std::size_t(maria.heaviest)].rows, std::optional<double>(1000));
    QCOMPARE(maria.nodes[std::size_t(maria.heaviest)].filtered, std::optional<double>(100));
    int tableO = -1;
    // Searches for the node whose object is table o; the last match wins.
    for (std::size_t i = 0; i < maria.nodes.size(); ++i)
        if (maria.nodes[i].object == "o")
            tableO = int(i);
    QVERIFY(tableO >= 0);
    QVERIFY(maria.nodes[std::size_t(tableO)].detail.contains("o.amount > 100"));
    // Table o hangs directly under the temporary table node.
    QCOMPARE(maria.nodes[std::size_t(maria.nodes[std::size_t(tableO)].parent)].operation, QString("temporary_table"));

    // SQLite: seven rows, the scan of pl_c under the subquery's list.
    QList<SqlitePlanRow> rows;
    for (const QByteArray& line : Fixture("sqlite.txt").split('\n'))
        if (!line.isEmpty()) {
            const QList<QByteArray> f = line.split('|');
            // Each line gives two integers and a text, split at '|'; every non-empty line must
            // have at least three parts.
            rows.append({f[0].toInt(), f[1].toInt(), QString::fromUtf8(f[2])});
        }
    const QueryPlan lite = ParseSqlitePlan(rows);
    QCOMPARE(int(lite.nodes.size()), 7);
    QCOMPARE(lite.nodes[2].object, QString("pl_c"));
    QCOMPARE(lite.nodes[std::size_t(lite.nodes[2].parent)].operation, QString("LIST SUBQUERY 1"));
    // SQLite rows carry no cost or row counts, so no node is marked heaviest and the index stays
    // -1.
    QCOMPARE(lite.heaviest, -1);

    // Not a plan: a clear refusal.
    for (const QByteArray& bad : {QByteArray("{\"Plan\": "), QByteArray("[{\"x\": 1}]")})
        QVERIFY_THROWS_EXCEPTION(AppError, (void)ParsePostgresPlan(bad));
    QVERIFY_THROWS_EXCEPTION(AppError, (void)ParseMariaDbPlan("[1]"));
}

void TestQueryPlan::statementUnderTheCursor_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("statement");
    // "select 1;\n" covers indexes 0 to 9, so index 12 falls inside the second statement.
    const QString s = "select 1;\nselect ';' -- ;\n, 2;\n/* ; */ select 3;\n";
    QTest::newRow("first") << s << 3 << "select 1";
    // A ';' inside quotes or after "--" does not end a statement, so the second statement runs
    // over two lines; the text is given without its closing ';'.
    QTest::newRow("string and comment hide ;") << s << 12 << "select ';' -- ;\n, 2";
    QTest::newRow("block comment") << s << int(s.indexOf("select 3")) << "/* ; */ select 3";
    // A cursor after the final ';' and line break still gives the last statement, not an empty
    // one.
    QTest::newRow("after the last") << s << int(s.size()) << "/* ; */ select 3";
    // Without any ';', the whole script trimmed of blanks is the statement.
    QTest::newRow("no semicolon") << QString("  select 9 ") << 0 << "select 9";
}

void TestQueryPlan::statementUnderTheCursor()
{
    QFETCH(QString, script);
    QFETCH(int, position);
    QFETCH(QString, statement);
    QCOMPARE(StatementAt(script, position, SqlDialect::Postgres), statement);
}

void TestQueryPlan::explainOnEachDatabase_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite", "postgres", "mariadb"})
        QTest::newRow(b) << QString(b);
}

void TestQueryPlan::explainOnEachDatabase()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    c.open(TestDatabaseString(backend, m_folder->dataHome() + "/plan.db"));
    // InnoDB is transactional, so the UPDATE run under ANALYZE below can be rolled back, as the
    // final sum check needs.
    const QString engine = backend == "mariadb" ? " ENGINE=InnoDB" : "";
    // Drops any table left behind by an earlier run that stopped before its own DROP.
    c.execute("DROP TABLE IF EXISTS qp_t");
    c.execute("CREATE TABLE qp_t (id int PRIMARY KEY, v int)" + engine);
    c.execute("INSERT INTO qp_t VALUES (1, 10), (2, 20)");
    const QueryPlan plan = ExplainOn(*c, "SELECT * FROM qp_t WHERE v > 5", false);
    QVERIFY(!plan.nodes.empty());
    QVERIFY(!plan.raw.isEmpty());
    bool namesTable = false;
    for (const PlanNode& n : plan.nodes)
        namesTable = namesTable || n.object.contains("qp_t") || n.detail.contains("qp_t");
    QVERIFY2(namesTable, qPrintable(plan.raw));
    if (CanAnalyze(c->databaseKind())) {
        const QueryPlan analysed = ExplainOn(*c, "UPDATE qp_t SET v = v + 1", true);
        bool actual = false;
        for (const PlanNode& n : analysed.nodes)
            actual = actual || n.actualRows.has_value();
        QVERIFY2(actual, qPrintable(analysed.raw));
        // ANALYZE must leave no transaction open on the session.
        QVERIFY(!c->transactionOpen());
    }
    Dataset after;
    QVERIFY(Query(after, c, "SELECT sum(v) FROM qp_t"));
    // 10 + 20 = 30; an UPDATE that had kept its effect would give 32.
    QCOMPARE(after.displayText(0, 0), QString("30"));
    c.execute("DROP TABLE qp_t");
}

#include "common/TestMain.h"
KESTRINE_TEST(TestQueryPlan)
#include "tst_queryplan.moc"
