// The command-line program, run as a process: the same bytes as the grid's Save As, standard
// output, saved connections, errors, and a working folder it never writes to.
#include "common/ShopWindow.h"
#include "config/ConnectionSettings.h"
#include "config/SavedConnections.h"
#include "common/MainCommands.h"
#include "main/MainWindow.h"
#include "workspace/ResultCommands.h"
#include "workspace/ResultWindow.h"
#include "workspace/FrozenTableView.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <unistd.h>
#include "db/ConnectionStringParser.h"
#include <QTest>
#include <sys/resource.h>

namespace {
// Outcome of one run of the command-line program: out and err are standard output and standard
// error as raw bytes, and exitCode stays -1 when the process timed out or did not exit normally.
struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program at KESTRINE_CLI with args and waits up to 60 seconds. XDG_DATA_HOME is set to
// dataHome so the run reads the test folder's configuration. The entries of environment are
// inserted after it, so they can add LC_ALL, TMPDIR or the password variable. A timeout returns a
// default CliResult, whose -1 fails any comparison with 0, 1, 2 or 3.
CliResult RunCli(const QStringList& args, const QString& dataHome, const QHash<QString, QString>& environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KESTRINE_CLI), args);
    if (!p.waitForFinished(60000))
        return {};
    // A crash yields -1 instead of the exit code Qt reports for an abnormal exit.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Every file below a folder with its size and modification time: what "nothing was written"
// is checked against.
QStringList Snapshot(const QString& folder)
{
    QStringList files;
    // Hidden files and subfolders are walked too, and the sorted list makes two snapshots equal
    // only when the same paths exist with the same sizes and millisecond modification times.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}
}   // namespace

// init builds a ShopWindow from the statements given there, and cleanup destroys it after each
// test; its connectionString and folder.dataHome() are what the runs below point at.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sameBytesAsSaveAs_data();
    void sameBytesAsSaveAs();
    void standardOutputHasNoByteOrderMark();
    void savedConnectionReadsAndWritesNothing();
    void statementWithoutRows();
    void readOnlyAndProtectedConnections();
    void failures_data();
    void failures();
    void connectionsListWithoutPasswords();
    void helpOfEachCommand();
    void statementFromAFileOrStandardInput();
    void unusableConfigurationIsSaid();
    void stringNeedsNoWorkingFolder();
    void postgresql();
    void largeResultIsWrittenAsItComes();
    void resultThatStopsShortFails();
    void importOfAFile();
    void hostileInputIsRefused();
    void passwordsAndDriverLogs();
    void copyWithTheClientIsRefused();

private:
    std::unique_ptr<ShopWindow> m_shop;
};

void TestCli::init()
{
    // The three rows exercise export: a non-ASCII name and city, a doubled single quote, double
    // quotes inside a value, and NULLs in the date and the real column.
    m_shop = std::make_unique<ShopWindow>(QStringList{
        "create table customers (id integer primary key, name text, city text, joined date, balance real)",
        "insert into customers values (1, 'Ada', 'London', '2024-01-05', 12.5), (2, '王小明', '上海', null, -3),"
        " (3, 'O''Brien', 'Dublin \"north\"', '2024-03-20', null)"});
}

void TestCli::cleanup()
{
    m_shop.reset();
}

void TestCli::sameBytesAsSaveAs_data()
{
    // type is the file type number handed to the Save As request, format the matching --format
    // name of the command line; each row pairs the two.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::newRow("txt") << 1 << "txt";
    QTest::newRow("csv") << 2 << "csv";
    QTest::newRow("html") << 3 << "html";
    QTest::newRow("rtf") << 4 << "rtf";
    QTest::newRow("xls") << 5 << "xls";
}

