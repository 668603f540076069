// Opening connections, running statements and listing tables, against a real SQLite file and
// the test PostgreSQL server.
#include "common/TestSupport.h"
#include "config/SavedConnections.h"
#include "config/Settings.h"
#include "db/Session.h"
#include "db/ConnectionStringParser.h"
#include "db/OpenConnection.h"
#include "db/SessionPlan.h"
#include "db/Placeholders.h"
#include "db/SchemaObjects.h"
#include "db/ProviderTranslator.h"
#include "base/DatabaseError.h"
#include "base/PasswordMask.h"

#include <QDir>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QSet>
#include <QTest>

// QTest runs these slots in order and starts with initTestCase, which sets the folder and SQLite
// string that execute and the other slots use; the PostgreSQL and MariaDB slots each begin with
// their REQUIRE_TEST_ macro.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placeholders_data();
    void placeholders();
    void placeholdersRefused_data();
    void placeholdersRefused();
    void masking_data();
    void masking();
    void malformedStringHidesThePassword();
    void separatorsInValuesReachTheServer();
    void silentServerTimesOut();
    void postgresLeavesNoLogFile();
    void mariaDbRunsScripts();
    void openConnectionResolvesAndKeepsTheString();
    void openFailures_data();
    void openFailures();
    void execute_data();
    void execute();
    void tablesSchemaSqlite();
    void tablesSchemaPostgres();
    void objectRows_data();
    void objectRows();

private:
    // The temporary folder belongs to the whole test case; both SQLite files and the option.xml
    // read by openFailures live under it.
    std::unique_ptr<TempWorkFolder> m_folder;
    QString m_sqlite;   // ODBC string of a scratch SQLite file
};

namespace {
// The test database reached the way a saved PostgreSQL connection reaches it.
QString pgStored(const QString& password = TestPgValue("PWD"), const QString& database = TestPgValue("Database"))
{
    // The server and port are joined by a colon into Data Source, and the database goes into
    // location. openFailures passes "wrong" as the password or "no_such_db" as the database to
    // provoke each server-side failure.
    return QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=%1:%2;location=%3;User ID=%4;"
                          "password=%5;timeout=10;")
        .arg(TestPgValue("Server"), TestPgValue("Port"), database, TestPgValue("UID"), password);
}

// Each setExecuteCompleteHandler callback adds one of these: the statement text, whether it
// succeeded, and the error text.
struct Completed {
    QString text;
    bool ok;
    QString error;
};
}

void TestConnection::initTestCase()
{
    m_folder = std::make_unique<TempWorkFolder>();
    // The message texts are then checked against English wording, such as the openFailures prefix.
    SetLanguage("English");
    m_sqlite = NewSqliteFile(m_folder->dataHome() + "/scratch.db");
}

