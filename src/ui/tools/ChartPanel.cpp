/*
 * Keeps a chart of the result grid in whichever result window the panel follows. follow() connects
 * the window's model, grid selection and destruction signals to a single-shot timer, so a burst of
 * changes ends in one redraw. fillFields() fills the X combo and Y list from the result's field
 * names and restores the choices kept for that window, or picks first ones. Every change of a
 * choice passes through choicesChanged(), which stores it for the window and schedules a redraw.
 * draw() gets plot-sized data from BuildChartData, turns it into Qt Charts series and axes, and
 * showChart() swaps the new chart in. image(), exportTo() and printTo() all render the scene of
 * the chart on show.
 */
#include "tools/ChartPanel.h"

#include "dataset/Dataset.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"
#include "workspace/ResultWindow.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <set>

namespace {
// Makes a flat, auto-raised tool button with an object name it can be found by; its text comes
// later from retranslate().
QToolButton* ChartButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    return b;
}

// Dates and timestamps are kept as written; the axis shows local time, so they are moved by
// the local offset to read the same.
qint64 LocalShiftMs(double ms)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    // offsetFromUtc gives seconds, so it is scaled to milliseconds: at UTC+2 the shift is 7200 *
    // 1000 = 7200000.
    return qint64(QTimeZone::systemTimeZone().offsetFromUtc(at)) * 1000;
}

// Subtracts `shift` from every x so stored times read the same on the local-time axis; y is kept
// as it is.
QList<QPointF> Points(const std::vector<ChartPoint>& points, double shift)
{
    QList<QPointF> list;
    list.reserve(qsizetype(points.size()));
    for (const ChartPoint& p : points)
        list.append(QPointF(p.x - shift, p.y));
    return list;
}
}   // namespace

