// A schema diagram's model read from each database's catalogue: a composite key as one edge, a
// self-reference, two keys between the same tables, a table without keys and a name that needs
// quoting, with the columns' marks.
#include "common/TestSupport.h"
#include "db/Session.h"
#include "diagram/SchemaDiagram.h"

#include <QTest>

// Builds one schema on each backend and checks the diagram model read from its catalogue: the
// tables, the edges and each column's key and NOT NULL marks.
class TestSchemaDiagram : public QObject {
    Q_OBJECT
private slots:
    // Each test function gets a fresh work folder, which holds the SQLite file diagram.db.
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void modelEqualsTheSchema_data();
    void modelEqualsTheSchema();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestSchemaDiagram::modelEqualsTheSchema_data()
{
    QTest::addColumn<QString>("backend");
    // One row per backend; the same tables are created and read on each.
    for (const char* b : {"sqlite", "postgres", "mariadb", "postgres-odbc"})
        QTest::newRow(b) << QString(b);
}

void TestSchemaDiagram::modelEqualsTheSchema()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    c.open(TestDatabaseString(backend, m_folder->dataHome() + "/diagram.db"));
    // MariaDB quotes identifiers with backticks and the others with double quotes; its tables use
    // InnoDB so the foreign keys exist in its catalogue.
    const bool maria = backend.startsWith(u"mariadb");
    const QString q = maria ? "`" : "\"";
    const QString odd = q + "order line" + q;
    const QString engine = maria ? " ENGINE=InnoDB" : "";
    // The referring table is dropped before the tables it refers to, so no foreign key blocks a
    // drop.
    for (const QString& t : {odd, QString("dg_person"), QString("dg_alone"), QString("dg_part")})
        c.execute("DROP TABLE IF EXISTS " + t);
    c.execute("CREATE TABLE dg_part (maker int NOT NULL, code varchar(10) NOT NULL, PRIMARY KEY (maker, code))" + engine);
    c.execute("CREATE TABLE dg_person (id int PRIMARY KEY, boss int, FOREIGN KEY (boss) REFERENCES dg_person (id))" + engine);
    c.execute("CREATE TABLE " + odd + " (id int PRIMARY KEY, maker int, code varchar(10), buyer int NOT NULL, seller int,"
              " FOREIGN KEY (maker, code) REFERENCES dg_part (maker, code),"
              " FOREIGN KEY (buyer) REFERENCES dg_person (id), FOREIGN KEY (seller) REFERENCES dg_person (id))" + engine);
    c.execute("CREATE TABLE dg_alone (note varchar(20))" + engine);

    QList<SchemaObject> tables;
    // This order fixes the indices used by column() below: 0 is "order line", 1 dg_person, 2
    // dg_part and 3 dg_alone. Only PostgreSQL rows carry the schema "public".
    for (const QString& name : {QString("order line"), QString("dg_person"), QString("dg_part"), QString("dg_alone")})
        tables.append(SchemaObject{backend.startsWith(u"postgres") ? "public" : QString(), name, QuoteIdentifier(name, c->identifierQuote())});
    const SchemaDiagram d = ReadSchemaDiagram(*c, tables);
    QCOMPARE(int(d.tables.size()), 4);
    // Edges, in a form that does not depend on the catalogue's order.
    QStringList edges;
    // Each edge becomes text such as "order line(maker,code)->dg_part(maker,code)", so a composite
    // key must arrive as one edge listing both columns.
    for (const DiagramEdge& e : d.edges)
        edges << QString("%1(%2)->%3(%4)")
                     .arg(d.tables[std::size_t(e.from)].object.name, e.fromColumns.join(','),
                          d.tables[std::size_t(e.to)].object.name, e.toColumns.join(','));
    // Sorting makes the comparison independent of the order the catalogue returns keys in.
    edges.sort();
    QCOMPARE(edges, QStringList({"dg_person(boss)->dg_person(id)", "order line(buyer)->dg_person(id)",
                                 "order line(maker,code)->dg_part(maker,code)", "order line(seller)->dg_person(id)"}));
    // Every referenced table is in the list, so no reference may point outside it.
    QCOMPARE(d.outsideReferences, 0);
    // Column marks: keys and NOT NULL.
    const auto column = [&](int table, const QString& name) {
        // The mark is three letters, P, F and N or a dash each; buyer, a NOT NULL foreign key
        // column, gives "-FN". A missing column yields "missing", so the comparison fails and
        // shows it.
        for (const DiagramColumn& col : d.tables[std::size_t(table)].columns)
            if (col.name == name)
                return QString("%1%2%3").arg(col.primaryKey ? "P" : "-", col.foreignKey ? "F" : "-", col.notNull ? "N" : "-");
        return QString("missing");
    };
    // (SQLite lets a PRIMARY KEY that is not an INTEGER one hold NULL, and says so.)
    QCOMPARE(column(0, "id"), QString(backend.startsWith(u"sqlite") ? "P--" : "P-N"));
    // maker is part of the composite foreign key but may hold NULL.
    QCOMPARE(column(0, "maker"), QString("-F-"));
    QCOMPARE(column(0, "buyer"), QString("-FN"));
    QCOMPARE(column(1, "boss"), QString("-F-"));
    // code belongs to dg_part's primary key and was declared NOT NULL.
    QCOMPARE(column(2, "code"), QString("P-N"));
    QCOMPARE(column(3, "note"), QString("---"));
    // Dropped in the same order as at the start, referring table first.
    for (const QString& t : {odd, QString("dg_person"), QString("dg_alone"), QString("dg_part")})
        c.execute("DROP TABLE " + t);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestSchemaDiagram)
#include "tst_schemadiagram.moc"
