// Moving along a foreign key on each database: the referenced row found from a result's record
// is exactly that row (a composite key of a number and a text holding a quote and a backslash),
// a NULL key and a row that is gone say so, and the rows referring to a row are counted per key.
#include "common/TestSupport.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "diagram/ForeignKeyRows.h"
#include "config/Settings.h"

#include <QTest>

class TestForeignKeyRows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_folder.reset();   // (its end restores the environment the next one would set)
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");
    }
    void followsKeysBothWays_data();
    void followsKeysBothWays();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestForeignKeyRows::followsKeysBothWays_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite", "postgres", "mariadb", "postgres-odbc"})
        QTest::newRow(b) << QString(b);
}

void TestForeignKeyRows::followsKeysBothWays()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    c.open(TestDatabaseString(backend, m_folder->dataHome() + "/keys.db"));
    const bool maria = backend.startsWith(u"mariadb");
    const QString q = maria ? "`" : "\"";
    const QString line = q + "fk line" + q;
    const QString engine = maria ? " ENGINE=InnoDB" : "";
    for (const QString& t : {line, QString("fk_part")})
        c.execute("DROP TABLE IF EXISTS " + t);
    c.execute("CREATE TABLE fk_part (maker int NOT NULL, code varchar(20) NOT NULL, label varchar(20),"
              " PRIMARY KEY (maker, code))" + engine);
    c.execute("CREATE TABLE " + line + " (id int PRIMARY KEY, maker int, code varchar(20), qty int,"
              " FOREIGN KEY (maker, code) REFERENCES fk_part (maker, code))" + engine);
    // A text with a quote and a backslash (MariaDB reads a backslash as an escape in a literal).
    const QString odd = maria ? "O''B\\\\1" : "O''B\\1";
    c.execute("INSERT INTO fk_part VALUES (1, '" + odd + "', 'wanted'), (1, 'O''B', 'near'), (2, '" + odd + "', 'other')");
    c.execute("INSERT INTO " + line + " VALUES (10, 1, '" + odd + "', 5), (11, NULL, NULL, 1), (12, 1, '" + odd + "', 7)");

    Dataset lines;
    QVERIFY(Query(lines, c, "SELECT * FROM " + line + " ORDER BY id"));
    QCOMPARE(lines.recordCount(), qint64(3));
    const SchemaObject lineTable{QString(), "fk line", line};

    // The referenced row, exactly.
    const ReferencedRow found = FindReferencedRow(*c, lineTable, "code", KeyCellsOf(lines, 0, "fk line"));
    QVERIFY2(found.problem.isEmpty(), qPrintable(found.problem));
    QCOMPARE(found.table.name, QString("fk_part"));
    Dataset part;
    QVERIFY(Query(part, c, found.statement));
    QCOMPARE(part.recordCount(), qint64(1));
    QCOMPARE(part.displayText(0, part.fieldIndex("label")), QString("wanted"));
    QCOMPARE(part.displayText(0, part.fieldIndex("code")), QString("O'B\\1"));

    // A NULL key, a column in no key, and a row that is gone.
    const ReferencedRow none = FindReferencedRow(*c, lineTable, "maker", KeyCellsOf(lines, 1, "fk line"));
    QVERIFY(none.statement.isEmpty());
    QVERIFY2(none.problem.contains("NULL"), qPrintable(none.problem));
    const ReferencedRow notKey = FindReferencedRow(*c, lineTable, "qty", KeyCellsOf(lines, 0, "fk line"));
    QVERIFY2(notKey.problem.contains("not part of a foreign key"), qPrintable(notKey.problem));
    QList<KeyCell> gone = KeyCellsOf(lines, 0, "fk line");
    for (KeyCell& cell : gone)
        if (cell.column == "maker")
            cell.value = CellValue::Word(99);
    const ReferencedRow missing = FindReferencedRow(*c, lineTable, "maker", gone);
    QVERIFY(missing.statement.isEmpty());
    QVERIFY2(missing.problem.contains("is gone") && missing.problem.contains("maker = 99"), qPrintable(missing.problem));

    // The rows that refer to a part: two lines for the first, none for the second.
    Dataset parts;
    QVERIFY(Query(parts, c, "SELECT * FROM fk_part ORDER BY maker, label DESC"));
    QCOMPARE(parts.displayText(0, parts.fieldIndex("label")), QString("wanted"));
    const SchemaObject partTable{QString(), "fk_part", "fk_part"};
    const QList<ReferencingRows> referring = FindReferencingRows(*c, partTable, KeyCellsOf(parts, 0, "fk_part"));
    QCOMPARE(referring.size(), 1);
    QCOMPARE(referring[0].table.name, QString("fk line"));
    QCOMPARE(referring[0].rows, qint64(2));
    Dataset listed;
    QVERIFY(Query(listed, c, referring[0].statement));
    QCOMPARE(listed.recordCount(), qint64(2));
    const QList<ReferencingRows> noneReferring = FindReferencingRows(*c, partTable, KeyCellsOf(parts, 1, "fk_part"));
    QCOMPARE(noneReferring.size(), 1);
    QCOMPARE(noneReferring[0].rows, qint64(0));

    for (const QString& t : {line, QString("fk_part")})
        c.execute("DROP TABLE " + t);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestForeignKeyRows)
#include "tst_foreignkeyrows.moc"
