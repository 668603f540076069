// The result dataset against real databases: one suite, run over a SQLite file and over the
// test PostgreSQL and MariaDB servers.
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "db/Session.h"
#include "dataset/Dataset.h"

#include <QProcess>
#include <QTest>

namespace {

// Holds what differs between the databases the suite runs on: the connection and the SQL spelled
// in each dialect. Only MariaDbBackend changes the two defaulted fields.
struct Backend {
    QString name;
    QString connectionString;
    QString blobType;
    QString blobLiteral;     // 0x01 0x02
    QString longText;        // an expression giving 50,000 times "ab王"
    QString dropTable;       // %1 = table name
    // Each expression raises only on the row where i is 2000. SQLite's abs of the smallest 64-bit
    // integer overflows. PostgreSQL divides by zero. MariaDB's signed subtraction falls below the
    // 64-bit range.
    QString failsAt2000;     // an expression over i that raises an error when i = 2000
    QString textType = QStringLiteral("TEXT");             // holds the long text
    QString timestampType = QStringLiteral("TIMESTAMP");   // a date and time without a zone
};

Backend SqliteBackend(const QString& path)
{
    // zeroblob(50000) gives 50000 zero bytes, and hex turns them into 100000 '0' characters, that
    // is 50000 "00" pairs. Each pair becomes 'ab王', which gives the 150000-character text the
    // other servers build with repeat.
    return {QStringLiteral("sqlite"), NewSqliteFile(path), QStringLiteral("BLOB"), QStringLiteral("x'0102'"),
            QStringLiteral("replace(hex(zeroblob(50000)), '00', 'ab王')"), QStringLiteral("DROP TABLE IF EXISTS %1"),
            QStringLiteral("CASE WHEN i = 2000 THEN abs(-9223372036854775807 - 1) ELSE i END")};
}

Backend PostgresBackend()
{
    return {QStringLiteral("postgres"), TestPgOdbcString(), QStringLiteral("bytea"), QStringLiteral("'\\x0102'::bytea"),
            QStringLiteral("repeat('ab王', 50000)"), QStringLiteral("DROP TABLE IF EXISTS %1"),
            QStringLiteral("1 / (i - 2000)")};
}

Backend MariaDbBackend()
{
    Backend b{QStringLiteral("mariadb"), TestMariaDbOdbcString(), QStringLiteral("LONGBLOB"), QStringLiteral("x'0102'"),
              QStringLiteral("REPEAT('ab王', 50000)"), QStringLiteral("DROP TABLE IF EXISTS %1"),
              QStringLiteral("CASE WHEN i = 2000 THEN CAST(-9223372036854775807 AS SIGNED) - 2 ELSE i END")};
    // MariaDB's plain TEXT is limited to 65535 bytes, while 50000 copies of 'ab王' take 250000
    // bytes in UTF-8, so the long text needs LONGTEXT.
    b.textType = QStringLiteral("LONGTEXT");
    b.timestampType = QStringLiteral("DATETIME");
    return b;
}

// people: five rows covering NULLs, empty text, Chinese, a long text and a BLOB.
void CreatePeople(TestSession& c, const Backend& b)
{
    // Dropping first makes every call start from the same five rows, whatever an earlier test
    // changed.
    c.execute(b.dropTable.arg("people"));
    // %1 is the BLOB type, %2 the long-text type and %3 the timestamp type. city and note both use
    // the long-text type because row 4's note holds the 150000-character text.
    c.execute(QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(40), city %2, "
                             "score NUMERIC(10,2), ratio DOUBLE PRECISION, born DATE, seen %3, qty INTEGER, "
                             "note %2, photo %1)")
                  .arg(b.blobType, b.textType, b.timestampType));
    const QString insert = QStringLiteral("INSERT INTO people VALUES (%1)");
    c.execute(insert.arg(QStringLiteral("1, 'Alice', 'Paris', 100, 0.5, '2020-01-15', '2020-01-15 10:30:00', 5, "
                                        "'first', %1")
                             .arg(b.blobLiteral)));
    // Row 2 gives note the empty text and row 3 gives it NULL, which lets the tests tell the two
    // apart. 'O''Brien' is SQL's doubled quote for O'Brien.
    c.execute(insert.arg("2, 'bob', 'London', 99.5, 1.25, '1999-12-31', '1999-12-31 23:59:59', 10, '', NULL"));
    c.execute(insert.arg("3, 'O''Brien', 'paris', 100.25, NULL, NULL, NULL, 7, NULL, NULL"));
    // Row 4 carries the Chinese name and city and the long text in note.
    c.execute(insert.arg(QStringLiteral("4, '王小明', '北京', 12, 3, '2021-06-01', '2021-06-01 08:00:00', 100, %1, NULL")
                             .arg(b.longText)));
    // Row 5 has a leap day and NULL name, score and qty, so NULL-handling in filters and
    // comparisons shows.
    c.execute(insert.arg("5, NULL, 'Rome', NULL, 2.5, '2020-02-29', '2020-02-29 12:00:00', NULL, 'note', NULL"));
}

// The ids of the visible records, in order, as "1,3".
QString VisibleIds(const Dataset& d)
{
    QStringList ids;
    const int id = d.fieldIndex("id");
    // recordCount and displayText count only the records that pass an active filter, so a filtered
    // dataset lists just those. No visible record gives the empty string.
    for (qint64 i = 0; i < d.recordCount(); ++i)
        ids << d.displayText(i, id);
    return ids.join(u',');
}

QString ScalarText(TestSession& c, const QString& sql)
{
    Dataset d;
    // Query returns false for a statement without a result set, such as an UPDATE.
    if (!Query(d, c, sql) || d.recordCount() == 0)
        return QStringLiteral("<none>");
    return d.isNull(0, 0) ? QStringLiteral("<null>") : d.displayText(0, 0);
}

}   // namespace

class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void exactValues_data();
    void exactValues();
    void lockedDatabaseKeepsTheEdit();
    void insertReadsBackTheStoredRow_data();
    void insertReadsBackTheStoredRow();
    void insertWithoutKeyReadsBackByValues();
    void valueGoesToTheRecordItWasTypedIn();
    void bytesAreTypedInHexadecimal();
    void datesAsTheServerHasThem();
    // Not SQLite through its ODBC driver: that driver itself gives doubles with 15 digits.
    void doubleKeyedRowIsEdited_data() { backends({QStringLiteral("sqlite-odbc")}); }
    void doubleKeyedRowIsEdited();
    // Runs on all six backend rows, SQLite through its ODBC driver included.
    void editInsideTheUsersTransaction_data() { backends(); }
    void editInsideTheUsersTransaction();
    void initTestCase();
    // Closing before every test makes each one open its own session through backend() or open,
    // whatever state the previous test left.
    void init();
    void typesAndValues_data() { backends(); }
    void typesAndValues();
    void navigation_data() { backends(); }
    void navigation();
    void statementsWithoutRows_data() { backends(); }
    void statementsWithoutRows();
    void failingStatement_data() { backends(); }
    void failingStatement();
    void errorWhileFetching_data() { backends(); }
    void errorWhileFetching();
    void filter_data();
    void filter();
    void badFilterKeepsThePreviousOne_data();
    void badFilterKeepsThePreviousOne();
    void filterRecordHandler_data() { backends(); }
    void filterRecordHandler();
    void locate_data();
    void locate();
    void editWithPrimaryKey_data() { backends(); }
    void editWithPrimaryKey();
    void duplicateRowsWithoutKeyAreRefused_data() { backends(); }
    void duplicateRowsWithoutKeyAreRefused();
    void concurrentChangeIsRefused_data() { backends(); }
    void concurrentChangeIsRefused();
    void joinIsReadOnly_data() { backends(); }
    void manyRowsAcrossBlocks_data() { backends(); }
    void manyRowsAcrossBlocks();
    void textsOfEveryLength_data() { backends(); }
    void textsOfEveryLength();
    void numbersReadAlikeBesideTexts_data() { backends(); }
    void numbersReadAlikeBesideTexts();
    void joinIsReadOnly();

