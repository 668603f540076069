// Stored words come back exactly whatever width their block was kept in.
#include "dataset/ColumnValues.h"
#include "dataset/FilterEvaluator.h"
#include "dataset/FilterParser.h"

#include <QTest>
#include <bit>
#include <limits>

Q_DECLARE_METATYPE(std::vector<qint64>)

class TestColumnValues : public QObject {
    Q_OBJECT
private slots:
    void wordsOfEveryWidth_data();
    void wordsOfEveryWidth();
    void filterOnNarrowBlocks();
    void textsWholeBlocksOrOneByOne();
};

void TestColumnValues::wordsOfEveryWidth_data()
{
    // Each case fills one block with these values over and over; a NULL after every fifth row.
    using L = std::numeric_limits<std::int64_t>;
    QTest::addColumn<std::vector<qint64>>("values");
    QTest::newRow("int8 edges") << std::vector<qint64>{0, 1, -1, 127, -128};
    QTest::newRow("just past int8") << std::vector<qint64>{128, -129, 0};
    QTest::newRow("int16 edges") << std::vector<qint64>{32767, -32768, 5};
    QTest::newRow("just past int16") << std::vector<qint64>{32768, -32769};
    QTest::newRow("int32 edges") << std::vector<qint64>{2147483647, -2147483648LL};
    QTest::newRow("just past int32") << std::vector<qint64>{2147483648LL, -2147483649LL};
    QTest::newRow("int64 edges") << std::vector<qint64>{L::max(), L::min(), 0};
    QTest::newRow("doubles") << std::vector<qint64>{std::bit_cast<qint64>(-0.0), std::bit_cast<qint64>(0.1),
                                                     std::bit_cast<qint64>(0.0)};
    QTest::newRow("all zero") << std::vector<qint64>{0};
}

void TestColumnValues::wordsOfEveryWidth()
{
    QFETCH(std::vector<qint64>, values);
    // Two and a half blocks: the first narrow, the second with one wide value in its middle,
    // the last short.
    const qint64 rows = ColumnValues::kBlockRows * 2 + ColumnValues::kBlockRows / 2;
    const qint64 wide = ColumnValues::kBlockRows + 700;
    auto expected = [&](qint64 r) -> std::optional<qint64> {
        if (r % 6 == 5)
            return std::nullopt;
        if (r == wide)
            return std::numeric_limits<qint64>::min() + 1;
        return values[std::size_t(r % qint64(values.size()))];
    };
    // One value at a time, and in runs as a fetch hands them over: whole blocks, and runs that
    // straddle blocks. A NULL's word in a run is whatever the buffer held.
    for (const int run : {1, ColumnValues::kBlockRows, 700}) {
        ColumnValues column(Storage::Int64);
        if (run == 1) {
            for (qint64 r = 0; r < rows; ++r) {
                if (const auto v = expected(r))
                    column.appendWord(std::uint64_t(*v));
                else
                    column.appendNull();
            }
        } else {
            std::vector<std::uint64_t> words(std::size_t(run), 0);
            for (qint64 first = 0; first < rows; first += run) {
                const int n = int(std::min<qint64>(run, rows - first));
                for (int i = 0; i < n; ++i)
                    words[std::size_t(i)] = std::uint64_t(expected(first + i).value_or(0x5EEDBEEF));
                column.appendWords(words.data(), n, [&](int i) { return !expected(first + i).has_value(); });
            }
        }
        column.finishFetch();
        QCOMPARE(column.fetchedRows(), rows);
        for (qint64 r = 0; r < rows; ++r) {
            const auto v = expected(r);
            QCOMPARE(column.isNull(r), !v.has_value());
            QCOMPARE(qint64(column.word(r)), v.value_or(0));
            const auto block = column.block(int(r / ColumnValues::kBlockRows));
            QCOMPARE(qint64(block.word(int(r % ColumnValues::kBlockRows))), v.value_or(0));
        }
    }
}

void TestColumnValues::textsWholeBlocksOrOneByOne()
{
    // Three and a half blocks: short texts; texts over 64 KiB in all (wider row ends); short
    // texts again; a short last block. NULLs and empty texts among them.
    const qint64 rows = ColumnValues::kBlockRows * 3 + ColumnValues::kBlockRows / 2;
    auto expected = [&](qint64 r) -> std::optional<std::string> {
        if (r % 9 == 4)
            return std::nullopt;
        if (r % 9 == 7)
            return std::string();
        const bool long_ = r / ColumnValues::kBlockRows == 1;
        return std::to_string(r) + std::string(long_ ? 100 : r % 5, char('a' + r % 26));
    };
    const auto check = [&](const ColumnValues& column) {
        QCOMPARE(column.fetchedRows(), rows);
        for (qint64 r = 0; r < rows; ++r) {
            const auto v = expected(r);
            QCOMPARE(column.isNull(r), !v.has_value());
            QCOMPARE(std::string(column.bytes(r)), v.value_or(std::string()));
            const auto block = column.block(int(r / ColumnValues::kBlockRows));
            QCOMPARE(std::string(block.text(int(r % ColumnValues::kBlockRows))), v.value_or(std::string()));
        }
    };
    ColumnValues oneByOne(Storage::Text);
    for (qint64 r = 0; r < rows; ++r) {
        if (const auto v = expected(r))
            oneByOne.appendBytes(v->data(), v->size());
        else
            oneByOne.appendNull();
    }
    oneByOne.finishFetch();
    check(oneByOne);

    // Whole blocks where one can be taken at once; the rest (a block already begun, a short
    // run) is refused and goes one by one.
    for (const int run : {ColumnValues::kBlockRows, 700}) {
        ColumnValues column(Storage::Text);
        for (qint64 first = 0; first < rows; first += run) {
            const int n = int(std::min<qint64>(run, rows - first));
            std::vector<std::optional<std::string>> values;
            for (int i = 0; i < n; ++i)
                values.push_back(expected(first + i));
            const bool whole = column.appendByteBlock(n, [&](int i) {
                return values[std::size_t(i)] ? std::string_view(*values[std::size_t(i)]) : std::string_view();
            });
            QCOMPARE(whole, n == ColumnValues::kBlockRows && first % ColumnValues::kBlockRows == 0);
            if (!whole)
                for (const auto& v : values) {
                    if (v)
                        column.appendBytes(v->data(), v->size());
                    else
                        column.appendNull();
                }
        }
        column.finishFetch();
        check(column);
    }
}

void TestColumnValues::filterOnNarrowBlocks()
{
    // Negative values kept in one byte compare as the negative numbers they are.
    std::vector<FieldInfo> fields(1);
    fields[0].column.name = QStringLiteral("n");
    fields[0].type = FieldType::Largeint;
    fields[0].storage = Storage::Int64;
    std::vector<ColumnValues> columns;
    columns.emplace_back(Storage::Int64);
    for (int i = 0; i < 3000; ++i)
        columns[0].appendWord(std::uint64_t(std::int64_t(i % 200 - 100)));
    columns[0].finishFetch();
    const auto filter = ParseFilter(QStringLiteral("n < -90"), [](const QString& name) { return name == u"n" ? 0 : -1; });
    const RowBits match = EvaluateFilter(*filter, fields, columns, 3000);
    qint64 count = 0;
    for (qint64 r = 0; r < 3000; ++r)
        if (match.test(r)) {
            ++count;
            QVERIFY(r % 200 < 10);
        }
    QCOMPARE(count, 150);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestColumnValues)
#include "tst_columnvalues.moc"