void TestCli::sameBytesAsSaveAs()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString grid = dir.filePath("grid"), cli = dir.filePath("cli");

    m_shop->openObject("customers");
    MainWindow& w = *m_shop->window;
    // Replaces the file dialog, so the grid's save writes to grid with the row's type; returning
    // true accepts the request.
    w.results().askSaveFile = [&](ResultCommands::SaveRequest& request) {
        request.fileName = grid;
        request.type = type;
        return true;
    };
    FrozenTableView* view = m_shop->activeFrame()->grid();
    view->setFocus();
    // With the whole grid selected, Save As writes every row, the same rows the command line's
    // select * returns.
    view->selectAll();
    w.commands().get("AreaSaveToBut")->trigger();
    // The grid's save appends the extension itself (htm for the html row, so grid.htm), while the
    // command line writes to the exact name given, as reading cli without an extension shows.
    const QString gridFile = grid + u'.' + (format == u"html" ? QStringLiteral("htm") : format);
    QVERIFY(QFile::exists(gridFile));

    const CliResult r = RunCli({"run", "--string", m_shop->connectionString, "--format", format, "--output", cli,
                                "select * from customers"},
                               m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 0);
    // With --output nothing may reach standard output, and the two files must match byte for byte.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(ReadAll(cli), ReadAll(gridFile));
}

void TestCli::standardOutputHasNoByteOrderMark()
{
    QTemporaryDir dir;
    const QStringList base{"run", "--string", m_shop->connectionString, "--format", "csv"};
    const CliResult toFile = RunCli(base + QStringList{"--output", dir.filePath("c.csv"), "select name, city from customers"},
                                    m_shop->folder.dataHome());
    const CliResult toOut = RunCli(base + QStringList{"select name, city from customers"}, m_shop->folder.dataHome());
    QCOMPARE(toOut.exitCode, 0);
    const QByteArray file = ReadAll(dir.filePath("c.csv"));
    // The file begins with the three-byte UTF-8 byte order mark. Standard output carries the same
    // bytes without it, and the csv header quotes each name and separates them with semicolons.
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(toOut.out, file.mid(3));
    QVERIFY(toOut.out.startsWith("\"name\";\"city\""));

    // Text is the default format.
    const CliResult text = RunCli({"run", "--string", m_shop->connectionString, "select id, name from customers where id < 3"},
                                  m_shop->folder.dataHome());
    // Text output separates columns with tabs and rows with CRLF, and no line break follows the
    // last row.
    QCOMPARE(QString::fromUtf8(text.out), QString("id\tname\r\n1\tAda\r\n2\t王小明"));
}

void TestCli::savedConnectionReadsAndWritesNothing()
{
    const QString work = m_shop->folder.path(QString());
    // The snapshot covers every file under the working folder, so a log or configuration file the
    // runs create or rewrite shows up in the final comparison.
    const QStringList before = Snapshot(work);
    QTest::qWait(20);   // a rewrite would show in the modification times
    const CliResult r = RunCli({"run", "--connection", "shop", "select city from customers where id = 1"},
                               m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("city\r\nLondon"));
    const CliResult update = RunCli({"run", "--connection", "shop", "update customers set city = 'Bath' where id = 1"},
                                    m_shop->folder.dataHome());
    QCOMPARE(update.exitCode, 0);
    // A statement without a result set reports its affected-row count followed by one newline,
    // unlike result rows, which end without one.
    QCOMPARE(update.out, QByteArray("1 rows affected\n"));
    QCOMPARE(Snapshot(work), before);   // no SQL log, no configuration written
}

void TestCli::statementWithoutRows()
{
    const CliResult r = RunCli({"run", "--string", m_shop->connectionString, "delete from customers where id > 1"},
                               m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 0);
    // Of ids 1, 2 and 3, the rows with id above 1 are 2 and 3, hence 2 rows affected.
    QCOMPARE(r.out, QByteArray("2 rows affected\n"));
}

