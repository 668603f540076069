// The automatic SQL log: the index in option.xml, the day files, and recovery from files that
// cannot be used.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/ConfigDocument.h"
#include "history/AutoLog.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// "2009/03/09" for every Day of the index, in document order.
QStringList IndexedDays()
{
    QStringList days;
    const QDomElement autoLog = ConfigDocument::load().select("LogContents/AutoLog"_path);
    // Walks three levels under LogContents/AutoLog (year, month, day) and reads only each
    // element's Name attribute.
    for (QDomElement y = autoLog.firstChildElement(); !y.isNull(); y = y.nextSiblingElement())
        for (QDomElement m = y.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
            for (QDomElement d = m.firstChildElement(); !d.isNull(); d = d.nextSiblingElement())
                days << y.attribute("Name") + '/' + m.attribute("Name") + '/' + d.attribute("Name");
    return days;
}

// (Time, text) of every Item of a day file.
QList<QPair<QString, QString>> Items(const QString& path)
{
    // Reads the file with QDomDocument itself, apart from ReadDayFile, so the test sees the file
    // as any XML reader would.
    QList<QPair<QString, QString>> items;
    QFile file(path);
    // A missing file gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return items;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return {{"unreadable", ""}};
    // Only Item children of the root element are read.
    for (QDomElement e = doc.documentElement().firstChildElement("Item"); !e.isNull(); e = e.nextSiblingElement("Item"))
        items.append({e.attribute("Time"), e.text()});
    return items;
}

QDateTime At(const char* text)
{
    // A text in another format gives an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss");
}
}   // namespace

class TestAutoLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStatementCreatesIndexAndFile();
    void sameDayAppends();
    void newMonthUnderExistingYear();
    void textComesBackIdentical_data();
    void textComesBackIdentical();
    void whenDecidesTheDayClockTheTime();
    void missingIndexSectionsAreRecreated();
    void unreadableDayFileIsKept();
    void foreignButWellFormedFileIsParsed();
    void malformedOptionIsLeftAlone();
    void ownFileIsNotParsedAgain();
    void dayFileWithANulIsSetAside();
    void failedAppendLeavesTheDayReadable();
    void cutOffDayKeepsItsWholeEntries();
    void knownDayDoesNotRewriteTheConfiguration();

private:
    // Created fresh in init and dropped in cleanup, so each test starts with an empty folder;
    // path() resolves names inside it.
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestAutoLog::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    // The clock is fixed at 10:05:07, so every Time attribute is predictable. The tests show that
    // the date comes from the QDateTime passed in and the time from this clock.
    SetAutoLogClock([] { return QTime(10, 5, 7); });
}

void TestAutoLog::cleanup()
{
    // The clock is reset to an empty function before the folder goes, so no later test sees the
    // fixed time.
    SetAutoLogClock({});
    m_folder.reset();
}

void TestAutoLog::firstStatementCreatesIndexAndFile()
{
    AppendAutoLog("select 1", At("2009-03-09 08:00:00"));
    QCOMPARE(IndexedDays(), QStringList({"2009/03/09"}));
    // The day file name carries the date as yyyyMMdd.
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    QCOMPARE(DayFilePath(QDate(2009, 3, 9)), path);
    QCOMPARE(Items(path), (QList<QPair<QString, QString>>{{"10:05:07", "select 1"}}));
    QVERIFY(ReadAll(path).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
}

void TestAutoLog::sameDayAppends()
{
    AppendAutoLog("select 1", At("2009-03-09 08:00:00"));
    // This snapshot is taken after the first append; the four same-day appends must leave
    // option.xml byte for byte the same.
    const QByteArray index = ReadAll(m_folder->path("option.xml"));
    for (int i = 2; i <= 5; ++i)
        AppendAutoLog(QString("select %1").arg(i), At("2009-03-09 09:00:00"));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), index);
    const auto items = Items(m_folder->path("Qorvane_Log_20090309.xml"));
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.last().second, QString("select 5"));
}

