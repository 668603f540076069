/*
 * Turns a result's columns into the categories and points a chart draws. BuildChartData checks the
 * field choices, makes one series per Y field (or one for X), then follows one of three paths. Bar
 * and pie charts group records by X and aggregate; histograms put values into equal bins; other
 * kinds read X and Y per record and thin the points to the drawing size. ValueReader puts every
 * storage on one numeric scale, with dates and times in milliseconds, so all paths share it.
 * Problems are returned as text in data.problem, which caption() shows instead of the summary.
 */
#include "chart/ChartData.h"

#include "dataset/CellText.h"
#include "dataset/Dataset.h"
#include "dataset/DateTimeValue.h"
#include "lang/LanguageText.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {
constexpr double kDayMs = 86400000.0;
constexpr int kMaxBars = 200;
constexpr int kMaxSlices = 20;
constexpr std::size_t kMaxSelected = 10000;

// This reads exactly n ASCII digits starting at `at`, failing on a short string or any non-digit:
// "2024" at 0 with n 4 gives 2024.
bool ChartDigits(std::string_view s, std::size_t at, std::size_t n, unsigned& out)
{
    if (at + n > s.size())
        return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + unsigned(s[i] - '0');
    }
    return true;
}

// "yyyy-MM-dd", optionally followed by " HH:mm", ":ss", ".fff" (or "T" for the space, a final
// "Z"): milliseconds since 1970-01-01 00:00 as written. `dateOnly` tells whether it had no time.
std::optional<double> IsoMilliseconds(std::string_view s, bool* dateOnly = nullptr)
{
    // As a trace, "2024-01-02 03:04:05.5" gives the days from 1970 to that date times 86400000,
    // plus (3·3600 + 4·60 + 5 + 0.5) × 1000 = 11045500 ms.
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (s.size() < 10 || !ChartDigits(s, 0, 4, y) || s[4] != '-' || !ChartDigits(s, 5, 2, mo) || s[7] != '-' || !ChartDigits(s, 8, 2, d)
        || mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    double ms = double(datetime::DaysFromCivil(int(y), mo, d)) * kDayMs;
    if (dateOnly)
        *dateOnly = s.size() == 10;
    if (s.size() == 10)
        return ms;
    // Position 10 must be a space or T, with hours at 11–12, a colon at 13, and minutes at 14–15;
    // seconds are optional.
    if ((s[10] != ' ' && s[10] != 'T') || !ChartDigits(s, 11, 2, h) || s.size() < 16 || s[13] != ':' || !ChartDigits(s, 14, 2, mi))
        return std::nullopt;
    std::size_t at = 16;
    if (at < s.size() && s[at] == ':') {
        if (!ChartDigits(s, 17, 2, sec))
            return std::nullopt;
        at = 19;
    }
    double fraction = 0;
    if (at < s.size() && s[at] == '.') {
        // Fraction digits may be any number; each one counts a tenth as much as the one before, so
        // ".5" adds 0.5 s.
        double scale = 0.1;
        for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, scale /= 10)
            fraction += (s[at] - '0') * scale;
    }
    if (at < s.size() && s[at] == 'Z')
        ++at;
    // Trailing text other than one Z is refused, and seconds up to 60 are accepted.
    if (at != s.size() || h > 23 || mi > 59 || sec > 60)
        return std::nullopt;
    return ms + (h * 3600.0 + mi * 60.0 + sec + fraction) * 1000.0;
}

std::optional<double> TextNumber(std::string_view s)
{
    // Outer spaces and one leading plus are removed because std::from_chars accepts neither. The
    // whole rest must be consumed, so "12abc" or an empty text gives nothing.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return d;
}

// Reads one field's values as numbers on the chart's scale.
struct ValueReader {
    const ColumnValues* column = nullptr;
    Storage storage = Storage::Text;
    bool isoText = false;   // a text field of ISO dates or timestamps
    bool boolean = false;

    // A NULL gives nothing. Non-finite doubles also give nothing, so callers count them with the
    // NULLs. Date words are days scaled by kDayMs; Time and Timestamp words are divided by 1000.
    std::optional<double> operator()(std::int64_t row) const
    {
        if (column->isNull(row))
            return std::nullopt;
        switch (storage) {
        case Storage::Int64:
            return double(std::int64_t(column->word(row)));
        case Storage::Double: {
            const double d = std::bit_cast<double>(column->word(row));
            return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
        }
        case Storage::Decimal:
            return TextNumber(column->bytes(row));
        case Storage::Date:
            return double(std::int64_t(column->word(row))) * kDayMs;
        case Storage::Time:
        case Storage::Timestamp:
            return double(std::int64_t(column->word(row))) / 1000.0;
        case Storage::Text:
            return isoText ? IsoMilliseconds(column->bytes(row)) : TextNumber(column->bytes(row));
        case Storage::Binary:
            return std::nullopt;
        }
        return std::nullopt;
    }
};

