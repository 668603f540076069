// The two language tables carried inside the program: stored form and every text.
#include "config/EmbeddedResource.h"
#include "common/TestSupport.h"
#include "lang/GbkCodec.h"
#include "lang/IniTable.h"

#include <QTest>

// Each data row names a table or a key, and the test body checks it alone.
class TestLanguageTables : public QObject {
    Q_OBJECT
private slots:
    void storedForm_data();
    void storedForm();
    void texts_data();
    void texts();
};

namespace {
// Holds one key and its text as found in the table file.
struct TableEntry {
    QString key;
    QString text;
};

// Entries in file order, parsed independently of the program's reader.
QList<TableEntry> entriesOf(const QByteArray& bytes)
{
    QList<TableEntry> out;
    const QStringList lines = DecodeGbk(bytes).split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        // The key is what lies before the first '=', the text all after it, so a text may itself
        // hold '='.
        const qsizetype eq = lines[i].indexOf(u'=');
        out.append({lines[i].left(eq).trimmed(), lines[i].mid(eq + 1).trimmed()});
    }
    return out;
}

QByteArray table(const char* name)
{
    // A resource that is not there gives an empty array, which then fails the first check of
    // storedForm rather than crashing.
    return ReadResource("initype", name).value_or(QByteArray());
}
}

void TestLanguageTables::storedForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("English") << table("english");
    QTest::newRow("Chinese") << table("CHINESE");
}

void TestLanguageTables::storedForm()
{
    QFETCH(QByteArray, bytes);
    // Stored form: the file starts with the [option] section, has no final line break and holds
    // only CRLF line ends.
    QVERIFY(bytes.startsWith("[option]\r\n"));
    QVERIFY(!bytes.endsWith('\n') && !bytes.endsWith('\r'));
    // Every LF must belong to a CRLF; a single lone LF makes the two counts differ by one.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // U+FFFD in the decoded text would mean bytes that are not valid GBK.
    QVERIFY(!DecodeGbk(bytes).contains(QChar(0xFFFD)));

    const QList<TableEntry> entries = entriesOf(bytes);
    // Both tables must hold 164 entries whose keys come in the same order as the rows of
    // language-keys.tsv.
    QCOMPARE(entries.size(), 164);
    const QList<QStringList> expected = ReadTsv("language-keys.tsv");
    QCOMPARE(expected.size(), 164);
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries[i].key, expected[i][0]);
}

void TestLanguageTables::texts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    // One data row per TSV row: key, English text, Chinese text; the key also names the row.
    for (const QStringList& row : ReadTsv("language-keys.tsv"))
        QTest::newRow(qPrintable(row[0])) << row[0] << row[1] << row[2];
}

void TestLanguageTables::texts()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    // static, so each table is parsed once and shared by every data row.
    static const IniTable en = IniTable::fromGbk(table("ENGLISH"));
    static const IniTable zh = IniTable::fromGbk(table("CHINESE"));
    // The section is asked for as "Option" though the file writes "[option]", so section names are
    // matched without regard to case.
    QCOMPARE(en.value("Option", key), english);
    QCOMPARE(zh.value("Option", key), chinese);
    // No key may have an empty text in either language.
    QVERIFY(!english.isEmpty() && !chinese.isEmpty());
}

#include "common/TestMain.h"
KESTRINE_TEST(TestLanguageTables)
#include "tst_languagetables.moc"