private:
    // One data row per backend, but those named in `except`.
    void backends(const QStringList& except = {});
    Backend backend();
    // Holds the SQLite files of the suite; its dataHome gives their paths.
    std::unique_ptr<TempWorkFolder> m_folder;
    // Built once, so every SQLite test reuses the same connection string and the same database
    // file.
    Backend m_sqlite;
    // One session shared by all tests, closed again in init before each of them.
    TestSession m_connection;
};

void TestDataset::initTestCase()
{
    m_folder = std::make_unique<TempWorkFolder>();
    // Messages are matched below as English text, for example "changed or deleted" and
    // "read-only".
    SetLanguage("English");   // the write-back speaks the interface language
    m_sqlite = SqliteBackend(m_folder->dataHome() + "/dataset.db");
}

void TestDataset::backends(const QStringList& except)
{
    // Gives the "backend" column that backend() fetches through QFETCH.
    QTest::addColumn<QString>("backend");
    // Six rows: SQLite, PostgreSQL and MariaDB, each opened directly and through its ODBC driver.
    for (const char* name : {"sqlite", "sqlite-odbc", "postgres", "postgres-odbc", "mariadb", "mariadb-odbc"})
        if (!except.contains(QLatin1String(name)))
            QTest::newRow(name) << QString::fromLatin1(name);
}

// Opens the backend of the current data row on m_connection with a fresh people table.
Backend TestDataset::backend()
{
    QFETCH(QString, backend);
    // Starts from the SQLite backend, so the "sqlite" row needs no change.
    Backend b = m_sqlite;
    if (backend == u"sqlite-odbc") {
        b.name = backend;
        b.connectionString = ThroughTheDriver(b.connectionString);
    } else if (backend.startsWith(u"postgres")) {
        // An empty connection string means the PostgreSQL server is not configured. Under CI that
        // stops the run. Elsewhere, a default Backend with an empty name makes OPEN_BACKEND skip
        // the test.
        if (TestPgOdbcString().isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                qFatal("KESTRINE_TEST_PG is not set: the test PostgreSQL was not started");
            return {};
        }
        b = PostgresBackend();
        if (backend == u"postgres-odbc") {
            b.name = backend;
            b.connectionString = ThroughTheDriver(b.connectionString);
        }
    } else if (backend.startsWith(u"mariadb")) {
        if (TestMariaDbOdbcString().isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                qFatal("KESTRINE_TEST_MARIADB is not set: the test MariaDB was not started");
            return {};
        }
        b = MariaDbBackend();
        if (backend == u"mariadb-odbc") {
            b.name = backend;
            b.connectionString = ThroughTheDriver(b.connectionString);
        }
    }
    // The connection is opened only after the backend is chosen, and the people table is created
    // after the MariaDB settings below.
    m_connection.open(b.connectionString);
    if (b.name.startsWith(u"mariadb")) {
        // The suite's statements as the other servers read them: deep recursive CTEs, || as
        // concatenation.
        m_connection.execute("SET max_recursive_iterations = 100000");
        // Adding to the current sql_mode keeps the modes the server already has.
        m_connection.execute("SET sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT')");
    }
    CreatePeople(m_connection, b);
    return b;
}

// Declares the const Backend in the caller and skips when backend() returned one with an empty
// name. Because backend() uses QFETCH, only tests whose data has a "backend" column can use it.
#define OPEN_BACKEND(b)                                                     \
    const Backend b = backend();                                            \
    if (b.name.isEmpty())                                                   \
        QSKIP("the test server is not set up (scripts/test.sh starts one)");

void TestDataset::init()
{
    m_connection.close();
}

void TestDataset::typesAndValues()
{
    OPEN_BACKEND(b);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM people ORDER BY id"));
    QCOMPARE(d.fieldNames(), QStringList({"id", "name", "city", "score", "ratio", "born", "seen", "qty", "note", "photo"}));
    QCOMPARE(d.recordCount(), 5);

    // Types as each driver describes them.
    const auto typeOf = [&](const char* f) { return d.field(d.fieldIndex(f)).type; };
    QCOMPARE(typeOf("id"), FieldType::Integer);
    QCOMPARE(typeOf("qty"), FieldType::Integer);
    QCOMPARE(typeOf("ratio"), FieldType::Float);
    QCOMPARE(typeOf("born"), FieldType::Date);
    QCOMPARE(typeOf("seen"), FieldType::DateTime);
    // id reports a data size of 4 on every backend.
    QCOMPARE(d.field(d.fieldIndex("id")).dataSize, 4);
    if (!b.name.startsWith(u"sqlite")) {
        QCOMPARE(typeOf("name"), FieldType::WideString);
        // 41 is the 40 of VARCHAR(40) plus one, and 82 is twice that for the wide string the
        // servers report.
        QCOMPARE(d.field(d.fieldIndex("name")).dataSize, 82);
        QCOMPARE(typeOf("score"), FieldType::BCD);
        QCOMPARE(typeOf("note"), FieldType::Memo);
    } else {
        QCOMPARE(typeOf("name"), FieldType::String);
        QCOMPARE(d.field(d.fieldIndex("name")).dataSize, 41);
        QCOMPARE(typeOf("score"), FieldType::Float);   // the driver reports numeric as double
        QCOMPARE(typeOf("note"), FieldType::Memo);
    }
    // Field 0 maps back to the table people and field 1 to its column name.
    QCOMPARE(d.field(0).baseTable, QString("people"));
    QCOMPARE(d.field(1).baseColumn, QString("name"));

    const auto text = [&](qint64 r, const char* f) { return d.displayText(r, d.fieldIndex(f)); };
    const auto null = [&](qint64 r, const char* f) { return d.isNull(r, d.fieldIndex(f)); };
    QCOMPARE(text(0, "name"), QString("Alice"));
    QCOMPARE(text(0, "born"), QString("2020-01-15"));
    QCOMPARE(text(0, "seen"), QString("2020-01-15 10:30:00"));
    QCOMPARE(text(0, "ratio"), QString("0.5"));
    // NUMERIC(10,2) on a server keeps two decimals, so 99.5 shows as "99.50". SQLite hands over a
    // double that shows as "99.5".
    QCOMPARE(text(1, "score"), QString(!b.name.startsWith(u"sqlite") ? "99.50" : "99.5"));
    QCOMPARE(text(3, "name"), QString("王小明"));
    QCOMPARE(text(3, "city"), QString("北京"));
    QCOMPARE(text(3, "qty"), QString("100"));
    // NULL and the empty text stay apart.
    QVERIFY(!null(1, "note"));
    // The empty note is not NULL and reads as an empty text.
    QCOMPARE(text(1, "note"), QString());
    QVERIFY(null(2, "note"));
    QVERIFY(null(4, "name"));
    QVERIFY(null(2, "born"));
    // Unbounded values are read whole.
    const QString longText = text(3, "note");
    // 50000 copies of three UTF-16 units; 王 lies in the Basic Multilingual Plane, so it takes one
    // unit.
    QCOMPARE(longText.size(), 150000);
    QCOMPARE(longText, QString("ab王").repeated(50000));
    const CellValue photo = d.value(0, d.fieldIndex("photo"));
    QVERIFY(!photo.null);
    // The BLOB arrives as its raw bytes, the two written by blobLiteral.
    QCOMPARE(photo.bytes, std::string("\x01\x02", 2));
    QVERIFY(d.isNull(1, d.fieldIndex("photo")));
}

void TestDataset::navigation()
{
    OPEN_BACKEND(b);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT id, name FROM people ORDER BY id"));
    // After a query the first record is current: recNo counts from 1, and bof is set.
    QCOMPARE(d.recNo(), 1);
    QVERIFY(d.bof());
    QVERIFY(!d.eof());
    QCOMPARE(d.text(0), QString("1"));
    d.next();
    d.next();
    QCOMPARE(d.recNo(), 3);
    QCOMPARE(d.text(1), QString("O'Brien"));
    d.last();
    QCOMPARE(d.recNo(), 5);
    // last() sets eof while the last record is still current. next() there changes nothing.
    QVERIFY(d.eof());
    d.next();
    QVERIFY(d.eof());
    QCOMPARE(d.recNo(), 5);
    // prior() clears eof and moves back one record.
    d.prior();
    QCOMPARE(d.recNo(), 4);
    QVERIFY(!d.eof());
    d.first();
    // prior() on the first record keeps recNo at 1 and sets bof.
    d.prior();
    QVERIFY(d.bof());
    QCOMPARE(d.recNo(), 1);

    QVERIFY(Query(d, m_connection, "SELECT id FROM people WHERE id > 100"));
    QCOMPARE(d.recordCount(), 0);
    // An empty result has recNo 0, both bof and eof set, and empty text in every field.
    QCOMPARE(d.recNo(), 0);
    QVERIFY(d.eof() && d.bof());
    QCOMPARE(d.text(0), QString());
}

