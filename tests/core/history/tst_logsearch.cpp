// Searching the whole SQL log: a year of generated day files, files in other forms, and files
// that cannot be read.
#include "common/TestSupport.h"
#include "history/AutoLog.h"
#include "history/LogSearch.h"

#include <QFile>
#include <QTest>

namespace {
using LogItems = QList<QPair<QString, QString>>;

// Names the file by its day as yyyyMMdd, which is the date each hit reports; if the open fails,
// QVERIFY marks the test failed and returns from this helper only.
void WriteDay(const QString& folder, const QDate& day, const QByteArray& bytes)
{
    QFile file(folder + "/Qorvane_Log_" + day.toString("yyyyMMdd") + ".xml");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps the hits in the order the search returned them, so comparing these lists checks the order
// as well as the content.
QStringList Found(const LogSearchResult& result)
{
    QStringList found;
    for (const LoggedStatement& s : result.hits)
        found << s.day.toString("yyyyMMdd") + ' ' + s.time + ' ' + s.text;
    return found;
}
}   // namespace

class TestLogSearch : public QObject {
    Q_OBJECT
private slots:
    void yearOfStatements();
    void filesInOtherForms();
    void emptyNeedleFindsNothing();
};

// 100,000 statements over 365 days; a few of them carry the words searched for.
void TestLogSearch::yearOfStatements()
{
    QTemporaryDir dir;
    const QDate first(2025, 1, 1);
    QStringList expected;
    int n = 0;
    for (int d = 0; d < 365; ++d) {
        const QDate day = first.addDays(d);
        LogItems items;
        // Spreads exactly 100,000 statements over the year: 100000 / 365 is 273 with 355 left
        // over, so the first 355 days hold 274 each and the last 10 hold 273.
        const int count = 100000 / 365 + (d < 100000 % 365 ? 1 : 0);
        for (int i = 0; i < count; ++i, ++n) {
            const QString time = QTime(0, 0).addSecs(i * 60).toString("hh:mm:ss");
            QString text = QString("SELECT id, name FROM orders WHERE id = %1").arg(n);
            // Multiples of 9973 below 100,000 run from 0 to 99730, which gives eleven statements,
            // each with markup, an entity, CJK and a CR LF that must be matched as written.
            if (n % 9973 == 0)
                text = QString("update Customers set note = '<b>&amp; 客户 %1</b>'\r\nwhere id = %1").arg(n);
            items.append({time, text});
        }
        WriteDay(dir.path(), day, DayFileBytes(items));
        for (const auto& [time, text] : items)
            if (text.startsWith("update"))
                expected.append(day.toString("yyyyMMdd") + ' ' + time + ' ' + text);
    }
    // Hits come newest first, so the list built oldest first is reversed; its new first entry, n =
    // 99730, falls on the last day.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(n, 100000);
    QCOMPARE(expected.size(), 11);
    QVERIFY(expected.first().startsWith("2025123"));

    struct Case {
        const char* needle;
        qsizetype matched;
    };
    // An upper-case needle finds lower-case text, so matching ignores case; the needle "客户 9973<"
    // ends in '<', so n = 99730 does not match it.
    for (const Case& c : {Case{"CUSTOMERS SET", 11}, Case{"<b>&amp; 客户", 11}, Case{"'\r\nwhere", 11},
                          Case{"客户 9973<", 1}, Case{"id = 99999", 1}, Case{"no such text", 0}}) {
        const LogSearchResult result = SearchSqlLogIn(dir.path(), QString::fromUtf8(c.needle));
        QCOMPARE(result.matched, c.matched);
        QCOMPARE(result.unreadableFiles, 0);
        if (c.matched == 11)
            QCOMPARE(Found(result), expected);
    }
    // n = 99999 is the last statement; the last day starts at n = 99727, so it is entry 272 on
    // that day, 272 minutes after midnight, 04:32:00.
    const LogSearchResult last = SearchSqlLogIn(dir.path(), "id = 99999");
    QCOMPARE(Found(last), QStringList{"20251231 04:32:00 SELECT id, name FROM orders WHERE id = 99999"});

    // matched counts every statement containing the needle, while hits stops at the limit; the
    // eleven update statements hold no "select".
    const LogSearchResult limited = SearchSqlLogIn(dir.path(), "select", 50);
    QCOMPARE(limited.matched, 100000 - 11);
    QCOMPARE(limited.hits.size(), 50);
    QCOMPARE(limited.hits.first().day, QDate(2025, 12, 31));
}

void TestLogSearch::filesInOtherForms()
{
    QTemporaryDir dir;
    // Written by another program: other attribute order, CDATA, a character reference.
    WriteDay(dir.path(), QDate(2024, 5, 1),
             "<?xml version=\"1.0\"?><Project>\n<Item Kind=\"x\" Time=\"01:00:00\"><![CDATA[select a<b]]></Item>"
             "<Item Time=\"02:00:00\">select &#x41;</Item></Project>");
    // Cut off after its second entry.
    const QByteArray whole = DayFileBytes({{"03:00:00", "select one"}, {"04:00:00", "select two"},
                                           {"05:00:00", "select three"}});
    // Cuts the file three bytes into the third entry's text; the two complete entries before the
    // cut are still expected among the hits.
    WriteDay(dir.path(), QDate(2024, 5, 2), whole.left(whole.indexOf("select three") + 3));
    WriteDay(dir.path(), QDate(2024, 5, 3), "this is not a log");
    WriteDay(dir.path(), QDate(2024, 5, 4), DayFileBytes({{"06:00:00", ""}, {"07:00:00", "SELECT last"}}));
    // Names that are not day files.
    QFile(dir.path() + "/Qorvane_Log_2024.xml").open(QIODevice::WriteOnly);
    // February 30 is not a date and a four-digit year is not a day, so the search skips both of
    // these empty files.
    QFile(dir.path() + "/Qorvane_Log_20240230.xml").open(QIODevice::WriteOnly);

    const LogSearchResult result = SearchSqlLogIn(dir.path(), "select");
    // The newest day comes first, and within a day the later time comes first; CDATA text is kept
    // as written, and &#x41; becomes its character.
    QCOMPARE(Found(result), (QStringList{"20240504 07:00:00 SELECT last", "20240502 04:00:00 select two",
                                         "20240502 03:00:00 select one", "20240501 02:00:00 select A",
                                         "20240501 01:00:00 select a<b"}));
    QCOMPARE(result.unreadableFiles, 1);
}

void TestLogSearch::emptyNeedleFindsNothing()
{
    QTemporaryDir dir;
    WriteDay(dir.path(), QDate(2024, 5, 4), DayFileBytes({{"07:00:00", "SELECT 1"}}));
    // Every text contains the empty string, yet an empty needle is expected to match nothing.
    QCOMPARE(SearchSqlLogIn(dir.path(), "").matched, 0);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestLogSearch)
#include "tst_logsearch.moc"