// Whether the first non-NULL texts of the field read as ISO dates (all of them, and `dateOnly`
// says whether none had a time).
bool TextsAreIsoDates(const Dataset& result, int field, bool& dateOnly)
{
    // At most the first 50 non-NULL rows, in record order, are sampled; one non-ISO text ends the
    // test. A field of only NULLs is not taken as dates.
    const ColumnValues& column = result.column(field);
    int seen = 0;
    dateOnly = true;
    for (qint64 r = 0; r < result.recordCount() && seen < 50; ++r) {
        const std::int64_t row = result.storageRow(r);
        if (column.isNull(row))
            continue;
        bool onlyDate = false;
        if (!IsoMilliseconds(column.bytes(row), &onlyDate))
            return false;
        dateOnly = dateOnly && onlyDate;
        ++seen;
    }
    return seen > 0;
}

// The ISO test runs once when the reader is made, so each Text row is later read as a date or as a
// number, never both.
ValueReader ReaderOf(const Dataset& result, int field)
{
    ValueReader reader;
    reader.column = &result.column(field);
    reader.storage = result.field(field).storage;
    reader.boolean = result.field(field).type == FieldType::Boolean;
    bool dateOnly = false;
    reader.isoText = reader.storage == Storage::Text && TextsAreIsoDates(result, field, dateOnly);
    return reader;
}