// A read-only saved connection refuses writes (SQLite's own refusal); a protected one runs
// nothing of a script holding a protected statement unless --allow-protected is given.
void TestCli::readOnlyAndProtectedConnections()
{
    const QString home = m_shop->folder.dataHome();
    // Each call starts a fresh process and returns its raw standard output, header included,
    // giving how many customers are in Bath, which shows which updates really ran.
    const auto count = [&] {
        return RunCli({"run", "--connection", "shop", "select count(*) from customers where city = 'Bath'"}, home).out;
    };
    ConnectionSettings readOnly;
    readOnly.readOnly = true;
    // Only readOnly is set in these settings for the saved connection shop, filed under the type
    // the connection listing shows as Custom Connect.
    StoreConnectionSettings(kCustomConnect, "shop", readOnly);
    CliResult r = RunCli({"run", "--connection", "shop", "update customers set city = 'Bath' where id = 1"}, home);
    QCOMPARE(r.exitCode, 1);
    // Refused by the program before anything ran, naming the statement.
    QVERIFY2(r.err.contains("update customers set city = 'Bath'"), r.err.constData());
    // Reads still succeed on the read-only connection.
    QCOMPARE(RunCli({"run", "--connection", "shop", "select city from customers where id = 1"}, home).exitCode, 0);

    ConnectionSettings production;
    // A fresh settings object with the label production makes the connection protected in the runs
    // below; readOnly is back to its default.
    production.label = "production";
    StoreConnectionSettings(kCustomConnect, "shop", production);
    // Three statements: an update with WHERE, which is of no protected kind, an update without
    // WHERE behind a leading comment, and a DROP. The error lists the last two with the comment
    // kept in the quoted text, and the first one is not run either.
    const QString script = "update customers set city = 'Bath' where id = 1;\n"
                           "/* all of them */ update customers set city = 'Bath';\ndrop table orders";
    r = RunCli({"run", "--connection", "shop", script}, home);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("protected connection"), r.err.constData());
    QVERIFY2(r.err.contains("UPDATE without WHERE: /* all of them */ update customers set city = 'Bath'"), r.err.constData());
    QVERIFY2(r.err.contains("DROP: drop table orders"), r.err.constData());
    QCOMPARE(count(), QByteArray("count(*)\r\n0"));   // not even the first statement ran
    // Statements of no protected kind run as they are.
    QCOMPARE(RunCli({"run", "--connection", "shop", "update customers set city = 'Bath' where id = 1"}, home).exitCode, 0);
    // The count rises from 0 to 1 after the single-row update. It reaches 3 once --allow-protected
    // lets the WHERE-less update reach all three rows.
    QCOMPARE(count(), QByteArray("count(*)\r\n1"));
    r = RunCli({"run", "--connection", "shop", "--allow-protected", "update customers set city = 'Bath'"}, home);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(count(), QByteArray("count(*)\r\n3"));
    // Default settings clear both the label and readOnly for shop again.
    StoreConnectionSettings(kCustomConnect, "shop", ConnectionSettings{});
}

void TestCli::failures_data()
{
    // Each row gives the arguments, the expected exit code and text standard error must contain.
    // Exit 2 marks a wrong command line and exit 1 a failure while running. The missing-database
    // row gives an empty message, so it is checked only by the demand that standard error is not
    // empty.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString cs = "@shop";   // replaced by the shop's connection string
    QTest::newRow("syntax error") << QStringList{"run", "--string", cs, "--output", "@out", "selec 1"} << 1 << "syntax error";
    QTest::newRow("missing table") << QStringList{"run", "--string", cs, "--format", "xls", "--output", "@out",
                                                  "select * from nosuch"}
                                   << 1 << "no such table";
    QTest::newRow("unknown saved connection") << QStringList{"run", "--connection", "nosuch", "select 1"} << 1
                                              << "no saved connection is named \"nosuch\"";
    QTest::newRow("missing database file")
        << QStringList{"run", "--string", "Driver=SQLite3;Database=/nonexistent/x.db", "--output", "@out", "select 1"} << 1
        << "";
    QTest::newRow("xls to standard output") << QStringList{"run", "--string", cs, "--format", "xls", "select 1"} << 2
                                            << "name a file with --output";
    QTest::newRow("unknown format") << QStringList{"run", "--string", cs, "--format", "pdf", "select 1"} << 2
                                    << "unknown format";
    QTest::newRow("both connections") << QStringList{"run", "--string", cs, "--connection", "shop", "select 1"} << 2
                                      << "either --connection";
    QTest::newRow("no statement") << QStringList{"run", "--string", cs} << 2 << "no SQL statement";
    QTest::newRow("unknown command") << QStringList{"drop"} << 2 << "unknown command";
    QTest::newRow("statement and file") << QStringList{"run", "--string", cs, "--file", "@out", "select 1"} << 2
                                        << "not both";
    QTest::newRow("missing statement file") << QStringList{"run", "--string", cs, "--file", "/nonexistent/q.sql"} << 1
                                            << "/nonexistent/q.sql cannot be read";
}

void TestCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString out = dir.filePath("result.out");
    for (QString& a : args) {
        if (a == u"@shop")
            a = m_shop->connectionString;
        if (a == u"@out")
            a = out;
    }
    const CliResult r = RunCli(args, m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, exitCode);
    // A failing run prints nothing to standard output and leaves the temporary folder empty: no
    // result file under the name, and no partly written file under any other name.
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(!QFile::exists(out));   // nothing half-written under the name
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCli::connectionsListWithoutPasswords()
{
    // A second saved connection with a password lets the listing be checked for both entries and
    // for the password's absence.
    AddConnection("MySQL", "reports", "alice", "s3cret-pw", "db.example", "sales", "", "");
    const CliResult r = RunCli({"connections"}, m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 0);
    const QString out = QString::fromUtf8(r.out);
    // Each listing line is the name, a tab, the connection type and a newline.
    QVERIFY2(out.contains("shop\tCustom Connect\n"), qPrintable(out));
    QVERIFY2(out.contains("reports\tMySQL\n"), qPrintable(out));
    QVERIFY(!out.contains("s3cret-pw"));
}

void TestCli::helpOfEachCommand()
{
    // Each case gives the arguments, a text the help must show and one it must not. Help for a
    // command shows only that command, even after other options such as an unusable string x. The
    // top-level help lists the commands, and its leavesOut has no characters, so the loop skips
    // that check.
    const struct {
        QStringList args;
        const char* shows;
        const char* leavesOut;
    } cases[] = {
        {{"run", "--help"}, "--file FILE", "kestrine-cli connections"},
        {{"run", "--string", "x", "-h"}, "--file FILE", "kestrine-cli connections"},
        {{"connections", "--help"}, "one line each", "--file FILE"},
        {{"import", "--help"}, "--empty-first", "kestrine-cli connections"},
        {{"--help"}, "kestrine-cli connections", ""},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.args, m_shop->folder.dataHome());
        QCOMPARE(r.exitCode, 0);
        // Help goes to standard output with exit 0 and nothing on standard error.
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QVERIFY2(r.out.contains(c.shows), r.out.constData());
        if (*c.leavesOut)
            QVERIFY2(!r.out.contains(c.leavesOut), r.out.constData());
    }
}

// A script too long for a command line comes from a file or standard input.
void TestCli::statementFromAFileOrStandardInput()
{
    QTemporaryDir dir;
    const QString script = dir.filePath("long.sql");
    // The file opens with a UTF-8 byte order mark and a 300 KiB comment line before the statement,
    // so the program must skip both and still return the one name of id 2.
    QByteArray text = "\xEF\xBB\xBF-- " + QByteArray(300 * 1024, 'x') + "\nselect name from customers where id = 2";
    WriteAll(script, text);
    const CliResult fromFile = RunCli({"run", "--string", m_shop->connectionString, "--file", script},
                                      m_shop->folder.dataHome());
    QCOMPARE(fromFile.exitCode, 0);
    QCOMPARE(QString::fromUtf8(fromFile.out), QString("name\r\n王小明"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_shop->folder.dataHome());
    p.setProcessEnvironment(env);
    // --file - reads the statement from standard input, and closing the write channel ends it. The
    // trailing semicolon is accepted, and csv quotes both the header and the value.
    p.start(KESTRINE_CLI, {"run", "--string", m_shop->connectionString, "--format", "csv", "--file", "-"});
    QVERIFY(p.waitForStarted());
    p.write("select count(*) as n\nfrom customers;\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("\"n\"\r\n\"3\""));

    // /dev/null yields an empty statement, which fails with exit 1 instead of silently running
    // nothing.
    const CliResult empty = RunCli({"run", "--string", m_shop->connectionString, "--file", "/dev/null"},
                                   m_shop->folder.dataHome());
    QCOMPARE(empty.exitCode, 1);
    QVERIFY2(empty.err.contains("holds no SQL statement"), empty.err.constData());
}

