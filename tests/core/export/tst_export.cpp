// The five save formats of a grid area, checked with the format checkers: the text export of
// the same table is the expectation for the HTML, RTF and workbook files.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "dataset/CellText.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "export/DatasetTable.h"
#include "dataset/DateTimeValue.h"
#include "export/TableExport.h"

#include <cmath>
#include <sqlext.h>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An in-memory TableSource: column titles, rows of cell texts, and the indexes of the columns that
// count as numeric. cell() indexes the lists directly, so each row needs a cell for every title.
class ExportedTable : public TableSource {
public:
    // With no numeric list, every column is exported as text.
    ExportedTable(QStringList titles, QList<QStringList> rows, QList<int> numeric = {})
        : m_titles(std::move(titles)), m_rows(std::move(rows)), m_numeric(std::move(numeric))
    {
    }
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return int(m_titles.size()); }
    QString title(int c) const override { return m_titles[c]; }
    QString cell(int r, int c) const override { return m_rows[r][c]; }
    // A column is numeric only when its index is listed; Sample's {1} makes the second column,
    // holding "42.5", "-7" and "99.50", the only numeric one.
    bool isNumeric(int c) const override { return m_numeric.contains(c); }

private:
    QStringList m_titles;
    QList<QStringList> m_rows;
    QList<int> m_numeric;
};

// A table that puts the escaping of each format to work: CJK titles, double quotes, ampersand,
// angle brackets, braces and a backslash, emoji and accented letters, an empty cell, and a tab
// inside a cell.
ExportedTable Sample()
{
    return ExportedTable({"名称", "数量", "备注 Note"},
                 {{"中文字符串测试", "42.5", "He said \"hi\""},
                  {"a & b <c> {x} \\y", "-7", ""},
                  {"emoji 😀 é ñ", "99.50", "tab\there"}},
                 {1});
}

// Runs one of the shared checkers; an empty result means the file matched.
QString Check(const char* tool, const QStringList& args)
{
    // Output and errors share one channel, so a failing checker's message includes whatever it
    // wrote to either stream.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral(KESTRINE_TOOLS "/") + tool} + args);
    // waitForFinished also returns false when python3 could not be started, so a missing
    // interpreter reports as a checker that did not finish.
    if (!p.waitForFinished(60000))
        return QStringLiteral("checker did not finish");
    // Only a non-zero exit counts as a mismatch; the checker's output then becomes the failure
    // message.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}
}   // namespace

// Test slots for saving a table in every export format. Each is defined below.
class TestExport : public QObject {
    Q_OBJECT
private slots:
    void textAndCsvLayout();
    void documentsMatchTheText_data();
    void documentsMatchTheText();
    void largeWorkbook();
    void limits();
    void workbooksReadBack();
    void extensions_data();
    void extensions();
    void emptySelectionMakesEmptyFile();
    void cellsWrittenAsTheGridShowsThem();
    void resultWorkbookFromTheColumns();
    void workbookNumbersAreExact();
    void killedWorkbookSaveLeavesNoFile();
    void cancelledSaveLeavesNothing_data();
    void cancelledSaveLeavesNothing();
};

void TestExport::textAndCsvLayout()
{
    const ExportedTable t({"id", "name"}, {{"1", "Alice"}, {"2", "say \"hi\""}});
    // Text is tab-separated with CRLF between lines and no line break after the last row. Quotes
    // stay as they are because nothing is quoted.
    QCOMPARE(TableText(t), QString("id\tname\r\n1\tAlice\r\n2\tsay \"hi\""));
    // CSV quotes every cell, including titles and numbers, separates cells with semicolons and
    // doubles each inner quote, so say "hi" becomes "say ""hi""".
    QCOMPARE(TableCsv(t), QByteArray("\"id\";\"name\"\r\n\"1\";\"Alice\"\r\n\"2\";\"say \"\"hi\"\"\""));
    QTemporaryDir dir;
    SaveTable(dir.filePath("a.csv"), ExportFormat::Csv, t);
    // A CSV file starts with the UTF-8 byte order mark, which TableCsv alone does not add.
    QVERIFY(ReadAll(dir.filePath("a.csv")).startsWith("\xEF\xBB\xBF\"id\";"));
    SaveTable(dir.filePath("a.txt"), ExportFormat::Text, Sample());
    QVERIFY(QString::fromUtf8(ReadAll(dir.filePath("a.txt"))).startsWith("名称\t数量"));
}