// The widgets are made in the initializer list as children of the panel, so Qt deletes them with
// it.
ChartPanel::ChartPanel(QWidget* parent)
    : QWidget(parent), xCombo(new QComboBox(this)), yList(new QListWidget(this)), kindCombo(new QComboBox(this)),
      aggregateCombo(new QComboBox(this)), binsSpin(new QSpinBox(this)), view(new QChartView(this)),
      captionLabel(new QLabel(this)), exportButton(ChartButton(this, "ChartExportButton")),
      copyButton(ChartButton(this, "ChartCopyButton")), printButton(ChartButton(this, "ChartPrintButton"))
{
    setObjectName(QStringLiteral("ChartPanel"));
    xCombo->setObjectName(QStringLiteral("ChartXCombo"));
    yList->setObjectName(QStringLiteral("ChartYList"));
    yList->setMaximumHeight(90);
    kindCombo->setObjectName(QStringLiteral("ChartKindCombo"));
    // Six empty entries whose index is cast to ChartKind by choices(); retranslate() names them in
    // that order: Line, Area, Scatter, Bar, Pie, Histogram.
    for (int i = 0; i < 6; ++i)
        kindCombo->addItem(QString());
    aggregateCombo->setObjectName(QStringLiteral("ChartAggregateCombo"));
    // Five entries whose index is cast to ChartAggregate; retranslate() names them Sum, Count,
    // Average, Minimum, Maximum.
    for (int i = 0; i < 5; ++i)
        aggregateCombo->addItem(QString());
    binsSpin->setObjectName(QStringLiteral("ChartBinsSpin"));
    binsSpin->setRange(1, 1000);
    binsSpin->setValue(20);
    view->setObjectName(QStringLiteral("ChartView"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(200, 150);
    captionLabel->setObjectName(QStringLiteral("ChartCaption"));
    captionLabel->setWordWrap(true);

    auto* form = new QFormLayout;
    form->setContentsMargins(4, 4, 4, 0);
    form->addRow(QStringLiteral("X"), xCombo);
    form->addRow(QStringLiteral("Y"), yList);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(kindCombo, 1);
    kindRow->addWidget(aggregateCombo, 1);
    kindRow->addWidget(binsSpin);
    form->addRow(QString(), kindRow);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 0);
    buttons->addWidget(captionLabel, 1);
    buttons->addWidget(exportButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(printButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);

    // Each scheduleRedraw() restarts this one-shot timer, so drawing happens only 150 ms after the
    // last change.
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(150);
    connect(&m_redraw, &QTimer::timeout, this, [this] { redraw(); });
    connect(xCombo, &QComboBox::currentIndexChanged, this, [this] { choicesChanged(); });
    connect(kindCombo, &QComboBox::currentIndexChanged, this, [this] { choicesChanged(); });
    connect(aggregateCombo, &QComboBox::currentIndexChanged, this, [this] { choicesChanged(); });
    connect(binsSpin, &QSpinBox::valueChanged, this, [this] { choicesChanged(); });
    connect(yList, &QListWidget::itemChanged, this, [this] { choicesChanged(); });
    connect(exportButton, &QToolButton::clicked, this, [this] {
        const QString path = askExportFile ? askExportFile() : QString();
        // An empty path (the dialog cancelled, or no hook) does nothing; only a failed write
        // warns.
        if (!path.isEmpty() && !exportTo(path))
            ShowWarning(OwnText("The chart could not be written to %1.", "无法将图表写入 %1。").arg(path));
    });
    connect(copyButton, &QToolButton::clicked, this, [this] { QGuiApplication::clipboard()->setImage(image()); });
    connect(printButton, &QToolButton::clicked, this, [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            printTo(&printer);
    });
    // The click handler reads this member when clicked, so a hook set after construction is the
    // one used.
    askExportFile = [this] {
        return QFileDialog::getSaveFileName(this, OwnText("Export the Chart", "导出图表"), QString(),
                                            OwnText("PNG image (*.png);;SVG drawing (*.svg)", "PNG 图像 (*.png);;SVG 图形 (*.svg)"));
    };
    retranslate();
    // Fills the fields and the empty state as for a panel that follows no window.
    follow(nullptr);
}

ChartPanel::~ChartPanel() = default;

void ChartPanel::retranslate()
{
    const QStringList kinds{OwnText("Line", "折线图"), OwnText("Area", "面积图"), OwnText("Scatter", "散点图"),
                            OwnText("Bar", "柱状图"), OwnText("Pie", "饼图"), OwnText("Histogram", "直方图")};
    for (int i = 0; i < kinds.size(); ++i)
        kindCombo->setItemText(i, kinds[i]);
    const QStringList aggregates{OwnText("Sum", "求和"), OwnText("Count", "计数"), OwnText("Average", "平均值"),
                                 OwnText("Minimum", "最小值"), OwnText("Maximum", "最大值")};
    for (int i = 0; i < aggregates.size(); ++i)
        aggregateCombo->setItemText(i, aggregates[i]);
    binsSpin->setPrefix(OwnText("Bins: ", "分组："));
    exportButton->setText(OwnText("Export…", "导出…"));
    copyButton->setText(OwnText("Copy", "复制"));
    printButton->setText(OwnText("Print…", "打印…"));
    // The caption is only rebuilt once data or a problem exists; the "open a result" text is reset
    // by the next draw().
    if (!m_data.series.empty() || !m_data.problem.isEmpty())
        captionLabel->setText(m_data.caption());
}

void ChartPanel::follow(ResultWindow* frame)
{
    // Following the same live window again does nothing; passing null always goes on, dropping all
    // connections.
    if (frame == m_frame && frame)
        return;
    // The old window's choices are saved before m_frame and the connections change.
    rememberChoices();
    for (const QMetaObject::Connection& c : m_watching)
        disconnect(c);
    m_watching.clear();
    m_frame = frame;
    if (frame) {
        ResultModel* model = frame->resultModel();
        // A reset or layout change can change the field list, so fields are refilled; row and data
        // changes only redraw.
        const auto refill = [this] {
            fillFields();
            scheduleRedraw();
        };
        m_watching << connect(model, &QAbstractItemModel::modelReset, this, refill);
        m_watching << connect(model, &QAbstractItemModel::layoutChanged, this, refill);
        m_watching << connect(model, &QAbstractItemModel::rowsInserted, this, [this] { scheduleRedraw(); });
        m_watching << connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleRedraw(); });
        m_watching << connect(model, &QAbstractItemModel::dataChanged, this, [this] { scheduleRedraw(); });
        if (QItemSelectionModel* selection = frame->grid()->selectionModel())
            m_watching << connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { scheduleRedraw(); });
        // (the window is no ResultWindow any more when this comes: it is dropped unread)
        m_watching << connect(frame, &QObject::destroyed, this, [this, frame] {
            // m_frame is cleared before follow(nullptr) so rememberChoices() there stores nothing
            // for the window being destroyed; m_filledFor is cleared so another window at the same
            // address is not taken for this one.
            m_kept.remove(frame);
            m_frame = nullptr;
            m_filledFor = nullptr;
            follow(nullptr);
        });
    }
    fillFields();
    scheduleRedraw();
}