void TestDataset::statementsWithoutRows()
{
    OPEN_BACKEND(b);
    Dataset d;
    QList<QPair<QString, bool>> completed;
    // The handler records each statement Query sends and whether it succeeded.
    m_connection->setExecuteCompleteHandler(
        [&](const QString& sql, bool ok, const QString&) { completed.append({sql, ok}); });
    // The UPDATE produces no rows, so Query returns false and leaves the dataset closed.
    QVERIFY(!Query(d, m_connection, "UPDATE people SET qty = qty WHERE id < 3"));
    QVERIFY(!d.isOpen());
    // "id < 3" matches ids 1 and 2. The count is 2 on every backend even though qty = qty changes
    // no value.
    QCOMPARE(d.affectedRows(), 2);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.front().first, QString("UPDATE people SET qty = qty WHERE id < 3"));
    QVERIFY(completed.front().second);
    // Clearing the handler keeps it from outliving the local list it captured by reference.
    m_connection->setExecuteCompleteHandler({});
}

void TestDataset::failingStatement()
{
    OPEN_BACKEND(b);
    Dataset d;
    // An open result first, to show that a failing query closes what was there before.
    QVERIFY(Query(d, m_connection, "SELECT * FROM people"));
    QString reported;
    m_connection->setExecuteCompleteHandler([&](const QString&, bool ok, const QString& error) {
        if (!ok)
            reported = error;
    });
    try {
        (void)Query(d, m_connection, "SELECT * FROM no_such_table");
        QFAIL("a missing table must fail");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains("no_such_table"), qPrintable(e.message()));
        // The handler gets the same message as the exception, with ok false.
        QCOMPARE(reported, e.message());
    }
    m_connection->setExecuteCompleteHandler({});
    // After the failure the dataset has no records and no fields.
    QVERIFY(!d.isOpen());
    QCOMPARE(d.recordCount(), 0);
    QCOMPARE(d.fieldCount(), 0);
}

void TestDataset::errorWhileFetching()
{
    OPEN_BACKEND(b);
    // The error comes with a later block of rows, after the first ones were read.
    const QString sql = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
                                       "SELECT i, %1 AS v FROM s")
                            .arg(b.failsAt2000);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM people"));
    // Query throws, and the rows already read are not kept.
    QVERIFY_THROWS_EXCEPTION(AppError, Query(d, m_connection, sql));
    QVERIFY(!d.isOpen());
    QCOMPARE(d.recordCount(), 0);
    // The connection goes on working.
    QVERIFY(Query(d, m_connection, "SELECT * FROM people"));
    QCOMPARE(d.recordCount(), 5);
}

void TestDataset::filter_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ids");
    const QList<QPair<const char*, const char*>> cases = {
        {"city = 'paris'", "1,3"},                         // strings ignore case
        {"city Like '%AR%'", "1,3"},
        {"name LIKE 'a*'", "1"},
        {"name like '%i%e'", "1"},                         // wildcards anywhere
        {"name Like '%小%'", "4"},
        {"city = '北京'", "4"},
        {"score = '100'", "1"},                            // numbers as numbers
        {"score > 99.5", "1,3"},
        {"score >= '99.5'", "1,2,3"},
        {"qty > '9'", "2,4"},
        {"qty <= 7", "1,3"},
        {"born < '2020-01-01'", "2"},                      // dates as dates
        {"born >= #2020-02-01#", "4,5"},
        {"seen > '2020-01-15 10:00'", "1,4,5"},
        {"note <> 'x'", "1,2,4,5"},                        // NULL matches nothing
        {"ratio < 100", "1,2,4,5"},
        {"name = 'O''Brien'", "3"},
        {"name Like '%o%' or \r\ncity Like '%o%'", "2,3,5"},
        {"(city = 'Paris' OR city = 'Rome') AND qty > 4", "1,3"},
        {"(city = 'Paris' OR city = 'Rome') AND qty <= 5", "1"},
        {"city = 'Rome' or city = 'London' AND qty = 10", "2,5"},
        {"[name] = 'bob'", "2"},
        {"qty='5'", "1"},
        {"note = ''", "2"},
        {"name = 'nobody'", ""},
        {"name = 'b%'", ""},                             // wildcards only mean something to LIKE
        {"name <> 'b%'", "1,2,3,4"},
    };
    // Each case runs on the three databases' direct connections only. The test name replaces CRLF
    // with a space so it stays on one line.
    for (const char* backendName : {"sqlite", "postgres", "mariadb"})
        for (const auto& [filter, ids] : cases)
            QTest::addRow("%s: %s", backendName, QByteArray(filter).replace("\r\n", " ").constData())
                << QString(backendName) << QString::fromUtf8(filter) << QString(ids);
}

void TestDataset::filter()
{
    OPEN_BACKEND(b);
    QFETCH(QString, filter);
    QFETCH(QString, ids);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM people ORDER BY id"));
    d.setFilter(filter);
    d.setFiltered(true);
    QCOMPARE(VisibleIds(d), ids);
    // The first visible record becomes current, or none when nothing passes.
    QCOMPARE(d.recNo(), ids.isEmpty() ? 0 : 1);
    // Turning filtering off brings back all five records.
    d.setFiltered(false);
    QCOMPARE(d.recordCount(), 5);
}

void TestDataset::badFilterKeepsThePreviousOne_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("filter");
    // The message is matched case-insensitively.
    QTest::addColumn<QString>("where");   // what the message must point at
    const QList<QPair<const char*, const char*>> cases = {
        {"nosuch = 'x'", "nosuch"},
        {"name ~ 'x'", "position 6"},
        {"name = 'abc", "not closed"},
        {"qty > 'abc'", "qty"},
        {"born = 'someday'", "born"},
        {"(name = 'x'", "not closed"},
        {"name = 'x' and", "missing"},
        {"name = 'x' garbage", "garbage"},
        {"photo = 'x'", "photo"},
        {"", "empty"},
    };
    for (const char* backendName : {"sqlite", "postgres", "mariadb"})
        for (const auto& [filter, where] : cases)
            QTest::addRow("%s: %s", backendName, filter) << QString(backendName) << QString(filter) << QString(where);
}

void TestDataset::badFilterKeepsThePreviousOne()
{
    OPEN_BACKEND(b);
    QFETCH(QString, filter);
    QFETCH(QString, where);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM people ORDER BY id"));
    // A good filter and a move to the second visible record, id 3, set the state the bad filter
    // must leave alone.
    d.setFilter("city = 'Paris'");
    d.setFiltered(true);
    d.next();
    QCOMPARE(d.recNo(), 2);
    // With filtering on, setting the empty text removes the restriction, and all five records
    // show.
    if (filter.isEmpty()) {
        // An empty filter is no error: every record passes.
        d.setFilter(filter);
        QCOMPARE(d.recordCount(), 5);
        return;
    }
    try {
        d.setFilter(filter);
        QFAIL("the filter must be refused");
    } catch (const FilterError& e) {
        QVERIFY2(e.message().contains(where, Qt::CaseInsensitive), qPrintable(e.message()));
    }
    // The refused text leaves the filter text, the filtering and the current record as they were.
    QVERIFY(d.filtered());
    QCOMPARE(d.filter(), QString("city = 'Paris'"));
    QCOMPARE(VisibleIds(d), QString("1,3"));
    QCOMPARE(d.recNo(), 2);

    // Switching filtering on with a bad text leaves the result unfiltered.
    d.setFiltered(false);
    // While filtering is off, setFilter takes the bad text without raising. The error comes when
    // filtering is switched on, and filtering then stays off.
    d.setFilter(filter);
    QVERIFY_THROWS_EXCEPTION(FilterError, d.setFiltered(true));
    QVERIFY(!d.filtered());
    QCOMPARE(d.recordCount(), 5);
}