void TestExport::documentsMatchTheText_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("html") << int(ExportFormat::Html);
    QTest::newRow("rtf") << int(ExportFormat::Rtf);
    QTest::newRow("xls") << int(ExportFormat::Xls);
}

// Text is the reference: each document format must hold the same titles and cells. Only the
// workbook checker is given the numeric-column option.
void TestExport::documentsMatchTheText()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    // The expectation: the text export, with the tab inside a cell (which text cannot carry)
    // left out.
    const ExportedTable t({"名称", "数量", "备注 Note"},
                  {{"中文字符串测试", "42.5", "He said \"hi\""},
                   {"a & b <c> {x} \\y", "-7", ""},
                   {"emoji 😀 é ñ", "99.50", "香量"}},
                  {1});
    // The tab cell of Sample is replaced in this table because the text export cannot carry it;
    // every other cell matches Sample.
    SaveTable(dir.filePath("expected.txt"), ExportFormat::Text, t);
    const QString file = dir.filePath(WithExportExtension("area", ExportFormat(format)));
    SaveTable(file, ExportFormat(format), t);
    const QString problem = format == int(ExportFormat::Xls)
                                ? Check("check_xls.py", {"--numeric-columns", "2", file, dir.filePath("expected.txt")})
                                : Check("check_doc_table.py", {file, dir.filePath("expected.txt")});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestExport::largeWorkbook()
{
    // Many distinct strings and strings longer than one record: the string table continues.
    QList<QStringList> rows;
    for (int i = 0; i < 3000; ++i)
        rows << QStringList{QString("行 %1").arg(i), QString::number(i)};
    // Two cells of 20,003 and 9,000 characters follow 3,000 short distinct strings, so the string
    // data must run past a single record.
    rows << QStringList{QString("长").repeated(20003), "1"} << QStringList{QString("x").repeated(9000), "2"};
    const ExportedTable t({"text", "n"}, rows, {1});
    QTemporaryDir dir;
    SaveTable(dir.filePath("big.txt"), ExportFormat::Text, t);
    SaveTable(dir.filePath("big.xls"), ExportFormat::Xls, t);
    const QString problem = Check("check_xls.py", {"--numeric-columns", "2", dir.filePath("big.xls"), dir.filePath("big.txt")});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestExport::limits()
{
    // Records past a sheet's 65,535 continue on further sheets; an over-long cell is cut, and
    // said so, instead of the whole export being refused.
    QList<QStringList> rows(65535, QStringList{"x"});
    // 65,535 records plus the title row is exactly one full sheet: nothing is cut and the report
    // text stays empty.
    XlsResult fits = XlsWorkbook(ExportedTable({"a"}, rows));
    QVERIFY(!fits.bytes.isEmpty());
    QCOMPARE(fits.cutCells, 0);
    QVERIFY(ExportReportText(fits).isEmpty());
    // Both long cells are over the cell limit, the 32,768-character one by a single character.
    // Each is cut once, giving a count of 2.
    const XlsResult cut = XlsWorkbook(ExportedTable({"a", "b"}, {{"short", QString(40000, u'x')}, {QString(32768, u'y'), "z"}}));
    QCOMPARE(cut.cutCells, 2);
    // firstCut pairs a column title with a 1-based record number, in row order. Here it is "b" in
    // record 1, then "a" in record 2.
    QCOMPARE(cut.firstCut, (QList<QPair<QString, int>>{{"b", 1}, {"a", 2}}));
    QVERIFY(ExportReportText(cut).contains("2"));
    QList<QStringList> wide{QStringList(257, "v")};
    // Unlike an over-long cell, 257 columns are refused outright with AppError instead of being
    // trimmed.
    QVERIFY_THROWS_EXCEPTION(AppError, (void)XlsWorkbook(ExportedTable(QStringList(257, "t"), wide)));
}

void TestExport::workbooksReadBack()
{
    // 70,000 records (two sheets) and a 40,000-character cell, read back as readers see them.
    QList<QStringList> rows;
    for (int i = 0; i < 70000; ++i)
        rows << QStringList{QString::number(i), i == 5 ? QString(40000, u'长') : QStringLiteral("r%1").arg(i)};
    const ExportedTable t({"n", "text"}, rows, {0});
    QTemporaryDir dir;
    for (const char* name : {"big.xls", "big.xlsx"}) {
        const bool xlsx = QByteArray(name).endsWith("x");
        const ExportReport report = SaveTable(dir.filePath(name), xlsx ? ExportFormat::Xlsx : ExportFormat::Xls, t);
        // Only record index 5 holds the 40,000-character cell, which firstCut reports as record 6.
        QCOMPARE(report.cutCells, 1);
        QCOMPARE(report.firstCut, (QList<QPair<QString, int>>{{"text", 6}}));
        QProcess reader;
        const char* script = xlsx
            ? "import openpyxl, sys\n"
              "b = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
              "for s in b.worksheets:\n"
              "    rows = list(s.iter_rows(values_only=True))\n"
              "    print(s.title, len(rows), rows[0][0], rows[0][1], repr(rows[1][0]), len(str(rows[6][1])) if len(rows) > 6 else 0)\n"
            : "import xlrd, sys\n"
              "b = xlrd.open_workbook(sys.argv[1])\n"
              "for s in b.sheets():\n"
              "    print(s.name, s.nrows, s.cell_value(0, 0), s.cell_value(0, 1), repr(s.cell_value(1, 0)), len(s.cell_value(6, 1)) if s.nrows > 6 else 0)\n";
        // Debian's own Python, which has python3-xlrd and python3-openpyxl.
        reader.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", script, dir.filePath(name)});
        QVERIFY(reader.waitForFinished(120000));
        const QString out = QString::fromUtf8(reader.readAllStandardOutput());
        // xlsx: 70,000 records plus one title row give 70,001 rows on one sheet. The cut cell
        // reads back with 32,767 characters, and numbers come back as integers.
        if (xlsx)   // one sheet holds them all; numbers stay numbers
            QCOMPARE(out, QString("Sheet1 70001 n text 0 32767\n"));
        else        // two sheets, each with the titles
            QCOMPARE(out, QString("Sheet1 65536 n text 0.0 32767\nSheet2 4466 n text 65535.0 6\n"));
    }
    // An existing extension is kept when it matches in any case. A different one, such as .xls for
    // an xlsx save, gets the right extension appended.
    QCOMPARE(WithExportExtension("x.xlsx", ExportFormat::Xlsx), QString("x.xlsx"));
    QCOMPARE(WithExportExtension("x.XLSX", ExportFormat::Xlsx), QString("x.XLSX"));
    QCOMPARE(WithExportExtension("x.xls", ExportFormat::Xlsx), QString("x.xls.xlsx"));
    QCOMPARE(WithExportExtension("report", ExportFormat::Xlsx), QString("report.xlsx"));
}

void TestExport::extensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("result");
    QTest::newRow("appended") << "file1" << int(ExportFormat::Csv) << "file1.csv";
    QTest::newRow("any case") << "data.CSV" << int(ExportFormat::Csv) << "data.CSV";
    // "mycsv" already ends in the extension letters, so nothing is appended even without a dot.
    QTest::newRow("no dot needed") << "mycsv" << int(ExportFormat::Csv) << "mycsv";
    QTest::newRow("other extension") << "a.txt" << int(ExportFormat::Xls) << "a.txt.xls";
    QTest::newRow("htm") << "page" << int(ExportFormat::Html) << "page.htm";
}

