// Case-insensitive text matching used by filters, including the search through a block's
// contiguous texts.
#include "dataset/TextMatch.h"

#include <QTest>

class TestTextMatch : public QObject {
    Q_OBJECT
private slots:
    void like_data();
    void like();
    void containingRows_data();
    void containingRows();
    void compare();
};

void TestTextMatch::like_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    // In these cases % matches any run of characters, including none, and * acts as a wildcard too
    // ("a*e" matches "Apple"). Case folds for Ä and Chinese text stays as written, but ß is not
    // expanded to SS. "aba%aba" fails on "aba" because the two ends cannot share characters.
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"%ab%", "xxABxx", true},   {"%ab%", "a b", false},       {"ab", "AB", true},
        {"ab", "abc", false},       {"a%", "Apple", true},        {"%e", "Apple", true},
        {"%e", "Apples", false},    {"a*e", "Apple", true},       {"a%p%e", "Ape", true},   {"a%p%e", "Aep", false},
        {"%", "", true},            {"%%", "anything", true},     {"a%b%c", "aXbYc", true},
        {"a%b%c", "aXcYb", false},  {"%straße%", "STRASSE", false}, {"%ÄB%", "xäbx", true},
        {"%小%", "王小明", true},   {"王%", "小王", false},       {"aba%aba", "aba", false},
    };
    // The row name uses the raw UTF-8 literals, and the values go through fromUtf8 so the
    // non-ASCII cases reach the matcher intact.
    for (const auto& c : cases)
        QTest::addRow("%s ~ %s", c.pattern, c.text) << QString::fromUtf8(c.pattern) << QString::fromUtf8(c.text)
                                                    << c.matches;
}

void TestTextMatch::like()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    // matches() reads a byte view, so the text is encoded to UTF-8 first; utf8 stays alive for as
    // long as the view is used.
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(LikePattern(pattern).matches(std::string_view(utf8.data(), std::size_t(utf8.size()))), matches);
}

void TestTextMatch::containingRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QList<int>>("found");
    // The arena here is "xabxab": "ab" straddles rows 0 and 1 but only row 2 is reported, so a
    // match has to lie inside one row.
    QTest::newRow("across a row boundary") << QStringList{"xa", "bx", "ab"} << "ab" << QList<int>{2};
    QTest::newRow("empty rows between") << QStringList{"", "AB", "", "", "zab"} << "ab" << QList<int>{1, 4};
    QTest::newRow("twice in one row") << QStringList{"abab", "b"} << "ab" << QList<int>{0};
    QTest::newRow("at the very end") << QStringList{"x", "yyab"} << "ab" << QList<int>{1};
    QTest::newRow("none") << QStringList{"a", "b"} << "ab" << QList<int>{};
    QTest::newRow("non-ASCII neighbours") << QStringList{"北京ab", "Ａb"} << "ab" << QList<int>{0};
}

void TestTextMatch::containingRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, part);
    QFETCH(QList<int>, found);
    // The rows are joined with no separator, and ends holds each row's end offset, so
    // {"xa","bx","ab"} gives ends 2, 4, 6 and row i spans ends[i-1] up to ends[i].
    std::string arena;
    std::vector<std::uint32_t> ends;
    for (const QString& r : rows) {
        arena += r.toStdString();
        ends.push_back(std::uint32_t(arena.size()));
    }
    QList<int> seen;
    std::string scratch;
    // The part is lowercased here before the call, so ForEachContaining receives an
    // already-lowered needle.
    const std::string lower = part.toLower().toStdString();
    // The callback fires at most once per row: "abab" in the "twice in one row" case yields a
    // single 0.
    ForEachContaining(arena.data(), ends.data(), int(ends.size()), lower, scratch, [&](int row) { seen << row; });
    QCOMPARE(seen, found);
}

void TestTextMatch::compare()
{
    // The result has a sign like strcmp: equal prefix with more characters sorts after ("abc" >
    // "ab"), and Ä/ä compare equal.
    QCOMPARE(CompareNoCase("Paris", "paris"), 0);
    QVERIFY(CompareNoCase("apple", "Banana") < 0);
    QVERIFY(CompareNoCase("abc", "ab") > 0);
    QCOMPARE(CompareNoCase("ÄRGER", "ärger"), 0);
    QVERIFY(EqualsLowerAscii("PARIS", "paris"));
    QVERIFY(!EqualsLowerAscii("Pari", "paris"));
    // LowerAscii lowers only the letters, keeps % and *, and gives no value at all for non-ASCII
    // input such as "Ä".
    QCOMPARE(LowerAscii("A%b*"), std::optional<std::string>("a%b*"));
    QVERIFY(!LowerAscii("Ä"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestTextMatch)
#include "tst_textmatch.moc"