void TestConnection::placeholders_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("values");   // UserName, PassWord, Addr, DbName
    QTest::addColumn<QString>("expected");
    // The four values fill userName, password, address and dbName in that order, as placeholders()
    // shows.
    const QStringList plain{"u", "p", "host", "db"};
    // Every occurrence is replaced, and a name ends at the first character that is not part of it:
    // "$Addr.$DbName" becomes "host.db".
    QTest::newRow("every occurrence, value follows the dot")
        << "Provider=ASAProv.90;Eng=$Addr.$DbName;Uid=$UserName;Pwd=$PassWord; Links=tcpip(Host=$Addr);" << plain
        << "Provider=ASAProv.90;Eng=host.db;Uid=u;Pwd=p; Links=tcpip(Host=host);";
    QTest::newRow("inside a value") << "Data Source=$DbName@$Addr" << plain << "Data Source=db@host";
    // Only the exact spelling is a placeholder: $addr and $DBNAME are left as they are.
    QTest::newRow("other letter case stays") << "a=$addr;b=$DBNAME;c=$Addr" << plain << "a=$addr;b=$DBNAME;c=host";
    // This row and the next fix the order of substitution: $UserName is filled first, so a $DbName
    // inside its value is filled later, but a $UserName inside the DbName value stays literal.
    QTest::newRow("later placeholder inside an earlier value")
        << "User=$UserName;Db=$DbName" << QStringList{"me$DbName", "p", "h", "db"} << "User=medb;Db=db";
    QTest::newRow("earlier placeholder inside a later value is kept")
        << "Db=$DbName" << QStringList{"u", "p", "h", "$UserName"} << "Db=$UserName";
    QTest::newRow("empty values") << "Uid=$UserName;Pwd=$PassWord;" << QStringList{"", "", "", ""} << "Uid=;Pwd=;";
    // A value can never end its key or add another one: it is quoted by the template's syntax.
    QTest::newRow("separator quoted") << "Pwd=$PassWord;Uid=$UserName" << QStringList{"u", "a;b=c", "", ""}
                                      << "Pwd=\"a;b=c\";Uid=u";
    // The injected "location=otherdb" ends up inside the quoted value, so the string still has
    // only one location key.
    QTest::newRow("keyword injection quoted")
        << "Provider=PostgreSQL OLE DB Provider;Data Source=$Addr;location=$DbName;"
        << QStringList{"u", "p", "h", "x;location=otherdb"}
        << "Provider=PostgreSQL OLE DB Provider;Data Source=h;location=\"x;location=otherdb\";";
    // Double quotes are used unless the value contains one, in which case single quotes are used.
    // A value with both kinds goes in double quotes with each " doubled: 'a";b becomes "'a"";b".
    QTest::newRow("double quote inside goes in single quotes") << "Pwd=$PassWord;" << QStringList{"u", "a\";b", "", ""}
                                                               << "Pwd='a\";b';";
    QTest::newRow("both quotes") << "Pwd=$PassWord;" << QStringList{"u", "'a\";b", "", ""} << "Pwd=\"'a\"\";b\";";
    // Leading and trailing blanks alone are enough to force quoting, so they survive.
    QTest::newRow("blanks kept") << "Pwd=$PassWord;" << QStringList{"u", " p ", "", ""} << "Pwd=\" p \";";
    // The placeholder already sits inside a quoted value, so only the inner " is doubled and no
    // new quotes are added.
    QTest::newRow("placeholder part of a quoted value")
        << "Extended Properties=\"DSN=x;PWD=$PassWord\";" << QStringList{"u", "a\"b", "", ""}
        << "Extended Properties=\"DSN=x;PWD=a\"\"b\";";
    // When the placeholder is only part of a value, the quoting wraps the whole resolved value
    // "h;x.d", not just the substituted piece.
    QTest::newRow("part of a value: the whole value is quoted") << "Eng=$Addr.$DbName;" << QStringList{"u", "p", "h;x", "d"}
                                                                 << "Eng=\"h;x.d\";";
    // A template in Driver={...} form uses ODBC braces instead: p;w}d becomes {p;w}}d}, with each
    // } doubled.
    QTest::newRow("ODBC template: braces") << "Driver={PostgreSQL Unicode};PWD=$PassWord;UID=$UserName"
                                           << QStringList{"u", "p;w}d", "", ""}
                                           << "Driver={PostgreSQL Unicode};PWD={p;w}}d};UID=u";
    // The template already braces the placeholder, so only the } inside the value is doubled.
    QTest::newRow("ODBC template: braced placeholder") << "Driver={MariaDB Unicode};PWD={$PassWord};"
                                                       << QStringList{"u", "a}b", "", ""}
                                                       << "Driver={MariaDB Unicode};PWD={a}}b};";
    // A dollar sign with no name or only part of one stays as it is; in "$$Addr" the second $
    // starts the placeholder, giving "$host".
    QTest::newRow("a lone dollar") << "x=$;y=$Add;z=$$Addr" << plain << "x=$;y=$Add;z=$host";
}