// An option.xml that cannot be read is said, with its reason, and fails the command; a name
// holding a line break still takes one line of the listing.
void TestCli::unusableConfigurationIsSaid()
{
    // The name holds a line break, a backslash and a tab. The listing escapes them as backslash-n,
    // a doubled backslash and backslash-t, so it has exactly two lines, this connection and shop.
    AddConnection("MySQL", "two\nlines\\and\ttab", "u", "p", "h", "d", "", "");
    const CliResult listed = RunCli({"connections"}, m_shop->folder.dataHome());
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.out.contains("two\\nlines\\\\and\\ttab\tMySQL\n"), listed.out.constData());
    QCOMPARE(listed.out.count('\n'), 2);

    const QString option = m_shop->folder.path("option.xml");
    // Cutting option.xml to its first 200 bytes spoils it; both the listing and a run on a saved
    // connection must then fail with exit 1, print nothing on standard output and name the file.
    WriteAll(option, ReadAll(option).left(200));
    for (const QStringList& args : {QStringList{"connections"}, QStringList{"run", "--connection", "shop", "select 1"}}) {
        const CliResult r = RunCli(args, m_shop->folder.dataHome());
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("cannot be read") && r.err.contains("option.xml"), r.err.constData());
    }
}

void TestCli::stringNeedsNoWorkingFolder()
{
    // The data home is an empty temporary folder. A run with --string needs no configuration and
    // creates nothing there. A run with --connection fails because there are no saved connections,
    // and also creates nothing.
    QTemporaryDir empty;
    const CliResult r = RunCli({"run", "--string", m_shop->connectionString, "select count(*) as n from customers"},
                               empty.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("n\r\n3"));
    QCOMPARE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const CliResult saved = RunCli({"run", "--connection", "shop", "select 1"}, empty.path());
    QCOMPARE(saved.exitCode, 1);
    QVERIFY(saved.err.contains("does not exist"));
    QCOMPARE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const CliResult help = RunCli({"--help"}, empty.path());
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("kestrine-cli run"));
    // --version prints the program's name followed by a space and more text.
    QVERIFY(RunCli({"--version"}, empty.path()).out.startsWith("kestrine-cli "));
}

void TestCli::postgresql()
{
    REQUIRE_TEST_PG();
    // csv quotes every field, keeps the semicolon of 'a;b' inside its quotes and writes NULL as an
    // empty quoted field.
    const CliResult r = RunCli({"run", "--string", TestPgOdbcString(), "--format", "csv",
                                "select 42 as answer, 'a;b' as text, null as nothing"},
                               m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), QString("\"answer\";\"text\";\"nothing\"\r\n\"42\";\"a;b\";\"\""));
    const CliResult bad = RunCli({"run", "--string", TestPgOdbcString(), "select * from nosuch_table"},
                                 m_shop->folder.dataHome());
    // A server error gives exit 1, and standard error names the missing table.
    QCOMPARE(bad.exitCode, 1);
    QVERIFY(bad.err.contains("nosuch_table"));
}

// Rows go to the file as they arrive: the process stays small whatever the row count.
void TestCli::largeResultIsWrittenAsItComes()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("big.csv");
    // With RUSAGE_CHILDREN, ru_maxrss is the peak resident size of the largest waited-for child,
    // so read after the run it covers the command-line process.
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    // The recursive query yields 3,000,000 rows of three quoted fields, around 60 bytes each,
    // which is why the file must exceed 150 MB.
    const CliResult r = RunCli({"run", "--string", m_shop->connectionString, "--format", "csv", "--output", out,
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) "
                                "SELECT i, 'a customer name of some length ' || i AS name, i * 0.25 AS amount FROM n"},
                               m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.size() > 150 * 1000 * 1000);
    // The last 64 bytes hold the final row: for i = 3000000 the amount is 3000000 * 0.25 = 750000,
    // written without a decimal part and with no line break after it.
    file.seek(file.size() - 64);
    QVERIFY2(file.readAll().endsWith("\"a customer name of some length 3000000\";\"750000\""), "the last row");
    rusage after{};
    // On Linux ru_maxrss is in kilobytes, so the limit is 120 MiB; sanitized builds skip the
    // check.
    getrusage(RUSAGE_CHILDREN, &after);
#ifndef KESTRINE_SANITIZED
    // The whole result would take well over 200 MB.
    QVERIFY2(after.ru_maxrss < 120 * 1024, qPrintable(QString::number(after.ru_maxrss)));
#endif
}

