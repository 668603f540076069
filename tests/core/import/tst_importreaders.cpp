// Reading files to import: encodings as detected, delimited text record by record (quotes, line
// breaks, escapes, this program's own CSV), and the type each column is guessed to have.
#include "common/TestSupport.h"
#include "dataset/Dataset.h"
#include "db/SchemaObjects.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "import/DelimitedReader.h"
#include "import/EncodingDetection.h"
#include "import/ImportColumns.h"
#include "import/TypeGuess.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

namespace {
// The records of `bytes` as "field|field" lines; a quoted field is written «text», a line break
// inside a field as ⏎; an error ends the list as "ERROR: ...".
QStringList Records(const QByteArray& bytes, DelimitedFormat format = {}, const QString& encoding = {})
{
    // Detection sees only the first 64 KiB (1 << 16 bytes), so the encoding is judged from a
    // sample, not from the whole file.
    const DetectedEncoding detected = DetectEncoding(bytes.left(1 << 16));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // An explicit encoding overrides detection; the byte order mark length is then passed as 0, so
    // no leading bytes are skipped as a mark.
    DelimitedReader reader(buffer, encoding.isEmpty() ? detected.name : encoding, format,
                           encoding.isEmpty() ? detected.byteOrderMark : 0);
    QStringList out;
    DelimitedRecord record;
    while (reader.next(record)) {
        QStringList fields;
        for (const DelimitedField& f : record.fields) {
            QString text = f.text;
            // Turns line breaks inside fields into ⏎ so each record stays one entry in the
            // expected lists.
            text.replace(u'\n', QStringLiteral("⏎"));
            fields << (f.quoted ? QStringLiteral("«%1»").arg(text) : text);
        }
        // record.line is the line where the record starts, so a quoted field spanning two lines
        // makes the next record start two lines later.
        out << QString::number(record.line) + u':' + fields.join(u'|');
    }
    // The error follows whatever records were read before it, so a failing file still shows its
    // earlier records.
    if (!reader.error().isEmpty())
        out << QStringLiteral("ERROR: ") + reader.error();
    return out;
}

QByteArray Encoded(const QString& text, QStringConverter::Encoding encoding, bool bom)
{
    // WriteBom puts the encoding's byte order mark before the text; Default writes none.
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}
}   // namespace

class TestImportReaders : public QObject {
    Q_OBJECT
private slots:
    void delimitedText_data();
    void delimitedText();
    void encodings_data();
    void encodings();
    void recordsLongerThanAChunk();
    void delimiterGuess_data();
    void delimiterGuess();
    void typeGuess_data();
    void typeGuess();
    void emptyAgainstNull_data();
    void emptyAgainstNull();
    void columnsByNameOrPosition();
    void newTableOnEachDatabase_data();
    void newTableOnEachDatabase();

private:
    // Created once with the test object, not per test function, so every test in this class shares
    // one folder.
    std::unique_ptr<TempWorkFolder> m_folder = std::make_unique<TempWorkFolder>();
};

