// Importing a delimited file into a table on SQLite, PostgreSQL and MariaDB: what reaches the
// database (empty against NULL, CJK and line breaks, columns mapped by name), a bad row that
// leaves nothing behind and names its line, a new table from the guessed types, a cancel.
#include "common/TestSupport.h"
#include "dataset/Dataset.h"
#include "db/SchemaObjects.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "export/TableExport.h"
#include "import/FileImport.h"

#include <QFile>
#include <QRegularExpression>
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
    void createdTableIsPartOfTheImport_data();
    void createdTableIsPartOfTheImport();
    void badRowsSkippedOrBatchesKept_data() { intoAnExistingTable_data(); }
    void badRowsSkippedOrBatchesKept();
    void workbookIntoATable_data() { intoAnExistingTable_data(); }
    void workbookIntoATable();
    void dayFirstDatesAndDecimalCommas_data() { intoAnExistingTable_data(); }
    void dayFirstDatesAndDecimalCommas();
    void mariaDbWarningsAreErrors();
    void bytesFromHexadecimal_data() { intoAnExistingTable_data(); }
    void bytesFromHexadecimal();
    void typeNamesFromTheDriver_data();
    void typeNamesFromTheDriver();

private:
    QString writeFile(const QByteArray& bytes);
    void openSession(TestSession& c, const QString& backend);
    ImportOutcome import(TestSession& c, ImportRequest request, bool stopAtOnce = false);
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

ImportOutcome TestImportFile::import(TestSession& c, ImportRequest request, bool stopAtOnce)
{
    const std::atomic<bool> stop{stopAtOnce};
    if (request.table.quotedName.isEmpty())
        request.table.quotedName = QuoteIdentifier(request.table.name, c->identifierQuote());
    return ImportFile(*c, request, {}, stop);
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
    // The program's own clients, and each database through its ODBC driver (the path every
    // other database takes).
    for (const char* b : {"sqlite", "postgres", "mariadb", "sqlite-odbc", "postgres-odbc", "mariadb-odbc"})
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
    ImportRequest request;
    request.filePath = path;
    request.table.name = "imp_t";
    const ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(outcome.rows, qint64(3));
    QCOMPARE(rows(c, "SELECT id, name, amount, note FROM imp_t ORDER BY id"),
             QString("1|王小明|12.50|; 2|two\nlines|<null>|<null>; 3||-0.50|say \"hi\"").replace("12.50|;", backend.startsWith(u"sqlite") ? "12.5|;" : "12.50|;").replace("-0.50", backend.startsWith(u"sqlite") ? "-0.5" : "-0.50"));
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
    ImportRequest request;
    request.filePath = path;
    request.table.name = "imp_bad";
    ImportOutcome outcome = import(c, request);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.rows, qint64(0));
    QVERIFY2(outcome.error.startsWith("第 4 行：") && outcome.error.contains("（该记录：1, again）"), qPrintable(outcome.error));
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
    ImportRequest request;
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
    request.source.format.delimiter = u',';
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
    for (int i = 0; i < 50000; ++i)
        bytes += QByteArray::number(i) + '\n';
    ImportRequest request;
    request.filePath = writeFile(bytes);
    request.table.name = "imp_c";
    ImportOutcome outcome = import(c, request, true);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.error.contains("已取消"), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_c"), QString("0"));
    QVERIFY(!c->transactionOpen());
    // Half way, when rows have reached the database: the table as it was.
    request.table.quotedName = QuoteIdentifier("imp_c", c->identifierQuote());
    std::atomic<bool> stop{false};
    qint64 seen = 0;
    const auto stopAtFirstReport = [&](const ImportProgress& p) {
        seen = p.rows;
        stop = true;
    };
    outcome = ImportFile(*c, request, stopAtFirstReport, stop);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(seen > 0 && seen < 50000, qPrintable(QString::number(seen)));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_c"), QString("0"));
    QVERIFY(!c->transactionOpen());
    // With a commit every 10,000 rows the committed batches stay, and the message says where
    // to go on.
    request.commitEvery = 10000;
    stop = false;
    const auto stopAfterTwoBatches = [&](const ImportProgress& p) {
        if (p.rows >= 20000)
            stop = true;
    };
    outcome = ImportFile(*c, request, stopAfterTwoBatches, stop);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.rows >= 20000 && outcome.rows % 10000 == 0, qPrintable(QString::number(outcome.rows)));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_c"), QString::number(outcome.rows));
    QCOMPARE(outcome.resumeLine, outcome.rows + 2);   // the header is line 1
    QVERIFY2(outcome.error.contains(QString("第 %1 行继续").arg(outcome.rows + 2)), qPrintable(outcome.error));
    c.execute("DROP TABLE imp_c");
}