void ChartPanel::fillFields()
{
    // A closed or absent result gives an empty name list.
    const Dataset* result = m_frame && m_frame->result().isOpen() ? &m_frame->result() : nullptr;
    QStringList names;
    if (result)
        names = result->fieldNames();
    // The same fields of the same window (rows fetched, filtered): the choices stay.
    if (m_filledFor == m_frame.data() && names == m_filledNames && !names.isEmpty())
        return;
    // Empty names never take the early return above, so an empty panel is always refilled.
    m_filledFor = m_frame.data();
    m_filledNames = names;
    m_filling = true;
    // Kept choices are used only when made over exactly these field names; a result with a column
    // added drops them.
    const Choices kept = m_kept.value(m_frame.data());
    ChartChoices chosen = kept.fields == names ? kept.choices : ChartChoices();
    // An X index outside the fields means no usable choice, and fresh ones are picked. With fields
    // (region, day, amount), where only region gives a category axis, X is day (1) and Y is amount
    // (2). With no date or number field, X falls back to 0 and Y stays empty.
    if (result && (chosen.xField < 0 || chosen.xField >= result->fieldCount())) {
        chosen = ChartChoices();
        // A first choice: the first date or number as X, the next number as Y.
        for (int f = 0; f < result->fieldCount() && chosen.xField < 0; ++f)
            if (AxisOfField(*result, f) != ChartAxis::Category)
                chosen.xField = f;
        for (int f = 0; f < result->fieldCount() && chosen.yFields.isEmpty(); ++f)
            if (f != chosen.xField && IsChartValueField(*result, f))
                chosen.yFields = {f};
        if (chosen.xField < 0)
            chosen.xField = 0;
    }
    // m_filling is set, so the signals fired by clearing and adding are ignored by
    // choicesChanged(); setChoices() then applies the choices with one change.
    xCombo->clear();
    xCombo->addItems(names);
    yList->clear();
    for (int f = 0; f < names.size(); ++f) {
        auto* item = new QListWidgetItem(names[f], yList);
        const bool numbers = IsChartValueField(*result, f);
        // Fields that IsChartValueField rejects stay listed but can't be checked as Y.
        item->setFlags(numbers ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    setChoices(chosen);
}

void ChartPanel::rememberChoices()
{
    // Only stores when the listed fields belong to the followed window, so a list filled for
    // another window is never saved under this one.
    if (m_frame && !m_filledNames.isEmpty() && m_filledFor == m_frame.data())
        m_kept.insert(m_frame.data(), {choices(), m_filledNames});
}

ChartChoices ChartPanel::choices() const
{
    ChartChoices s;
    // std::max turns an empty combo's -1 into the first kind; the aggregate below is handled the
    // same way.
    s.kind = ChartKind(std::max(0, kindCombo->currentIndex()));
    s.xField = xCombo->currentIndex();
    // Y fields are list rows, which equal field indexes because fillFields() adds one item per
    // field in order.
    for (int i = 0; i < yList->count(); ++i)
        if (yList->item(i)->checkState() == Qt::Checked)
            s.yFields << i;
    s.aggregate = ChartAggregate(std::max(0, aggregateCombo->currentIndex()));
    s.bins = binsSpin->value();
    return s;
}

void ChartPanel::setChoices(const ChartChoices& s)
{
    m_filling = true;
    kindCombo->setCurrentIndex(int(s.kind));
    // An index past the fields leaves X unset (-1) rather than out of range.
    xCombo->setCurrentIndex(s.xField < xCombo->count() ? s.xField : -1);
    for (int i = 0; i < yList->count(); ++i)
        yList->item(i)->setCheckState(s.yFields.contains(i) ? Qt::Checked : Qt::Unchecked);
    aggregateCombo->setCurrentIndex(int(s.aggregate));
    binsSpin->setValue(s.bins);
    m_filling = false;
    // The widget signals above were ignored, so this single call stores the choices and schedules
    // one redraw.
    choicesChanged();
}

void ChartPanel::choicesChanged()
{
    if (m_filling)
        return;
    const ChartKind kind = ChartKind(std::max(0, kindCombo->currentIndex()));
    // The aggregate only shows for Bar and Pie, the bin count only for Histogram.
    aggregateCombo->setVisible(kind == ChartKind::Bar || kind == ChartKind::Pie);
    binsSpin->setVisible(kind == ChartKind::Histogram);
    rememberChoices();
    scheduleRedraw();
}

void ChartPanel::scheduleRedraw()
{
    // A hidden panel never draws; showEvent() schedules the draw when it appears.
    if (isVisible())
        m_redraw.start();
}

void ChartPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleRedraw();
}

// Returns the selected grid rows, ascending and without repeats through std::set: ranges over rows
// 3–5 and 5–7 give 3, 4, 5, 6, 7. One row or none gives an empty list.
std::vector<qint64> ChartPanel::selectedRecords() const
{
    std::vector<qint64> records;
    if (!m_frame || !m_frame->grid()->selectionModel())
        return records;
    std::set<int> rows;
    for (const QItemSelectionRange& range : m_frame->grid()->selectionModel()->selection()) {
        if (range.bottom() - range.top() > 100000)
            continue;   // a whole column or the whole grid: nothing in particular is chosen
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.insert(r);
    }
    if (rows.size() <= 1)
        return records;   // the current cell alone is no selection
    records.assign(rows.begin(), rows.end());
    return records;
}

void ChartPanel::redraw()
{
    // Stopping the timer keeps a pending scheduled draw from repeating this one.
    m_redraw.stop();
    RunGuarded([this] { draw(); });
    emit redrawn();
}

void ChartPanel::showChart(QChart* chart)
{
    // The view gives the chart it held back to its owner: it goes.
    QChart* previous = view->chart();
    view->setChart(chart);
    delete previous;
}

void ChartPanel::draw()
{
    // Each draw builds a fresh chart, the empty states included, so showChart() always replaces
    // the last one.
    auto* chart = new QChart;
    chart->legend()->setVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    const Dataset* result = m_frame && m_frame->result().isOpen() ? &m_frame->result() : nullptr;
    if (!result) {
        m_data = ChartData();
        captionLabel->setText(OwnText("Open a result to chart it.", "打开一个结果以绘制图表。"));
        showChart(chart);
        return;
    }
    // The view size less 80 by 60 pixels, but at least 100 each way, tells BuildChartData how many
    // pixels to reduce to: a 400×300 view gives 320×240.
    const QSizeF plot = view->size() - QSize(80, 60);
    const ChartChoices s = choices();
    m_data = BuildChartData(*result, s, std::max(100, int(plot.width())), std::max(100, int(plot.height())), selectedRecords());
    captionLabel->setText(m_data.caption());
    // With a problem, the caption gives it and the chart stays empty.
    if (!m_data.problem.isEmpty()) {
        showChart(chart);
        return;
    }
    const bool timeAxis = m_data.xAxis == ChartAxis::Date || m_data.xAxis == ChartAxis::Timestamp
                          || m_data.xAxis == ChartAxis::Time;
    // A legend only where there is more than one series, or for a pie.
    chart->legend()->setVisible(m_data.series.size() > 1 || s.kind == ChartKind::Pie);
    if (s.kind == ChartKind::Pie) {
        auto* pie = new QPieSeries;
        for (qsizetype i = 0; i < m_data.categories.size(); ++i) {
            // A pie takes only the first series' y per category; negatives become 0. Slices of
            // selected categories are pulled out.
            QPieSlice* slice = pie->append(m_data.categories[i], std::max(0.0, m_data.series[0].points[std::size_t(i)].y));
            if (std::find(m_data.selectedCategories.begin(), m_data.selectedCategories.end(), int(i)) != m_data.selectedCategories.end())
                slice->setExploded(true);
        }
        chart->addSeries(pie);
        showChart(chart);
        return;
    }
    // Histograms are drawn as bars over their bin categories; each set marks the selected
    // categories with selectBars().
    if (s.kind == ChartKind::Bar || s.kind == ChartKind::Histogram) {
        auto* bars = new QBarSeries;
        for (const ChartSeries& series : m_data.series) {
            auto* set = new QBarSet(series.name);
            QList<qreal> values;
            for (const ChartPoint& p : series.points)
                values << p.y;
            set->append(values);
            set->setSelectedColor(QColor(0xd0, 0x40, 0x20));
            QList<int> chosen(m_data.selectedCategories.begin(), m_data.selectedCategories.end());
            set->selectBars(chosen);
            bars->append(set);
        }
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis;
        x->append(m_data.categories);
        chart->addAxis(x, Qt::AlignBottom);
        bars->attachAxis(x);
        auto* y = new QValueAxis;
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(y);
        showChart(chart);
        return;
    }
    double shift = 0;
    // Dates and timestamps all shift by the offset at the first point's time; time-of-day values
    // use the offset at epoch zero.
    if (timeAxis && m_data.xAxis != ChartAxis::Time && !m_data.series.empty() && !m_data.series[0].points.empty())
        shift = double(LocalShiftMs(m_data.series[0].points.front().x));
    if (m_data.xAxis == ChartAxis::Time)
        shift = double(LocalShiftMs(0));
    QAbstractAxis* x = nullptr;
    if (timeAxis) {
        auto* axis = new QDateTimeAxis;
        // The time of day only where the points span less than a few days.
        double span = 0;
        for (const ChartSeries& series : m_data.series)
            if (!series.points.empty())
                span = std::max(span, series.points.back().x - series.points.front().x);
        // Time shows HH:mm:ss; Date, or any span over 3 days (259200000 ms), shows the date only;
        // otherwise month, day, hour and minute.
        axis->setFormat(m_data.xAxis == ChartAxis::Time                             ? QStringLiteral("HH:mm:ss")
                        : m_data.xAxis == ChartAxis::Date || span > 3 * 86400000.0 ? QStringLiteral("yyyy-MM-dd")
                                                                                   : QStringLiteral("MM-dd HH:mm"));
        // About one tick per 110 pixels, kept between 2 and 10: a 500-pixel plot gives 4.
        axis->setTickCount(std::clamp(int(plot.width() / 110), 2, 10));
        x = axis;
    } else {
        x = new QValueAxis;
    }
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const ChartSeries& series : m_data.series) {
        QXYSeries* drawn = nullptr;
        if (s.kind == ChartKind::Scatter) {
            auto* scatter = new QScatterSeries;
            scatter->setMarkerSize(4);
            scatter->setPen(Qt::NoPen);
            drawn = scatter;
        } else {
            drawn = new QLineSeries;
        }
        drawn->setName(series.name);
        drawn->replace(Points(series.points, shift));
        if (s.kind == ChartKind::Area) {
            // The area takes the line series as its upper edge; only the area is added to the
            // chart.
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(drawn));
            area->setName(series.name);
            chart->addSeries(area);
            area->attachAxis(x);
            area->attachAxis(y);
        } else {
            chart->addSeries(drawn);
            drawn->attachAxis(x);
            drawn->attachAxis(y);
        }
        if (!series.selected.empty()) {
            // Selected points are drawn over the series as bigger marks, in their own named
            // series.
            auto* marks = new QScatterSeries;
            marks->setName(OwnText("%1 (selected)", "%1（选中）").arg(series.name));
            marks->setMarkerSize(8);
            marks->setColor(QColor(0xd0, 0x40, 0x20));
            marks->replace(Points(series.selected, shift));
            chart->addSeries(marks);
            marks->attachAxis(x);
            marks->attachAxis(y);
        }
    }
    showChart(chart);
}