void TestDataset::filterRecordHandler()
{
    OPEN_BACKEND(b);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM people"));
    int examined = 0;
    d.setFilterRecordHandler([&] { ++examined; });
    // qty > 6 keeps ids 2 (10), 3 (7) and 4 (100). Id 1 has 5, and id 5's NULL matches nothing.
    d.setFilter("qty > 6");
    d.setFiltered(true);
    // The handler runs once per record examined, which here is all five.
    QCOMPARE(examined, 5);
    QCOMPARE(d.recordCount(), 3);
    // A quote inside a value, quoted by doubling it.
    d.setFilter("name = " + QuoteFilterValue("O'Brien"));
    // Changing the text while filtering is on takes effect at once.
    QCOMPARE(d.recordCount(), 1);
    // The value is wrapped in single quotes and each quote inside is doubled. "it's ''" has three
    // quotes, which become six, plus the two around the value.
    QCOMPARE(QuoteFilterValue("it's ''"), QString("'it''s '''''"));
}

void TestDataset::locate_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Unlike the filter, locate is exact and case-sensitive. "Bob" and the prefix "bo" find
    // nothing, "10" finds qty 10 rather than 100, and "paris" finds record 3, not Paris. The empty
    // text finds record 2's empty note, not record 3's NULL.
    QTest::addColumn<int>("recNo");   // 0: not found
    const struct {
        const char* field;
        const char* text;
        int recNo;
    } cases[] = {
        {"name", "bob", 2},     {"name", "Bob", 0},         {"name", "bo", 0},   {"name", "王小明", 4},
        {"qty", "100", 4},      {"qty", "10", 2},           {"ratio", "2.5", 5}, {"born", "2020-02-29", 5},
        {"note", "", 2},        {"city", "paris", 3},
    };
    for (const char* backendName : {"sqlite", "postgres", "mariadb"})
        for (const auto& c : cases)
            QTest::addRow("%s: %s=%s", backendName, c.field, c.text)
                << QString(backendName) << QString(c.field) << QString::fromUtf8(c.text) << c.recNo;
}

void TestDataset::locate()
{
    OPEN_BACKEND(b);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, recNo);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM people ORDER BY id"));
    // Starting from the last record shows that a hit moves the cursor, even to an earlier record,
    // and that a miss leaves it at 5.
    d.last();
    QCOMPARE(d.locate(d.fieldIndex(field), text), recNo != 0);
    QCOMPARE(d.recNo(), recNo != 0 ? recNo : 5);
    // Text that cannot be read as qty's number raises a FilterError.
    QVERIFY_THROWS_EXCEPTION(FilterError, d.locate(d.fieldIndex("qty"), "many"));
}

void TestDataset::editWithPrimaryKey()
{
    OPEN_BACKEND(b);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT id, name, qty, note FROM people ORDER BY id"));
    QVERIFY2(d.canModify(), qPrintable(d.readOnlyReason()));

    // Change two fields of record 2.
    d.moveTo(1);
    d.setFieldText(1, "Robert");
    d.setFieldText(2, "11");
    QCOMPARE(d.text(1), QString("Robert"));
    // post writes both changed fields in one go; the database holds them afterwards.
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT name FROM people WHERE id = 2"), QString("Robert"));
    QCOMPARE(ScalarText(m_connection, "SELECT qty FROM people WHERE id = 2"), QString("11"));
    QCOMPARE(d.displayText(1, 1), QString("Robert"));

    // Chinese text and NULL go through parameters unchanged.
    d.moveTo(0);
    d.setFieldText(1, "李四's \"name\"");
    // A NULL given as a CellValue is written as SQL NULL.
    d.setFieldValue(3, CellValue::Null());
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT name FROM people WHERE id = 1"), QString("李四's \"name\""));
    QCOMPARE(ScalarText(m_connection, "SELECT note FROM people WHERE id = 1"), QString("<null>"));

    // Cancel restores, and a value that does not fit is refused before anything is sent.
    d.setFieldText(1, "temporary");
    d.cancel();
    QCOMPARE(d.text(1), QString("李四's \"name\""));
    // "a lot" is no integer for qty. The edit begun by that call is then dropped by cancel.
    QVERIFY_THROWS_EXCEPTION(AppError, d.setFieldText(2, "a lot"));
    d.cancel();

    // Delete record 3 (O'Brien).
    d.moveTo(2);
    // The delete reaches the database at once, and the record leaves the dataset.
    d.deleteRecord();
    QCOMPARE(d.recordCount(), 4);
    QCOMPARE(VisibleIds(d), QString("1,2,4,5"));
    QCOMPARE(ScalarText(m_connection, "SELECT COUNT(*) FROM people WHERE id = 3"), QString("0"));

    // Append a record; one left empty is dropped.
    d.append();
    // people's key is given explicitly here.
    d.setFieldText(0, "6");
    d.setFieldText(1, "Zoe");
    d.post();
    QCOMPARE(d.recordCount(), 5);
    QCOMPARE(ScalarText(m_connection, "SELECT name FROM people WHERE id = 6"), QString("Zoe"));
    // A record appended and cancelled without values is not kept.
    d.append();
    d.cancel();
    QCOMPARE(d.recordCount(), 5);
    QCOMPARE(VisibleIds(d), QString("1,2,4,5,6"));

    // Edits survive filtering on the changed values.
    d.setFilter("name = 'zoe'");
    d.setFiltered(true);
    QCOMPARE(VisibleIds(d), QString("6"));
}

void TestDataset::duplicateRowsWithoutKeyAreRefused()
{
    OPEN_BACKEND(b);
    m_connection.execute(b.dropTable.arg("twins"));
    // Without a key, rows are found by their values. Two rows equal to (1, 'x') cannot be told
    // apart.
    m_connection.execute("CREATE TABLE twins (a INTEGER, b VARCHAR(10))");
    m_connection.execute("INSERT INTO twins VALUES (1, 'x')");
    m_connection.execute("INSERT INTO twins VALUES (1, 'x')");
    m_connection.execute("INSERT INTO twins VALUES (2, NULL)");
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM twins ORDER BY a"));
    QVERIFY(d.canModify());

    d.setFieldText(1, "changed");
    try {
        d.post();
        QFAIL("an update of one of two identical rows must be refused");
    } catch (const AppError& e) {
        // The message gives the number of rows the values match.
        QVERIFY2(e.message().contains("2 rows"), qPrintable(e.message()));
    }
    // After the refusal the dataset is back in Browse and shows the old value. A lock, by
    // contrast, keeps the edit (see lockedDatabaseKeepsTheEdit).
    QCOMPARE(d.state(), Dataset::State::Browse);
    QCOMPARE(d.text(1), QString("x"));
    // Deleting one of the twins is refused for the same reason, and both stay stored.
    QVERIFY_THROWS_EXCEPTION(AppError, d.deleteRecord());
    QCOMPARE(d.recordCount(), 3);
    QCOMPARE(ScalarText(m_connection, "SELECT COUNT(*) FROM twins WHERE b = 'x'"), QString("2"));

    // A row that is unique by its values (one of them NULL) can be changed.
    d.last();
    d.setFieldText(1, "y");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT b FROM twins WHERE a = 2"), QString("y"));
}

void TestDataset::concurrentChangeIsRefused()
{
    OPEN_BACKEND(b);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT id, name FROM people ORDER BY id"));
    // A second session changes row 1 behind the dataset's back, so the values the dataset holds no
    // longer match the row.
    TestSession other;
    other.open(b.connectionString);
    other.execute("UPDATE people SET name = 'Alicia' WHERE id = 1");

    d.setFieldText(1, "Al");
    try {
        d.post();
        QFAIL("a change over someone else's change must be refused");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains("changed or deleted"), qPrintable(e.message()));
    }
    // The refused edit reverts to the value read earlier, and the other session's change stays
    // stored.
    QCOMPARE(d.text(1), QString("Alice"));
    QCOMPARE(ScalarText(m_connection, "SELECT name FROM people WHERE id = 1"), QString("Alicia"));

    // Deleted meanwhile: refused as well.
    other.execute("DELETE FROM people WHERE id = 2");
    d.moveTo(1);
    // The row deleted by the other session is refused as well, and the dataset keeps all five
    // records.
    QVERIFY_THROWS_EXCEPTION(AppError, d.deleteRecord());
    QCOMPARE(d.recordCount(), 5);
}

