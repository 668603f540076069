// PostgreSQL's own session (libpq): when it is chosen, that it describes a result as the driver
// does, that statements and write-back share its one server connection (temporary tables,
// notices, errors that leave the connection usable), and how "?" markers reach the server.
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "base/DatabaseError.h"
#include "db/SessionPlan.h"
#include "db/postgres/PostgresText.h"
#include "sql/SqlStatements.h"

#include <QTest>

namespace {

QString FieldSummary(const FieldInfo& f)
{
    // Puts every compared attribute in one string, so a failing QCOMPARE shows all differences of
    // a field at once. Enums are shown as their integers.
    return QStringLiteral("%1 sql=%2 size=%3 decimals=%4 nullable=%5 auto=%6 type=%7 storage=%8 data=%9 base=%10.%11.%12")
        .arg(f.column.name)
        .arg(f.column.sqlType)
        .arg(f.column.size)
        .arg(f.column.decimals)
        .arg(f.column.nullable)
        .arg(f.column.autoIncrement)
        .arg(int(f.type))
        .arg(int(f.storage))
        .arg(f.dataSize)
        .arg(f.baseSchema, f.baseTable, f.baseColumn);
}

// Collects what an engine delivers, for the ODBC side of a comparison.
class FieldsOnly final : public ResultSink {
public:
    // Counts and rows are ignored; only the description is kept.
    void statementCounted(qint64) override {}
    // Each description replaces the previous one, so after a script the fields of its last
    // described result remain.
    void resultDescribed(const std::vector<FieldInfo>& described, bool) override { fields = described; }
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&&) override {}
    std::vector<FieldInfo> fields;
};

}   // namespace

class TestPostgresEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempWorkFolder>();
        // Fixed once for all tests, so text checks do not depend on the language of the machine
        // running them.
        SetLanguage("English");
    }

    void engineFollowsTheConnectionString_data()
    {
        // Appended to the end of the test server's string. Only no keys, BoolsAsChar=0 or
        // ConnSettings keep the native engine, and any other key of the driver's forces ODBC.
        QTest::addColumn<QString>("keys");   // added to the test server's string
        QTest::addColumn<bool>("native");
        QTest::newRow("as the program writes it") << "" << true;
        QTest::newRow("real booleans asked for") << "BoolsAsChar=0;" << true;
        QTest::newRow("settings at login") << "ConnSettings={SET search_path TO public};" << true;
        QTest::newRow("booleans as characters") << "BoolsAsChar=1;" << false;
        QTest::newRow("a key of the driver's") << "TextAsLongVarchar=0;" << false;
        QTest::newRow("a description") << "Description=x;" << false;
    }
    void engineFollowsTheConnectionString()
    {
        REQUIRE_TEST_PG();
        QFETCH(QString, keys);
        QFETCH(bool, native);
        TestSession c;
        c.open(TestPgOdbcString() + keys);
        QCOMPARE(c->engineName(), native ? QString("PostgreSQL") : QString("ODBC"));
    }

    void ruleReadsTheDriverAndItsKeys()
    {
        // PlanSession is checked on strings alone, with no server involved. The Driver name may be
        // braced or not, or be a path to the driver library, and key order does not matter. A DSN,
        // a size key of the driver's, or another driver all mean ODBC.
        const struct {
            const char* string;
            bool native;
        } cases[] = {
            {"Driver={PostgreSQL Unicode};Server=h;Database=d;UID=u;PWD=p;", true},
            {"Driver=PostgreSQL Unicode;BoolsAsChar=0;Server=h;", true},
            {"BoolsAsChar=1;Driver={PostgreSQL Unicode};Server=h;", false},
            {"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=h;sslmode=require;", true},
            {"Driver={PostgreSQL ANSI};Server=h;", true},   // the session sets UTF-8 itself
            {"DSN=pg;", false},
            {"Driver={PostgreSQL Unicode};Server=h;MaxVarcharSize=10;", false},
            {"Driver={SQLite3};Database=/tmp/x.db;", false},
        };
        // The failing case's string is the message.
        for (const auto& c : cases)
            QVERIFY2((PlanSession(QString::fromLatin1(c.string)).engine == SessionEngine::Postgres) == c.native, c.string);
    }

    void markersAreNumberedOutsideQuotes()
    {
        // Markers inside single quotes, quoted identifiers, E-strings with backslash escapes,
        // dollar quotes with or without a tag, and comments stay as they are. Existing $n markers
        // are untouched, and an unclosed quote leaves the rest of the text unchanged.
        const struct {
            const char* in;
            const char* out;
        } cases[] = {
            {"SELECT ?, ?", "SELECT $1, $2"},
            {"SELECT '?', \"a?\", ?", "SELECT '?', \"a?\", $1"},
            {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
            {"SELECT E'\\' ?', ?", "SELECT E'\\' ?', $1"},
            {"SELECT $$ ? $$, $q$ ? $q$, ?", "SELECT $$ ? $$, $q$ ? $q$, $1"},
            {"SELECT ? -- ?\n, /* ? /* ? */ ? */ ?", "SELECT $1 -- ?\n, /* ? /* ? */ ? */ $2"},
            {"SELECT $1::text", "SELECT $1::text"},
            {"SELECT 'open ?", "SELECT 'open ?"},
        };
        // Numbering starts again at $1 for each text.
        for (const auto& c : cases)
            QCOMPARE(NumberedMarkers(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }

    void scriptsAreSplitIntoStatements()
    {
        // Semicolons inside quotes, quoted identifiers, dollar-quoted bodies and comments do not
        // split. A statement's trailing semicolon and surrounding whitespace are dropped, empty
        // statements vanish, and a comment stays with the statement that follows it.
        const struct {
            const char* sql;
            QStringList statements;
        } cases[] = {
            {"SELECT 1", {"SELECT 1"}},
            {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
            {"SELECT ';'; SELECT \"a;b\" FROM t", {"SELECT ';'", "SELECT \"a;b\" FROM t"}},
            {"DO $$BEGIN RAISE NOTICE 'x'; END$$; SELECT 1", {"DO $$BEGIN RAISE NOTICE 'x'; END$$", "SELECT 1"}},
            {"SELECT 1 -- ;\n; /* ; */ SELECT 2", {"SELECT 1 -- ;", "/* ; */ SELECT 2"}},
            {" ; ;", {}},
            {"SET client_encoding TO 'LATIN1'; INSERT INTO t VALUES ('é')",
             {"SET client_encoding TO 'LATIN1'", "INSERT INTO t VALUES ('é')"}},
            {"set names 'SQL_ASCII'", {"set names 'SQL_ASCII'"}},
            {"RESET ALL", {"RESET ALL"}},
            {"SELECT set_config('client_encoding', 'LATIN1', false)", {"SELECT set_config('client_encoding', 'LATIN1', false)"}},
            {"SELECT 'names'", {"SELECT 'names'"}},
        };
        for (const auto& c : cases)
            QCOMPARE(SqlStatementTexts(QString::fromUtf8(c.sql), SqlDialect::Postgres), c.statements);
    }

    // Every field as the driver describes it: type, size, nullability, serial columns and where
    // it comes from.
    void fieldsAreDescribedAsTheDriverDescribesThem()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        c.execute("DROP TABLE IF EXISTS kinds");
        // The table holds one column of each kind compared: serial and identity columns, sized and
        // unsized numerics and strings, date and time variants, arrays, and types of PostgreSQL's
        // own.
        c.execute("CREATE TABLE kinds (id serial PRIMARY KEY, i2 int2 NOT NULL, i8 int8, bs bigserial, n numeric(10,2), "
                  "nn numeric, f4 real, f8 float8, b bool, t text, vc varchar(20), vcn varchar, c char(5), nm name, "
                  "d date, tm time, ts timestamp, ts3 timestamp(3), tz timestamptz, iv interval, by bytea, u uuid, "
                  "j jsonb, m money, ia int[], x xml, ip inet, o oid, ch \"char\", "
                  "gid int GENERATED ALWAYS AS IDENTITY)");
        TestSession driver;
        // The same server through the driver gives the reference description.
        driver.open(ThroughTheDriver(TestPgOdbcString()));
        QCOMPARE(driver->engineName(), QString("ODBC"));
        for (const char* sql : {"SELECT * FROM kinds", "SELECT id AS ident, 1 AS one, 'x' AS lit, 1.5 AS num, now() AS n, "
                                                       "NULL AS nothing FROM kinds"}) {
            Dataset native;
            QVERIFY(Query(native, c, QString::fromLatin1(sql)));
            FieldsOnly viaDriver;
            // A stop flag that stays false, so the driver's run goes to its end.
            const std::atomic<bool> never{false};
            driver->run(StatementRequest{QString::fromLatin1(sql), {}}, viaDriver, never);
            // Counts must agree before each field is compared.
            QCOMPARE(std::size_t(native.fieldCount()), viaDriver.fields.size());
            for (int f = 0; f < native.fieldCount(); ++f)
                QCOMPARE(FieldSummary(native.field(f)), FieldSummary(viaDriver.fields[std::size_t(f)]));
        }
        c.execute("DROP TABLE kinds");
    }

    // Statements and write-back share the session's one server connection: a temporary table made
    // by a statement is edited.
    void oneServerConnection()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        QCOMPARE(c->engineName(), QString("PostgreSQL"));
        Dataset d;
        // The temporary table exists only on the connection that made it. Editing it below shows
        // that write-back uses that same connection.
        QVERIFY(Query(d, c, "CREATE TEMP TABLE scratch (id int PRIMARY KEY, v text); "
                          "INSERT INTO scratch VALUES (1, 'a'), (2, 'b'); SELECT * FROM scratch ORDER BY id"));
        QCOMPARE(DatasetCells(d), "1|a\n2|b");
        QVERIFY(Query(d, c, "SELECT * FROM scratch ORDER BY id"));
        // An empty reason means the dataset can be edited.
        QVERIFY2(d.readOnlyReason().isEmpty(), qPrintable(d.readOnlyReason()));
        // The second row (id 2) is edited in field 1, the v column.
        d.moveTo(1);
        d.setFieldText(1, "edited");
        d.post();
        // Exactly one row holding the edited text shows the post reached the server on that
        // connection.
        QCOMPARE(c.execute("UPDATE scratch SET v = v WHERE v = 'edited'"), 1);
    }

    // The server's notices go to the statement's sink (the output pane); a failed statement says
    // what the server said and leaves the connection usable.
    void noticesAndErrors()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        Dataset d;
        // Repeated three times, so notices of one round must not disturb the statements of the
        // next, on either path.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(Query(d, c, "DO $$BEGIN RAISE NOTICE 'hello'; RAISE WARNING 'careful'; END$$; SELECT 1 AS one"));
            QCOMPARE(DatasetCells(d), "1");
            c.execute("DO $$BEGIN RAISE NOTICE 'through the driver'; END$$");
        }
        try {
            Query(d, c, "SELECT * FROM no_such_table");
            QFAIL("a missing table was read");
        } catch (const DatabaseError& e) {
            // The message begins with the server's own text.
            QVERIFY2(e.message().startsWith("ERROR: relation \"no_such_table\" does not exist"), qPrintable(e.message()));
            QCOMPARE(e.sqlState(), QString("42P01"));
        }
        // Each statement of a script commits on its own: a failure keeps what ran before it, and
        // the connection goes on.
        c.execute("DROP TABLE IF EXISTS half");
        // The division by zero fails the second statement. The table made by the first still
        // exists afterwards, since each statement commits on its own.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Query(d, c, "CREATE TABLE half (i int); SELECT 1 / 0"));
        QVERIFY(Query(d, c, "SELECT count(*) AS n FROM pg_tables WHERE tablename = 'half'"));
        QCOMPARE(DatasetCells(d), "1");
        c.execute("DROP TABLE half");
    }

    // A transaction the user began stays theirs: neither the driver's own calls in between
    // (looking up where a result can be written) nor an edit written back commit or end it.
    void theUsersTransactionStaysOpen_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("libpq") << "postgres";
        QTest::newRow("driver") << "postgres-odbc";
    }
    void theUsersTransactionStaysOpen()
    {
        QFETCH(QString, backend);
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestDatabaseString(backend, QString()));
        c.execute("DROP TABLE IF EXISTS tx");
        Dataset d;
        // BEGIN opens the user's transaction, and the CREATE and INSERT run inside it.
        Query(d, c, "BEGIN; CREATE TABLE tx (id int PRIMARY KEY, v text); INSERT INTO tx VALUES (1, 'a')");
        QVERIFY(Query(d, c, "SELECT * FROM tx"));
        QVERIFY2(d.readOnlyReason().isEmpty(), qPrintable(d.readOnlyReason()));
        // The edit goes to the current row's v column.
        d.setFieldText(1, "edited");
        d.post();
        QVERIFY(Query(d, c, "SELECT v FROM tx"));
        QCOMPARE(DatasetCells(d), "edited");
        // A write that matches no row is undone alone; the transaction goes on.
        QVERIFY(Query(d, c, "SELECT * FROM tx"));
        // Changing v behind the dataset's back makes the next write match no row, so post throws.
        c.execute("UPDATE tx SET v = 'changed meanwhile'");
        d.setFieldText(1, "lost");
        QVERIFY_THROWS_EXCEPTION(AppError, d.post());
        // Drops the failed edit from the dataset.
        d.cancel();
        QVERIFY(Query(d, c, "SELECT v FROM tx"));
        // The table still answers with the value from inside the transaction, so the failed write
        // did not end the transaction.
        QCOMPARE(DatasetCells(d), "changed meanwhile");
        Query(d, c, "ROLLBACK");
        QVERIFY(Query(d, c, "SELECT count(*) AS n FROM pg_tables WHERE tablename = 'tx'"));
        // After the rollback the table is gone, which proves nothing before it had been committed.
        QCOMPARE(DatasetCells(d), "0");
    }

    // Dates are read from the ISO form; a connection switched to another keeps them as its text,
    // also when the switch is an earlier statement of the same script.
    void anotherDateStyleKeepsTheServersText()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        Dataset d;
        // German style is applied by the script's first statement and already shapes the second,
        // whose values are kept as the server's text.
        QVERIFY(Query(d, c, "SET DateStyle = 'German'; SELECT date '2024-02-29' AS d, timestamp '2024-02-29 10:00' AS t"));
        QCOMPARE(DatasetCells(d), "29.02.2024|29.02.2024 10:00:00");
        // The style stays with the connection for later statements.
        QVERIFY(Query(d, c, "SELECT date '2024-02-29' AS d"));
        QCOMPARE(DatasetCells(d), "29.02.2024");
        Query(d, c, "SET DateStyle = 'ISO, MDY'");
        QVERIFY(Query(d, c, "SELECT date '2024-02-29' AS d"));
        QCOMPARE(DatasetCells(d), "2024-02-29");
        // Only with an ISO style is the value read as a typed date.
        QCOMPARE(d.field(0).type, FieldType::Date);
    }

    void textParametersTakeThePlaceOfMarkers()
    {
        REQUIRE_TEST_PG();
        TestSession c;
        c.open(TestPgOdbcString());
        Dataset d;
        // The quote in "x'y" reaches the server intact. The quoted and dollar-quoted question
        // marks are not markers, and "41" cast to int plus 1 gives 42.
        QVERIFY(Query(d, c, "SELECT ? AS a, '?' AS b, $$?$$ AS c, ?::int + 1 AS d", {"x'y", "41"}));
        QCOMPARE(DatasetCells(d), "x'y|?|?|42");
    }

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

#include "common/TestMain.h"
KESTRINE_TEST(TestPostgresEngine)
#include "tst_postgresengine.moc"