// Where CREATE TABLE is undone with a transaction, the new table is made inside the import's:
// no other connection sees it before the end, and a stopped (or killed) import leaves none.
void TestImportFile::createdTableIsPartOfTheImport_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

void TestImportFile::createdTableIsPartOfTheImport()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_k");
    QByteArray bytes = "n\n";
    for (int i = 0; i < 50000; ++i)
        bytes += QByteArray::number(i) + '\n';
    ImportRequest request;
    request.filePath = writeFile(bytes);
    request.table.name = "imp_k";
    request.table.quotedName = QuoteIdentifier("imp_k", c->identifierQuote());
    request.create = true;
    const QString catalogue = backend == "sqlite" ? "SELECT count(*) FROM sqlite_master WHERE name = 'imp_k'"
                                                  : "SELECT count(*) FROM pg_tables WHERE tablename = 'imp_k'";
    std::atomic<bool> stop{false};
    QString seenMeanwhile;
    const ImportOutcome outcome = ImportFile(*c, request, [&](const ImportProgress& p) {
        if (p.rows > 0 && seenMeanwhile.isEmpty()) {
            seenMeanwhile = OwnClientQuery(backend, m_folder->dataHome() + "/import.db", catalogue);
            stop = true;
        }
    }, stop);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(seenMeanwhile, QString("0"));
    QCOMPARE(OwnClientQuery(backend, m_folder->dataHome() + "/import.db", catalogue), QString("0"));
}

void TestImportFile::badRowsSkippedOrBatchesKept()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_skip");
    c.execute("CREATE TABLE imp_skip (id int PRIMARY KEY, name varchar(10))");
    // Line 4 repeats a key, line 6 has a field too many.
    const QString path = writeFile("id,name\n1,a\n2,b\n1,\"dup, again\"\n4,d\n5,e,extra\n6,f\n");
    ImportRequest request;
    request.filePath = path;
    request.table.name = "imp_skip";
    request.rejectedFile = m_folder->dataHome() + "/in.rejected.csv";
    ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(outcome.rows, qint64(4));
    QCOMPARE(outcome.rejected, qint64(2));
    QCOMPARE(rows(c, "SELECT id, name FROM imp_skip ORDER BY id"), QString("1|a; 2|b; 4|d; 6|f"));
    QFile rejected(request.rejectedFile);
    QVERIFY(rejected.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(rejected.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QString("place,reason,id,name"));
    QVERIFY2(lines[1].startsWith("第 4 行,") && lines[1].endsWith(",1,\"dup, again\""), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("第 6 行,") && lines[2].endsWith(",5,e,extra"), qPrintable(lines[2]));
    rejected.close();

    // Committed every two rows: a bad row keeps the batches before it and names where to go on.
    c.execute("DELETE FROM imp_skip");
    request.rejectedFile.clear();
    request.commitEvery = 2;
    outcome = import(c, request);
    QVERIFY(!outcome.succeeded);
    QCOMPARE(outcome.rows, qint64(2));
    QCOMPARE(outcome.resumeLine, qint64(4));
    QVERIFY2(outcome.error.contains("第 4 行继续"), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT id FROM imp_skip ORDER BY id"), QString("1; 2"));
    QVERIFY(!c->transactionOpen());
    c.execute("DROP TABLE imp_skip");
}

void TestImportFile::workbookIntoATable()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_wb");
    c.execute("CREATE TABLE imp_wb (id int NOT NULL, note varchar(20))");
    // A workbook as a spreadsheet saves one: an empty cell is NULL; a NULL in a NOT NULL field is
    // refused and named by its sheet row.
    class Sheet : public TableSource {
    public:
        explicit Sheet(QList<QStringList> rows) : m_rows(std::move(rows)) {}
        int rowCount() const override { return int(m_rows.size()); }
        int columnCount() const override { return 2; }
        QString title(int c) const override { return c == 0 ? "id" : "note"; }
        QString cell(int r, int c) const override { return m_rows[r][c]; }
        bool isNumeric(int c) const override { return c == 0; }

    private:
        QList<QStringList> m_rows;
    };
    for (const char* type : {"xlsx", "xls"}) {
        const QString path = m_folder->dataHome() + "/in." + type;
        const ExportFormat format = QByteArray(type) == "xlsx" ? ExportFormat::Xlsx : ExportFormat::Xls;
        SaveTable(path, format, Sheet({{"1", "一"}, {"2", ""}}));
        ImportRequest request;
        request.filePath = path;
        request.table.name = "imp_wb";
        request.emptyFirst = true;
        ImportOutcome outcome = import(c, request);
        QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
        QCOMPARE(rows(c, "SELECT id, note FROM imp_wb ORDER BY id"), QString("1|一; 2|<null>"));
        SaveTable(path, format, Sheet({{"3", "c"}, {"", "no id"}}));
        outcome = import(c, request);
        QVERIFY(!outcome.succeeded);
        QVERIFY2(outcome.error.startsWith("Sheet1 第 3 行："), qPrintable(outcome.error));
        QCOMPARE(rows(c, "SELECT count(*) FROM imp_wb"), QString("2"));
    }
    c.execute("DROP TABLE imp_wb");
}