void TestDataset::joinIsReadOnly()
{
    OPEN_BACKEND(b);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT p.id, q.name FROM people p JOIN people q ON p.id = q.id"));
    QVERIFY(!d.canModify());
    int sent = 0;
    // Counts every statement sent. The zero below shows that the refusals happen before anything
    // reaches the server.
    m_connection->setExecuteCompleteHandler([&](const QString&, bool, const QString&) { ++sent; });
    try {
        d.setFieldText(1, "x");
        QFAIL("a join must be read-only");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains("read-only"), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(AppError, d.deleteRecord());
    QVERIFY_THROWS_EXCEPTION(AppError, d.append());
    QCOMPARE(sent, 0);
    m_connection->setExecuteCompleteHandler({});

    // A computed column makes the result read-only too. A lowercase single-table query with WHERE
    // and ORDER BY stays editable.
    QVERIFY(Query(d, m_connection, "SELECT id, qty * 2 AS twice FROM people"));
    QVERIFY(!d.canModify());
    QVERIFY(Query(d, m_connection, "select * from people where qty > 1 order by id"));
    QVERIFY(d.canModify());
}

void TestDataset::manyRowsAcrossBlocks()
{
    OPEN_BACKEND(b);
    // 3000 rows: several storage blocks and fetch rowsets, NULLs and long texts across their edges.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
        "SELECT i AS id, CASE WHEN i % 7 = 0 THEN NULL ELSE 'row ' || i END AS t, "
        "CASE WHEN i % 500 = 0 THEN %1 ELSE NULL END AS long_text, i * 0.5 AS half FROM s ORDER BY i")
                            .arg(b.longText);
    Dataset d;
    QVERIFY(Query(d, m_connection, sql));
    QCOMPARE(d.recordCount(), 3000);
    // Storage blocks hold 1024 rows, so rows 1023/1024 and 2047/2048 sit on either side of a block
    // edge. Row r holds i = r + 1.
    for (const qint64 r : {0, 1022, 1023, 1024, 1025, 2047, 2048, 2999}) {
        const qint64 i = r + 1;
        QCOMPARE(d.displayText(r, 0), QString::number(i));
        QCOMPARE(d.isNull(r, 1), i % 7 == 0);
        if (i % 7 != 0)
            QCOMPARE(d.displayText(r, 1), QString("row %1").arg(i));
    }
    // Row 499 is i = 500, a multiple of 500, so it holds the long text. Row 500 is i = 501 and is
    // NULL.
    QCOMPARE(d.displayText(499, 2).size(), 150000);
    QVERIFY(d.isNull(500, 2));
    QCOMPARE(d.displayText(2999, 2).size(), 150000);
    // long_text <> '' keeps only the multiples of 500, since NULL matches nothing. Of 500 to 3000,
    // only 500, 1500 and 2500 contain a 5 and end in 0. None of the three is a multiple of 7, so t
    // is never NULL there.
    d.setFilter("t Like '%5%0' and long_text <> ''");
    d.setFiltered(true);
    QCOMPARE(VisibleIds(d), QString("500,1500,2500"));
    // locate searches only the visible records; "row 1500" is the second of them.
    QVERIFY(d.locate(1, "row 1500"));
    QVERIFY(!d.locate(1, "row 2999"));   // present, but filtered out
    // The failed locate leaves the cursor on the record it found before.
    QCOMPARE(d.recNo(), 2);
}

// Short texts first, then a stretch where most are longer than a fetch buffer starts out, then
// lengths all over the place (some beyond any buffer), with NULLs and empty texts among them:
// every value arrives whole and in its own row.
void TestDataset::textsOfEveryLength()
{
    OPEN_BACKEND(b);
    // Mirrors the SQL CASE: the number of 'aé王' copies in row i. For i = 1200: 1200 * 37 = 44400,
    // 44400 % 900 = 300, so 400 copies and 1200 characters.
    const auto units = [](qint64 i) -> qint64 {
        return i <= 1100 ? i % 40 : i <= 2300 ? 100 + (i * 37) % 900 : (i * 53) % 4000;
    };
    // SQLite has no repeat; hex(zeroblob(n)) gives n "00" pairs, and replace turns each pair into
    // a copy.
    const QString repeat = b.name.startsWith(u"sqlite") ? QStringLiteral("replace(hex(zeroblob(%1)), '00', 'aé王')")
                                                         : QStringLiteral("repeat('aé王', %1)");
    // The doubled % signs become single only after both arg calls, so no % in the SQL is taken as
    // a placeholder. Every 13th row is NULL, every 11th otherwise empty, and a is the first i % 41
    // letters.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 4000) "
        "SELECT i AS id, CASE WHEN i %% 13 = 0 THEN NULL WHEN i %% 11 = 0 THEN '' "
        "ELSE %1 END AS t, substr('abcdefghijklmnopqrstuvwxyz0123456789ABCD', 1, i %% 41) AS a FROM s ORDER BY i")
                            .arg(repeat.arg(QStringLiteral("CASE WHEN i <= 1100 THEN i %% 40 WHEN i <= 2300 "
                                                           "THEN 100 + (i * 37) %% 900 ELSE (i * 53) %% 4000 END")))
                            .replace(QStringLiteral("%%"), QStringLiteral("%"));
    Dataset d;
    QVERIFY(Query(d, m_connection, sql));
    QCOMPARE(d.recordCount(), 4000);
    for (qint64 r = 0; r < d.recordCount(); ++r) {
        const qint64 i = r + 1;
        QCOMPARE(d.isNull(r, 1), i % 13 == 0);
        if (i % 13 == 0)
            continue;
        // Three UTF-16 units per copy, as in the SQL.
        const QString expected = i % 11 == 0 ? QString() : QStringLiteral("aé王").repeated(units(i));
        if (d.displayText(r, 1) != expected)
            QFAIL(qPrintable(QStringLiteral("row %1: %2 characters, expected %3")
                                 .arg(i)
                                 .arg(d.displayText(r, 1).size())
                                 .arg(expected.size())));
    }
    // Every byte length up to 40, in whole blocks.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    // (r + 1) % 41 runs through every length from 0 to 40 in turn, the same as substr in the
    // query.
    for (qint64 r = 0; r < d.recordCount(); ++r)
        if (d.displayText(r, 2) != letters.left((r + 1) % 41))
            QFAIL(qPrintable(QStringLiteral("row %1: \"%2\"").arg(r + 1).arg(d.displayText(r, 2))));
}