void TestExport::extensions()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QTEST(WithExportExtension(name, ExportFormat(format)), "result");
}

void TestExport::emptySelectionMakesEmptyFile()
{
    QTemporaryDir dir;
    for (int f = 1; f <= kExportFormatCount; ++f) {
        const QString path = dir.filePath(QString("empty%1").arg(f));
        // No titles and no rows: every format writes a zero-byte file. The CSV byte order mark is
        // left out too.
        SaveTable(path, ExportFormat(f), ExportedTable({}, {}));
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
    }
}

// Exports take cell texts as UTF-8 straight from the stored columns: the same text the grid
// shows, for every kind of value.
void TestExport::cellsWrittenAsTheGridShowsThem()
{
    // Exactly one of word and bytes is set, depending on whether the storage keeps fixed 64-bit
    // words or byte strings.
    struct Case {
        Storage storage;
        FieldType type;
        SQLSMALLINT sqlType;
        std::optional<std::uint64_t> word;   // for word storages
        std::optional<std::string> bytes;    // for byte storages
    };
    const auto word = [](Storage s, FieldType t, SQLSMALLINT sql, std::uint64_t w) { return Case{s, t, sql, w, {}}; };
    // The double goes in as its bit pattern, so -0.0, infinities and NaN are stored exactly. The
    // SQL type defaults to SQL_DOUBLE, with one case using SQL_REAL.
    const auto dbl = [](double d, SQLSMALLINT sql = SQL_DOUBLE) {
        return Case{Storage::Double, FieldType::Float, sql, DoubleAsWord(d), {}};
    };
    const auto text = [](Storage s, FieldType t, std::string b) { return Case{s, t, SQL_VARCHAR, {}, std::move(b)}; };
    // Boundary values for every storage, plus text cases whose bytes are not valid UTF-8. These
    // check that both display paths treat malformed input the same way.
    const std::vector<Case> cases = {
        word(Storage::Int64, FieldType::Largeint, SQL_BIGINT, std::uint64_t(std::numeric_limits<std::int64_t>::min())),
        word(Storage::Int64, FieldType::Integer, SQL_INTEGER, 42),
        word(Storage::Int64, FieldType::Boolean, SQL_BIT, 1),
        word(Storage::Int64, FieldType::Boolean, SQL_BIT, 0),
        dbl(0.1, SQL_REAL), dbl(0.1), dbl(0.30000000000000004), dbl(-0.0), dbl(1e300), dbl(5e-324),
        dbl(std::numeric_limits<double>::infinity()), dbl(-std::numeric_limits<double>::infinity()),
        dbl(std::numeric_limits<double>::quiet_NaN()),
        word(Storage::Date, FieldType::Date, SQL_TYPE_DATE, std::uint64_t(datetime::DaysFromCivil(2020, 2, 29))),
        word(Storage::Time, FieldType::Time, SQL_TYPE_TIME, std::uint64_t(datetime::MakeTime(23, 59, 59, 999999))),
        word(Storage::Timestamp, FieldType::DateTime, SQL_TYPE_TIMESTAMP, std::uint64_t(datetime::kMinusInfinity)),
        text(Storage::Text, FieldType::String, "plain"),
        text(Storage::Text, FieldType::String, "王小明 😀"),
        text(Storage::Text, FieldType::String, "bad \xff\xfe bytes"),
        text(Storage::Text, FieldType::String, "overlong \xc0\x80"),
        text(Storage::Text, FieldType::String, "surrogate \xed\xa0\x80"),
        text(Storage::Text, FieldType::String, "cut \xe7\x8e"),
        text(Storage::Decimal, FieldType::BCD, "99.50"),
        text(Storage::Binary, FieldType::VarBytes, "\x01\xab"),
        text(Storage::Binary, FieldType::Blob, "\x01\xab"),
    };
    for (const Case& c : cases) {
        FieldInfo field;
        field.storage = c.storage;
        field.type = c.type;
        field.column.sqlType = c.sqlType;
        // Each column holds the case's value in row 0 and a NULL in row 1, so the value path and
        // the NULL path are both compared.
        ColumnValues column(c.storage);
        if (c.word)
            column.appendWord(*c.word);
        else
            column.appendBytes(c.bytes->data(), c.bytes->size());
        column.appendNull();
        column.finishFetch();
        for (std::int64_t row : {0, 1}) {
            std::string written;
            // The export path appends UTF-8 straight from the column. The grid path builds a
            // QString that is then encoded, and the two byte strings must be identical.
            AppendCellDisplayUtf8(field, column, row, written);
            const QByteArray shown = CellDisplayText(field, column, row).toUtf8();
            QCOMPARE(QByteArray::fromStdString(written), shown);
        }
    }
}