// A result that breaks off (here a division by zero in its 5,000th row) ends the command with
// exit 1 and says how far it came; no file is left under the name.
void TestCli::resultThatStopsShortFails()
{
    REQUIRE_TEST_PG();
    QTemporaryDir dir;
    const QString out = dir.filePath("short.csv");
    // generate_series runs g from 1 to 10000, and 1 / (g - 5000) divides by zero at g = 5000. The
    // server fails partway, the run must end with exit 1, and no file may remain at out.
    const CliResult r = RunCli({"run", "--string", TestPgOdbcString(), "--format", "csv", "--output", out,
                                "SELECT g, 1 / (g - 5000) AS q FROM generate_series(1, 10000) g"},
                               m_shop->folder.dataHome());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("stopped short after"), r.err.constData());
    QVERIFY2(r.err.contains("division by zero"), r.err.constData());
    QVERIFY(!QFile::exists(out));
}

// import: the program's own CSV of a table comes back into a copy of it; a bad row names its
// line and leaves nothing; a wrong command line exits 2; emptying first on a protected
// connection needs --allow-protected.
void TestCli::importOfAFile()
{
    QTemporaryDir dir;
    const QString home = m_shop->folder.dataHome();
    const QString csv = dir.filePath("customers.csv");
    // The program exports customers, ordered by id, to csv itself, and that file is what the
    // imports below read back.
    QCOMPARE(RunCli({"run", "--string", m_shop->connectionString, "--format", "csv", "--output", csv,
                     "select * from customers order by id"},
                    home)
                 .exitCode,
             0);
    // run prefixes every import with the saved connection shop; rows returns a query's csv output
    // so two tables can be compared as bytes.
    const auto run = [&](const QStringList& args) { return RunCli(QStringList{"import", "--connection", "shop"} + args, home); };
    // --create makes table copy from the file. Comparing explicit column lists with customers then
    // checks every value, the date and the NULLs included.
    CliResult r = run({"--table", "copy", "--create", csv});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("3 rows imported"), r.out.constData());
    const auto rows = [&](const QString& sql) {
        return RunCli({"run", "--connection", "shop", "--format", "csv", sql}, home).out;
    };
    QCOMPARE(rows("select id, name, city, joined, balance from copy order by id"),
             rows("select id, name, city, joined, balance from customers order by id"));

    // A bad row at line 3: the key is taken; nothing of the file stays.
    QFile bad(dir.filePath("bad.csv"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("id,name\n7,seven\n1,again\n");
    bad.close();
    r = run({"--table", "customers", bad.fileName()});
    QCOMPARE(r.exitCode, 1);
    // The line number may be reported in English or in Chinese, depending on the locale the
    // process picks up.
    QVERIFY2(r.err.contains("Line 3:") || r.err.contains("第 3 行"), r.err.constData());
    QVERIFY2(r.err.contains("Nothing was imported"), r.err.constData());
    QCOMPARE(rows("select count(*) from customers"), QByteArray("\"count(*)\"\r\n\"3\""));

    // A text file read as a workbook is refused with a reason; a wrong command line is exit 2.
    r = run({"--table", "customers", "--format", "xlsx", csv});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("zip"), r.err.constData());
    // An unknown format, --commit-every 0 and a missing input file are wrong command lines and
    // exit 2.
    QCOMPARE(run({"--table", "customers", "--format", "docx", csv}).exitCode, 2);
    QCOMPARE(run({"--table", "customers", "--commit-every", "0", csv}).exitCode, 2);
    QCOMPARE(run({"--table", "customers"}).exitCode, 2);
    // --create on a table that exists is an error before anything is read.
    r = run({"--table", "customers", "--create", csv});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("exists"), r.err.constData());

    // A workbook the program wrote comes back into a new table, the sheet named.
    const QString book = dir.filePath("customers.xlsx");
    QCOMPARE(RunCli({"run", "--connection", "shop", "--format", "xlsx", "--output", book,
                     "select id, name, city, joined, balance from customers"},
                    home)
                 .exitCode,
             0);
    // Sheet1 is the sheet the program's own xlsx export put the result on.
    r = run({"--table", "from_book", "--create", "--sheet", "Sheet1", book});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(rows("select id, name, city, joined, balance from from_book order by id"),
             rows("select id, name, city, joined, balance from customers order by id"));

    // Bad rows skipped into a file: exit 3, the good rows stay.
    const QString rejected = dir.filePath("bad.rejected.csv");
    // --skip-bad writes rejected rows to the named file and ends with exit 3. Id 7 is imported and
    // the duplicate 1 is rejected, so customers grows from 3 to 4.
    r = run({"--table", "customers", "--skip-bad", rejected, bad.fileName()});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.out.contains("1 rows imported") && r.out.contains("1 rows rejected"), r.out.constData());
    QFile rejects(rejected);
    QVERIFY(rejects.open(QIODevice::ReadOnly));
    QVERIFY2(rejects.readAll().contains("1,again"), "the rejected row is in the file");
    QCOMPARE(rows("select count(*) from customers"), QByteArray("\"count(*)\"\r\n\"4\""));
    // Deleting id 7 again brings customers back to its three rows.
    RunCli({"run", "--connection", "shop", "delete from customers where id = 7"}, home);
    // --create together with --empty-first is refused as a wrong command line.
    QCOMPARE(run({"--table", "copy", "--create", "--empty-first", csv}).exitCode, 2);

    ConnectionSettings production;
    production.label = "production";
    StoreConnectionSettings(kCustomConnect, "shop", production);
    // On the protected connection, emptying copy first is refused until --allow-protected is
    // given. After that, copy holds exactly the file's three rows, not six.
    r = run({"--table", "copy", "--empty-first", csv});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("protected connection"), r.err.constData());
    r = run({"--table", "copy", "--empty-first", "--allow-protected", csv});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(rows("select count(*) from copy"), QByteArray("\"count(*)\"\r\n\"3\""));
    StoreConnectionSettings(kCustomConnect, "shop", ConnectionSettings{});
}