// A result holding texts is read a row at a time on some drivers (and its numbers, on the
// SQLite3 driver, as text converted here); without texts it is read in blocks, the numbers
// converted by the driver. Both must give the same numbers, odd SQLite values included (a text,
// a real or an out-of-range integer in an INTEGER column, a text or an overflowing real in a
// DOUBLE one), over several blocks, odd values on a block's first row as well.
void TestDataset::numbersReadAlikeBesideTexts()
{
    OPEN_BACKEND(b);
    m_connection.execute(b.dropTable.arg("mixed"));
    m_connection.execute("CREATE TABLE mixed (id INTEGER PRIMARY KEY, n INTEGER, r DOUBLE PRECISION, t TEXT)");
    // n is NULL on every 17th row and r on every 19th; t makes the first result a result with
    // texts.
    m_connection.execute("INSERT INTO mixed WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
                         "SELECT i, CASE WHEN i % 17 = 0 THEN NULL ELSE i * 7919 - 1000000 END, "
                         "CASE WHEN i % 19 = 0 THEN NULL ELSE (i - 1500) / 7.0 END, 'row ' || i FROM s");
    if (b.name.startsWith(u"sqlite")) {
        // odd, oddReal and rows each hold 18 entries; entry k of the first two goes into the row
        // with id rows[k]. The ids include 1024/1025 and 2048/2049, on either side of the block
        // edges.
        const QStringList odd = {"'abc'", "12.5", "'5.0'", "'1e5'", "' 7'", "'+3'", "9223372036854775807",
                                 "-9223372036854775808", "'99999999999999999999'", "''", "'-'", "X'3132'",
                                 "123456789012345678", "-123456789012345678", "1234567890123456789",
                                 "-1234567890123456789", "0", "'-0'"};
        const QStringList oddReal = {"'x'", "'1e400'", "1e308", "-0.0", "0.30000000000000004", "'.5'", "'  1.5'",
                                     "'Inf'", "'-1.5e-310'", "''", "42", "'0x1A'",
                                     "1e22", "1e23", "1.5e-7", "9007199254740993.0", "-123456.789e3",
                                     "2.2250738585072014e-308"};
        // Rows 1025 and 2049 open the second and third block.
        const int rows[] = {1, 2, 500, 1024, 1025, 1026, 2048, 2049, 2500, 2999, 3000, 77, 3, 4, 5, 6, 7, 1023};
        for (int k = 0; k < int(std::size(rows)); ++k)
            m_connection.execute(QStringLiteral("UPDATE mixed SET n = %1, r = %2 WHERE id = %3")
                                     .arg(odd[k], oddReal[k])
                                     .arg(rows[k]));
    }
    Dataset withTexts, numbersOnly;
    QVERIFY(Query(withTexts, m_connection, "SELECT id, n, r, t FROM mixed ORDER BY id"));
    QVERIFY(Query(numbersOnly, m_connection, "SELECT id, n, r FROM mixed ORDER BY id"));
    QCOMPARE(withTexts.recordCount(), 3000);
    QCOMPARE(numbersOnly.recordCount(), 3000);
    // Compares the NULL flag and the shown text of id, n and r row by row, and names the first
    // difference.
    for (qint64 r = 0; r < 3000; ++r)
        for (int f : {0, 1, 2})
            if (withTexts.isNull(r, f) != numbersOnly.isNull(r, f)
                || withTexts.displayText(r, f) != numbersOnly.displayText(r, f))
                QFAIL(qPrintable(QStringLiteral("row %1, %2: \"%3\" beside texts, \"%4\" without")
                                     .arg(r + 1)
                                     .arg(withTexts.fieldNames()[f], withTexts.displayText(r, f),
                                          numbersOnly.displayText(r, f))));
    // Plain values as they are.
    QCOMPARE(withTexts.displayText(9, 1), QString("-920810"));
    // Index 16 is id 17, which is a multiple of 17 and so NULL.
    QVERIFY(withTexts.isNull(16, 1));
    QCOMPARE(withTexts.displayText(2999, 3), QString("row 3000"));
}

void TestDataset::insertReadsBackTheStoredRow_data()
{
    // Each row creates gen with a key the database generates and a default for city.
    QTest::addColumn<QString>("connection");   // "sqlite", "postgres", "mariadb"
    QTest::addColumn<QString>("create");
    QTest::newRow("SQLite INTEGER PRIMARY KEY")
        << "sqlite" << "CREATE TABLE gen (id INTEGER PRIMARY KEY, name TEXT, city TEXT DEFAULT 'nowhere')";
    QTest::newRow("PostgreSQL serial")
        << "postgres" << "CREATE TABLE gen (id SERIAL PRIMARY KEY, name TEXT, city TEXT DEFAULT 'nowhere')";
    QTest::newRow("PostgreSQL identity")
        << "postgres"
        << "CREATE TABLE gen (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name TEXT, city TEXT DEFAULT 'nowhere')";
    QTest::newRow("MariaDB AUTO_INCREMENT")
        << "mariadb"
        << "CREATE TABLE gen (id INTEGER AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), city VARCHAR(20) DEFAULT 'nowhere')";
}

void TestDataset::insertReadsBackTheStoredRow()
{
    QFETCH(QString, connection);
    QFETCH(QString, create);
    REQUIRE_TEST_DATABASE(connection);
    m_connection.open(connection == u"sqlite" ? m_sqlite.connectionString : TestDatabaseString(connection, QString()));
    m_connection.execute("DROP TABLE IF EXISTS gen");
    m_connection.execute(create);
    // One row stored beforehand makes the appended record's generated key 2.
    m_connection.execute("INSERT INTO gen (name) VALUES ('first')");
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT id, name, city FROM gen"));
    QVERIFY2(d.canModify(), qPrintable(d.readOnlyReason()));
    d.append();
    d.setFieldText(1, "new");
    // The insert leaves id and city out, so the database fills them in.
    d.post();
    // The record holds the generated key and the default at once...
    QCOMPARE(d.displayText(1, 0), QString("2"));
    QCOMPARE(d.displayText(1, 2), QString("nowhere"));
    // ...so it can be edited and deleted without a refresh.
    d.moveTo(1);
    d.setFieldText(1, "renamed");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT name FROM gen WHERE id = 2"), QString("renamed"));
    d.moveTo(1);
    d.deleteRecord();
    QCOMPARE(ScalarText(m_connection, "SELECT count(*) FROM gen"), QString("1"));
    // The dataset is closed before its table is dropped.
    d.close();
    m_connection.execute("DROP TABLE gen");
}

void TestDataset::insertWithoutKeyReadsBackByValues()
{
    // Records what the user would be shown; it must stay empty while the insert can be read back.
    PromptRecorder prompts;
    m_connection.open(m_sqlite.connectionString);
    m_connection.execute("DROP TABLE IF EXISTS loose");
    m_connection.execute("CREATE TABLE loose (name TEXT, city TEXT DEFAULT 'nowhere')");
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT name, city FROM loose"));
    d.append();
    d.setFieldText(0, "once");
    d.post();
    // The row inserted without a key is found again by its values, and its default comes back.
    QCOMPARE(d.displayText(0, 1), QString("nowhere"));
    QVERIFY(prompts.prompts.isEmpty());

    // Two rows that cannot be told apart: the new one stays read-only until a refresh, and
    // the user is told.
    m_connection.execute("DROP TABLE loose");
    m_connection.execute("CREATE TABLE loose (name TEXT, city TEXT)");
    m_connection.execute("INSERT INTO loose VALUES ('twin', NULL)");
    // Only name is selected, so the new row and the stored one look the same.
    QVERIFY(Query(d, m_connection, "SELECT name FROM loose"));
    d.append();
    d.setFieldText(0, "twin");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT count(*) FROM loose"), QString("2"));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY2(prompts.prompts[0].text.contains("read-only until you refresh"), qPrintable(prompts.prompts[0].text));
    d.moveTo(1);
    // Editing or deleting the new record is refused and leaves both twins stored.
    QVERIFY_THROWS_EXCEPTION(AppError, d.setFieldText(0, "changed"));
    QVERIFY_THROWS_EXCEPTION(AppError, d.deleteRecord());
    QCOMPARE(ScalarText(m_connection, "SELECT count(*) FROM loose WHERE name = 'twin'"), QString("2"));
    d.close();
    m_connection.execute("DROP TABLE loose");
}

void TestDataset::valueGoesToTheRecordItWasTypedIn()
{
    m_connection.open(m_sqlite.connectionString);
    CreatePeople(m_connection, m_sqlite);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT id, name, qty FROM people ORDER BY id"));
    // A value is given for record 1 but not written; then the current record moves on and a
    // value is given there: each goes to its own record.
    d.moveTo(0);
    d.setFieldText(1, "Alicia");
    d.moveTo(2);
    d.setFieldText(2, "70");
    d.post();
    // Id 1 gets only the name and keeps qty 5; id 3 gets only the qty and keeps its name.
    QCOMPARE(ScalarText(m_connection, "SELECT name || '/' || qty FROM people WHERE id = 1"), QString("Alicia/5"));
    QCOMPARE(ScalarText(m_connection, "SELECT name || '/' || qty FROM people WHERE id = 3"), QString("O'Brien/70"));
}

