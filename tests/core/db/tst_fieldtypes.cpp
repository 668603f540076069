// Field-type names and the logical types of ODBC column types.
#include "db/FieldTypes.h"

#include <QTest>
#include <sqlext.h>

class TestFieldTypes : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void logicalTypes_data();
    void logicalTypes();
};

void TestFieldTypes::names_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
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
    QTEST(FieldDataSize(type, c), "dataSize");
}

QTEST_GUILESS_MAIN(TestFieldTypes)
#include "tst_fieldtypes.moc"