void TestImportReaders::delimitedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<QStringList>("records");
    const auto row = [](const char* name, const QByteArray& bytes, const QStringList& records, const char* delimiter = ",",
                        bool escapes = false) {
        QTest::newRow(name) << bytes << QString::fromUtf8(delimiter) << escapes << records;
    };
    row("plain", "a,b\n1,2\n", {"1:a|b", "2:1|2"});
    row("no line break at the end", "a,b\n1,2", {"1:a|b", "2:1|2"});
    row("CR LF and empty lines", "a,b\r\n\r\n1,2\r\n\n", {"1:a|b", "3:1|2"});
    // A trailing delimiter ends the record with one more empty field: ",x," gives three fields.
    row("empty fields", ",\n,x,\n", {"1:|", "2:|x|"});
    // The quoted flag is what separates "" from an empty unquoted field; ImportedValue later
    // treats the two differently.
    row("quoted empty against empty", "\"\",\n", {"1:«»|"});
    row("doubled quotes", "\"say \"\"hi\"\"\",2\n", {"1:«say \"hi\"»|2"});
    row("line break inside quotes", "\"one\ntwo\",3\nnext,4\n", {"1:«one⏎two»|3", "3:next|4"});
    row("delimiter inside quotes", "\"a,b\",c\n", {"1:«a,b»|c"});
    // A quote that does not open a field is kept as a plain character.
    row("a quote inside an unquoted field", "ab\"c,d\n", {"1:ab\"c|d"});
    // The error names the line where the quoted field began, and no records come before it.
    row("unclosed quote", "a,\"open\nstill\n", {"ERROR: 第 1 行：引号中的字段直到文件结束都没有闭合。"});
    // The UTF-8 mark is detected and left out of the first field, so the header reads «id», not a
    // mark followed by id.
    row("semicolons, every field quoted (this program's CSV)",
        "\xEF\xBB\xBF\"id\";\"name\"\r\n\"1\";\"王小明\"\r\n\"2\";\"\"\r\n",
        {"1:«id»|«name»", "2:«1»|«王小明»", "3:«2»|«»"}, ";");
    row("tabs", "a\tb\n1\t\n", {"1:a|b", "2:1|"}, "\t");
    row("pipe", "a|b\n", {"1:a|b"}, "|");
    // With escapes on, \" inside quotes gives a quote, \, gives a comma that does not split the
    // field, and \n gives a line break, while \N stays as its two characters.
    row("backslash escapes", "\"a\\\"b\",c\\,d,e\\nf,\\N\n", {"1:«a\"b»|c,d|e⏎f|\\N"}, ",", true);
    row("backslashes kept without escapes", "a\\nb,\\N\n", {"1:a\\nb|\\N"});
    row("CJK and emoji", "名字,😀\n", {"1:名字|😀"});
}

void TestImportReaders::delimitedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, delimiter);
    QFETCH(bool, escapes);
    QFETCH(QStringList, records);
    DelimitedFormat format;
    // Only the first character of each row's delimiter string is used; every row passes a single
    // character.
    format.delimiter = delimiter.front();
    format.backslashEscapes = escapes;
    QCOMPARE(Records(bytes, format), records);
}

void TestImportReaders::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    const QString text = QStringLiteral("名称,城市\n王小明,北京\n李华,上海市浦东新区\n张伟,广州\n");
    QTest::newRow("UTF-8 without BOM") << Encoded(text, QStringConverter::Utf8, false) << "UTF-8" << "UTF-8";
    QTest::newRow("UTF-8 with BOM") << Encoded(text, QStringConverter::Utf8, true) << "UTF-8" << "BOM";
    QTest::newRow("UTF-16LE with BOM") << Encoded(text, QStringConverter::Utf16LE, true) << "UTF-16LE" << "BOM";
    QTest::newRow("UTF-16BE with BOM") << Encoded(text, QStringConverter::Utf16BE, true) << "UTF-16BE" << "BOM";
    // The GB18030 row has no mark and is not valid UTF-8, so its name must come from the uchardet
    // statistical guess, as the how column records.
    QTest::newRow("GBK") << QByteArray(QStringEncoder("GB18030").encode(text)) << "GB18030" << "uchardet";
    // Pure ASCII is valid UTF-8 and is reported as UTF-8.
    QTest::newRow("ASCII") << QByteArray("a,b\n1,2\n") << "UTF-8" << "UTF-8";
}

void TestImportReaders::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, how);
    const DetectedEncoding detected = DetectEncoding(bytes);
    QCOMPARE(detected.name, name);
    QCOMPARE(detected.how, how);
    const QStringList records = Records(bytes);
    // Only the ASCII row is 10 bytes or shorter; it has two records rather than the four the CJK
    // text gives.
    if (bytes.size() > 10) {
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[1], QString("2:王小明|北京"));
        QCOMPARE(records[0], QString("1:名称|城市"));   // the mark is not part of the first field
    }
    // A Latin-1 file is not valid UTF-8: read as what it is, never as mojibake of UTF-8.
    const QByteArray latin = "caf\xE9,na\xEFve\n";
    // 0xE9 is followed by a comma, which cannot continue a multi-byte sequence, so the bytes are
    // not UTF-8.
    QVERIFY(!IsValidUtf8(latin));
    QCOMPARE(Records(latin, {}, "ISO-8859-1"), QStringList({"1:café|naïve"}));
    // A sequence cut at the end of the sample still counts as UTF-8.
    QVERIFY(IsValidUtf8(QByteArray("ab\xE4\xB8")));
    QVERIFY(!IsValidUtf8(QByteArray("\xC0\xAF")));   // an overlong form
}

