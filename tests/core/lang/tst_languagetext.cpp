// Text lookup: which table is used, what a missing key gives, and that changes are seen at once.
#include "base/WorkFolder.h"
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "lang/GbkCodec.h"
#include "lang/IniTable.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QTest>

class TestLanguageText : public QObject {
    Q_OBJECT
private slots:
    void iniReader_data();
    void iniReader();
    void lookup_data();
    void lookup();
    void changesAreSeenByTheNextLookup();
    void damagedTables_data();
    void damagedTables();
    void noPathsYetGivesDefault();
};

namespace {
// A QVERIFY failure here only leaves this helper; the calling test goes on and usually fails at
// its next comparison.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
}

void TestLanguageText::iniReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The "d = x = y" line ends in a bare LF, and "D" still finds "x = y" while "E" finds nothing,
    // so the reader also ends a line at LF alone.
    const QString t = "k0=before section\r\n[Option]\r\nA\t=tab padded \r\nB   =  blanks\r\nC=none\r\n"
                      "garbage line\r\n=no key\r\nC=second\r\nd = x = y\n[other]\r\nE=elsewhere";
    QTest::newRow("tab padding, trailing blank dropped") << t << "A" << "tab padded";
    // Keys are matched without regard to case: "b" finds "B".
    QTest::newRow("blank padding") << t << "b" << "blanks";
    // Of two entries with the same key, the first one is used.
    QTest::newRow("no padding, first entry wins") << t << "c" << "none";
    QTest::newRow("text may hold =") << t << "D" << "x = y";
    // Entries before the first section header, or under another section, are not in Option.
    QTest::newRow("before any section") << t << "k0" << "";
    QTest::newRow("other section") << t << "E" << "";
    // A line with no '=' gives no entry, so looking up its whole text finds nothing.
    QTest::newRow("absent") << t << "garbage line" << "";
}

void TestLanguageText::iniReader()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The section is asked for in lower case while the text writes "[Option]".
    QCOMPARE(IniTable::parse(text).value("option", key), expected);
}

void TestLanguageText::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("removeFile");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << "English" << "" << "1049" << "Connection name already exists!";
    QTest::newRow("Chinese") << "Simplified Chinese" << "" << "1049" << "连接名称已经存在！";
    // With the selected table gone, the default is returned; the other language's table is never
    // used in its place.
    QTest::newRow("no English table, no fallback to Chinese") << "English" << "English.ini" << "1049" << "DEFAULT";
    QTest::newRow("no Chinese table") << "Simplified Chinese" << "Chinese.ini" << "1049" << "DEFAULT";
    // Language names must match exactly, so "english" selects no table and gives the default.
    QTest::newRow("other letter case selects no table") << "english" << "" << "1049" << "DEFAULT";
    QTest::newRow("unknown language") << "Deutsch" << "" << "1049" << "DEFAULT";
    // A missing key in a table that is there gives an empty text, not the default; only a missing
    // table or an unknown language gives the default.
    QTest::newRow("missing key 0014 is empty") << "English" << "" << "0014" << "";
    QTest::newRow("missing key 1009 is empty") << "Simplified Chinese" << "" << "1009" << "";
    QTest::newRow("key in other letter case") << "English" << "" << "mainCAPTION" << "Kestrine CS Beta1";
    QTest::newRow("blank padding before =") << "English" << "" << "1053" << "Field Types";
    QTest::newRow("GBK full-width text") << "English" << "" << "1003" << "Version already exists!";
    QTest::newRow("maker's name") << "Simplified Chinese" << "" << "1028" << "Qorvane 软件";
}

void TestLanguageText::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, removeFile);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempWorkFolder folder;
    SetLanguage(language);
    if (!removeFile.isEmpty())
        QVERIFY(QFile::remove(folder.path(removeFile)));
    QCOMPARE(GetLanguageText(key, "DEFAULT"), expected);
}

void TestLanguageText::changesAreSeenByTheNextLookup()
{
    TempWorkFolder folder;
    // With a fresh folder and no SetLanguage, the Chinese table is used.
    QCOMPARE(GetLanguageText("1050", "x"), QString("请输入SQL命令！"));
    SetLanguage("English");
    QCOMPARE(GetLanguageText("1050", "x"), QString("Please enter the SQL command!"));

    // A table rewritten in place, without this program knowing.
    writeRaw(folder.path("English.ini"), EncodeGbk("[option]\r\n1050=Changed"));
    // The next lookup sees the rewritten file, so tables are read again rather than cached.
    QCOMPARE(GetLanguageText("1050", "x"), QString("Changed"));

    // option.xml rewritten by another program.
    QByteArray doc = ReadAll(folder.path("option.xml"));
    // This depends on SetLanguage having written the language as Name="English" in option.xml; if
    // that text is not found, the replacement changes nothing and the Chinese text is not
    // returned.
    doc.replace("Name=\"English\"", "Name=\"Simplified Chinese\"");
    writeRaw(folder.path("option.xml"), doc);
    QCOMPARE(GetLanguageText("1050", "x"), QString("请输入SQL命令！"));
}

void TestLanguageText::damagedTables_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected1049");
    // An empty table file still counts as a table, so a missing key gives an empty text rather
    // than the default.
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x00\x81[\x00=\xff\r\n", 10) << "";
    QTest::newRow("garbage around a good line")
        << QByteArray("???\r\n[option\r\n[option]\r\n\x81\x30\r\n1049=ok\r\n===") << "ok";
    // An entry before any section is ignored, so 1049 gives an empty text here too.
    QTest::newRow("no section") << QByteArray("1049=ok") << "";
}

void TestLanguageText::damagedTables()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected1049);
    TempWorkFolder folder;
    // Chinese.ini is the file replaced because a fresh folder uses the Chinese table.
    writeRaw(folder.path("Chinese.ini"), bytes);
    QCOMPARE(GetLanguageText("1049", "DEFAULT"), expected1049);
    // MainCaption is in the shipped table but not in the written bytes, which shows that only the
    // written file is read.
    QCOMPARE(GetLanguageText("MainCaption", "DEFAULT"), QString());
}

void TestLanguageText::noPathsYetGivesDefault()
{
    // false leaves the work folder prefix unset, so there is no table path and the default text
    // comes back.
    TempWorkFolder folder(false);
    QVERIFY(WorkFolderPrefix().isEmpty());
    QCOMPARE(GetLanguageText("1048", "built-in"), QString("built-in"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestLanguageText)
#include "tst_languagetext.moc"