QImage ChartPanel::image(QSize size) const
{
    // An invalid size, the default, means the view's size on screen.
    if (!size.isValid())
        size = view->size();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart is resized to the image for rendering, then given back the view's size and a zero
    // minimum, so the panel on screen is unchanged.
    view->chart()->setMinimumSize(QSizeF(size));
    view->chart()->resize(QSizeF(size));
    view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), view->chart()->rect());
    painter.end();
    view->chart()->resize(QSizeF(view->size()));
    view->chart()->setMinimumSize(QSizeF(0, 0));
    return image;
}

bool ChartPanel::exportTo(const QString& path)
{
    // Only an "svg" ending, in any case, gives SVG; any other ending, or none, is written as PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"svg") {
        QSvgGenerator svg;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        svg.setOutputDevice(&buffer);
        svg.setSize(view->size());
        svg.setViewBox(QRect(QPoint(0, 0), view->size()));
        svg.setTitle(captionLabel->text());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(view->size())), view->chart()->rect());
        painter.end();
        // The SVG is drawn into memory first; QSaveFile replaces the file only when every byte was
        // written and the commit succeeds.
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }
    // QImage::save returns false when the file can't be written.
    return image().save(path, "PNG");
}

void ChartPanel::printTo(QPrinter* printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // The page's paint area in printer pixels; the chart is fitted into it with its aspect ratio
    // kept.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    view->scene()->render(&painter, QRectF(QPointF(0, 0), page.size()), view->chart()->rect(), Qt::KeepAspectRatio);
    painter.end();
}