void TestImportReaders::recordsLongerThanAChunk()
{
    // Fields, quotes and multi-byte characters across the reader's 64 KiB chunks.
    QByteArray bytes;
    QStringList expected;
    // 70,000 one-byte characters make one field longer than a single 64 KiB chunk.
    const QString long1 = QString(70000, u'x');
    // The doubled quote inside the second field must come out as one quote.
    bytes += "\"" + long1.toUtf8() + "\",\"中\"\"文\"\n";
    expected << "1:«" + long1 + "»|«中\"文»";
    for (int i = 0; i < 30000; ++i) {
        bytes += QStringLiteral("%1,王%1\n").arg(i).toUtf8();
        if (i % 7919 == 0)
            expected << QStringLiteral("%1:%2|王%2").arg(i + 2).arg(i);
    }
    const QStringList records = Records(bytes);
    // 30001 is the long record plus the 30,000 short ones.
    QCOMPARE(records.size(), 30001);
    QCOMPARE(records.front(), expected.front());
    for (int i = 0; i < 30000; i += 7919)
        QCOMPARE(records[i + 1], expected[1 + i / 7919]);
}

void TestImportReaders::delimiterGuess_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("comma") << "a,b,c\n1,2,3\n" << ",";
    // Commas inside quotes are not counted, so the semicolon outside them wins.
    QTest::newRow("semicolon beside commas in quotes") << "\"a,b\";\"c\"\n\"1,5\";\"2\"\n" << ";";
    // The tab wins even though a comma appears in "2,5".
    QTest::newRow("tab") << "a\tb\n1\t2,5\n" << "\t";
    QTest::newRow("pipe") << "a|b|c\n1|2|3\n" << "|";
    // With no delimiter in the text, the guess falls back to a comma.
    QTest::newRow("a single column") << "name\nAlice\n" << ",";
}

void TestImportReaders::delimiterGuess()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QCOMPARE(GuessDelimiter(text), delimiter.front());
}