void TestAutoLog::newMonthUnderExistingYear()
{
    AppendAutoLog("a", At("2009-03-09 08:00:00"));
    AppendAutoLog("b", At("2009-12-01 08:00:00"));
    AppendAutoLog("c", At("2010-01-31 08:00:00"));
    AppendAutoLog("d", At("2009-03-10 08:00:00"));
    // The index comes out in date order whatever the order of the appends, with 03/10 placed
    // before 12/01.
    QCOMPARE(IndexedDays(), QStringList({"2009/03/09", "2009/03/10", "2009/12/01", "2010/01/31"}));
    // Only one Year element exists for 2009, and its months are kept in order, so the last one is
    // 12.
    const QDomElement year = ConfigDocument::load().select("LogContents/AutoLog/Year"_path);
    QCOMPARE(year.attribute("Name"), QString("2009"));
    QCOMPARE(year.lastChildElement().attribute("Name"), QString("12"));
    QVERIFY(QFile::exists(m_folder->path("Qorvane_Log_20100131.xml")));
}

void TestAutoLog::textComesBackIdentical_data()
{
    QTest::addColumn<QString>("text");
    // These texts cover markup characters, CRLF and tabs, non-ASCII text and a closing tag, all of
    // which must come back unchanged.
    QTest::newRow("markup") << "select * from t where a < 3 & b > 'x' and c = \"y\"";
    QTest::newRow("line breaks") << "select *\r\nfrom t\r\n\twhere a = 1\n";
    QTest::newRow("Chinese") << "select 名称 from 客户";
    QTest::newRow("closing tag inside") << "select '</Project>' as x";
}

void TestAutoLog::textComesBackIdentical()
{
    QFETCH(QString, text);
    AppendAutoLog("first", At("2009-03-09 08:00:00"));
    AppendAutoLog(text, At("2009-03-09 08:00:01"));   // the in-place path
    AppendAutoLog(text, At("2009-03-11 08:00:01"));   // the new-file path
    QCOMPARE(Items(m_folder->path("Qorvane_Log_20090309.xml")).last().second, text);
    QCOMPARE(Items(m_folder->path("Qorvane_Log_20090311.xml")).last().second, text);
}

void TestAutoLog::whenDecidesTheDayClockTheTime()
{
    // The clock reads just after midnight, yet the entry goes into the file of the 9th, the date
    // of the QDateTime passed in.
    SetAutoLogClock([] { return QTime(0, 0, 2); });
    AppendAutoLog("late", At("2009-03-09 23:59:59"));
    QCOMPARE(Items(m_folder->path("Qorvane_Log_20090309.xml")),
             (QList<QPair<QString, QString>>{{"00:00:02", "late"}}));
    QVERIFY(!QFile::exists(m_folder->path("Qorvane_Log_20090310.xml")));
}

void TestAutoLog::missingIndexSectionsAreRecreated()
{
    // The whole LogContents section is removed and saved, and the next append must rebuild the
    // path down to the day.
    ConfigDocument doc = ConfigDocument::loadForChange();
    QDomElement contents = doc.select("LogContents"_path);
    doc.root().removeChild(contents);
    doc.save();
    AppendAutoLog("x", At("2009-03-09 08:00:00"));
    QCOMPARE(IndexedDays(), QStringList({"2009/03/09"}));
}

void TestAutoLog::unreadableDayFileIsKept()
{
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A cut-off file that does not parse is renamed to .unreadable-1.xml with its bytes unchanged,
    // and a new day file is started.
    file.write("<Project><Item Time=\"01:00:00\">half");
    file.close();
    AppendAutoLog("new", At("2009-03-09 08:00:00"));
    QCOMPARE(Items(path), (QList<QPair<QString, QString>>{{"10:05:07", "new"}}));
    QCOMPARE(ReadAll(m_folder->path("Qorvane_Log_20090309.unreadable-1.xml")),
             QByteArray("<Project><Item Time=\"01:00:00\">half"));
}

