// The chart model from a small SQLite result per kind of X (numbers, ISO date texts, categories
// with repeats), NULLs skipped and counted, the filter followed; the reductions keep every pixel
// column's lowest and highest point and one point per occupied pixel.
#include "chart/ChartData.h"
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "dataset/Dataset.h"

#include <QRandomGenerator>
#include <QTest>
#include <map>

class TestChartData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineOverNumbersAndDates();
    void categoriesAggregate_data();
    void categoriesAggregate();
    void histogramAndFilter();
    void reductionsKeepExtremes();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
    TestSession m_session;
    Dataset m_result;
    int field(const char* name) const { return m_result.fieldIndex(name); }
};

void TestChartData::initTestCase()
{
    m_folder = std::make_unique<TempWorkFolder>();
    SetLanguage("English");
    m_session.open(TestDatabaseString("sqlite", m_folder->dataHome() + "/chart.db"));
    m_session.execute("CREATE TABLE t (x INTEGER, amount REAL, day TEXT, city TEXT)");
    m_session.execute("INSERT INTO t VALUES (3, 1.5, '2024-01-03', 'Rome'), (1, 2.5, '2024-01-01', 'Paris'),"
                      " (2, NULL, '2024-01-02', 'Rome'), (NULL, 4, NULL, 'Paris'), (4, 8, '2024-01-04 12:00:00', NULL)");
    QVERIFY(Query(m_result, m_session, "SELECT * FROM t"));
}

void TestChartData::lineOverNumbersAndDates()
{
    ChartChoices choices;
    choices.xField = field("x");
    choices.yFields = {field("amount")};
    const ChartData byNumber = BuildChartData(m_result, choices, 800, 400);
    QCOMPARE(byNumber.xAxis, ChartAxis::Number);
    QCOMPARE(byNumber.series.size(), std::size_t(1));
    std::vector<std::pair<double, double>> points;
    for (const ChartPoint& p : byNumber.series[0].points)
        points.emplace_back(p.x, p.y);
    QCOMPARE(points, (std::vector<std::pair<double, double>>{{1, 2.5}, {3, 1.5}, {4, 8}}));   // ascending X
    QCOMPARE(byNumber.series[0].nulls, qint64(2));
    QCOMPARE(byNumber.caption(), QString("5 rows, drawn from 3 points; 2 NULLs skipped"));

    // Texts that are ISO dates and timestamps give a time axis, in milliseconds as written.
    choices.xField = field("day");
    const ChartData byDay = BuildChartData(m_result, choices, 800, 400);
    QCOMPARE(byDay.xAxis, ChartAxis::Timestamp);
    QCOMPARE(byDay.series[0].points.size(), std::size_t(3));
    QCOMPARE(byDay.series[0].points[0].x, 1704067200000.0);             // 2024-01-01
    QCOMPARE(byDay.series[0].points[2].x, 1704067200000.0 + 3.5 * 86400000.0);   // 2024-01-04 12:00

    // A text X cannot make a line; a text Y is refused.
    choices.xField = field("city");
    QVERIFY(!BuildChartData(m_result, choices, 800, 400).problem.isEmpty());
    choices.xField = field("x");
    choices.yFields = {field("city")};
    QVERIFY(!BuildChartData(m_result, choices, 800, 400).problem.isEmpty());

    // Selected records are drawn apart (records 0 and 2: the second has a NULL amount).
    choices.yFields = {field("amount")};
    const ChartData selected = BuildChartData(m_result, choices, 800, 400, {0, 2});
    QCOMPARE(selected.series[0].selected.size(), std::size_t(1));
    QCOMPARE(selected.series[0].selected[0].x, 3.0);
}

void TestChartData::categoriesAggregate_data()
{
    QTest::addColumn<int>("aggregate");
    QTest::addColumn<bool>("withY");
    QTest::addColumn<QList<double>>("values");   // Rome, Paris
    QTest::newRow("sum") << int(ChartAggregate::Sum) << true << QList<double>{1.5, 6.5};
    QTest::newRow("count") << int(ChartAggregate::Count) << true << QList<double>{1, 2};
    QTest::newRow("average") << int(ChartAggregate::Average) << true << QList<double>{1.5, 3.25};
    QTest::newRow("minimum") << int(ChartAggregate::Minimum) << true << QList<double>{1.5, 2.5};
    QTest::newRow("maximum") << int(ChartAggregate::Maximum) << true << QList<double>{1.5, 4};
    QTest::newRow("records") << int(ChartAggregate::Count) << false << QList<double>{2, 2};
}

