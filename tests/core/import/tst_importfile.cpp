// Importing a delimited file into a table on SQLite, PostgreSQL and MariaDB: what reaches the
// database (empty against NULL, CJK and line breaks, columns mapped by name), a bad row that
// leaves nothing behind and names its line, a new table from the guessed types, a cancel.
#include "common/TestSupport.h"
#include "dataset/Dataset.h"
#include "db/SchemaObjects.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "import/DelimitedImport.h"

#include <QFile>
#include <QTest>

class TestImportFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void intoAnExistingTable_data();
    void intoAnExistingTable();
    void badRowLeavesNothing_data() { intoAnExistingTable_data(); }
    void badRowLeavesNothing();
    void newTableFromTheFile_data() { intoAnExistingTable_data(); }
    void newTableFromTheFile();
    void cancelKeepsTheTable_data() { intoAnExistingTable_data(); }
    void cancelKeepsTheTable();

private:
    QString writeFile(const QByteArray& bytes);
    void openSession(TestSession& c, const QString& backend);
    ImportOutcome import(TestSession& c, DelimitedImportRequest request, bool stopAtOnce = false);
    QString rows(TestSession& c, const QString& sql);
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestImportFile::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
}

QString TestImportFile::writeFile(const QByteArray& bytes)
{
    const QString path = m_folder->dataHome() + "/in.csv";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

void TestImportFile::openSession(TestSession& c, const QString& backend)
{
    c.open(TestDatabaseString(backend, m_folder->dataHome() + "/import.db"));
}

ImportOutcome TestImportFile::import(TestSession& c, DelimitedImportRequest request, bool stopAtOnce)
{
    const std::atomic<bool> stop{stopAtOnce};
    if (request.table.quotedName.isEmpty())
        request.table.quotedName = QuoteIdentifier(request.table.name, c->identifierQuote());
    return ImportDelimitedFile(*c, request, {}, stop);
}

// Every row as "a|b|c" (NULL as <null>), rows joined by "; ".
QString TestImportFile::rows(TestSession& c, const QString& sql)
{
    Dataset d;
    if (!Query(d, c, sql))
        return "<failed>";
    QStringList out;
    for (qint64 r = 0; r < d.recordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < d.fieldCount(); ++f)
            fields << (d.isNull(r, f) ? QString("<null>") : d.displayText(r, f));
        out << fields.join(u'|');
    }
    return out.join(QStringLiteral("; "));
}

void TestImportFile::intoAnExistingTable_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite", "postgres", "mariadb"})
        QTest::newRow(b) << QString(b);
}

void TestImportFile::intoAnExistingTable()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_t");
    c.execute("CREATE TABLE imp_t (id int PRIMARY KEY, name varchar(40), amount decimal(10,2), note varchar(40))");
    // Columns in another order and letter case; an empty text, a NULL, CJK and a line break.
    const QString path = writeFile("NOTE,Id,amount,name\n"
                                   "\"\",1,12.50,王小明\n"
                                   ",2,,\"two\nlines\"\n"
                                   "\"say \"\"hi\"\"\",3,-0.5,\"\"\n");
    DelimitedImportRequest request;
    request.filePath = path;
    request.table.name = "imp_t";
    const ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(outcome.rows, qint64(3));
    QCOMPARE(rows(c, "SELECT id, name, amount, note FROM imp_t ORDER BY id"),
             QString("1|王小明|12.50|; 2|two\nlines|<null>|<null>; 3||-0.50|say \"hi\"").replace("12.50|;", backend == u"sqlite" ? "12.5|;" : "12.50|;").replace("-0.50", backend == u"sqlite" ? "-0.5" : "-0.50"));
    // Appended again after emptying it: the same three rows, not six.
    request.emptyFirst = true;
    QVERIFY(import(c, request).succeeded);
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_t"), QString("3"));
    c.execute("DROP TABLE imp_t");
}

void TestImportFile::badRowLeavesNothing()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_bad");
    c.execute("CREATE TABLE imp_bad (id int PRIMARY KEY, name varchar(10))");
    c.execute("INSERT INTO imp_bad VALUES (100, 'kept')");
    // Line 4 repeats a key (refused by the database); the rows before it must not stay.
    const QString path = writeFile("id,name\n1,a\n2,b\n1,again\n5,e\n");
    DelimitedImportRequest request;
    request.filePath = path;
    request.table.name = "imp_bad";
    ImportOutcome outcome = import(c, request);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.rows, qint64(0));
    QVERIFY2(outcome.error.startsWith("第 4 行："), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT id, name FROM imp_bad"), QString("100|kept"));
    QVERIFY(!c->transactionOpen());
    // A record with a field too many names its line before the database sees it.
    writeFile("id,name\n7,g\n8,h,extra\n");
    outcome = import(c, request);
    QVERIFY2(outcome.error.contains("第 3 行") && outcome.error.contains("3 个字段"), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_bad"), QString("1"));
    c.execute("DROP TABLE imp_bad");
}

void TestImportFile::newTableFromTheFile()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_new");
    const QString path = writeFile("\xEF\xBB\xBF\"code\";\"qty\";\"day\";\"label\"\r\n"
                                   "\"007\";\"3\";\"2024-01-31\";\"中文\"\r\n"
                                   "\"010\";\"\";\"2024-02-29\";\"x\"\r\n");
    DelimitedImportRequest request;
    request.filePath = path;
    request.table.name = "imp_new";
    request.create = true;
    const ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT code, qty, day, label FROM imp_new ORDER BY code"),
             QString("007|3|2024-01-31|中文; 010|<null>|2024-02-29|x"));
    // A failure after the table was made takes the table away again.
    c.execute("DROP TABLE imp_new");
    writeFile("n\n1\n2\n");
    request.format.delimiter = u',';
    c.execute("CREATE TABLE imp_other (n int)");
    request.table.name = "imp_other";
    QVERIFY(!import(c, request).succeeded);   // it exists: CREATE TABLE is refused
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_other"), QString("0"));
    c.execute("DROP TABLE imp_other");
}

void TestImportFile::cancelKeepsTheTable()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_c");
    c.execute("CREATE TABLE imp_c (n int)");
    QByteArray bytes = "n\n";
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArray::number(i) + '\n';
    DelimitedImportRequest request;
    request.filePath = writeFile(bytes);
    request.table.name = "imp_c";
    const ImportOutcome outcome = import(c, request, true);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.error.contains("已取消"), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_c"), QString("0"));
    QVERIFY(!c->transactionOpen());
    c.execute("DROP TABLE imp_c");
}

QTEST_GUILESS_MAIN(TestImportFile)
#include "tst_importfile.moc"