void TestConnection::placeholders()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    SavedConnection info;
    info.userName = values[0];
    info.password = values[1];
    info.address = values[2];
    info.dbName = values[3];
    QCOMPARE(ResolveConnectionString(templ, info), expected);
}

void TestConnection::placeholdersRefused_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("dbName");
    QTest::addColumn<QString>("names");   // what the message names
    // In these templates a value with the listed characters cannot be quoted, so resolving throws.
    // The names column lists, separated by |, the texts the message must contain: the key and each
    // offending character.
    QTest::newRow("SQLite file with a separator") << "Driver=SQLite3;Database=$DbName;" << "/tmp/a;NoCreat=0.db"
                                                << "\"Database\"|\";\"";
    QTest::newRow("FreeTDS value with both") << "Driver={FreeTDS};Server=h;Port=1;Database=$DbName;" << "a;b}"
                                           << "\"Database\"|\"}\"";
}

void TestConnection::placeholdersRefused()
{
    QFETCH(QString, templ);
    QFETCH(QString, dbName);
    QFETCH(QString, names);
    SavedConnection info;
    info.dbName = dbName;
    try {
        (void)ResolveConnectionString(templ, info);
        QFAIL("resolved");
    } catch (const AppError& e) {
        for (const QString& part : names.split(u'|'))
            QVERIFY2(e.message().contains(part), qPrintable(e.message()));
    }
    // Opening says why and sends nothing to the driver.
    info.connectionString = templ;
    PromptRecorder prompts;
    // When resolving fails, OpenConnection returns a false value and shows exactly one prompt
    // quoting the separator.
    QVERIFY(!OpenConnection(info));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY2(prompts.prompts[0].text.contains("\";\""), qPrintable(prompts.prompts[0].text));
}

void TestConnection::masking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // Each password value becomes six asterisks whatever its length. The cases accept keys in any
    // letter case with blanks around =, and skip braces or quotes including doubled escapes. An
    // unclosed quote masks to the end, and a string with no password key comes back unchanged.
    QTest::newRow("OLE DB") << "Provider=x;Password=abc;User ID=u" << "Provider=x;Password=******;User ID=u";
    QTest::newRow("ODBC braces") << "Driver={d};PWD={a;b}}c};UID=u" << "Driver={d};PWD=******;UID=u";
    QTest::newRow("quoted, blanks, case") << "pwd = \"a;\"\"b\"; x=1" << "pwd = ******; x=1";
    QTest::newRow("single quotes") << "password='s;3'" << "password=******";
    QTest::newRow("last key") << "UID=u;PWD=secret" << "UID=u;PWD=******";
    QTest::newRow("unclosed quote") << "Password=\"abc" << "Password=******";
    QTest::newRow("no password") << "Driver=SQLite3;Database=/tmp/pw.db" << "Driver=SQLite3;Database=/tmp/pw.db";
}

void TestConnection::masking()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(MaskPasswords(text), masked);
}

void TestConnection::malformedStringHidesThePassword()
{
    PromptRecorder prompts;
    SavedConnection info;
    // The last key has no "=", so the string is malformed, yet the message must not quote the
    // password that comes before it.
    info.connectionString = "Provider=SQLOLEDB;Password=Top-Secret-1;Data Source";
    QVERIFY(!OpenConnection(info));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY2(prompts.prompts[0].text.contains("Malformed"), qPrintable(prompts.prompts[0].text));
    QVERIFY2(!prompts.prompts[0].text.contains("Top-Secret-1"), qPrintable(prompts.prompts[0].text));
}

