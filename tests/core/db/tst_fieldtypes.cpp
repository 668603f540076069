// Field-type names and the logical types of ODBC column types.
#include "dataset/CellText.h"
#include "dataset/DateTimeValue.h"
#include "dataset/FieldTypes.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <sqlext.h>

class TestFieldTypes : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void logicalTypes_data();
    void logicalTypes();
    void dateAndTimeTexts_data();
    void dateAndTimeTexts();
    void asciiReadsAsText_data();
    void asciiReadsAsText();
    void timestampsOutOfRange_data();
    void timestampsOutOfRange();
    void approximateNumbers_data();
    void approximateNumbers();
};

void TestFieldTypes::names_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // Codes 38 and 127 name nothing and give an empty string, while 131 and 271, spelled 128+3 and
    // 256+15 in the row names, still give a name.
    QTest::newRow("0") << 0 << "Unknown";
    QTest::newRow("1") << 1 << "String";
    QTest::newRow("16") << 16 << "Memo";
    QTest::newRow("24") << 24 << "WideString";
    QTest::newRow("37") << 37 << "FMTBcd";
    QTest::newRow("38") << 38 << "";
    QTest::newRow("127") << 127 << "";
    QTest::newRow("128+3") << 131 << "Integer";
    QTest::newRow("256+15") << 271 << "Blob";
}

void TestFieldTypes::names()
{
    QFETCH(int, code);
    QTEST(FieldTypeName(code), "name");
}

void TestFieldTypes::logicalTypes_data()
{
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("dataSize");
    // The data size adds room beyond the declared length: varchar(40) takes 41 bytes, nvarchar(40)
    // takes 82 = 2 × 41, char(3) takes 4, varbinary(255) takes 257 and guid(36) takes 39. Long
    // text and blobs take 0. numeric(10,2) maps to BCD and numeric(30,8) to FMTBcd, both 34 bytes.
    QTest::newRow("varchar(40)") << SQL_VARCHAR << 40 << 0 << int(FieldType::String) << 41;
    QTest::newRow("nvarchar(40)") << SQL_WVARCHAR << 40 << 0 << int(FieldType::WideString) << 82;
    QTest::newRow("char(3)") << SQL_CHAR << 3 << 0 << int(FieldType::FixedChar) << 4;
    QTest::newRow("text") << SQL_LONGVARCHAR << 65536 << 0 << int(FieldType::Memo) << 0;
    QTest::newRow("integer") << SQL_INTEGER << 10 << 0 << int(FieldType::Integer) << 4;
    QTest::newRow("bigint") << SQL_BIGINT << 19 << 0 << int(FieldType::Largeint) << 8;
    QTest::newRow("numeric(10,2)") << SQL_NUMERIC << 10 << 2 << int(FieldType::BCD) << 34;
    QTest::newRow("numeric(30,8)") << SQL_NUMERIC << 30 << 8 << int(FieldType::FMTBcd) << 34;
    QTest::newRow("double") << SQL_DOUBLE << 15 << 0 << int(FieldType::Float) << 8;
    QTest::newRow("date") << SQL_TYPE_DATE << 10 << 0 << int(FieldType::Date) << 4;
    QTest::newRow("timestamp") << SQL_TYPE_TIMESTAMP << 26 << 6 << int(FieldType::DateTime) << 8;
    QTest::newRow("bytea") << SQL_VARBINARY << 255 << 0 << int(FieldType::VarBytes) << 257;
    QTest::newRow("blob") << SQL_LONGVARBINARY << 0 << 0 << int(FieldType::Blob) << 0;
    QTest::newRow("bit") << SQL_BIT << 1 << 0 << int(FieldType::Boolean) << 2;
    QTest::newRow("guid") << SQL_GUID << 36 << 0 << int(FieldType::Guid) << 39;
}

void TestFieldTypes::logicalTypes()
{
    QFETCH(int, sqlType);
    QFETCH(int, size);
    QFETCH(int, decimals);
    ColumnDescription c;
    c.sqlType = SQLSMALLINT(sqlType);
    c.size = SQLULEN(size);
    c.decimals = SQLSMALLINT(decimals);
    const FieldType type = FieldTypeOf(c);
    QTEST(int(type), "type");
    // The size is computed from the type chosen above together with the column, so the two results
    // are checked in order.
    QTEST(FieldDataSize(type, c), "dataSize");
}

void TestFieldTypes::dateAndTimeTexts_data()
{
    // Texts read and written back the same, as psql and MariaDB show them.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << "date" << "2020-02-29";
    // Years before year 1 keep the " BC" suffix, and years past 9999 use more digits; both must
    // format back exactly.
    QTest::newRow("BC date") << "date" << "0044-03-15 BC";
    QTest::newRow("1 BC") << "date" << "0001-12-31 BC";
    QTest::newRow("year 10000") << "date" << "10000-01-01";
    QTest::newRow("PostgreSQL's last date") << "date" << "5874897-12-31";
    QTest::newRow("far BC date") << "date" << "4713-11-24 BC";
    QTest::newRow("infinity") << "date" << "infinity";
    QTest::newRow("minus infinity") << "stamp" << "-infinity";
    QTest::newRow("BC timestamp") << "stamp" << "0044-03-15 10:00:00 BC";
    QTest::newRow("microseconds") << "stamp" << "2020-02-29 23:59:59.999999";
    QTest::newRow("time fraction") << "time" << "23:59:59.999999";
    // Times can be negative or longer than a day, and "24:00:00" is kept as written rather than
    // rolled over.
    QTest::newRow("MariaDB negative time") << "time" << "-838:59:59";
    QTest::newRow("past a day") << "time" << "838:59:58.5";
    QTest::newRow("midnight end") << "time" << "24:00:00";
    QTest::newRow("plain timestamp") << "stamp" << "2024-02-29 10:00:00";
    QTest::newRow("one fraction digit") << "stamp" << "1999-12-31 23:59:59.5";
    QTest::newRow("first day") << "date" << "0001-01-01";
    QTest::newRow("last day") << "stamp" << "9999-12-31 23:59:59.999999";
    // The all-zero date and timestamp must also parse and format back as written.
    QTest::newRow("zero date") << "date" << "0000-00-00";
    QTest::newRow("zero timestamp") << "stamp" << "0000-00-00 00:00:00";
}

