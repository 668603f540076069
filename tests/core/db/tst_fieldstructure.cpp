// The field structure from the driver's catalogue on SQLite, PostgreSQL and MariaDB: names,
// types, sizes, nullability, key positions and defaults, and nothing reported as a command run.
#include "common/TestSupport.h"
#include "db/Session.h"
#include "db/FieldStructure.h"
#include "db/odbc/OdbcHandles.h"

#include <QTest>

namespace {
// A missing value is printed as "<null>", so a NULL default stays distinct from an empty string.
QString Cell(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("<null>");
}
}   // namespace

class TestFieldStructure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_folder = std::make_unique<TempWorkFolder>(); }
    void catalogue_data();
    void catalogue();
    void systemTablesOnlyOnSqlServer();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestFieldStructure::catalogue_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("expected");   // one line per column: name|type|size|nullable|key|default
    // The backends spell type names differently: SQLite and PostgreSQL keep the length and
    // precision in the name, MariaDB does not. INTEGER reports size 10 on all three.
    QTest::newRow("SQLite") << "sqlite"
                            << QStringList{"order_id|INTEGER|10|NO|PK 1|<null>", "line|INTEGER|10|NO|PK 2|<null>",
                                           "customer|VARCHAR(40)|40|YES||'nobody'", "amount|DECIMAL(10,2)|10|YES||<null>",
                                           "note|VARCHAR(200)|200|YES||<null>"};
    QTest::newRow("PostgreSQL") << "postgres"
                                << QStringList{"order_id|integer|10|NO|PK 1|<null>", "line|integer|10|NO|PK 2|<null>",
                                               "customer|character varying(40)|40|YES||'nobody'::character varying",
                                               "amount|numeric(10,2)|10|YES||<null>",
                                               "note|character varying(200)|200|YES||<null>"};
    QTest::newRow("MariaDB") << "mariadb"
                             << QStringList{"order_id|INT|10|NO|PK 1|<null>", "line|INT|10|NO|PK 2|<null>",
                                            "customer|VARCHAR|40|YES||'nobody'", "amount|DECIMAL|10|YES||<null>",
                                            "note|VARCHAR|200|YES||<null>"};
}

void TestFieldStructure::catalogue()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, expected);
    REQUIRE_TEST_DATABASE(backend);
    const QString cs = TestDatabaseString(backend, m_folder->dataHome() + "/structure.db");
    TestSession c;
    c.open(cs);
    // All three tables are dropped first so that a rerun starts clean.
    for (const char* table : {"st_lines", "stXlines", "st_lines_old"})
        c.execute(QString("DROP TABLE IF EXISTS %1").arg(table));
    c.execute("CREATE TABLE st_lines (order_id INTEGER NOT NULL, line INTEGER NOT NULL, "
              "customer VARCHAR(40) DEFAULT 'nobody', amount DECIMAL(10,2), note VARCHAR(200), "
              "PRIMARY KEY (order_id, line))");
    // Names the catalogue's patterns would also match.
    c.execute("CREATE TABLE stXlines (other INTEGER)");
    // This table name contains st_lines as a prefix, and must not add columns either.
    c.execute("CREATE TABLE st_lines_old (older INTEGER)");
    QStringList commands;
    // The handler is installed only after setup, so any statement run by the catalogue read itself
    // would show up in commands.
    c->setExecuteCompleteHandler([&](const QString& text, bool, const QString&) { commands << text; });

    const StructureRows s = CatalogStructure(*c, {QString(), "st_lines", QString()});
    QStringList got;
    for (const auto& row : s.rows)
        got << QStringList{Cell(row[0]), Cell(row[1]), Cell(row[2]), Cell(row[4]), Cell(row[5]), Cell(row[6])}.join('|');
    QCOMPARE(got, expected);
    QVERIFY(commands.isEmpty());
}

void TestFieldStructure::systemTablesOnlyOnSqlServer()
{
    // Only this exact server name reports the system tables; every other name tried, including an
    // empty one, does not.
    QVERIFY(HasSqlServerSystemTables("Microsoft SQL Server"));
    for (const char* other : {"SQLite", "PostgreSQL", "MariaDB", "MySQL", ""})
        QVERIFY2(!HasSqlServerSystemTables(other), other);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestFieldStructure)
#include "tst_fieldstructure.moc"