// English grouping is used: 1234567 becomes "1,234,567".
QString Count(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// The minimum and maximum start at the infinities; with no values, Average, Minimum and Maximum
// give 0, not infinity.
struct Aggregator {
    double sum = 0, min = std::numeric_limits<double>::infinity(), max = -std::numeric_limits<double>::infinity();
    qint64 count = 0;
    void add(double v)
    {
        sum += v;
        min = std::min(min, v);
        max = std::max(max, v);
        ++count;
    }
    [[nodiscard]] double value(ChartAggregate a) const
    {
        switch (a) {
        case ChartAggregate::Sum: return sum;
        case ChartAggregate::Count: return double(count);
        case ChartAggregate::Average: return count ? sum / double(count) : 0;
        case ChartAggregate::Minimum: return count ? min : 0;
        case ChartAggregate::Maximum: return count ? max : 0;
        }
        return sum;
    }
};

void BuildCategories(const Dataset& result, const ChartChoices& choices, const std::vector<qint64>& selected, ChartData& data)
{
    const int x = choices.xField;
    const ColumnValues& xColumn = result.column(x);
    const FieldInfo& xInfo = result.field(x);
    const bool text = xInfo.storage == Storage::Text;
    std::unordered_map<std::string, int> indexOf;
    QStringList names;
    std::vector<double> order;   // numbers, dates: categories in ascending order
    const ValueReader xNumber = ReaderOf(result, x);
    // Without a Y field: the count of records per category.
    const bool countRecords = choices.yFields.isEmpty();
    const ChartAggregate aggregate = countRecords ? ChartAggregate::Count : choices.aggregate;
    std::vector<std::vector<Aggregator>> sums(countRecords ? 1 : std::size_t(choices.yFields.size()));
    std::vector<ValueReader> ys;
    for (const int y : choices.yFields)
        ys.push_back(ReaderOf(result, y));
    std::vector<int> categoryOfRecord;
    const bool wantSelected = !selected.empty();
    if (wantSelected)
        categoryOfRecord.assign(std::size_t(result.recordCount()), -1);
    for (qint64 r = 0; r < result.recordCount(); ++r) {
        const std::int64_t row = result.storageRow(r);
        // A NULL X counts as a NULL in every series and joins no category.
        if (xColumn.isNull(row)) {
            for (ChartSeries& s : data.series)
                ++s.nulls;
            continue;
        }
        // Text X values key on their raw bytes; other storages key on their display text, so
        // values that display alike share a category.
        std::string key = text ? std::string(xColumn.bytes(row)) : CellDisplayText(xInfo, xColumn, row).toStdString();
        // A new key takes the next index. Each new category also adds an Aggregator to every
        // series, so category indexes line up across series.
        auto [it, added] = indexOf.try_emplace(std::move(key), int(names.size()));
        if (added) {
            names << QString::fromStdString(it->first);
            // A category's sort value is the X number of its first record; text categories all get
            // 0 and keep their first-seen order.
            order.push_back(text ? 0 : xNumber(row).value_or(0));
            for (auto& s : sums)
                s.emplace_back();
        }
        if (wantSelected)
            categoryOfRecord[std::size_t(r)] = it->second;
        if (countRecords)
            sums[0][std::size_t(it->second)].add(1);
        for (std::size_t k = 0; k < ys.size(); ++k) {
            if (const std::optional<double> v = ys[k](row))
                sums[k][std::size_t(it->second)].add(*v);
            else
                ++data.series[k].nulls;
        }
    }
    // Categories in order: numbers and dates ascending; texts as they first appear. A pie keeps
    // its largest slices.
    std::vector<int> shown(std::size_t(names.size()));
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = int(i);
    // The sort is stable, so categories with equal values keep the order they first appeared in.
    if (!text)
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return order[std::size_t(a)] < order[std::size_t(b)]; });
    data.totalCategories = int(names.size());
    const int limit = choices.kind == ChartKind::Pie ? kMaxSlices : kMaxBars;
    // A pie is re-sorted by the first series' value, largest first, before the cut to 20, so its
    // largest slices survive. Bars keep the first 200 in axis order.
    if (choices.kind == ChartKind::Pie && !sums.empty())
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            return sums[0][std::size_t(a)].value(aggregate) > sums[0][std::size_t(b)].value(aggregate);
        });
    if (int(shown.size()) > limit)
        shown.resize(std::size_t(limit));
    // Each position maps a category index to its shown slot; -1 marks a category that was cut.
    std::vector<int> position(std::size_t(names.size()), -1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        position[std::size_t(shown[i])] = int(i);
        data.categories << names[shown[i]];
    }
    for (std::size_t k = 0; k < sums.size(); ++k)
        for (std::size_t i = 0; i < shown.size(); ++i)
            data.series[k].points.push_back({double(i), sums[k][std::size_t(shown[i])].value(aggregate)});
    // A shown category is marked when any selected record in range falls into it; records in cut
    // categories or with NULL X mark nothing.
    if (wantSelected) {
        std::vector<bool> marked(shown.size(), false);
        for (const qint64 r : selected)
            if (r >= 0 && r < qint64(categoryOfRecord.size()) && categoryOfRecord[std::size_t(r)] >= 0
                && position[std::size_t(categoryOfRecord[std::size_t(r)])] >= 0)
                marked[std::size_t(position[std::size_t(categoryOfRecord[std::size_t(r)])])] = true;
        for (std::size_t i = 0; i < marked.size(); ++i)
            if (marked[i])
                data.selectedCategories.push_back(int(i));
    }
}

void BuildHistogram(const Dataset& result, const ChartChoices& choices, ChartData& data)
{
    // Without Y fields, the X field's own values are binned.
    QList<int> fields = choices.yFields;
    if (fields.isEmpty())
        fields << choices.xField;
    std::vector<std::vector<double>> values(std::size_t(fields.size()));
    // lo and hi span all series, so every series shares one set of bins.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const ValueReader read = ReaderOf(result, fields[k]);
        for (qint64 r = 0; r < result.recordCount(); ++r) {
            if (const std::optional<double> v = read(result.storageRow(r))) {
                values[std::size_t(k)].push_back(*v);
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            } else {
                ++data.series[std::size_t(k)].nulls;
            }
        }
    }
    const int bins = std::clamp(choices.bins, 1, 1000);
    // With no values, lo is still +∞ and hi −∞, and the chart is left with no categories.
    if (!(lo <= hi))
        return;
    // When all values are equal, the width is 1 and every value falls into the first bin.
    const double width = hi > lo ? (hi - lo) / bins : 1;
    for (int b = 0; b < bins; ++b)
        data.categories << QStringLiteral("%1–%2").arg(QString::number(lo + b * width, 'g', 6), QString::number(lo + (b + 1) * width, 'g', 6));
    data.totalCategories = bins;
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::vector<double> counts(std::size_t(bins), 0);
        for (const double v : values[k])
            counts[std::size_t(std::min(bins - 1, int((v - lo) / width)))] += 1;
        for (int b = 0; b < bins; ++b)
            data.series[k].points.push_back({double(b), counts[std::size_t(b)]});
    }
}
}   // namespace