void TestDataset::bytesAreTypedInHexadecimal()
{
    m_connection.open(m_sqlite.connectionString);
    CreatePeople(m_connection, m_sqlite);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT id, photo FROM people ORDER BY id"));
    d.moveTo(1);
    // The text is read as hexadecimal: "0A0C" is the two bytes 0A and 0C.
    d.setFieldText(1, "0A0C");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT hex(photo) FROM people WHERE id = 2"), QString("0A0C"));
    // A 0x prefix, spaces and lowercase digits are accepted.
    d.setFieldText(1, "0x ff 00");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT hex(photo) FROM people WHERE id = 2"), QString("FF00"));
    // Refused: non-hex text, an odd number of digits ("abc"), a digit outside hex ("0G") and
    // non-ASCII text. Each refusal leaves the stored bytes unchanged.
    for (const char* refused : {"(BLOB)", "abc", "0G", "你好"}) {
        QVERIFY_THROWS_EXCEPTION(AppError, d.setFieldText(1, refused));
        QCOMPARE(ScalarText(m_connection, "SELECT hex(photo) FROM people WHERE id = 2"), QString("FF00"));
    }
    // Record 1's bytes, 01 02, read back as hexadecimal for editing.
    QCOMPARE(d.editText(0, 1), QString("0102"));
}

void TestDataset::lockedDatabaseKeepsTheEdit()
{
    const QString path = m_folder->dataHome() + "/locked.db";
    TestSession c;
    c.open(NewSqliteFile(path) + "Timeout=300;");
    c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    c.execute("INSERT INTO t VALUES (1, 'a')");
    Dataset d;
    QVERIFY(Query(d, c, "SELECT * FROM t"));
    // Another program holds a write lock.
    QProcess holder;
    // The helper takes an exclusive transaction on the same file and holds it until it reads a
    // line from standard input.
    holder.start("python3", {"-c", "import sqlite3, sys, time\n"
                                   "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                   "c.execute('BEGIN EXCLUSIVE')\n"
                                   "print('locked', flush=True)\n"
                                   "sys.stdin.readline()\n",
                             path});
    // Waiting for "locked" makes sure the lock is held before the post is tried.
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    d.setFieldText(1, "b");
    try {
        d.post();
        QFAIL("written through a lock");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains("locked by another program"), qPrintable(e.message()));
    }
    // Unlike other refusals, the lock keeps the dataset in Edit and keeps the typed value.
    QCOMPARE(d.state(), Dataset::State::Edit);   // the edit is kept for a retry
    QCOMPARE(d.displayText(0, 1), QString("b"));
    // The newline releases the helper; once it has finished, the same post succeeds.
    holder.write("\n");
    QVERIFY(holder.waitForFinished(20000));
    d.post();
    QCOMPARE(ScalarText(c, "SELECT v FROM t"), QString("b"));
}

void TestDataset::exactValues_data()
{
    // Each database's edge values, as its own client (sqlite3, psql, mariadb) gives them.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("insert");
    // NULL appears as "<null>", and a long run of one letter as letter*length.
    QTest::addColumn<QStringList>("expected");   // rows, cells joined by "|"
    QTest::newRow("SQLite")
        << "sqlite" << "CREATE TABLE ev (id INTEGER PRIMARY KEY, r REAL, d DOUBLE, t TIME, txt TEXT)"
        << "INSERT INTO ev VALUES (1, 0.1, 0.30000000000000004, '23:59:59.999999', 'a'), "
           "(2, -1e300, 0.1, '00:00:00.5', replace(hex(zeroblob(6000)), '00', 'x'))"
        << QStringList{"1|0.1|0.30000000000000004|23:59:59.999999|a", "2|-1e+300|0.1|00:00:00.5|x*6000"};
    QTest::newRow("SQLite through its ODBC driver")
        << "sqlite-odbc" << "CREATE TABLE ev (id INTEGER PRIMARY KEY, r REAL, d DOUBLE, t TIME, txt TEXT)"
        << "INSERT INTO ev VALUES (1, 0.1, 0.30000000000000004, '23:59:59.999999', 'a'), "
           "(2, -1e300, 0.1, '00:00:00.5', replace(hex(zeroblob(6000)), '00', 'x'))"
        // The driver itself prints doubles with 15 digits.
        << QStringList{"1|0.1|0.3|23:59:59.999999|a", "2|-1e+300|0.1|00:00:00.5|x*6000"};
    QTest::newRow("PostgreSQL")
        << "postgres" << "CREATE TABLE ev (id INTEGER PRIMARY KEY, r REAL, d DOUBLE PRECISION, t TIME(6), b BOOLEAN, txt TEXT)"
        << "INSERT INTO ev VALUES (1, 0.1, 0.30000000000000004, '23:59:59.999999', true, 'a'), "
           "(2, '-0', '-0', '24:00:00', false, repeat('x', 12000)), (3, 3.4e38, 0.12345678901234568, '00:00:00.000001', NULL, repeat('y', 9000))"
        << QStringList{"1|0.1|0.30000000000000004|23:59:59.999999|True|a", "2|-0|-0|24:00:00|False|x*12000",
                       "3|3.4e+38|0.12345678901234568|00:00:00.000001|<null>|y*9000"};
    QTest::newRow("PostgreSQL through its driver")
        << "postgres-odbc" << "CREATE TABLE ev (id INTEGER PRIMARY KEY, r REAL, d DOUBLE PRECISION, t TIME(6), b BOOLEAN, txt TEXT)"
        << "INSERT INTO ev VALUES (1, 0.1, 0.30000000000000004, '23:59:59.999999', true, 'a'), "
           "(2, '-0', '-0', '24:00:00', false, repeat('x', 12000)), (3, 3.4e38, 0.12345678901234568, '00:00:00.000001', NULL, repeat('y', 9000))"
        << QStringList{"1|0.1|0.30000000000000004|23:59:59.999999|True|a", "2|-0|-0|24:00:00|False|x*12000",
                       "3|3.4e+38|0.12345678901234568|00:00:00.000001|<null>|y*9000"};
    // In MariaDB, BOOLEAN is a TINYINT, so it reads 1 and 0, and TIME ranges from -838:59:59 to
    // 838:59:59.
    QTest::newRow("MariaDB")
        << "mariadb" << "CREATE TABLE ev (id INTEGER PRIMARY KEY, r FLOAT, d DOUBLE, t TIME(6), b BOOLEAN, txt LONGTEXT)"
        << "INSERT INTO ev VALUES (1, 0.1, 0.30000000000000004, '23:59:59.999999', true, repeat('a', 6000)), "
           "(2, 1e20, 0.12345678901234568, '-838:59:59', false, repeat('x', 12000)), (3, -2.5, 1e-7, '838:59:58.5', NULL, repeat('y', 7000))"
        << QStringList{"1|0.1|0.30000000000000004|23:59:59.999999|1|a*6000", "2|1e+20|0.12345678901234568|-838:59:59|0|x*12000",
                       "3|-2.5|1e-07|838:59:58.5|<null>|y*7000"};
    QTest::newRow("MariaDB through its driver")
        << "mariadb-odbc" << "CREATE TABLE ev (id INTEGER PRIMARY KEY, r FLOAT, d DOUBLE, t TIME(6), b BOOLEAN, txt LONGTEXT)"
        << "INSERT INTO ev VALUES (1, 0.1, 0.30000000000000004, '23:59:59.999999', true, repeat('a', 6000)), "
           "(2, 1e20, 0.12345678901234568, '-838:59:59', false, repeat('x', 12000)), (3, -2.5, 1e-7, '838:59:58.5', NULL, repeat('y', 7000))"
        << QStringList{"1|0.1|0.30000000000000004|23:59:59.999999|1|a*6000", "2|1e+20|0.12345678901234568|-838:59:59|0|x*12000",
                       "3|-2.5|1e-07|838:59:58.5|<null>|y*7000"};
}