void TestConnection::separatorsInValuesReachTheServer()
{
    REQUIRE_TEST_PG();
    const QString role = "kestrine_odd";
    // The password holds every separator and both quote characters, so it can only arrive whole if
    // the resolver quotes it correctly.
    const QString password = "p;w}d=x{'\" end";
    TestSession admin;
    admin.open(pgStored());
    // The role is dropped first because the drop at the end is skipped when a check fails on the
    // way.
    admin.execute("drop role if exists " + role);
    // Inside the SQL literal, the single quote is doubled, so the role's password equals the one
    // above.
    admin.execute("create role " + role + " login password 'p;w}d=x{''\" end'");
    const QString templ = "Provider=PostgreSQL OLE DB Provider;Data Source=$Addr;location=$DbName;User ID=$UserName;"
                          "password=$PassWord;timeout=10;";
    PromptRecorder prompts;
    SavedConnection info;
    info.userName = role;
    info.password = password;
    info.address = TestPgValue("Server") + ":" + TestPgValue("Port");
    info.dbName = TestPgValue("Database");
    info.connectionString = templ;
    auto connection = OpenConnection(info);
    // A successful open shows the quoted value reached the server unchanged.
    QVERIFY2(connection, qPrintable(prompts.texts().join("\n")));
    // Releasing the connection closes it before the second attempt with the admin credentials.
    connection.reset();

    // A database value that tries to add its own "location" reaches no other database.
    SavedConnection injected = info;
    injected.password = TestPgValue("PWD");
    injected.userName = TestPgValue("UID");
    // The database value tries to add a second location key. The open fails and the message
    // contains the literal text, which shows the whole value was taken as one database name.
    injected.dbName = "nosuch;location=" + TestPgValue("Database");
    injected.connectionString = templ;
    QVERIFY(!OpenConnection(injected));
    QVERIFY2(prompts.texts().join("").contains("nosuch;location="), qPrintable(prompts.texts().join("\n")));
    admin.execute("drop role " + role);
}

void TestConnection::silentServerTimesOut()
{
    // A server that accepts the connection and never answers: the login gives up at the
    // string's timeout (capped) and says so.
    SilentServer silent;
    // A timeout of 1000 in the string is reduced to kMaxLoginTimeoutSeconds.
    QCOMPARE(TranslateConnectionString("Provider=PostgreSQL OLE DB Provider;Data Source=h;timeout=1000;")
                 .loginTimeoutSeconds,
             std::optional<int>(kMaxLoginTimeoutSeconds));
    TestSession c;
    QElapsedTimer clock;
    clock.start();
    try {
        // The message must name the 2-second timeout, in English or Chinese, and the 10-second
        // bound on the clock below leaves room around it.
        c.open(silent.connectionString(2));
        QFAIL("connected");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains("2 seconds") || e.message().contains("2 秒"), qPrintable(e.message()));
    }
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!c.isOpen());
}

void TestConnection::postgresLeavesNoLogFile()
{
    REQUIRE_TEST_PG();
    // Debian registers the driver with CommLog=1: every process would leave a log in /tmp.
    // (A file of an earlier process that had this process id is not this one's.)
    for (const QString& old : QDir("/tmp").entryList({QStringLiteral("psqlodbc_*%1.log").arg(getpid())}, QDir::Files))
        QFile::remove("/tmp/" + old);
    TestSession c;
    // engineName "ODBC" confirms the statement really went through the driver, which is the path
    // under test.
    c.open(ThroughTheDriver(TestPgOdbcString()));
    QCOMPARE(c->engineName(), QString("ODBC"));
    c.execute("select 1");
    c.close();
    const QStringList logs = QDir("/tmp").entryList({QStringLiteral("psqlodbc_*%1.log").arg(getpid())}, QDir::Files);
    QVERIFY2(logs.isEmpty(), qPrintable(logs.join(", ")));
}

