// Object names never run as SQL: tables named with quotes, separators, blanks, dots and CJK
// are listed, opened, edited and emptied as themselves on SQLite, PostgreSQL and MariaDB, and
// a table "y" that a name tries to drop is still there afterwards.
#include "common/TestSupport.h"
#include "config/SavedConnections.h"
#include "dataset/Dataset.h"
#include "db/ClearTable.h"
#include "db/Session.h"
#include "db/FieldStructure.h"
#include "db/SchemaListing.h"
#include "db/SchemaObjects.h"
#include "db/odbc/OdbcHandles.h"

#include <QTest>

namespace {
// Each name holds something that must survive quoting: a double quote or backtick that would close
// the identifier, a single quote, a semicolon, blanks, CJK letters, a dot that could be read as a
// schema separator, and an underscore.
const QStringList kNames = {"x\"; drop table y; --", "a'b", "t; drop table y", "名 字", "a.b", "a_b", "my table",
                            "x`; drop table y; --"};
}   // namespace

class TestNames : public QObject {
    Q_OBJECT
private slots:
    // Made once before any row runs, so every backend row puts names.db under the same data home.
    void initTestCase() { m_folder = std::make_unique<TempWorkFolder>(); }
    void oddNames_data();
    void oddNames();
    void quoting_data();
    void quoting();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestNames::oddNames_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("SQLite") << "sqlite";
    QTest::newRow("PostgreSQL") << "postgres";
    QTest::newRow("MariaDB") << "mariadb";
}

void TestNames::oddNames()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    const QString cs = TestDatabaseString(backend, m_folder->dataHome() + "/names.db");
    TestSession admin;
    admin.open(cs);
    const QString quote = admin->identifierQuote();
    admin.execute("DROP TABLE IF EXISTS y");
    // "y" starts empty, so the final count of 0 only holds if it is still there; a dropped "y"
    // makes that query fail instead.
    admin.execute("CREATE TABLE y (id INTEGER)");
    for (const QString& name : kNames) {
        const QString q = QuoteIdentifier(name, quote);
        admin.execute("DROP TABLE IF EXISTS " + q);
        // The second column's name has a blank and CJK letters too, so the field list, the edit's
        // statement and the structure lookup must quote it as well.
        admin.execute("CREATE TABLE " + q + " (id INTEGER PRIMARY KEY, " + QuoteIdentifier("值 v", quote) + " VARCHAR(20))");
        admin.execute("INSERT INTO " + q + " VALUES (1, 'one'), (2, 'two')");
    }

    SavedConnection info;
    info.type = kCustomConnect;
    info.connectionString = cs;
    // Records any prompt raised while the saved connection is listed or emptied; the test requires
    // none.
    PromptRecorder prompts;
    const std::optional<QList<ObjectItem>> items = ListObjects(info, ObjectKindTable, nullptr);
    QVERIFY(items);
    for (const QString& name : kNames) {
        // Found by the exact unquoted name: a listing that split or altered the name fails here.
        const auto item = std::find_if(items->begin(), items->end(), [&](const ObjectItem& i) { return i.object.name == name; });
        QVERIFY2(item != items->end(), qPrintable("not listed: " + name));
        // Opened and edited as itself.
        Dataset d;
        // The statement is built from the listed object, so it tests the listing's own quotedName,
        // not the test's quoting.
        QVERIFY2(Query(d, admin, SelectAllStatement(item->object)), qPrintable(name));
        QCOMPARE(d.recordCount(), 2);
        QVERIFY2(d.canModify(), qPrintable(name + ": " + d.readOnlyReason()));
        QCOMPARE(d.fieldNames(), QStringList({"id", "值 v"}));
        // Its structure, and no other table's: "a_b" is also a pattern that matches "a.b".
        const StructureRows structure = CatalogStructure(*admin, item->object);
        QCOMPARE(structure.rows.size(), 2);
        QCOMPARE(structure.rows[0][0], std::optional<QString>("id"));
        // The sixth column of the id row must read "PK": the key is found, which the edit below
        // relies on.
        QCOMPARE(structure.rows[0][5], std::optional<QString>("PK"));
        QCOMPARE(structure.rows[1][0], std::optional<QString>("值 v"));
        // The edit goes to the first fetched row, and the check below reads id = 1, so that row
        // must come first.
        d.moveTo(0);
        d.setFieldText(1, "edited");
        d.post();
        QCOMPARE(Scalar(admin, "SELECT " + QuoteIdentifier("值 v", quote) + " FROM " + item->object.quotedName + " WHERE id = 1"),
                 QString("edited"));
        d.close();
        // Emptied as itself.
        QVERIFY(ClearTable(info, item->object));
        QCOMPARE(Scalar(admin, "SELECT count(*) FROM " + item->object.quotedName), QString("0"));
    }
    QCOMPARE(Scalar(admin, "SELECT count(*) FROM y"), QString("0"));   // "y" is still there
    QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.texts().join("\n")));
    // Dropped with the test's own quoting, so a leftover would show up as a failing DROP on the
    // next run.
    for (const QString& name : kNames)
        admin.execute("DROP TABLE " + QuoteIdentifier(name, quote));
    admin.execute("DROP TABLE y");
}

void TestNames::quoting_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "" << "t" << "\"" << "\"t\"";
    // The schema is quoted as one part even with a dot in it, kept apart from the dotted table
    // name.
    QTest::newRow("schema apart from a dotted name") << "s.x" << "a.b" << "\"" << "\"s.x\".\"a.b\"";
    QTest::newRow("quote doubled") << "" << "x\"y" << "\"" << "\"x\"\"y\"";
    QTest::newRow("backtick doubled") << "" << "x`y" << "`" << "`x``y`";
    // With "[" the closing mark is "]", and a "]" inside the name is doubled.
    QTest::newRow("brackets") << "dbo" << "x]y" << "[" << "[dbo].[x]]y]";
    // A blank quote means the driver does no quoting: the name is used bare.
    QTest::newRow("driver without quoting") << "" << "t" << " " << "t";
}

void TestNames::quoting()
{
    QFETCH(QString, schema);
    QFETCH(QString, name);
    QFETCH(QString, quote);
    QFETCH(QString, quoted);
    // o.name keeps the unquoted name while quotedName carries the quoting.
    const SchemaObject o = SchemaObjectOf({"", schema, name, "TABLE"}, quote);
    QCOMPARE(o.quotedName, quoted);
    QCOMPARE(o.name, name);
    QCOMPARE(SelectAllStatement(o), "select * from " + quoted);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestNames)
#include "tst_names.moc"
