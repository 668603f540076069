// What a cell holds, told from its content, and the file round trip of a value.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "viewer/CellContent.h"
#include "viewer/CellFile.h"

#include <QRandomGenerator>
#include <QTest>

// Registered so the expected kind can be a data column.
Q_DECLARE_METATYPE(CellContentKind)

class TestCellContent : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_folder.reset();
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");
    }
    void detection_data();
    void detection();
    void invalidJsonSaysWhere();
    void hexDump();
    void fileRoundTripIsByteExact();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestCellContent::detection_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("bytesField");
    QTest::addColumn<CellContentKind>("kind");
    QTest::addColumn<QString>("image");
    // The length is given explicitly because the literal holds zero bytes, and without it
    // construction would stop at the first one.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // A leading blank does not stop JSON detection. The next row shows that a byte field holding
    // JSON is still Json.
    QTest::newRow("json object") << QByteArray(" {\"a\": [1, 2]}") << false << CellContentKind::Json << "";
    QTest::newRow("json array in bytes") << QByteArray("[1]") << true << CellContentKind::Json << "";
    QTest::newRow("invalid json") << QByteArray("{\"a\": }") << false << CellContentKind::InvalidJson << "";
    // Braces after plain text do not make it JSON.
    QTest::newRow("braces in text") << QByteArray("hello {x}") << false << CellContentKind::Text << "";
    QTest::newRow("xml") << QByteArray("<a><b>1</b></a>") << false << CellContentKind::Xml << "";
    QTest::newRow("not xml") << QByteArray("<a><b>") << false << CellContentKind::Text << "";
    // These two rows use the same bytes: they are an image only in a byte field, and in a text
    // field they come out as Bytes with no image format.
    QTest::newRow("png bytes") << png << true << CellContentKind::Image << "png";
    QTest::newRow("png signature in a text field") << png << false << CellContentKind::Bytes << "";
    QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0rest") << true << CellContentKind::Image << "jpeg";
    QTest::newRow("gif") << QByteArray("GIF89a....") << true << CellContentKind::Image << "gif";
    // The explicit length of 16 keeps the zero bytes in the header.
    QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << true << CellContentKind::Image << "webp";
    QTest::newRow("svg") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>") << false << CellContentKind::Image << "svg";
    // Invalid UTF-8 in a text field, whether an overlong form or a sequence cut short at the end,
    // is reported as Bytes rather than Text.
    QTest::newRow("overlong utf-8") << QByteArray("\xc0\xaf") << false << CellContentKind::Bytes << "";
    QTest::newRow("cut utf-8") << QByteArray("ab\xe4\xb8") << false << CellContentKind::Bytes << "";
    QTest::newRow("random bytes") << QByteArray("\x01\xfe\x80\x00\xff", 5) << true << CellContentKind::Bytes << "";
    QTest::newRow("text") << QByteArray("第一行\nsecond") << false << CellContentKind::Text << "";
    QTest::newRow("empty") << QByteArray() << false << CellContentKind::Empty << "";
}

void TestCellContent::detection()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, bytesField);
    QFETCH(CellContentKind, kind);
    QFETCH(QString, image);
    const CellContent c = InspectCell(value, bytesField);
    // Compared as int so that QCOMPARE can compare and print the enum values.
    QCOMPARE(int(c.kind), int(kind));
    QCOMPARE(c.imageFormat, image);
}

void TestCellContent::invalidJsonSaysWhere()
{
    // The stray ] sits on the third line at offset 19: "{\n" takes 0–1, "  \"a\": 1,\n" takes
    // 2–11, and "  \"b\": " takes 12–18.
    const CellContent c = InspectCell("{\n  \"a\": 1,\n  \"b\": ]\n}", false);
    QCOMPARE(int(c.kind), int(CellContentKind::InvalidJson));
    QVERIFY2(c.error.contains("line 3"), qPrintable(c.error));
    QVERIFY2(c.errorOffset == 19 || c.errorOffset == 20, qPrintable(QString::number(c.errorOffset)));   // at or after "]"
    const CellContent ok = InspectCell("{\"a\":{\"b\":[true,null]}}", false);
    // Valid JSON is reformatted with four-space indentation and each array element on its own
    // line.
    QCOMPARE(ok.formatted, QString("{\n    \"a\": {\n        \"b\": [\n            true,\n            null\n        ]\n    }\n}"));
}

void TestCellContent::hexDump()
{
    // 13 characters plus three raw bytes, one of them zero, which is why the length is given
    // explicitly.
    QByteArray bytes("Hello, world!\x00\x01\xff", 16);
    bytes += "tail";
    // Each line is an 8-digit hex offset, then up to 16 bytes in two groups of eight, padded so
    // the character column lines up. Unprintable bytes show as '.'.
    QCOMPARE(HexDump(bytes),
             QString("00000000  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 00 01 ff  |Hello, world!...|\n"
                     "00000010  74 61 69 6c                                       |tail|\n"));
    // Starting at offset 16 with 2 bytes, the line is labelled 00000010 and shows only "ta".
    QCOMPARE(HexDump(bytes, 16, 2), QString("00000010  74 61                                             |ta|\n"));
}

void TestCellContent::fileRoundTripIsByteExact()
{
    // 70,000 random bytes cover every byte value, so a text-mode or encoding change would break
    // the equality below.
    QByteArray bytes(70000, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->generate());
    const QString path = m_folder->dataHome() + "/value.bin";
    WriteCellFile(path, bytes);
    // A budget equal to the file size is enough to read it.
    QCOMPARE(ReadCellFile(path, bytes.size()), bytes);
    // More than the budget: refused, saying how much.
    try {
        (void)ReadCellFile(path, 1000);
        QFAIL("a file beyond the budget was read");
    } catch (const AppError& e) {
        // The refusal states the file size with thousands grouping.
        QVERIFY2(e.message().contains("70,000"), qPrintable(e.message()));
    }
    // A missing file and an unreachable target folder both throw AppError; the write does not
    // create the folders.
    QVERIFY_THROWS_EXCEPTION(AppError, (void)ReadCellFile(m_folder->dataHome() + "/missing", 10));
    QVERIFY_THROWS_EXCEPTION(AppError, WriteCellFile(m_folder->dataHome() + "/no/such/folder/x", bytes));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestCellContent)
#include "tst_cellcontent.moc"