void TestConnection::mariaDbRunsScripts()
{
    REQUIRE_TEST_MARIADB();
    // A saved MySQL connection's string, as the templates write it.
    const QString stored = QStringLiteral("Provider=OleMySql.MySqlSource.1;Data Source=%1,%2;Initial Catalog=%3;"
                                          "User ID=%4;Password=%5;")
                               .arg(ParseOdbcString(TestMariaDbOdbcString()).value(u"Server").value_or(QString()),
                                    ParseOdbcString(TestMariaDbOdbcString()).value(u"Port").value_or(QString()),
                                    ParseOdbcString(TestMariaDbOdbcString()).value(u"Database").value_or(QString()),
                                    ParseOdbcString(TestMariaDbOdbcString()).value(u"UID").value_or(QString()),
                                    ParseOdbcString(TestMariaDbOdbcString()).value(u"PWD").value_or(QString()));
    // The same script runs once through the stored string and once through the plain ODBC string.
    for (const QString& cs : {stored, TestMariaDbOdbcString()}) {
        TestSession c;
        c.open(cs);
        c.execute("DROP TABLE IF EXISTS script");
        // The returned count adds up the rows of every statement in the script: CREATE adds
        // nothing, INSERT 2 and UPDATE 2, giving 4.
        QCOMPARE(c.execute("CREATE TABLE script (id INT PRIMARY KEY, v INT); INSERT INTO script VALUES (1, 1), (2, 2); "
                           "UPDATE script SET v = v WHERE id > 0"),
                 qint64(4));   // 2 inserted + 2 matched (not changed) rows
        c.execute("DROP TABLE script");
    }
}

void TestConnection::openConnectionResolvesAndKeepsTheString()
{
    // The profile holds the resolved string; the saved record keeps its placeholders, so every
    // opening resolves them the same way.
    SavedConnection info;
    info.dbName = m_folder->dataHome() + "/scratch.db";
    info.connectionString = "Driver=SQLite3;Database=$DbName;";
    PromptRecorder prompts;
    // Two rounds show that opening does not overwrite the saved string, so the second round
    // resolves $DbName again in the same way.
    for (int round = 0; round < 2; ++round) {
        auto connection = OpenConnection(info);
        QVERIFY(connection);
        QCOMPARE(info.connectionString, QString("Driver=SQLite3;Database=$DbName;"));
        const ConnectionProfile profile = ProfileOf(info);
        QCOMPARE(profile.connectionString, "Driver=SQLite3;Database=" + info.dbName + ";");
        // The plan puts the SQLite options in front of the resolved string, before the saved keys.
        QCOMPARE(profile.plan.odbcString, "NoCreat=1;StepAPI=1;Timeout=5000;" + profile.connectionString);
        QCOMPARE(profile.kind(), DatabaseKind::Sqlite);
    }
    // A successful open shows no prompt at all.
    QCOMPARE(prompts.prompts.size(), 0);
}

void TestConnection::openFailures_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("driverSays");
    // The folder does not exist, so the message must name the full missing path.
    const QString missing = QDir::tempPath() + "/kestrine-no-such-dir/missing.db";
    // In the postgres rows, stored is left empty and openFailures builds the string against the
    // test server.
    QTest::newRow("empty (template deleted)") << false << "" << "The connection string is empty.";
    QTest::newRow("malformed") << false << "Provider=SQLOLEDB;Data Source" << "Malformed connection string";
    QTest::newRow("unknown driver") << false << "Driver={NoSuchDriver};Database=x" << "Can't open lib 'NoSuchDriver'";
    QTest::newRow("no Linux driver") << false << "Provider=MSDAORA.1;Data Source=orcl;" << "MSDAORA.1";
    QTest::newRow("missing SQLite file") << false << "Driver=SQLite3;Database=" + missing
                                         << "The database file " + missing + " does not exist";
    QTest::newRow("missing SQLite file in an existing folder")
        << false << "Driver=SQLite3;Database=" + QDir::tempPath() + "/kestrine-missing.db" << "does not exist";
    // ThroughTheDriver sends the same string to the driver itself, so the message comes from it
    // ("connect failed") rather than from the file check above.
    QTest::newRow("missing SQLite file through the driver")
        << false << ThroughTheDriver("Driver=SQLite3;Database=" + QDir::tempPath() + "/kestrine-missing.db") << "connect failed";
    // Port 1 on the local host is used as one that refuses connections.
    QTest::newRow("refused") << false
                             << "Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1:1;location=x;User ID=u;"
                             << "Connection refused";
    QTest::newRow("bad password") << true << "" << "password authentication failed";
    QTest::newRow("unknown database") << true << "" << "database \"no_such_db\" does not exist";
}