void TestAutoLog::foreignButWellFormedFileIsParsed()
{
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A well-formed file written by other means, with a different declaration spacing, is parsed,
    // and its item is kept before the new ones.
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\" ?><Project><Item Time=\"01:00:00\">old</Item></Project>");
    file.close();
    AppendAutoLog("new", At("2009-03-09 08:00:00"));
    AppendAutoLog("newer", At("2009-03-09 08:00:00"));
    QCOMPARE(Items(path), (QList<QPair<QString, QString>>{{"01:00:00", "old"}, {"10:05:07", "new"}, {"10:05:07", "newer"}}));
}

void TestAutoLog::malformedOptionIsLeftAlone()
{
    // An option.xml that does not parse is not overwritten, but the day file is still written.
    m_folder->writeOption("<Project><broken");
    AppendAutoLog("kept", At("2009-03-09 08:00:00"));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), QByteArray("<Project><broken"));
    QCOMPARE(Items(m_folder->path("Qorvane_Log_20090309.xml")).size(), 1);
}

void TestAutoLog::ownFileIsNotParsedAgain()
{
    // Appending to the file this process wrote last, unchanged since, only inserts before the
    // closing tag: a body the parser would reject (same size, same time) shows that the file was
    // not read whole.
    AppendAutoLog("first", At("2009-03-09 08:00:00"));
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    const QDateTime written = QFileInfo(path).lastModified();
    QByteArray bytes = ReadAll(path);
    // ">&bog;<" has the same length as ">first<", so the size is unchanged while the undefined
    // entity makes the XML invalid.
    bytes.replace(">first<", ">&bog;<");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write(bytes);
    QVERIFY(file.flush());
    // Restoring the modification time makes the file match what the process last wrote in both
    // size and time.
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    // An empty return means there is nothing to report.
    QCOMPARE(AppendAutoLog("second", At("2009-03-09 08:00:00")), QString());
    QVERIFY(!QFile::exists(m_folder->path("Qorvane_Log_20090309.unreadable-1.xml")));
    // The entry is inserted before the closing tag, using the same CRLF and tab layout as the rest
    // of the file.
    QVERIFY(ReadAll(path).endsWith("&bog;</Item>\r\n\t<Item Time=\"10:05:07\">second</Item>\r\n</Project>\r\n"));
}

// A day file that came to hold what XML cannot carry (a NUL) after this process wrote it, or
// that held it from the start, is set aside with a message; the appends go to a new day file,
// which the history reads.
void TestAutoLog::dayFileWithANulIsSetAside()
{
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    const QByteArray foreign = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project>\r\n\t<Item Time=\"01:00:00\">a"
                               + QByteArray(1, '\0') + "b</Item>\r\n</Project>\r\n";
    // The first pass damages a file this process wrote; the second writes a damaged file from
    // outside.
    for (const bool ownFile : {true, false}) {
        if (ownFile) {
            AppendAutoLog("first", At("2009-03-09 08:00:00"));
            QByteArray bytes = ReadAll(path);
            bytes.replace("first", QByteArray("fi\0st", 6));
            // The added space changes the size, so the file no longer counts as the one this
            // process wrote and is read again.
            WriteAll(path, bytes + " ");   // another hand: the size changed
        } else {
            WriteAll(path, foreign);
        }
        const QByteArray damaged = ReadAll(path);
        // ReadDayFile throws AppError on the NUL.
        QVERIFY_THROWS_EXCEPTION(AppError, ReadDayFile(path));
        // The append returns a notice naming the file it set aside.
        const QString notice = AppendAutoLog("after", At("2009-03-09 08:00:00"));
        QVERIFY2(notice.contains("Qorvane_Log_20090309.unreadable-1.xml"), qPrintable(notice));
        QCOMPARE(ReadAll(m_folder->path("Qorvane_Log_20090309.unreadable-1.xml")), damaged);
        // The new day file holds only the entry written after the damage.
        QCOMPARE(ReadDayFile(path), (QList<QPair<QString, QString>>{{"10:05:07", "after"}}));
        QCOMPARE(AppendAutoLog("later", At("2009-03-09 08:00:00")), QString());
        QCOMPARE(ReadDayFile(path).size(), 2);
        // Both files are removed, so the second pass again expects the suffix -1.
        QVERIFY(QFile::remove(m_folder->path("Qorvane_Log_20090309.unreadable-1.xml")));
        QVERIFY(QFile::remove(path));
    }
}