ChartAxis AxisOfField(const Dataset& result, int field)
{
    switch (result.field(field).storage) {
    case Storage::Int64:
    case Storage::Double:
    case Storage::Decimal:
        return ChartAxis::Number;
    case Storage::Date:
        return ChartAxis::Date;
    case Storage::Time:
        return ChartAxis::Time;
    case Storage::Timestamp:
        return ChartAxis::Timestamp;
    case Storage::Text: {
        bool dateOnly = false;
        // A Text field becomes a Date axis when its sampled texts all lack a time, and a Timestamp
        // axis when any has one.
        if (TextsAreIsoDates(result, field, dateOnly))
            return dateOnly ? ChartAxis::Date : ChartAxis::Timestamp;
        return ChartAxis::Category;
    }
    case Storage::Binary:
        return ChartAxis::Category;
    }
    return ChartAxis::Category;
}

bool IsChartValueField(const Dataset& result, int field)
{
    const Storage s = result.field(field).storage;
    return s == Storage::Int64 || s == Storage::Double || s == Storage::Decimal;
}

// The points must be sorted by x. With at most four points per pixel column, all are kept.
// Otherwise each column's run keeps its first, lowest, highest and last point, in index order and
// without repeats, so spikes survive thinning.
std::vector<ChartPoint> ReduceLine(const std::vector<ChartPoint>& sorted, int pixels)
{
    if (sorted.size() <= std::size_t(std::max(1, pixels)) * 4)
        return sorted;
    const double lo = sorted.front().x, hi = sorted.back().x;
    // When all x are equal, the scale is 0 and everything falls into one column, so at most four
    // points remain.
    const double scale = hi > lo ? (pixels - 1) / (hi - lo) : 0;
    std::vector<ChartPoint> out;
    out.reserve(std::size_t(pixels) * 4);
    std::size_t first = 0;
    while (first < sorted.size()) {
        const auto column = std::int64_t((sorted[first].x - lo) * scale);
        std::size_t low = first, high = first, last = first;
        // The run ends at the first point mapping to another column, which relies on ascending x.
        for (std::size_t i = first + 1; i < sorted.size() && std::int64_t((sorted[i].x - lo) * scale) == column; ++i) {
            last = i;
            if (sorted[i].y < sorted[low].y)
                low = i;
            if (sorted[i].y > sorted[high].y)
                high = i;
        }
        std::size_t keep[4] = {first, low, high, last};
        std::sort(std::begin(keep), std::end(keep));
        for (int k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1])
                out.push_back(sorted[keep[k]]);
        first = last + 1;
    }
    return out;
}

// With no more points than the width, all points are kept. Otherwise the plot is split into width
// × height cells, and only the first point in each cell is kept, in input order.
std::vector<ChartPoint> ReduceScatter(const std::vector<ChartPoint>& points, int width, int height)
{
    if (points.size() <= std::size_t(std::max(1, width)) || points.empty())
        return points;
    double xlo = points[0].x, xhi = xlo, ylo = points[0].y, yhi = ylo;
    for (const ChartPoint& p : points) {
        xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
        ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
    }
    const double sx = xhi > xlo ? (width - 1) / (xhi - xlo) : 0, sy = yhi > ylo ? (height - 1) / (yhi - ylo) : 0;
    std::vector<bool> occupied(std::size_t(width) * std::size_t(height), false);
    std::vector<ChartPoint> out;
    for (const ChartPoint& p : points) {
        // The cell index is the y cell × width + the x cell; the extreme values map to width − 1
        // and height − 1.
        const std::size_t cell = std::size_t(std::int64_t((p.y - ylo) * sy)) * std::size_t(width) + std::size_t((p.x - xlo) * sx);
        if (!occupied[cell]) {
            occupied[cell] = true;
            out.push_back(p);
        }
    }
    return out;
}