// A result saved as a workbook: numbers exactly as stored, texts and NULLs as they are.
void TestExport::resultWorkbookFromTheColumns()
{
    QTemporaryDir dir;
    TestSession c;
    c.open(NewSqliteFile(dir.filePath("wb.db")));
    c.execute("CREATE TABLE t (i INTEGER, d DOUBLE, s TEXT)");
    c.execute("INSERT INTO t VALUES (1, 1234.5678, 'a'), (-5, 1e-7, '王小明'), (NULL, NULL, NULL)");
    Dataset d;
    QVERIFY(Query(d, c, "SELECT * FROM t"));
    const QString path = dir.filePath("wb.xlsx");
    // DatasetTable feeds the query result to the exporter from its stored columns, not from text.
    QVERIFY(!SaveTable(path, ExportFormat::Xlsx, DatasetTable(d)).cancelled);
    QProcess reader;
    reader.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 {"-c",
                  "import openpyxl, sys\n"
                  "s = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                  "for row in s.iter_rows(values_only=True): print(ascii(row))\n",
                  path});
    QVERIFY(reader.waitForFinished(60000));
    // ascii() prints the CJK text as escapes, keeping the output ASCII. The third, all-NULL row is
    // absent from the expected output, so the reader returns no row for it.
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
             QString("('i', 'd', 's')\n(1, 1234.5678, 'a')\n(-5, 1e-07, '\\u738b\\u5c0f\\u660e')\n"));
}