void TestChartData::categoriesAggregate()
{
    QFETCH(int, aggregate);
    QFETCH(bool, withY);
    QFETCH(QList<double>, values);
    ChartChoices choices;
    choices.kind = ChartKind::Bar;
    choices.xField = field("city");
    if (withY)
        choices.yFields = {field("amount")};
    choices.aggregate = ChartAggregate(aggregate);
    const ChartData data = BuildChartData(m_result, choices, 800, 400, {1});
    QCOMPARE(data.categories, QStringList({"Rome", "Paris"}));   // as they first appear
    QCOMPARE(data.series[0].points.size(), std::size_t(2));
    QCOMPARE(data.series[0].points[0].y, values[0]);
    QCOMPARE(data.series[0].points[1].y, values[1]);
    QCOMPARE(data.selectedCategories, std::vector<int>{1});
    // The NULL city, and with Y the NULL amount, are skipped and counted.
    QCOMPARE(data.series[0].nulls, qint64(withY ? 2 : 1));
}

void TestChartData::histogramAndFilter()
{
    ChartChoices choices;
    choices.kind = ChartKind::Histogram;
    choices.xField = field("x");
    choices.yFields = {field("amount")};
    choices.bins = 2;
    const ChartData data = BuildChartData(m_result, choices, 800, 400);
    QCOMPARE(data.categories.size(), 2);
    QCOMPARE(data.series[0].points[0].y, 3.0);   // 1.5, 2.5, 4 of 1.5 .. 8
    QCOMPARE(data.series[0].points[1].y, 1.0);
    QCOMPARE(data.series[0].nulls, qint64(1));

    // The chart follows the filter.
    m_result.setFilter("city = 'Rome'");
    m_result.setFiltered(true);
    choices.kind = ChartKind::Line;
    const ChartData rome = BuildChartData(m_result, choices, 800, 400);
    m_result.setFiltered(false);
    QCOMPARE(rome.rows, qint64(2));
    QCOMPARE(rome.series[0].points.size(), std::size_t(1));
    QCOMPARE(rome.series[0].nulls, qint64(1));
}

void TestChartData::reductionsKeepExtremes()
{
    std::vector<ChartPoint> points;
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 200000; ++i)
        points.push_back({double(i) / 7.0, random->generateDouble() * 1000 - 500});
    const int pixels = 300;
    const std::vector<ChartPoint> line = ReduceLine(points, pixels);
    QVERIFY(line.size() <= std::size_t(pixels) * 4);
    QVERIFY(std::is_sorted(line.begin(), line.end(), [](auto& a, auto& b) { return a.x < b.x; }));
    // Every pixel column's lowest and highest point is kept, and its first and last.
    const double lo = points.front().x, scale = (pixels - 1) / (points.back().x - lo);
    std::map<long, std::pair<double, double>> extremes, kept;
    const auto collect = [&](const std::vector<ChartPoint>& source, std::map<long, std::pair<double, double>>& into) {
        for (const ChartPoint& p : source) {
            const long column = long((p.x - lo) * scale);
            auto [it, added] = into.try_emplace(column, p.y, p.y);
            it->second = {std::min(it->second.first, p.y), std::max(it->second.second, p.y)};
        }
    };
    collect(points, extremes);
    collect(line, kept);
    QCOMPARE(kept, extremes);
    QCOMPARE(line.front().x, points.front().x);
    QCOMPARE(line.back().x, points.back().x);

    // Scatter: one point per occupied pixel.
    const std::vector<ChartPoint> marks = ReduceScatter(points, 100, 50);
    QVERIFY(marks.size() <= 100u * 50u);
    QVERIFY(marks.size() > 4000);   // random points occupy nearly every pixel
}

#include "common/TestMain.h"
KESTRINE_TEST(TestChartData)
#include "tst_chartdata.moc"