ChartData BuildChartData(const Dataset& result, const ChartChoices& choices, int width, int height,
                         const std::vector<qint64>& selectedRecords)
{
    ChartData data;
    // The checks run in order: a valid X, numeric Y fields, then Y fields required except for
    // histograms and for counting bars or pies.
    if (!result.isOpen() || choices.xField < 0 || choices.xField >= result.fieldCount()) {
        data.problem = OwnText("Choose the X field.", "请选择 X 字段。");
        return data;
    }
    for (const int y : choices.yFields)
        if (y < 0 || y >= result.fieldCount() || !IsChartValueField(result, y)) {
            data.problem = OwnText("Y fields must hold numbers.", "Y 字段必须是数值。");
            return data;
        }
    if (choices.yFields.isEmpty() && choices.kind != ChartKind::Histogram
        && !(choices.aggregate == ChartAggregate::Count && (choices.kind == ChartKind::Bar || choices.kind == ChartKind::Pie))) {
        data.problem = OwnText("Choose one or more Y fields.", "请选择一个或多个 Y 字段。");
        return data;
    }
    data.rows = result.recordCount();
    // Series are made before branching, and the branches index them by Y position, or use slot 0
    // for X when there is no Y.
    const QList<int> seriesFields = choices.yFields.isEmpty() ? QList<int>{choices.xField} : choices.yFields;
    for (const int f : seriesFields)
        data.series.push_back({result.field(f).column.name, {}, {}, 0});
    // The size is raised to at least 16 pixels each way, so thinning never works on a tiny or zero
    // size.
    width = std::max(width, 16);
    height = std::max(height, 16);

    if (choices.kind == ChartKind::Bar || choices.kind == ChartKind::Pie) {
        data.xAxis = ChartAxis::Category;
        BuildCategories(result, choices, selectedRecords, data);
    } else if (choices.kind == ChartKind::Histogram) {
        data.xAxis = ChartAxis::Category;
        BuildHistogram(result, choices, data);
    } else {
        data.xAxis = AxisOfField(result, choices.xField);
        // Text X without ISO dates cannot place points, so such charts are refused with a hint.
        if (data.xAxis == ChartAxis::Category) {
            data.problem = OwnText("A line, area or scatter chart needs an X field of numbers, dates or times; "
                                   "texts make a bar or pie chart.",
                                   "折线图、面积图和散点图的 X 字段必须是数值、日期或时间；文本可用于柱状图或饼图。");
            return data;
        }
        const ValueReader x = ReaderOf(result, choices.xField);
        std::vector<bool> isSelected;
        // Selection flags are indexed by record number, and at most 10000 selected points are
        // copied per series.
        if (!selectedRecords.empty()) {
            isSelected.assign(std::size_t(result.recordCount()), false);
            for (const qint64 r : selectedRecords)
                if (r >= 0 && r < result.recordCount())
                    isSelected[std::size_t(r)] = true;
        }
        for (qsizetype k = 0; k < choices.yFields.size(); ++k) {
            const ValueReader y = ReaderOf(result, choices.yFields[k]);
            ChartSeries& series = data.series[std::size_t(k)];
            std::vector<ChartPoint> points;
            points.reserve(std::size_t(result.recordCount()));
            for (qint64 r = 0; r < result.recordCount(); ++r) {
                const std::int64_t row = result.storageRow(r);
                const std::optional<double> xv = x(row), yv = y(row);
                // A record is skipped when X or Y is NULL; it is counted once in that series'
                // NULLs.
                if (!xv || !yv) {
                    ++series.nulls;
                    continue;
                }
                points.push_back({*xv, *yv});
                if (!isSelected.empty() && isSelected[std::size_t(r)] && series.selected.size() < kMaxSelected)
                    series.selected.push_back({*xv, *yv});
            }
            if (choices.kind == ChartKind::Scatter) {
                series.points = ReduceScatter(points, width, height);
            } else {
                // Sorting happens only when needed, because ReduceLine requires ascending x.
                if (!std::is_sorted(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; }))
                    std::sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
                series.points = ReduceLine(points, width);
            }
        }
    }
    // The total counts points kept after thinning, so the caption reports drawn points, not rows.
    for (const ChartSeries& s : data.series)
        data.points += qint64(s.points.size());
    return data;
}

QString ChartData::caption() const
{
    if (!problem.isEmpty())
        return problem;
    // As an example, 1500 rows drawn from 300 points reads "1,500 rows, drawn from 300 points",
    // followed by NULLs skipped and categories cut when there are any.
    QString text = OwnText("%1 rows, drawn from %2 points", "%1 行，绘制 %2 个点").arg(Count(rows), Count(points));
    qint64 nulls = 0;
    for (const ChartSeries& s : series)
        nulls += s.nulls;
    if (nulls > 0)
        text += OwnText("; %1 NULLs skipped", "；跳过 %1 个 NULL").arg(Count(nulls));
    if (totalCategories > categories.size())
        text += OwnText("; %1 of %2 categories shown", "；显示 %2 个类别中的 %1 个").arg(Count(categories.size()), Count(totalCategories));
    return text;
}