// Doubles arrive in a workbook as the same doubles, also those that need 17 digits, which the
// workbook library alone writes with 16.
void TestExport::workbookNumbersAreExact()
{
    // Values include ones that need 17 significant digits, the smallest subnormal, the smallest
    // normal and the largest double, and 2^53 + 1, which no double holds exactly.
    const QStringList values{"0.30000000000000004", "0.1", "1e+300", "5e-324", "-2.5", "123456789.12345679",
                             "9007199254740993", "2.2250738585072014e-308", "1.7976931348623157e+308"};
    QList<QStringList> rows;
    for (const QString& v : values)
        rows << QStringList{v, "text " + v};
    QTemporaryDir dir;
    const QString path = dir.filePath("exact.xlsx");
    QVERIFY(!SaveTable(path, ExportFormat::Xlsx, ExportedTable({"x", "label"}, rows, {0})).cancelled);
    QProcess reader;
    reader.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 {"-c",
                  "import openpyxl, sys\n"
                  "s = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                  "for x, label in list(s.iter_rows(values_only=True))[1:]: print(repr(x), label)\n",
                  path});
    QVERIFY(reader.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QStringList parts = lines[i].split(' ');
        // Compared as parsed doubles, because Python's repr may print a number differently from
        // the input text, as with 1e+300.
        QCOMPARE(parts.value(0).toDouble(), values[i].toDouble());
        // The label is "text <value>", so the third space-separated part is the original text of
        // the value.
        QCOMPARE(parts.value(2), values[i]);   // the text column is untouched
    }
    // The 17-digit value must also print literally, which a 16-digit write could not produce.
    QCOMPARE(lines[0].section(' ', 0, 0), QString("0.30000000000000004"));
}