void TestFieldTypes::asciiReadsAsText_data()
{
    // Texts near the forms read straight: each reads (or is refused) as the general reader does.
    QTest::addColumn<QString>("text");
    // Most of these texts are invalid. The check only requires the byte reader and the QString
    // reader to agree, so an empty result is as good as a value.
    for (const char* t : {"2020-02-30 00:00:00", "2020-01-01T10:00:00", "2020-01-01 10:00:00.1234567",
                          "2020-13-01 00:00:00", "2020-01-01 24:00:00", "2020-01-01 10:60:00", "2020-1-1 10:00:00",
                          "2020-01-01 10:00", "2020-01-01 10:00:00.", "2020-01-01 10:00:00+02", "20x0-01-01 00:00:00",
                          "2020-01-01 10:00:00 BC", "0000-00-00 10:00:00"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestFieldTypes::asciiReadsAsText()
{
    QFETCH(QString, text);
    const QByteArray ascii = text.toLatin1();
    QCOMPARE(datetime::ParseTimestampAscii(ascii.constData(), std::size_t(ascii.size())), datetime::ParseTimestamp(text));
    // The date reader is given only the first 10 bytes, so the QString side is cut to left(10) as
    // well.
    QCOMPARE(datetime::ParseDateAscii(ascii.constData(), 10), datetime::ParseDate(text.left(10)));
}

void TestFieldTypes::dateAndTimeTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    using namespace datetime;
    // Read from the bytes a server sends, the same value.
    const QByteArray ascii = text.toLatin1();
    // Reading the server's bytes must give the same value as reading the QString form.
    if (kind == u"date")
        QCOMPARE(ParseDateAscii(ascii.constData(), std::size_t(ascii.size())), ParseDate(text));
    else if (kind == u"stamp")
        QCOMPARE(ParseTimestampAscii(ascii.constData(), std::size_t(ascii.size())), ParseTimestamp(text));
    else
        QCOMPARE(ParseTimeAscii(ascii.constData(), std::size_t(ascii.size())), ParseTime(text));
    // The parsed value must format back to the exact input, so each row is a full round trip.
    if (kind == u"date") {
        const auto v = ParseDate(text);
        QVERIFY(v);
        QCOMPARE(FormatDate(*v), text);
    } else if (kind == u"stamp") {
        const auto v = ParseTimestamp(text);
        QVERIFY(v);
        QCOMPARE(FormatTimestamp(*v), text);
    } else {
        const auto v = ParseTime(text);
        QVERIFY(v);
        QCOMPARE(FormatTime(*v), text);
    }
}

void TestFieldTypes::timestampsOutOfRange_data()
{
    // Microseconds since 1970 hold some 292,000 years either side: a date beyond is no
    // timestamp, though it still is a date.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("timestamp");
    // Year 294000 still fits into microseconds since 1970, but 302001 and beyond do not.
    QTest::newRow("year 294000") << "294000-12-31 23:59:59.999999" << true;
    QTest::newRow("six-digit year") << "302001-1-15" << false;
    QTest::newRow("seven-digit year") << "9999999-12-31 23:59:59" << false;
    QTest::newRow("far BC") << "300000-01-01 BC" << false;
}

void TestFieldTypes::timestampsOutOfRange()
{
    QFETCH(QString, text);
    QFETCH(bool, timestamp);
    QCOMPARE(datetime::ParseTimestamp(text).has_value(), timestamp);
    const auto days = datetime::ParseDate(text);
    QVERIFY(days);
    // The date must survive even where the timestamp failed: the text before the first "-" (the
    // year, 300000 in the BC row) must format back unchanged.
    QCOMPARE(datetime::FormatDate(*days).section(u'-', 0, 0), text.section(u'-', 0, 0));
}

void TestFieldTypes::approximateNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("text");
    // The REAL value 0.1f is not the double 0.1, yet reading it as single gives the shortest float
    // text "0.1".
    QTest::newRow("REAL 0.1") << double(0.1f) << true << "0.1";
    QTest::newRow("double 0.1") << 0.1 << false << "0.1";
    QTest::newRow("needs 17 digits") << 0.30000000000000004 << false << "0.30000000000000004";
    QTest::newRow("also 17") << 0.12345678901234568 << false << "0.12345678901234568";
    QTest::newRow("negative zero") << -0.0 << false << "-0";
    QTest::newRow("large") << 1e20 << false << "1e+20";
    QTest::newRow("REAL max") << double(3.4e38f) << true << "3.4e+38";
    // Infinity prints as "Infinity", and the isfinite check below skips reading it back.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << "Infinity";
}

void TestFieldTypes::approximateNumbers()
{
    QFETCH(double, value);
    QFETCH(bool, single);
    QFETCH(QString, text);
    QCOMPARE(ApproximateNumberText(value, single), text);
    // The text is read back as a float for single values and as a double otherwise, and must give
    // the exact same value.
    if (std::isfinite(value))
        QCOMPARE(single ? double(text.toFloat()) : text.toDouble(), value);   // reads back the same
}

#include "common/TestMain.h"
KESTRINE_TEST(TestFieldTypes)
#include "tst_fieldtypes.moc"