void TestAutoLog::failedAppendLeavesTheDayReadable()
{
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    for (int i = 0; i < 50; ++i)
        AppendAutoLog(QStringLiteral("select %1").arg(i), At("2009-03-09 08:00:00"));
    const QByteArray before = ReadAll(path);
    // The disk fills up in the middle of the next entry.
    const ChildOutcome outcome = RunWithFileLimit(ulong(before.size() + 20), [] {
        AppendAutoLog(QString(5000, u'x'), At("2009-03-09 08:00:00"));
    });
    // The failure must be reported and name the day file, and the file must keep its earlier bytes
    // exactly.
    QVERIFY2(outcome.failed, "the append reported success");
    QVERIFY2(outcome.message.contains("Qorvane_Log_20090309.xml"), qPrintable(outcome.message));
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(ReadDayFile(path).size(), 50);
    // A later append still works on the same file, and nothing is set aside.
    AppendAutoLog("after", At("2009-03-09 08:00:00"));
    QCOMPARE(ReadDayFile(path).size(), 51);
    QVERIFY(!QFile::exists(m_folder->path("Qorvane_Log_20090309.unreadable-1.xml")));
}

void TestAutoLog::cutOffDayKeepsItsWholeEntries()
{
    const QString path = m_folder->path("Qorvane_Log_20090309.xml");
    for (const char* sql : {"first", "second", "third"})
        AppendAutoLog(sql, At("2009-03-09 08:00:00"));
    // Cut off by something else (a crash) in the middle of the third entry.
    const QByteArray bytes = ReadAll(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is kept up to the "th" of "third", cutting that entry in the middle.
    file.write(bytes.left(bytes.indexOf("third") + 2));
    file.close();
    // ReadDayFile returns the whole entries before the cut.
    QCOMPARE(ReadDayFile(path), (QList<QPair<QString, QString>>{{"10:05:07", "first"}, {"10:05:07", "second"}}));
    // The next append makes the file parse again with the cut entry gone, and no file is set
    // aside.
    AppendAutoLog("fourth", At("2009-03-09 08:00:00"));
    QCOMPARE(Items(path),
             (QList<QPair<QString, QString>>{{"10:05:07", "first"}, {"10:05:07", "second"}, {"10:05:07", "fourth"}}));
    QVERIFY(!QFile::exists(m_folder->path("Qorvane_Log_20090309.unreadable-1.xml")));
}

void TestAutoLog::knownDayDoesNotRewriteTheConfiguration()
{
    AppendAutoLog("first", At("2009-03-09 08:00:00"));
    const QString option = m_folder->path("option.xml");
    const QFileInfo before(option);
    const QDateTime written = before.lastModified();
    // The short wait means a rewrite of option.xml would likely show a different modification
    // time.
    QTest::qWait(20);
    AppendAutoLog("second", At("2009-03-09 09:00:00"));
    QCOMPARE(QFileInfo(option).lastModified(), written);
    AppendAutoLog("next day", At("2009-03-10 09:00:00"));
    QVERIFY(QFileInfo(option).lastModified() != written);   // a new day enters the index
}

#include "common/TestMain.h"
KESTRINE_TEST(TestAutoLog)
#include "tst_autolog.moc"