void TestConnection::openFailures()
{
    QFETCH(bool, postgres);
    QFETCH(QString, stored);
    QFETCH(QString, driverSays);
    if (postgres) {
        REQUIRE_TEST_PG();
        // The driverSays text picks the failure: a row starting with "password" gets a wrong
        // password, and the other row gets the database no_such_db.
        stored = driverSays.startsWith("password") ? pgStored("wrong") : pgStored(TestPgValue("PWD"), "no_such_db");
    }
    // A snapshot of option.xml taken before opening is compared at the end, which shows a failed
    // open writes no settings.
    const QByteArray option = ReadAll(m_folder->path("option.xml"));
    PromptRecorder prompts;
    SavedConnection info;
    info.connectionString = stored;
    auto connection = OpenConnection(info);
    QVERIFY(!connection);
    QCOMPARE(prompts.prompts.size(), 1);
    const QString text = prompts.prompts[0].text;
    QCOMPARE(prompts.prompts[0].kind, PromptKind::Warning);
    // Every failure shares this fixed warning prefix, ending in two carriage returns, before the
    // driver's own text.
    QVERIFY2(text.startsWith("For the following reasons, the failure to connect database！\r\r"), qPrintable(text));
    QVERIFY2(text.contains(driverSays), qPrintable(text));
    // No failed attempt may create the missing SQLite file, not even the one that goes through the
    // driver.
    QVERIFY(!QFile::exists(QDir::tempPath() + "/kestrine-missing.db"));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), option);
}

void TestConnection::execute_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

void TestConnection::execute()
{
    QFETCH(bool, postgres);
    if (postgres)
        REQUIRE_TEST_PG();
    TestSession c;
    QList<Completed> completed;
    c.open(postgres ? pgStored() : m_sqlite);
    // The handler runs once for each execute, failing ones included, with the statement text and
    // the error.
    c->setExecuteCompleteHandler([&](const QString& text, bool ok, const QString& error) {
        completed.append({text, ok, error});
    });
    QVERIFY(c.isOpen());
    c.execute("drop table if exists kexec");
    c.execute("create table kexec (id integer primary key, name varchar(20))");
    // execute returns the number of affected rows; the no-op UPDATE still counts both matched
    // rows.
    QCOMPARE(c.execute("insert into kexec values (1, 'a'), (2, '中文')"), 2);
    QCOMPARE(c.execute("update kexec set name = name"), 2);
    QCOMPARE(c.execute("delete from kexec where id = 99"), 0);
    QCOMPARE(c.execute("delete from kexec where id = 1"), 1);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.execute("selec 1"));
    // Seven calls reach the handler: drop, create, insert, update, two deletes and "selec 1". That
    // makes index 2 the insert and index 6 the failed statement.
    QCOMPARE(completed.size(), 7);
    QCOMPARE(completed[2].text, QString("insert into kexec values (1, 'a'), (2, '中文')"));
    QVERIFY(completed[2].ok && completed[2].error.isEmpty());
    QCOMPARE(completed[6].text, QString("selec 1"));
    QVERIFY(!completed[6].ok);
    QVERIFY2(completed[6].error.contains("syntax error"), qPrintable(completed[6].error));
    c.execute("drop table kexec");
    c.close();
    QVERIFY(!c.isOpen());
    // Once the session is closed, execute throws AppError rather than DatabaseError.
    QVERIFY_THROWS_EXCEPTION(AppError, c.execute("select 1"));
}

