// Completion in the SQL editor: what is offered where, against a catalogue given by hand, and the
// catalogue read from real databases.
#include "common/TestSupport.h"
#include "completion/SchemaCatalog.h"
#include "completion/SqlCompletion.h"
#include "completion/SqlKeywords.h"
#include "db/Session.h"
#include "db/odbc/OdbcHandles.h"

#include <QTest>

namespace {
// Three tables sit in the default (empty) schema and order_lines in "sales". "my table" and its
// column "x y" need the identifier quote.
SchemaCatalog Shop()
{
    SchemaCatalog c;
    c.identifierQuote = "\"";
    c.tables = {{"", "orders", {"id", "customer_id", "created", "amount"}},
                {"", "customers", {"id", "name", "city"}},
                {"sales", "order_lines", {"order_id", "line", "qty"}},
                {"", "my table", {"x y", "z"}}};
    return c;
}
}   // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void offers_data();
    void offers();
    void tablesOfStatement();
    void catalogueFromDatabase_data();
    void catalogueFromDatabase();
};

void TestCompletion::offers_data()
{
    // The cursor sits where "|" stands. The marker is removed before the text is completed.
    QTest::addColumn<QString>("text");   // "|" marks the cursor
    QTest::addColumn<bool>("explicitRequest");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");
    const QStringList orders{"amount", "created", "customer_id", "id"};
    // Columns are offered sorted, not in the catalogue's order (id, customer_id, created, amount).
    QTest::newRow("alias") << "SELECT o.| FROM orders o" << false << "" << orders;
    QTest::newRow("alias typed") << "SELECT o.cu| FROM orders o" << false << "cu" << QStringList{"customer_id"};
    QTest::newRow("AS alias in a join")
        << "select * from orders o join customers AS c on c.| = o.customer_id" << false << ""
        << QStringList{"city", "id", "name"};
    QTest::newRow("table name as qualifier") << "select customers.n| from customers" << false << "n" << QStringList{"name"};
    QTest::newRow("quoted table, alias") << "select t.| from \"my table\" t" << false << ""
                                         << QStringList{"\"x y\"", "z"};
    QTest::newRow("schema-qualified table") << "select l.q| from sales.order_lines l" << false << "q" << QStringList{"qty"};
    QTest::newRow("schema gives its tables") << "select * from sales.|" << false << "" << QStringList{"order_lines"};
    // Statements are split at ';'. The alias o belongs to the first statement, so the second finds
    // nothing for it.
    QTest::newRow("other statement's alias") << "select * from orders o; select o.| from customers" << false << ""
                                             << QStringList{};
    // Here o means orders in the statement at the cursor, even though the earlier statement used o
    // for customers.
    QTest::newRow("this statement's alias") << "select * from customers o; select o.| from orders o" << false << ""
                                            << orders;
    // Key words follow the case of what was typed.
    QTest::newRow("key word and table") << "SEL|" << false << "SEL" << QStringList{"SELECT"};
    QTest::newRow("lower case key word") << "sel|" << false << "sel" << QStringList{"select"};
    // Two typed characters are enough. Key words, the statement's table columns and table names
    // are offered together, sorted.
    QTest::newRow("tables and columns of the statement")
        << "select cu| from orders" << false << "cu"
        << QStringList{"current_date", "current_time", "current_timestamp", "customer_id", "customers"};
    // One character offers nothing unless completion was asked for explicitly, as in the next row.
    QTest::newRow("one character waits") << "select c| from orders" << false << "c" << QStringList{};
    QTest::newRow("Ctrl+Space with one character")
        << "select c| from orders" << true << "c"
        << QStringList{"cascade", "case", "cast", "char", "check", "coalesce", "column", "commit", "constraint",
                       "count", "create", "created", "cross", "current_date", "current_time", "current_timestamp",
                       "customer_id", "customers"};
    // The table name is offered with the catalogue's identifier quote.
    QTest::newRow("name needing quotes") << "select * from my|" << false << "my" << QStringList{"\"my table\""};
    // A word that already matches in full offers nothing.
    QTest::newRow("word typed in full") << "select * from orders|" << false << "orders" << QStringList{};
    QTest::newRow("unknown alias") << "select q.| from orders o" << false << "" << QStringList{};
    // Nothing inside literals and comments, even when asked; the code after them is offered again.
    QTest::newRow("in a string") << "select * from orders where note = 'sel|" << false << "sel" << QStringList{};
    QTest::newRow("in a closed string") << "select 'a sel| b' from orders" << true << "sel" << QStringList{};
    QTest::newRow("in a string with a doubled quote") << "select 'it''s sel|' x" << false << "sel" << QStringList{};
    QTest::newRow("after a string") << "select 'x', cu| from orders" << false << "cu"
                                    << QStringList{"current_date", "current_time", "current_timestamp", "customer_id",
                                                   "customers"};
    QTest::newRow("in a line comment") << "select 1 -- sel|" << true << "sel" << QStringList{};
    QTest::newRow("after a line comment") << "-- note\nSEL|" << false << "SEL" << QStringList{"SELECT"};
    QTest::newRow("in a block comment") << "select /* cu| */ 1 from orders" << true << "cu" << QStringList{};
    // Dollar quoting is recognised because the dialect passed below is Postgres.
    QTest::newRow("in a dollar-quoted string") << "select $body$ sel| $body$" << false << "sel" << QStringList{};
    QTest::newRow("after a dollar-quoted string") << "select $$ x $$; SEL|" << false << "SEL" << QStringList{"SELECT"};
    QTest::newRow("quote in a quoted name") << "select \"it's\", cu| from orders" << false << "cu"
                                            << QStringList{"current_date", "current_time", "current_timestamp",
                                                           "customer_id", "customers"};
}

