#pragma once
// What a chart of a result draws: the values of an X field and one or more Y fields over the
// result's visible records (so it follows the filter), reduced before drawing where there are
// more points than pixels, and the caption that says so. Line and area keep each pixel column's
// first, last, lowest and highest point; scatter keeps one mark per occupied pixel; bar and pie
// aggregate Y per category; a histogram counts Y values in bins. NULLs are skipped and counted.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class Dataset;

enum class ChartKind { Line, Area, Scatter, Bar, Pie, Histogram };
enum class ChartAggregate { Sum, Count, Average, Minimum, Maximum };
// How X values are read: dates and timestamps as milliseconds since 1970-01-01 (as written,
// without a time zone), times as milliseconds since midnight, text as categories.
enum class ChartAxis { Number, Date, Time, Timestamp, Category };

struct ChartChoices {
    ChartKind kind = ChartKind::Line;
    int xField = -1;
    QList<int> yFields;
    ChartAggregate aggregate = ChartAggregate::Sum;
    int bins = 20;
    friend bool operator==(const ChartChoices&, const ChartChoices&) = default;
};

struct ChartPoint {
    double x = 0;
    double y = 0;
};

struct ChartSeries {
    QString name;
    std::vector<ChartPoint> points;     // line, area, scatter: as drawn; bar, pie, histogram: x = category
    std::vector<ChartPoint> selected;   // the selected records' points (line, area, scatter)
    qint64 nulls = 0;                   // records skipped for a NULL in X or this Y
};

struct ChartData {
    ChartAxis xAxis = ChartAxis::Number;
    QStringList categories;         // bar, pie, histogram: the categories drawn
    int totalCategories = 0;        // before any were left out
    std::vector<int> selectedCategories;
    std::vector<ChartSeries> series;
    qint64 rows = 0;                // visible records read
    qint64 points = 0;              // points drawn, over all series
    QString problem;                // why nothing can be drawn; empty when it can

    // "1,000,000 rows, drawn from 2,400 points; 12 NULLs skipped" in the interface language.
    [[nodiscard]] QString caption() const;
};

// The X axis a field gives: numbers, dates, times, timestamps; texts that all read as ISO dates
// or timestamps (SQLite keeps them so) as dates or timestamps; other texts as categories.
[[nodiscard]] ChartAxis AxisOfField(const Dataset& result, int field);
// Whether the field's values can be drawn as Y (numbers).
[[nodiscard]] bool IsChartValueField(const Dataset& result, int field);

// The chart's data over the visible records, for a plot of `width` x `height` pixels.
// `selectedRecords`: visible record indexes to highlight.
[[nodiscard]] ChartData BuildChartData(const Dataset& result, const ChartChoices& choices, int width, int height,
                                       const std::vector<qint64>& selectedRecords = {});

// Points in ascending X reduced to each pixel column's first, last, lowest and highest, in X order.
[[nodiscard]] std::vector<ChartPoint> ReduceLine(const std::vector<ChartPoint>& sorted, int pixels);
// One point per occupied pixel of a width x height plot.
[[nodiscard]] std::vector<ChartPoint> ReduceScatter(const std::vector<ChartPoint>& points, int width, int height);