void TestDataset::exactValues()
{
    QFETCH(QString, backend);
    QFETCH(QString, create);
    QFETCH(QString, insert);
    QFETCH(QStringList, expected);
    REQUIRE_TEST_DATABASE(backend);
    // Native SQLite uses the suite's file and the ODBC row wraps the same string; the servers take
    // TestDatabaseString.
    m_connection.open(backend == u"sqlite"        ? m_sqlite.connectionString
                      : backend == u"sqlite-odbc" ? ThroughTheDriver(m_sqlite.connectionString)
                                                  : TestDatabaseString(backend, QString()));
    m_connection.execute("DROP TABLE IF EXISTS ev");
    m_connection.execute(create);
    m_connection.execute(insert);
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT * FROM ev ORDER BY id"));
    QStringList rows;
    for (qint64 r = 0; r < d.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < d.fieldCount(); ++f) {
            QString text = d.isNull(r, f) ? QStringLiteral("<null>") : d.displayText(r, f);
            // A long text as "<letter>*<length>" when it is that letter repeated.
            if (text.size() > 100 && text.count(text.front()) == text.size())
                text = QStringLiteral("%1*%2").arg(text.front()).arg(text.size());
            cells << text;
        }
        rows << cells.join(u'|');
    }
    QCOMPARE(rows, expected);

    // Edits keep every digit and fraction: the time written back reads back the same, and a
    // row can be found again by its exact double.
    d.moveTo(0);
    d.setFieldText(d.fieldIndex("t"), "01:02:03.25");
    d.post();
    // Servers may pad the fraction with zeros, so only the first eleven characters are compared.
    QCOMPARE(ScalarText(m_connection, "SELECT t FROM ev WHERE id = 1").left(11), QString("01:02:03.25"));
    d.moveTo(0);
    d.setFieldText(d.fieldIndex("txt"), "edited");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT txt FROM ev WHERE id = 1"), QString("edited"));
    d.close();
    m_connection.execute("DROP TABLE ev");
}

void TestDataset::datesAsTheServerHasThem()
{
    // Dates and timestamps the driver's structures cannot carry (before the common era, past
    // 9999, +/-infinity) are shown as psql shows them, and rows holding them are found by value.
    REQUIRE_TEST_DATABASE(QStringLiteral("postgres"));
    m_connection.open(TestDatabaseString(QStringLiteral("postgres"), QString()));
    m_connection.execute("DROP TABLE IF EXISTS bc");
    m_connection.execute("CREATE TABLE bc (n INTEGER, d DATE, ts TIMESTAMP(6))");   // no key: rows are found by their values
    m_connection.execute("INSERT INTO bc VALUES (1, '0044-03-15 BC', '0044-03-15 10:00:00 BC'), "
                         "(2, 'infinity', 'infinity'), (3, '-infinity', '-infinity'), "
                         "(4, '10000-01-01', '10000-01-01 00:00:00'), (5, '5874897-12-31', '9999-12-31 23:59:59.999999'), "
                         "(6, '4713-01-01 BC', '4713-01-01 00:00:00 BC'), (7, '0001-01-01', '0001-12-31 23:59:59.5 BC'), "
                         "(8, '2020-02-29', '2020-02-29 12:00:00')");
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT n, d, ts FROM bc ORDER BY n"));
    QCOMPARE(d.recordCount(), 8);
    for (qint64 r = 0; r < d.recordCount(); ++r)
        for (const char* column : {"d", "ts"})
            QCOMPARE(d.displayText(r, d.fieldIndex(column)),
                     ScalarText(m_connection, QStringLiteral("SELECT %1::text FROM bc WHERE n = %2").arg(column).arg(r + 1)));
    QCOMPARE(d.field(1).type, FieldType::Date);
    QCOMPARE(d.field(2).type, FieldType::DateTime);

    // Edited rows are found by those values, and such values are written as they are typed.
    for (const auto& [row, n] : {std::pair{0, 10}, {1, 20}, {2, 30}, {3, 40}}) {
        d.moveTo(row);
        d.setFieldText(0, QString::number(n));
        d.post();
    }
    QCOMPARE(ScalarText(m_connection, "SELECT string_agg(n::text, ',' ORDER BY n) FROM bc WHERE n >= 10"),
             QString("10,20,30,40"));
    // Record 8, n = 8, gets values typed in the server's own spelling.
    d.moveTo(7);
    d.setFieldText(1, "infinity");
    d.setFieldText(2, "0100-06-01 12:00:00 BC");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT d::text || '|' || ts::text FROM bc WHERE n = 8"),
             QString("infinity|0100-06-01 12:00:00 BC"));
    // Record 7, n = 7, gets a year past 9999.
    d.moveTo(6);
    d.setFieldText(1, "12345-06-07");
    d.post();
    QCOMPARE(ScalarText(m_connection, "SELECT d::text FROM bc WHERE n = 7"), QString("12345-06-07"));
    d.close();
    m_connection.execute("DROP TABLE bc");
}

// Rows keyed by doubles that need 17 digits, next to the double 15 digits would make of them,
// are found and edited by their exact keys.
void TestDataset::doubleKeyedRowIsEdited()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    m_connection.open(TestDatabaseString(backend, m_folder->dataHome() + "/dk.db"));
    m_connection.execute("DROP TABLE IF EXISTS dk");
    m_connection.execute("CREATE TABLE dk (x DOUBLE PRECISION PRIMARY KEY, v VARCHAR(20))");
    // Each 17-digit key sits next to the double that 15 digits would give.
    m_connection.execute("INSERT INTO dk VALUES (0.30000000000000004, 'a'), (0.3, 'b'), (0.12345678901234568, 'c'), "
                         "(0.123456789012346, 'd')");
    Dataset d;
    QVERIFY(Query(d, m_connection, "SELECT x, v FROM dk ORDER BY v"));
    QVERIFY2(d.canModify(), qPrintable(d.readOnlyReason()));
    // Rows 0 and 2, 'a' and 'c', carry the 17-digit keys. A key rounded to 15 digits would land on
    // 'b' or 'd' instead.
    for (const int row : {0, 2}) {
        d.moveTo(row);
        d.setFieldText(1, d.displayText(row, 1) + " edited");
        d.post();
    }
    Dataset after;
    QVERIFY(Query(after, m_connection, "SELECT x, v FROM dk ORDER BY v"));
    // Cells are joined by "|" and rows by newlines. Only 'a' and 'c' change.
    QCOMPARE(DatasetCells(after), "0.30000000000000004|a edited\n0.3|b\n0.12345678901234568|c edited\n0.123456789012346|d");
    d.close();
    after.close();
    m_connection.execute("DROP TABLE dk");
}

// An edit written back while a transaction the user began is open stays inside it: the user's
// ROLLBACK undoes it with the rest, and an edit that no longer matches is undone alone.
void TestDataset::editInsideTheUsersTransaction()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    m_connection.open(TestDatabaseString(backend, m_folder->dataHome() + "/utx.db"));
    m_connection.execute("DROP TABLE IF EXISTS utx");
    m_connection.execute("CREATE TABLE utx (id INTEGER PRIMARY KEY, v VARCHAR(20))");
    m_connection.execute("INSERT INTO utx VALUES (1, 'a'), (2, 'b')");
    Dataset d;
    // The user's transaction is begun through Query; its false result for a statement without rows
    // is ignored.
    Query(d, m_connection, "BEGIN");
    Query(d, m_connection, "INSERT INTO utx VALUES (3, 'c')");
    QVERIFY(Query(d, m_connection, "SELECT * FROM utx ORDER BY id"));
    QVERIFY2(d.canModify(), qPrintable(d.readOnlyReason()));
    d.moveTo(0);
    d.setFieldText(1, "edited");
    d.post();
    // The same session changes id 2, so the dataset's old value 'b' no longer matches.
    m_connection.execute("UPDATE utx SET v = 'meanwhile' WHERE id = 2");
    d.moveTo(1);
    d.setFieldText(1, "lost");
    QVERIFY_THROWS_EXCEPTION(AppError, d.post());
    d.cancel();
    // The refused edit is undone on its own: id 1 keeps the earlier edit and id 2 keeps
    // 'meanwhile', so the user's transaction is still open.
    QCOMPARE(ScalarText(m_connection, "SELECT v FROM utx WHERE id = 1"), QString("edited"));
    QCOMPARE(ScalarText(m_connection, "SELECT v FROM utx WHERE id = 2"), QString("meanwhile"));
    // The user's ROLLBACK undoes the insert, the posted edit and the change to id 2 together.
    Query(d, m_connection, "ROLLBACK");
    QCOMPARE(ScalarText(m_connection, "SELECT count(*) FROM utx WHERE id = 3"), QString("0"));
    QCOMPARE(ScalarText(m_connection, "SELECT v FROM utx WHERE id = 1"), QString("a"));
    QCOMPARE(ScalarText(m_connection, "SELECT v FROM utx WHERE id = 2"), QString("b"));
    d.close();
    m_connection.execute("DROP TABLE utx");
}

#include "common/TestMain.h"
KESTRINE_TEST(TestDataset)
#include "tst_dataset.moc"
