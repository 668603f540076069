// Oversized and hostile input gets an error (or a result), never a crash: deeply nested
// filters and XML, long filter chains, connection strings with very many keys.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/ConfigDocument.h"
#include "config/XmlReading.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "db/ConnectionStringParser.h"
#include "db/ProviderTranslator.h"

#include <QFile>
#include <QTest>

// One SQLite database, built once in initTestCase, is shared by every slot. The temporary folder
// lives as long as the object.
class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void deepFilterIsRefused();
    void longFilterChainsWork();
    void deepXmlIsRefused();
    void manyKeys();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
    TestSession m_connection;
};

void TestHostileInput::initTestCase()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_connection.open(NewSqliteFile(m_folder->dataHome() + "/t.db"));
    m_connection.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, qty INTEGER)");
    // The qty values 5, 0 and 7 give two rows with qty > 1 (ids 1 and 3). Every filter count below
    // rests on this.
    m_connection.execute("INSERT INTO t VALUES (1, 5), (2, 0), (3, 7)");
}

void TestHostileInput::deepFilterIsRefused()
{
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM t"));
    // This is 30000 levels of parentheses. The refusal has to name 100, and 100 levels still pass
    // further down.
    const QString deep = QString(30000, u'(') + "qty > 1" + QString(30000, u')');
    try {
        d.setFilter(deep);
        d.setFiltered(true);
        QFAIL("accepted");
    } catch (const FilterError& e) {
        QVERIFY2(e.message().contains("100"), qPrintable(e.message()));
    }
    // A refused filter leaves the dataset unfiltered, with all 3 records visible.
    QVERIFY(!d.filtered());
    QCOMPARE(d.recordCount(), 3);
    // Nesting within the limit still filters.
    d.setFilter(QString(100, u'(') + "qty > 1" + QString(100, u')'));
    d.setFiltered(true);
    QCOMPARE(d.recordCount(), 2);
}

void TestHostileInput::longFilterChainsWork()
{
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM t"));
    QStringList conditions;
    // Length alone must not count as depth: 50000 ANDed copies of one condition still give the 2
    // rows.
    for (int i = 0; i < 50000; ++i)
        conditions << "qty > 1";
    d.setFilter(conditions.join(" AND "));
    d.setFiltered(true);
    QCOMPARE(d.recordCount(), 2);
    conditions.clear();
    // The ids run from 3 to 50002, so only id 3 (qty 7) matches. The dataset is still filtered, so
    // setFilter alone applies the new text.
    for (int i = 0; i < 50000; ++i)
        conditions << QStringLiteral("id = %1").arg(i + 3);
    d.setFilter("(" + conditions.join(" OR ") + ") AND qty > 1");
    QCOMPARE(d.recordCount(), 1);
}

void TestHostileInput::deepXmlIsRefused()
{
    // This is 30000 nested <a> elements. The refusal must name 256, and 200 levels still parse
    // below.
    const QByteArray deep = "<?xml version=\"1.0\"?><Project>" + QByteArray("<a>").repeated(30000)
                            + QByteArray("</a>").repeated(30000) + "</Project>";
    QDomDocument doc;
    QString error;
    QVERIFY(!ParseXml(deep, doc, &error));
    QVERIFY2(error.contains("256"), qPrintable(error));
    QVERIFY_THROWS_EXCEPTION(AppError, ConfigDocument::fromText(deep));
    // A deep option.xml is reported as unusable and never written over.
    m_folder->writeOption(deep);
    QVERIFY(!ConfigDocument::load().hasRoot());
    QVERIFY(DescribeConfigProblem(m_folder->path("option.xml")).contains("nested"));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), deep);
    // Nesting within the limit reads.
    QVERIFY(ParseXml("<r>" + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200) + "</r>", doc));
}

void TestHostileInput::manyKeys()
{
    // 20000 generated keys, plus Provider, Data Source and location. The later Key7 replaces the
    // first one's value instead of adding a 20004th item, and the lookup ignores case.
    QString oledb = "Provider=PostgreSQL OLE DB Provider;";
    QString odbc = "Driver={PostgreSQL Unicode};";
    for (int i = 0; i < 20000; ++i) {
        oledb += QStringLiteral("Key%1=v%1;").arg(i);
        odbc += QStringLiteral("Key%1={v;%1};").arg(i);
    }
    oledb += "Data Source=h;location=db;Key7=last;";
    const KeyValueList a = ParseOleDbString(oledb);
    QCOMPARE(a.items().size(), 20003);
    QCOMPARE(a.value(u"key7").value_or(QString()), QString("last"));
    // The 20000 empty segments add no items, so the count is Driver + 20000 keys + Last. Braces
    // keep the ';' inside a value.
    const KeyValueList b = ParseOdbcString(odbc + QString(20000, u';') + "Last=1");
    QCOMPARE(b.items().size(), 20002);
    QCOMPARE(b.value(u"KEY19999").value_or(QString()), QString("v;19999"));
    // Data Source becomes Server in the translated ODBC string, even after 20000 other keys.
    QVERIFY(TranslateConnectionString(oledb).connectionString.contains("Driver={PostgreSQL Unicode};Server=h;"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestHostileInput)
#include "tst_hostileinput.moc"
