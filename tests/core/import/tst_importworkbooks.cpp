// What the program exports it reads back: texts with line breaks, quotes and CJK, doubles bit
// for bit, dates and times to the millisecond, from its CSV, TXT, XLS and XLSX files; workbook
// cells named by sheet and cell; files that are not what they say refused with a clear message.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "export/TableExport.h"
#include "import/RecordSource.h"
#include "import/XlsxSource.h"

#include <QFile>
#include <QTest>
#include <cstring>

namespace {
// A result as the grid hands it to the exporters: a text, a double, a date, a time, a timestamp
// and an integer too large for a double, kept as text.
class Table : public TableSource {
public:
    // Keeps the titles and rows as given; cell() indexes rows by row then column with no bounds
    // check, so each row needs at least columnCount() entries.
    Table(QStringList titles, QList<QStringList> rows) : m_titles(std::move(titles)), m_rows(std::move(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return int(m_titles.size()); }
    QString title(int c) const override { return m_titles[c]; }
    QString cell(int r, int c) const override { return m_rows[r][c]; }
    // Only column 1 ("value") is numeric, so the exporters get a number for it and text for every
    // other column.
    bool isNumeric(int c) const override { return c == 1; }
    std::optional<double> number(int r, int c) const override
    {
        bool ok = false;
        // A failed parse leaves ok false, so text that is not a number in column 1 is handed over
        // as text, not as a number.
        const double v = m_rows[r][c].toDouble(&ok);
        // For example "0.30000000000000004" in column 1 gives that double, while the same text in
        // column 5 gives nullopt.
        return c == 1 && ok ? std::optional<double>(v) : std::nullopt;
    }
    Kind kind(int c) const override
    {
        // Columns 2, 3 and 4 carry the date, time and timestamp kinds; column 5 stays Other, so
        // "9007199254740993" (2^53 + 1, which would become ...992 as a double) travels as text.
        return c == 2 ? Kind::Date : c == 3 ? Kind::Time : c == 4 ? Kind::DateTime : Kind::Other;
    }

private:
    QStringList m_titles;
    QList<QStringList> m_rows;
};

// True only when both texts parse and the doubles match bit for bit, so a drift of one unit in the
// last place fails, and 0.0 and -0.0 count as different.
bool SameDouble(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB && std::memcmp(&x, &y, sizeof x) == 0;
}
}   // namespace

class TestImportWorkbooks : public QObject {
    Q_OBJECT
private slots:
    // QTest runs init before every test function and every data row, so each row writes into its
    // own fresh folder; assigning destroys the previous one.
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void exportsComeBack_data();
    void exportsComeBack();
    void workbookCellsAndPlaces();
    void filesThatAreNotWhatTheySay_data();
    void filesThatAreNotWhatTheySay();
    void dateStylesAndSerials();

private:
    // Needs m_folder, which init sets up, so call it only from inside a test function.
    QString path(const QString& name) const { return m_folder->dataHome() + u'/' + name; }
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestImportWorkbooks::exportsComeBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("plainTexts");   // TXT carries no tabs or line breaks
    // The format travels as an int and is cast back to ExportFormat in the test body.
    QTest::newRow("csv") << int(ExportFormat::Csv) << false;
    QTest::newRow("txt") << int(ExportFormat::Text) << true;
    QTest::newRow("xls") << int(ExportFormat::Xls) << false;
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx) << false;
}