void TestCompletion::offers()
{
    QFETCH(QString, text);
    QFETCH(bool, explicitRequest);
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);
    // The index is taken before "|" is removed, so it is the cursor position in the cleaned text.
    const qsizetype cursor = text.indexOf('|');
    text.remove(cursor, 1);
    // The text is read as Postgres, while the key words come from the generic list.
    const CompletionOffer offer = OfferCompletion({text, cursor, explicitRequest, SqlDialect::Postgres}, Shop(), DialectKeywords(SqlDialect::Generic));
    QCOMPARE(offer.typed, typed);
    // The word starts where the typed part begins. For "SELECT o.cu|" the cursor is at 11 and "cu"
    // has length 2, so wordStart is 9.
    QCOMPARE(offer.wordStart, cursor - typed.size());
    QCOMPARE(offer.entries, entries);
}

void TestCompletion::tablesOfStatement()
{
    // Aliases and bare table names both map to the qualified name, and quotes are removed. WHERE
    // and LEFT must not be taken for aliases.
    const QHash<QString, QString> names = StatementTableNames(
        "SELECT * FROM public.orders AS o LEFT JOIN \"Customers\" c ON c.id = o.customer_id, items WHERE 1 = 1");
    QCOMPARE(names.value("o"), QString("public.orders"));
    QCOMPARE(names.value("orders"), QString("public.orders"));
    QCOMPARE(names.value("c"), QString("Customers"));
    QCOMPARE(names.value("items"), QString("items"));
    QVERIFY(!names.contains("where") && !names.contains("left"));
}

void TestCompletion::catalogueFromDatabase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("SQLite") << "sqlite";
    QTest::newRow("PostgreSQL") << "postgres";
    QTest::newRow("MariaDB") << "mariadb";
}

void TestCompletion::catalogueFromDatabase()
{
    QFETCH(QString, backend);
    // For postgres or mariadb the test is skipped when that server is absent, and fails under CI.
    REQUIRE_TEST_DATABASE(backend);
    TempWorkFolder folder;
    TestSession c;
    c.open(TestDatabaseString(backend, folder.dataHome() + "/completion.db"));
    // The view is dropped before the table it reads from. IF EXISTS clears objects left by an
    // earlier run on a shared server.
    c.execute("DROP VIEW IF EXISTS cp_recent");
    c.execute("DROP TABLE IF EXISTS cp_orders");
    c.execute("CREATE TABLE cp_orders (id INTEGER PRIMARY KEY, customer VARCHAR(20), amount DECIMAL(10,2))");
    c.execute("CREATE VIEW cp_recent AS SELECT id, amount FROM cp_orders");
    const SchemaCatalog catalog = LoadSchemaCatalog(*c);
    const CatalogTable* orders = catalog.find("cp_orders");
    QVERIFY(orders);
    // Columns come back in declared order, for views as for tables.
    QCOMPARE(orders->columns, QStringList({"id", "customer", "amount"}));
    const CatalogTable* recent = catalog.find("cp_recent");
    QVERIFY(recent);
    QCOMPARE(recent->columns, QStringList({"id", "amount"}));
    // The system schemas stay out of the catalogue.
    for (const CatalogTable& t : catalog.tables)
        QVERIFY2(t.schema != "pg_catalog" && t.schema != "information_schema", qPrintable(t.name));
    // The cursor at 9 is the end of "select o.". Without a FROM clause the alias is unknown, so
    // nothing is offered.
    const CompletionOffer offer = OfferCompletion({"select o.", 9, false}, catalog, {});
    QVERIFY(offer.entries.isEmpty());
    const QString sql = "select o. from cp_orders o";
    QCOMPARE(OfferCompletion({sql, 9, false}, catalog, {}).entries, QStringList({"amount", "customer", "id"}));
    c.execute("DROP VIEW cp_recent");
    c.execute("DROP TABLE cp_orders");
}

#include "common/TestMain.h"
KESTRINE_TEST(TestCompletion)
#include "tst_completion.moc"