// What a careless or hostile input gets: a clear refusal, exit 1 (2 for a wrong command line),
// and nothing stored or created.
void TestCli::hostileInputIsRefused()
{
    QTemporaryDir dir;
    const QString home = m_shop->folder.dataHome();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        WriteAll(dir.filePath(name), bytes);
        return dir.filePath(name);
    };
    // count queries the SQLite file directly through OwnClientQuery, outside the command-line
    // program, using the Database value parsed from the connection string; a failed query returns
    // text starting with <failed.
    const QString database = ParseOdbcString(m_shop->connectionString).value(u"Database").value_or(QString());
    const auto count = [&](const QString& table) {
        return OwnClientQuery("sqlite", database, "SELECT count(*) FROM " + table);
    };
    const auto import = [&](const QStringList& args) {
        return RunCli(QStringList{"import", "--string", m_shop->connectionString} + args, home);
    };
    // Bytes that are not UTF-8 are never stored as replacement characters.
    CliResult r = import({"--table", "customers", "--encoding", "UTF-8",
                          write("bad.csv", "id,name\n7,good\n8,ab\xff\xfe cd\n")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Line 3") && r.err.contains("byte 20") && r.err.contains("UTF-8"), r.err.constData());
    QCOMPARE(count("customers"), QString("3"));
    // A file without line breaks is no header of 5,000 characters.
    r = import({"--table", "long", "--create", write("long.csv", QByteArray(5000, 'x'))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("column name") && r.err.contains("5000"), r.err.constData());
    QVERIFY(count("long").startsWith("<failed"));
    // A lone quote in a table name is a wrong command line.
    r = import({"--table", "cust\"omers", write("ok.csv", "id\n9\n")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("quote"), r.err.constData());
    // Rows skipped go to a file only the user may read.
    r = import({"--table", "customers", "--skip-bad", dir.filePath("rejected.csv"), write("dup.csv", "id\n1\n10\n")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(QFile::permissions(dir.filePath("rejected.csv")) & 0x0077, QFileDevice::Permissions());
    // A string longer than the SQLite3 ODBC driver reads is refused before anything opens: its
    // end would be lost, the file among it.
    const QString missing = dir.filePath("created-by-nobody.db");
    // The Description value alone is 4100 characters, past the 4095 the message names, and the
    // Database path comes after it. The run must fail before the missing database file is created.
    r = RunCli({"run", "--string",
                "Driver=SQLite3;Description=" + QString(4100, u'd') + ";Database=" + missing + ";",
                "select 1"},
               home);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("4095"), r.err.constData());
    QVERIFY(!QFile::exists(missing));
    // The command line speaks the user's language, whatever the working folder chose.
    const QStringList missingFile{"run", "--string", "Driver=SQLite3;Database=" + missing + ";", "select 1"};
    // Both runs fail on the same missing database file: with LC_ALL=C.UTF-8 the message has no Han
    // characters, with zh_CN.UTF-8 it has some.
    const CliResult english = RunCli(missingFile, home, {{"LC_ALL", "C.UTF-8"}});
    const CliResult chinese = RunCli(missingFile, home, {{"LC_ALL", "zh_CN.UTF-8"}});
    QCOMPARE(english.exitCode, 1);
    QVERIFY2(!QString::fromUtf8(english.err).contains(QRegularExpression("\\p{Han}")), english.err.constData());
    QVERIFY2(QString::fromUtf8(chinese.err).contains(QRegularExpression("\\p{Han}")), chinese.err.constData());
    // The driver manager's private configuration: one folder for the user, none per process;
    // those of earlier versions left by killed processes go once a day old.
    QTemporaryDir temp;
    // A leftover folder with another suffix is dated three days back with touch. After two runs
    // the temporary folder must hold only the folder named with the user's id: the old one
    // removed, and no second one made by the second run.
    QDir(temp.path()).mkdir("kestrine-odbc-Ab12Cd");
    QVERIFY(QProcess::execute("touch", {"-d", "3 days ago", temp.filePath("kestrine-odbc-Ab12Cd")}) == 0);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(RunCli({"run", "--string", m_shop->connectionString, "select 1"}, home, {{"TMPDIR", temp.path()}}).exitCode, 0);
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("kestrine-odbc-%1").arg(getuid())}));
}

// A password stays off the command line (a file, the terminal, the environment); one in the
// string is warned about; the drivers' log switches are taken out.
void TestCli::passwordsAndDriverLogs()
{
    REQUIRE_TEST_PG();
    QTemporaryDir dir;
    const QString home = m_shop->folder.dataHome();
    QString withoutPassword = TestPgOdbcString();
    // The PWD attribute is stripped from the connection string. The password then comes from a
    // file holding it and a newline, and without a password in the string the run prints no
    // warning.
    withoutPassword.remove(QRegularExpression("PWD=[^;]*;"));
    WriteAll(dir.filePath("pw"), TestPgValue("PWD").toUtf8() + "\n");
    const QStringList select{"select 1"};
    CliResult r = RunCli(QStringList{"run", "--string", withoutPassword, "--password-file", dir.filePath("pw")} + select, home);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    r = RunCli(QStringList{"run", "--string", withoutPassword} + select, home, {{"KESTRINE_PASSWORD", TestPgValue("PWD")}});
    QCOMPARE(r.exitCode, 0);
    // A password file that does not exist fails the run with exit 1.
    r = RunCli(QStringList{"run", "--string", withoutPassword, "--password-file", dir.filePath("none")} + select, home);
    QCOMPARE(r.exitCode, 1);
    // With the password left in the string the run still succeeds but warns on standard error that
    // it is visible to every user of the machine.
    r = RunCli(QStringList{"run", "--string", TestPgOdbcString()} + select, home);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("every user of this machine"), r.err.constData());
    // CommLog=1 and Debug=1 appended to the string passed through ThroughTheDriver are taken out
    // before connecting, and standard error names both.
    r = RunCli(QStringList{"run", "--string", ThroughTheDriver(TestPgOdbcString()) + "CommLog=1;Debug=1;"} + select, home,
               {{"KESTRINE_PASSWORD", TestPgValue("PWD")}});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("CommLog, Debug taken out"), r.err.constData());
}

// COPY with the client's streams: the program's client says why it does not run it; through
// the ODBC driver, where it would wait for ever, it is refused at once.
void TestCli::copyWithTheClientIsRefused()
{
    REQUIRE_TEST_PG();
    const QString home = m_shop->folder.dataHome();
    // Both COPY directions are tried with each string, the one given and the one passed through
    // ThroughTheDriver. Each must exit 1 and report that nothing was run within 30 seconds, well
    // before RunCli's 60-second limit.
    for (const QString& cs : {TestPgOdbcString(), ThroughTheDriver(TestPgOdbcString())}) {
        for (const char* copy : {"COPY (SELECT 1) TO STDOUT", "copy pg_catalog.pg_am from stdin"}) {
            QElapsedTimer clock;
            clock.start();
            const CliResult r = RunCli({"run", "--string", cs, copy}, home);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("Nothing was run"), r.err.constData());
            QVERIFY(clock.elapsed() < 30000);
        }
    }
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestCli)
#include "tst_cli.moc"