void TestImportWorkbooks::exportsComeBack()
{
    QFETCH(int, format);
    QFETCH(bool, plainTexts);
    // The CJK text and the blank in the first title check that the header row comes back
    // unchanged.
    const QStringList titles{"名称 text", "value", "day", "at", "stamp", "big"};
    // Values sit at edges: a leap day, millisecond times, the last moment of a day and year 9999,
    // one second past the largest 32-bit Unix second count, a tiny exponent and a double with a
    // binary-exact fraction.
    QList<QStringList> rows{
        {plainTexts ? "say \"hi\"; 中文 ok" : "two\nlines, \"quoted\"; 中文", "0.30000000000000004", "2024-02-29",
         "13:45:07.123", "2024-02-29 23:59:59.999", "9007199254740993"},
        {"plain", "-2.5e-300", "1900-03-01", "00:00:00", "2038-01-19 03:14:08", "-42"},
        {"末行", "123456789.125", "9999-12-31", "23:59:59.999", "1999-12-31 00:00:00.001", "0"},
    };
    const ExportFormat f = ExportFormat(format);
    const QString file = path("back." + ExportExtension(f));
    // The table is written in the chosen format and then read back through the same entry point a
    // user import takes, with default options.
    SaveTable(file, f, Table(titles, rows));

    SourceOptions options;
    const std::unique_ptr<RecordSource> source = OpenRecordSource(file, options);
    DelimitedRecord record;
    // The first record is the header row.
    QVERIFY(source->next(record));
    QStringList header;
    for (const DelimitedField& field : record.fields)
        header << field.text;
    QCOMPARE(header, titles);
    for (const QStringList& row : rows) {
        // If next() fails early, error() is printed so the message shows why the row was lost.
        QVERIFY2(source->next(record), qPrintable(source->error()));
        // The field count must equal the column count, so no cell may be dropped or split.
        QCOMPARE(qsizetype(record.fields.size()), row.size());
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString got = record.fields[std::size_t(c)].text;
            // Column 1 is compared by value, so another spelling of the same double passes while
            // any change in value fails.
            if (c == 1)
                QVERIFY2(SameDouble(got, row[c]), qPrintable(got + " for " + row[c]));
            else
                QCOMPARE(got, row[c]);
        }
    }
    // At the end, next() must return false with error() empty, which tells a clean end apart from
    // a read that stopped on a fault.
    QVERIFY(!source->next(record));
    QCOMPARE(source->error(), QString());
}

void TestImportWorkbooks::workbookCellsAndPlaces()
{
    // A sheet with a gap in a row, a row with nothing in it and a sheet chosen by name.
    const QString file = path("places.xlsx");
    // Below the header sit three rows: x, empty, z then three empties; a row of six empties; and
    // "1" in column b alone.
    SaveTable(file, ExportFormat::Xlsx, Table({"a", "b", "c", "d", "e", "f"}, {{"x", "", "z", "", "", ""}, {"", "", "", "", "", ""}, {"", "1", "", "", "", ""}}));
    SourceOptions options;
    options.sheet = "sheet1";   // letter case aside
    const std::unique_ptr<RecordSource> source = OpenRecordSource(file, options);
    // The sheet is reported under its stored name "Sheet1", though it was asked for as "sheet1".
    QCOMPARE(source->description().sheets, QStringList{"Sheet1"});
    DelimitedRecord record;
    // Skips the header, which is sheet row 1.
    QVERIFY(source->next(record));
    QVERIFY(source->next(record));
    QCOMPARE(record.line, qint64(2));
    // The record ends at its last non-empty cell, so the empty d, e and f are not reported and
    // only three fields remain.
    QCOMPARE(record.fields.size(), std::size_t(3));
    QCOMPARE(record.fields[0].text, QString("x"));
    QVERIFY(record.fields[1].absent);   // an empty cell is NULL
    QCOMPARE(record.fields[2].text, QString("z"));
    QVERIFY(source->next(record));   // row 3 holds nothing and is passed over
    // record.line counts sheet rows, not records handed out: the skipped empty row leaves a gap
    // from 2 to 4.
    QCOMPARE(record.line, qint64(4));
    // Takes a sheet row and a zero-based column: row 4, column 1 gives B4.
    QCOMPARE(source->placeOf(4, 1), QString("Sheet1!B4"));
    // Columns are zero-based: 0 to 25 are A to Z, 26 is AA, so 27 is AB.
    QCOMPARE(CellName(27, 7), QString("AB7"));
    // A sheet name with a blank is put in single quotes; column 2 gives C.
    QCOMPARE(WorkbookPlace("My sheet", 7, 2), QString("'My sheet'!C7"));
    options.sheet = "Other";
    try {
        (void)OpenRecordSource(file, options);
        QFAIL("a sheet that is not there was opened");
    } catch (const AppError& e) {
        // The refusal must name both the sheet asked for and the sheets the file has.
        QVERIFY2(e.message().contains("Other") && e.message().contains("Sheet1"), qPrintable(e.message()));
    }
}