void TestImportReaders::typeGuess_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<ImportType>("type");
    QTest::addColumn<QString>("decidedBy");
    QTest::addColumn<QString>("format");   // the date format, or "ask" when ambiguous
    const auto row = [](const char* name, const QStringList& values, ImportType type, const char* decidedBy,
                        const char* format = "", bool comma = false, const char* userFormat = "") {
        // The values go in a different order from the lambda's parameters: userFormat fills the
        // dateFormat column and comma fills decimalComma.
        QTest::newRow(name) << values << comma << QString(userFormat) << type << QString(decidedBy) << QString(format);
    };
    using T = ImportType;
    // decidedBy is "1", the first value to set the type; the empty value counts as NULL, and
    // 9223372036854775807, the largest 64-bit integer, still fits Integer.
    row("integers with NULLs", {"1", "", "-42", "9223372036854775807"}, T::Integer, "1");
    // A value past 64 bits turns the column Decimal, and that value is named as the one that
    // decided it.
    row("past 64 bits", {"1", "99999999999999999999"}, T::Decimal, "99999999999999999999");
    row("decimals", {"1", "2.50", "-3.125"}, T::Decimal, "2.50");
    row("doubles", {"1.5", "6.02e23"}, T::Double, "6.02e23");
    row("leading zeros stay text", {"12", "007"}, T::Text, "007");
    // A lone "0" does not count as a leading zero, so "0.5" after it still gives Decimal.
    row("zero and zero point five", {"0", "0.5"}, T::Decimal, "0.5");
    row("decimal comma", {"3,5", "10"}, T::Decimal, "3,5", "", true);
    // Under a decimal comma a point has no meaning as a number, so "1.5" makes the column Text.
    row("a point is text under a decimal comma", {"3,5", "1.5"}, T::Text, "1.5", "", true);
    row("ISO dates", {"2024-01-31", "2024-02-29"}, T::Date, "2024-01-31", "yyyy-MM-dd");
    row("day first", {"31/01/2024", "01/02/2024"}, T::Date, "31/01/2024", "dd/MM/yyyy");
    row("month first", {"01/31/2024", "2/1/2024"}, T::Date, "01/31/2024", "MM/dd/yyyy");
    // Both values read as valid dates day first or month first, so the guess marks the column as
    // ambiguous instead of choosing.
    row("either way: ask", {"01/02/2024", "03/04/2024"}, T::Date, "01/02/2024", "ask");
    row("the user's format", {"31.01.2024"}, T::Date, "31.01.2024", "dd.MM.yyyy", false, "dd.MM.yyyy");
    // February 30 does not exist, so the value fails as a date and the column is Text.
    row("not a date", {"2024-02-30"}, T::Text, "2024-02-30");
    row("times", {"12:30", "23:59:59.999"}, T::Time, "12:30");
    row("timestamps", {"2024-01-31 12:30:00", "2024-02-01T08:00"}, T::Timestamp, "2024-01-31 12:30:00", "yyyy-MM-dd");
    // Dates followed by a timestamp give Text, not a widening to Timestamp.
    row("dates then a timestamp", {"2024-01-31", "2024-01-31 12:00"}, T::Text, "2024-01-31 12:00");
    row("bytes", {"0xDEADbeef", "0x00"}, T::Bytes, "0xDEADbeef");
    // An odd number of hex digits cannot make whole bytes, so "0xABC" is Text.
    row("odd hex is text", {"0xABC"}, T::Text, "0xABC");
    // With only NULLs nothing decides the type: Text, with an empty decidedBy.
    row("only NULLs", {"", ""}, T::Text, "");
    row("text after numbers", {"1", "2", "three"}, T::Text, "three");
}

void TestImportReaders::typeGuess()
{
    QFETCH(QStringList, values);
    QFETCH(bool, decimalComma);
    QFETCH(QString, dateFormat);
    QFETCH(ImportType, type);
    QFETCH(QString, decidedBy);
    QFETCH(QString, format);
    GuessOptions options;
    options.decimalComma = decimalComma;
    options.dateFormat = dateFormat;
    ColumnTypeGuesser guesser(options);
    for (const QString& v : values)
        guesser.add(v);
    const ColumnGuess g = guesser.guess();
    QCOMPARE(int(g.type), int(type));
    QCOMPARE(g.decidedBy, decidedBy);
    // An ambiguous guess is compared as "ask"; otherwise the date format it settled on is
    // compared, which is empty for other types.
    QCOMPARE(g.dayMonthAmbiguous ? QString("ask") : g.dateFormat, format);
}

void TestImportReaders::emptyAgainstNull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<bool>("targetIsText");
    QTest::addColumn<QString>("nullText");
    QTest::addColumn<QString>("stored");   // "<null>" for NULL
    const auto row = [](const char* name, const char* text, bool quoted, bool isText, const char* nullText,
                        const char* stored) {
        QTest::newRow(name) << QString(text) << quoted << isText << QString(nullText) << QString(stored);
    };
    // An unquoted empty field is NULL, whatever the target type.
    row("empty number", "", false, false, "", "<null>");
    row("quoted empty number", "", true, false, "", "<null>");
    row("empty text", "", false, true, "", "<null>");
    // Quoting keeps an empty string only when the target is text; for a number, a quoted empty is
    // still NULL.
    row("quoted empty text", "", true, true, "", "");
    row("a value", "7", false, false, "", "7");
    row("NULL text in a number", "NULL", false, false, "NULL", "<null>");
    row("NULL text in a text", "\\N", false, true, "\\N", "<null>");
    // The NULL text matches only unquoted fields, so a quoted "NULL" is stored as the word.
    row("quoted NULL text is a value", "NULL", true, true, "NULL", "NULL");
    // Once a NULL text is chosen, an unquoted empty field in a text column is stored as an empty
    // string instead of NULL.
    row("empty text with a NULL text chosen", "", false, true, "NULL", "");
}