void TestImportFile::dayFirstDatesAndDecimalCommas()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_dmy");
    // A file from a day-first, decimal-comma locale reaches the database as it reads dates and numbers.
    ImportRequest request;
    request.filePath = writeFile("day;amount\n01/02/2024;3,5\n31/12/2023;-0,25\n");
    request.table.name = "imp_dmy";
    request.create = true;
    request.guess.dateFormat = "dd/MM/yyyy";
    request.guess.decimalComma = true;
    ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT day FROM imp_dmy ORDER BY day"), QString("2023-12-31; 2024-02-01"));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_dmy WHERE amount = 3.5 OR amount = -0.25"), QString("2"));
    // Into the existing table, the same options apply by its fields' types.
    request.create = false;
    request.filePath = writeFile("day;amount\n02/03/2024;1,5\n");
    outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_dmy WHERE day = '2024-03-02' AND amount = 1.5"), QString("1"));
    c.execute("DROP TABLE imp_dmy");
}

void TestImportFile::mariaDbWarningsAreErrors()
{
    REQUIRE_TEST_MARIADB();
    TestSession c;
    openSession(c, "mariadb");
    c.execute("DROP TABLE IF EXISTS imp_warn");
    c.execute("CREATE TABLE imp_warn (id int PRIMARY KEY, code varchar(3)) ENGINE=InnoDB");
    // Backslashes, quotes and CJK reach the table as they are (sent through LOAD DATA).
    ImportRequest request;
    request.filePath = writeFile("id,code\n1,\"a\\b\"\n2,\"\"\"x\"\n3,中文\n4,\\N\n");
    request.table.name = "imp_warn";
    ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT id, code FROM imp_warn ORDER BY id"), QString("1|a\\b; 2|\"x; 3|中文; 4|\\N"));
    // A value LOAD DATA would cut, and a key it would skip, are only warnings to MariaDB: here
    // they stop the import, name the line and leave the table as it was.
    for (const char* file : {"id,code\n5,ok\n6,toolong\n", "id,code\n5,ok\n1,dup\n"}) {
        request.filePath = writeFile(file);
        outcome = import(c, request);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(rows(c, "SELECT count(*) FROM imp_warn"), QString("4"));
        QVERIFY(!c->transactionOpen());
    }
    request.filePath = writeFile("id,code\n5,ok\n6,toolong\n");
    outcome = import(c, request);
    QVERIFY2(outcome.error.startsWith("第 3 行：") && outcome.error.contains("code"), qPrintable(outcome.error));
    // In a file large enough to be sent while it is read, a repeated key deep inside is traced
    // to its line too.
    QByteArray many = "id,code\n";
    for (int i = 10; i < 40010; ++i)
        many += QByteArray::number(i == 30000 ? 20000 : i) + ",x\n";
    request.filePath = writeFile(many);
    outcome = import(c, request);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.error.startsWith("第 29992 行："), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_warn"), QString("4"));
    QByteArray good = "id,code\n";
    for (int i = 10; i < 40010; ++i)
        good += QByteArray::number(i) + ",x\n";
    request.filePath = writeFile(good);
    outcome = import(c, request);
    QVERIFY2(outcome.succeeded && outcome.rows == 40000, qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*), sum(id) FROM imp_warn"), QString("40004|800380010"));
    c.execute("DROP TABLE imp_warn");
}