void TestImportWorkbooks::filesThatAreNotWhatTheySay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    // 4096 bytes, mostly NUL, with every seventh byte set from i * 31 cut to a char.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); i += 7)
        binary[i] = char(i * 31);
    // The third column is a fragment the error message must contain, not the whole message.
    QTest::newRow("binary as csv") << "data.csv" << binary << "二进制";
    QTest::newRow("text as xlsx") << "text.xlsx" << QByteArray("a,b\n1,2\n") << "zip";
    QTest::newRow("text as xls") << "text.xls" << QByteArray("a,b\n1,2\n") << ".xls";
    // An empty name writes no file, so the test opens a path that does not exist.
    QTest::newRow("missing") << "" << QByteArray() << "不存在";
}

void TestImportWorkbooks::filesThatAreNotWhatTheySay()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QString file = path(name.isEmpty() ? "gone.xlsx" : name);
    if (!name.isEmpty()) {
        // f is closed when this block ends, so the bytes are on disk before OpenRecordSource reads
        // them.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    try {
        (void)OpenRecordSource(file, SourceOptions());
        // Opening must throw; returning a source, even one that yields nothing, counts as a
        // failure.
        QFAIL("the file was taken");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
    }
}

void TestImportWorkbooks::dateStylesAndSerials()
{
    using S = XlsxSource::CellStyle;
    // An id of -1 means no built-in format, so the style comes from the code text alone.
    const struct {
        int id;
        const char* code;
        S style;
    } formats[] = {
        {14, "", S::Date},          {22, "", S::DateTime},           {21, "", S::Time},
        {2, "", S::Plain},          {-1, "yyyy-mm-dd", S::Date},     {-1, "hh:mm:ss", S::Time},
        {-1, "yyyy-mm-dd hh:mm:ss", S::DateTime}, {-1, "0.00", S::Plain}, {-1, "[Red]0.0", S::Plain},
        {-1, "\"day\" 0", S::Plain}, {-1, "[h]:mm", S::Time},        {-1, "#,##0 \"yd\"", S::Plain},
    };
    // Letters inside quotes or a colour bracket such as [Red] must not make a date, since "day"
    // and "yd" stay Plain, while the elapsed-hours bracket [h] still gives Time.
    for (const auto& f : formats)
        QVERIFY2(StyleOfFormat(f.id, f.code) == f.style, f.code);
    // Each serial is turned into text with the given style, counting days from 1900 or, when
    // date1904 is set, from 1904.
    const struct {
        double serial;
        S style;
        bool date1904;
        const char* text;
    } serials[] = {
        {1, S::Date, false, "1900-01-01"},
        {61, S::Date, false, "1900-03-01"},
        {45351, S::Date, false, "2024-02-29"},
        {45351.5, S::Date, false, "2024-02-29 12:00:00"},
        {0.5729987615740741, S::Time, false, "13:45:07.093"},
        {45351.99999998843, S::DateTime, false, "2024-02-29 23:59:59.999"},
        {0, S::Date, true, "1904-01-01"},
        {-1, S::Date, false, ""},
    };
    // For example 0.5729987615740741 days is 49507.093 seconds, so 46800 + 2700 + 7.093 gives
    // 13:45:07.093; a serial of 45351.5 shows its time even with the Date style, and -1 gives an
    // empty text.
    for (const auto& s : serials)
        QCOMPARE(SerialDateText(s.serial, s.style, s.date1904), QString(s.text));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestImportWorkbooks)
#include "tst_importworkbooks.moc"