// A workbook save killed half way leaves no file beside the target, hidden or not.
void TestExport::killedWorkbookSaveLeavesNoFile()
{
    QList<QStringList> rows;
    for (int r = 0; r < 40000; ++r)
        rows << QStringList{QString::number(r * 0.1), QStringLiteral("row %1").arg(r)};
    const ExportedTable table({"n", "text"}, rows, {0});
    QTemporaryDir dir;
    // The save runs in a forked child, so the kill ends only the child and this test process
    // survives to inspect the folder.
    const pid_t pid = fork();
    if (pid == 0) {
        (void)SaveTable(dir.filePath("killed.xlsx"), ExportFormat::Xlsx, table, [](qint64 done, qint64) {
            // Once 20,000 of the 40,000 records have been reported, the child kills itself
            // mid-save.
            if (done >= 20000)
                ::raise(SIGKILL);
            return true;
        });
        // _exit runs no destructors or exit handlers of the copied process. It is reached only if
        // the kill never came, which the WIFSIGNALED check then fails.
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(WIFSIGNALED(status));
    // Hidden and system entries are listed too, so no temporary file is left behind in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestExport::cancelledSaveLeavesNothing_data()
{
    QTest::addColumn<int>("format");
    // One row per format, named by its extension.
    for (int f = 1; f <= kExportFormatCount; ++f)
        QTest::newRow(qPrintable(ExportExtension(ExportFormat(f)))) << f;
}

// A save told to stop by its progress leaves the named file as it was (or absent) and no
// temporary file; a save that goes on is told its progress in order.
void TestExport::cancelledSaveLeavesNothing()
{
    QFETCH(int, format);
    QList<QStringList> rows;
    for (int r = 0; r < 10000; ++r)
        rows << QStringList{QString::number(r), QStringLiteral("row %1").arg(r)};
    const ExportedTable table({"n", "text"}, rows, {0});
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept");
    const QString absent = dir.filePath("absent");
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the earlier file");
    old.close();

    QList<qint64> seen;
    // Returns true only on the first report and only when the total is the 10,000 records, so the
    // second report cancels. A different total cancels at once and fails the count of 2.
    const ExportProgress cancelSecond = [&](qint64 done, qint64 total) {
        seen << done;
        return total == 10000 && seen.size() < 2;
    };
    // Both cases are tried: a target that already exists, and one that does not.
    for (const QString& path : {kept, absent}) {
        seen.clear();
        const ExportReport report = SaveTable(path, ExportFormat(format), table, cancelSecond);
        QVERIFY(report.cancelled);
        QCOMPARE(seen.size(), 2);
    }
    QCOMPARE(ReadAll(kept), QByteArray("the earlier file"));
    QVERIFY(!QFile::exists(absent));
    // Only the earlier file remains; neither cancelled save left a temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kept"});

    seen.clear();
    // Always returns true, since done never exceeds total, so the save runs to the end.
    const ExportReport report = SaveTable(absent, ExportFormat(format), table, [&](qint64 done, qint64 total) {
        seen << done;
        return done <= total;
    });
    QVERIFY(!report.cancelled);
    QVERIFY(QFile::exists(absent));
    // Progress came at least three times, never decreasing, and never reported the full 10,000.
    QVERIFY(seen.size() >= 3);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(seen.back() < 10000);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestExport)
#include "tst_export.moc"