void TestImportFile::bytesFromHexadecimal()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_bytes");
    const bool pg = backend.startsWith(u"postgres"), maria = backend.startsWith(u"mariadb");
    c.execute(QString("CREATE TABLE imp_bytes (id int, data %1)").arg(pg ? "bytea" : maria ? "LONGBLOB" : "BLOB"));
    // Bytes as the grid shows and exports them (hexadecimal), with or without 0x, land as bytes.
    ImportRequest request;
    request.filePath = writeFile("id,data\n1,48656C6C6F\n2,0x00ff\n3,\n");
    request.table.name = "imp_bytes";
    ImportOutcome outcome = import(c, request);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.error));
    const QString hex = pg ? "upper(encode(data, 'hex'))" : "hex(data)";
    QCOMPARE(rows(c, QString("SELECT id, %1, %2 FROM imp_bytes ORDER BY id")
                         .arg(hex, pg ? "octet_length(data)" : maria ? "length(data)" : "length(data)")),
             QString("1|48656C6C6F|5; 2|00FF|2; 3|<null>|<null>").replace("3|<null>|<null>", pg || maria ? "3|<null>|<null>" : "3||<null>"));
    // A value that is not hexadecimal is named by its field; nothing of the file stays.
    request.filePath = writeFile("id,data\n4,0A\n5,xyz\n");
    outcome = import(c, request);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.error.contains("第 3 行第 2 个字段") && outcome.error.contains("xyz"), qPrintable(outcome.error));
    QCOMPARE(rows(c, "SELECT count(*) FROM imp_bytes"), QString("3"));
    c.execute("DROP TABLE imp_bytes");
}

void TestImportFile::typeNamesFromTheDriver_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite-odbc", "postgres-odbc", "mariadb-odbc"})
        QTest::newRow(b) << QString(b);
}

void TestImportFile::typeNamesFromTheDriver()
{
    // For a database the program has no type names of its own for, a new table takes the names
    // its ODBC driver lists (SQLGetTypeInfo), with a length or a precision where they take one.
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    openSession(c, backend);
    c.execute("DROP TABLE IF EXISTS imp_types");
    ColumnGuess integer, decimal, text, day;
    integer.type = ImportType::Integer;
    decimal.type = ImportType::Decimal;
    decimal.integerDigits = 5;
    decimal.scale = 2;
    text.type = ImportType::Text;
    text.longest = 12;
    day.type = ImportType::Date;
    const OwnTypeName own = [&](const ColumnGuess& g) -> std::optional<QString> {
        const int code = g.type == ImportType::Integer ? -5 : g.type == ImportType::Decimal ? 3 : g.type == ImportType::Date ? 91 : 12;
        const std::optional<DataTypeInfo> info = c->dataType(code);
        return info ? std::optional<QString>(TypeWithParameters(info->name, info->createParams, g)) : std::nullopt;
    };
    QVERIFY(c->dataType(-5));
    const QString statement = CreateTableStatement(DatabaseKind::Other, QuoteIdentifier("imp_types", c->identifierQuote()),
                                                   {{"n", integer}, {"d", decimal}, {"t", text}, {"day", day}},
                                                   c->identifierQuote(), own);
    QVERIFY2(statement.contains(QRegularExpression("\\(7,2\\)")) || backend.startsWith(u"sqlite"), qPrintable(statement));
    c.execute(statement);
    c.execute("INSERT INTO imp_types VALUES (1, 123.45, 'twelve chars', '2024-02-29')");
    QCOMPARE(rows(c, "SELECT n, t FROM imp_types"), QString("1|twelve chars"));
    c.execute("DROP TABLE imp_types");
    QCOMPARE(TypeWithParameters("NUMBER", "precision,scale", decimal), QString("NUMBER(7,2)"));
    QCOMPARE(TypeWithParameters("nvarchar", "max length", text), QString("nvarchar(12)"));
    QCOMPARE(TypeWithParameters("bigint", "", integer), QString("bigint"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestImportFile)
#include "tst_importfile.moc"