void TestConnection::tablesSchemaSqlite()
{
    const QString path = m_folder->dataHome() + "/schema.db";
    TestSession c;
    c.open(NewSqliteFile(path));
    c.execute("create table t (id integer primary key, name text)");
    c.execute("create view v as select name from t");
    QList<QStringList> rows;
    // On SQLite the catalog and schema are empty, so the caption is just the name.
    for (const SchemaRow& r : c->tables())
        rows << QStringList{r.catalog, r.schema, r.name, r.type, ObjectCaption(r)};
    QCOMPARE(rows, QList<QStringList>({{"", "", "t", "TABLE", "t"}, {"", "", "v", "VIEW", "v"}}));
}

void TestConnection::tablesSchemaPostgres()
{
    REQUIRE_TEST_PG();
    TestSession c;
    c.open(pgStored());
    for (const char* sql : {"drop schema if exists kother cascade", "drop view if exists kv",
                            "drop table if exists kt", "create schema kother", "create table kt (id int)",
                            "create view kv as select id from kt", "create table kother.kt2 (x int)"})
        c.execute(sql);
    const QList<SchemaRow> rows = c->tables();
    QMap<QString, QString> typeByCaption;
    QSet<QString> systemSchemas;
    // Every caption must be unique. The schemas of SYSTEM TABLE rows are also collected, to check
    // that information_schema counts as one of them.
    for (const SchemaRow& r : rows) {
        QVERIFY2(!typeByCaption.contains(ObjectCaption(r)), qPrintable("duplicate " + ObjectCaption(r)));
        typeByCaption.insert(ObjectCaption(r), r.type);
        if (r.type == "SYSTEM TABLE")
            systemSchemas.insert(r.schema);
    }
    QCOMPARE(typeByCaption.value("public.kt"), QString("TABLE"));
    QCOMPARE(typeByCaption.value("public.kv"), QString("VIEW"));
    QCOMPARE(typeByCaption.value("kother.kt2"), QString("TABLE"));
    QCOMPARE(typeByCaption.value("pg_catalog.pg_class"), QString("SYSTEM TABLE"));
    QVERIFY(systemSchemas.contains("information_schema"));
    // Unrestricted rows come first, in the driver's order.
    QVERIFY(rows.first().type != "SYSTEM TABLE");
    // cascade also drops kother.kt2, which was created inside that schema.
    c.execute("drop schema kother cascade");
    c.execute("drop view kv");
    c.execute("drop table kt");
}

void TestConnection::objectRows_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("image");
    // kinds lists the digits of the kinds that accept the type. In these rows, kind 3 accepts
    // every type; 0 accepts tables, 1 views and 2 system tables. The type must match in upper
    // case: "view" gets the generic image 27 and only kind 3.
    QTest::addColumn<QString>("kinds");   // which of kinds 0..3 accept it
    QTest::newRow("table with schema") << "dbo" << "TABLE" << "dbo.x" << 27 << "03";
    QTest::newRow("table without schema") << "" << "TABLE" << "x" << 27 << "03";
    QTest::newRow("view") << "s" << "VIEW" << "s.x" << 40 << "13";
    QTest::newRow("system table") << "" << "SYSTEM TABLE" << "x" << 41 << "23";
    QTest::newRow("other type") << "" << "MATVIEW" << "x" << 27 << "3";
    QTest::newRow("type in other case") << "" << "view" << "x" << 27 << "3";
}

void TestConnection::objectRows()
{
    QFETCH(QString, schema);
    QFETCH(QString, type);
    QFETCH(QString, caption);
    QFETCH(int, image);
    QFETCH(QString, kinds);
    // The fields are catalog, schema, name and type. The caption leaves out the catalog "cat" and
    // puts the schema before the name only when it is not empty.
    const SchemaRow row{"cat", schema, "x", type};
    QCOMPARE(ObjectCaption(row), caption);
    QCOMPARE(ObjectImageIndex(type), image);
    // The loop also tries -1 and 4, outside 0..3, which must accept nothing.
    for (int kind = -1; kind <= 4; ++kind)
        QCOMPARE(ObjectKindAccepts(kind, type), kinds.contains(QString::number(kind)));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestConnection)
#include "tst_connection.moc"