void TestImportReaders::emptyAgainstNull()
{
    QFETCH(QString, text);
    QFETCH(bool, quoted);
    QFETCH(bool, targetIsText);
    QFETCH(QString, nullText);
    QFETCH(QString, stored);
    const std::optional<QString> value = ImportedValue(DelimitedField{text, quoted}, targetIsText, nullText);
    // An empty optional stands for NULL and is shown as "<null>" to compare.
    QCOMPARE(value.value_or(QStringLiteral("<null>")), stored);
}

void TestImportReaders::columnsByNameOrPosition()
{
    const QStringList file = {" Name ", "id", "extra", "CITY"};
    const QStringList fields = {"id", "name", "city"};
    // Each entry gives the field index for that file column: " Name " matches after trimming and
    // ignoring case, and "extra" matches nothing, giving -1.
    QCOMPARE(MapColumns(file, fields, MapColumnsBy::Name), std::vector<int>({1, 0, -1, 2}));
    // By position, the fourth file column has no fourth field, so it gets -1.
    QCOMPARE(MapColumns(file, fields, MapColumnsBy::Position), std::vector<int>({0, 1, 2, -1}));
    // "ID" matches "id" ignoring case, but that field is already taken by the first column, so it
    // gets -1.
    QCOMPARE(MapColumns({"id", "ID"}, fields, MapColumnsBy::Name), std::vector<int>({0, -1}));   // a field filled once
}

// The new table's statement runs on each database and takes the values its columns were guessed from.
void TestImportReaders::newTableOnEachDatabase_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite", "postgres", "mariadb"})
        QTest::newRow(b) << QString(b);
}

void TestImportReaders::newTableOnEachDatabase()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    TestSession c;
    c.open(TestDatabaseString(backend, m_folder->dataHome() + "/new-table.db"));
    // The empty name and "Name", which repeats "name" if case is ignored, are expected to be
    // replaced by column_7 and column_9, their one-based positions.
    const QStringList names = {"id", "amount", "ratio", "day", "at", "moment", "", "name", "Name"};
    const QStringList values = {"1", "12.50", "6.02e23", "2024-01-31", "12:30:00", "2024-01-31 12:30:00", "x", "王小明", "y"};
    std::vector<NewColumn> columns;
    for (qsizetype i = 0; i < names.size(); ++i) {
        ColumnTypeGuesser g;
        g.add(values[i]);
        // Each column's type is guessed from its single value.
        columns.push_back({names[i], g.guess()});
    }
    const QString quote = c->identifierQuote();
    const QString table = QuoteIdentifier("import new", quote);
    c.execute("DROP TABLE IF EXISTS " + table);
    const QString create = CreateTableStatement(c->databaseKind(), table, columns, quote);
    QVERIFY2(create.contains(QuoteIdentifier("column_7", quote)) && create.contains(QuoteIdentifier("column_9", quote)),
             qPrintable(create));
    c.execute(create);
    QStringList literals;
    for (const QString& v : values)
        literals << u'\'' + v + u'\'';
    // Every value is sent as a quoted string literal, so each database must convert it to the
    // guessed column type.
    c.execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, literals.join(u',')));
    Dataset d;
    QVERIFY(Query(d, c, "SELECT * FROM " + table));
    // Column 1 is amount, guessed Decimal from "12.50".
    QCOMPARE(d.displayText(0, 1), backend == u"sqlite" ? QString("12.5") : QString("12.50"));   // SQLite keeps the number
    QCOMPARE(d.displayText(0, 7), QString("王小明"));
    c.execute("DROP TABLE " + table);

    // More digits than a double carries are never rounded on their way into a new SQLite table.
    ColumnTypeGuesser wide;
    wide.add("12345678901234567.25");
    // The value has 17 integer digits and 2 after the point, which gives numeric(19,2) on
    // PostgreSQL; on SQLite the type is TEXT.
    QCOMPARE(ColumnTypeName(DatabaseKind::Sqlite, wide.guess()), QString("TEXT"));
    QCOMPARE(ColumnTypeName(DatabaseKind::Postgres, wide.guess()), QString("numeric(19,2)"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestImportReaders)
#include "tst_importreaders.moc"
