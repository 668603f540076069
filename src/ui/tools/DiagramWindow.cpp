/*
 * Builds a window of a toolbar, a zoomable graphics view and a status label, and fills it when the
 * controller delivers the diagram it read. showDiagram makes a path item per foreign key and,
 * through placeBoxes, a DiagramBox per table, placed by the layered layout unless a position was
 * kept for that schema. Box moves call updateLines to redraw every key's path, and a finished drag
 * stores all positions. Every visible text is set by closures kept in m_texts and m_status, so
 * retranslate can set them again. Export and printing both work on drawnArea, the items' bounds
 * widened by 20.
 */
#include "tools/DiagramWindow.h"

#include "base/AppError.h"
#include "config/ConnectionSettings.h"
#include "diagram/DiagramController.h"
#include "diagram/DiagramSvg.h"
#include "diagram/LayeredLayout.h"
#include "lang/LanguageText.h"
#include "tools/DiagramPrinter.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Height of the name band and of each column line; painting, box sizing and the SVG geometry all
// use them, so the three stay aligned.
constexpr double kHeader = 22;
constexpr double kLine = 18;
}   // namespace

// A table's box: its name on a coloured band, a line per column; it can be dragged.
class DiagramBox : public QGraphicsItem {
public:
    // Keeps its own copy of the table. ItemSendsGeometryChanges is what makes itemChange receive
    // ItemPositionHasChanged, which keeps the lines attached. The tooltip is "schema.name", or
    // only the name when the schema is empty.
    DiagramBox(const DiagramTable& table, QSizeF size, DiagramWindow* window)
        : m_table(table), m_size(size), m_window(window)
    {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setToolTip(table.object.schema.isEmpty() ? table.object.name : table.object.schema + u'.' + table.object.name);
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = boundingRect();
        // A selected box gets a 2-pixel outline in another colour, so it stands out after
        // findTable.
        p->setPen(QPen(isSelected() ? QColor(0xc0, 0x40, 0x00) : QColor(0x30, 0x30, 0x30), isSelected() ? 2 : 1));
        p->setBrush(Qt::white);
        p->drawRect(r);
        // Inset by one pixel on the left and top so the band does not cover the outline there.
        p->fillRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 1, kHeader - 1), QColor(0xdd, 0xe6, 0xf4));
        QFont bold = p->font();
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(Qt::black);
        p->drawText(QRectF(6, 0, r.width() - 8, kHeader), Qt::AlignVCenter | Qt::AlignLeft, m_table.object.name);
        bold.setBold(false);
        p->setFont(bold);
        // Column i is drawn at y = kHeader + kLine × i: the third column (i = 2) starts at 22 + 36
        // = 58.
        for (std::size_t i = 0; i < m_table.columns.size(); ++i)
            p->drawText(QRectF(6, kHeader + kLine * double(i), r.width() - 8, kLine), Qt::AlignVCenter | Qt::AlignLeft,
                        DiagramColumnText(m_table.columns[i]));
    }
    [[nodiscard]] const QString& name() const { return m_table.object.name; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // The position at the press lets the release tell a drag from a plain click.
        m_pressedAt = pos();
        QGraphicsItem::mousePressEvent(event);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsItem::mouseReleaseEvent(event);
        // Positions are stored only when the box really moved, so clicking to select writes
        // nothing.
        if (m_window && pos() != m_pressedAt)
            m_window->rememberPositions();
    }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        // Sent for every step of a drag, so the key lines follow the box as it moves.
        if (change == ItemPositionHasChanged && m_window)
            m_window->updateLines();
        return QGraphicsItem::itemChange(change, value);
    }

private:
    DiagramTable m_table;
    QSizeF m_size;
    DiagramWindow* m_window;
    QPointF m_pressedAt;
};

namespace {
// Zooms with the wheel (Ctrl held) around the pointer.
class DiagramView : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;

protected:
    // Without Ctrl the wheel scrolls as usual. With Ctrl each step zooms in by 1.15 or out by
    // 1/1.15, anchored under the pointer so the point under it stays put.
    void wheelEvent(QWheelEvent* event) override
    {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            QGraphicsView::wheelEvent(event);
            return;
        }
        const double factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        setTransformationAnchor(AnchorUnderMouse);
        scale(factor, factor);
    }
};
}   // namespace

// Order matters here: statusLabel exists before the first say, m_texts is complete before
// retranslate runs, and diagramRead is connected before read is called, so the result reaches
// showDiagram.
DiagramWindow::DiagramWindow(const DiagramSource& source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(source), m_controller(new DiagramController(this)),
      m_scene(new QGraphicsScene(this))
{
    setObjectName(QStringLiteral("DiagramWindow"));
    resize(1100, 760);
    view = new DiagramView(m_scene, this);
    view->setObjectName(QStringLiteral("DiagramView"));
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setRenderHint(QPainter::Antialiasing);
    auto* bar = new QToolBar(this);
    // Registers a closure that sets the action's text from the two string literals, so retranslate
    // can set it again after a language switch.
    const auto add = [this, bar](const char* name, const char* english, const char* chinese, auto slot) {
        QAction* action = bar->addAction(QString(), this, slot);
        action->setObjectName(QLatin1String(name));
        m_texts.push_back([action, english, chinese] { action->setText(OwnText(english, chinese)); });
        return action;
    };
    add("DiagramFitAction", "Fit", "适合窗口", [this] { fitToWindow(); });
    add("DiagramZoomInAction", "Zoom In", "放大", [this] { view->scale(1.25, 1.25); });
    add("DiagramZoomOutAction", "Zoom Out", "缩小", [this] { view->scale(0.8, 0.8); });
    add("DiagramLayOutAction", "Lay Out Again", "重新布局", [this] { layOutAgain(); });
    bar->addSeparator();
    addReferencedAction = add("DiagramAddReferencedAction", "Add Referenced Tables", "加入被引用的表",
                              [this] { addNeighbours(true, false); });
    addReferencingAction = add("DiagramAddReferencingAction", "Add Referencing Tables", "加入引用它们的表",
                               [this] { addNeighbours(false, true); });
    // (every table is shown already when none was chosen)
    addReferencedAction->setVisible(!source.tables.isEmpty());
    addReferencingAction->setVisible(!source.tables.isEmpty());
    bar->addSeparator();
    add("DiagramExportAction", "Export…", "导出…", [this] { exportChosen(); });
    add("DiagramPrintAction", "Print…", "打印…", [this] { printChosen(); });
    // It has no effect when triggered; it only holds a checked state that printTo reads.
    fitToPageAction = add("DiagramFitToPageAction", "Fit to Page", "缩放到一页", [] {});
    fitToPageAction->setCheckable(true);
    fitToPageAction->setChecked(true);
    findEdit = new QLineEdit(this);
    findEdit->setObjectName(QStringLiteral("DiagramFindEdit"));
    findEdit->setMaximumWidth(240);
    bar->addWidget(findEdit);
    // Return in the find field selects and centres the first matching table.
    connect(findEdit, &QLineEdit::returnPressed, this, [this] { findTable(findEdit->text()); });
    m_texts.push_back([this] {
        setWindowTitle(OwnText("Diagram of %1", "%1 的关系图").arg(m_source.profile.name));
        fitToPageAction->setToolTip(OwnText("Print the diagram on one page; off: at its own size over several pages",
                                            "将关系图打印在一页上；关闭时按原尺寸打印在多页上"));
        findEdit->setPlaceholderText(OwnText("Find a table", "查找表"));
    });
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("DiagramStatusLabel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    layout->addWidget(statusLabel);
    // The default export question is a save dialog; whatever it returns is handed to exportTo
    // unless it is empty.
    askExportFile = [this] {
        return QFileDialog::getSaveFileName(this, OwnText("Export the Diagram", "导出关系图"), QString(),
                                            OwnText("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)",
                                                    "PNG 图像 (*.png);;SVG 图形 (*.svg);;PDF 文档 (*.pdf)"));
    };
    retranslate();
    say([this] { return OwnText("Reading the schema of %1…", "正在读取 %1 的结构…").arg(m_source.profile.name); });
    connect(m_controller, &DiagramController::diagramRead, this, &DiagramWindow::showDiagram);
    m_controller->read(source.profile, source.tables);
}

// The closure itself is kept, so retranslate can rebuild the same status in the other language.
void DiagramWindow::say(std::function<QString()> text)
{
    m_status = std::move(text);
    statusLabel->setText(m_status());
}

void DiagramWindow::retranslate()
{
    for (const std::function<void()>& text : m_texts)
        text();
    // retranslate runs in the constructor before any say, when m_status is still empty; this check
    // skips that case.
    if (m_status)
        statusLabel->setText(m_status());
}

DiagramWindow::~DiagramWindow() = default;

void DiagramWindow::showDiagram(const SchemaDiagram& diagram, const QString& error)
{
    // On error only the status changes; the scene and m_diagram keep what was shown before.
    if (!error.isEmpty()) {
        say([error] { return error; });
        return;
    }
    // clear deletes the items, so the pointer lists are emptied too; an empty m_boxes also tells
    // placeBoxes to create new boxes.
    m_scene->clear();
    m_boxes.clear();
    m_lines.clear();
    m_diagram = diagram;
    // One path per key, created empty and drawn later by updateLines; z = -1 puts the lines under
    // the boxes. The tooltip indexes tables by the edge's from and to.
    for (std::size_t k = 0; k < diagram.edges.size(); ++k) {
        auto* line = m_scene->addPath(QPainterPath(), QPen(QColor(0x40, 0x60, 0xa0), 1.4));
        line->setZValue(-1);
        const DiagramEdge& e = diagram.edges[k];
        line->setToolTip(QStringLiteral("%1 (%2) → %3 (%4)")
                             .arg(diagram.tables[std::size_t(e.from)].object.name, e.fromColumns.join(QStringLiteral(", ")),
                                  diagram.tables[std::size_t(e.to)].object.name, e.toColumns.join(QStringLiteral(", "))));
        m_lines.append(line);
    }
    placeBoxes(true);
    // Only the counts are captured, so the text can be rebuilt in either language; the no-keys
    // note appears only with zero keys and more than one table.
    say([tables = diagram.tables.size(), keys = diagram.edges.size()] {
        QString text = OwnText("%1 tables, %2 foreign keys.", "%1 个表，%2 个外键。").arg(tables).arg(keys);
        if (keys == 0 && tables > 1)
            text += u' ' + OwnText("The database reports no foreign keys: the tables are shown without lines.",
                                   "数据库没有报告外键：只显示表，没有连线。");
        return text;
    });
    fitToWindow();
    // Set only once boxes and lines exist; the toolbar handlers check it before they act.
    m_ready = true;
    emit ready();
}

// Each box is as wide as its widest text (bold name or plain column text) rounded up plus 16, and
// kHeader + kLine × columns + 4 high: 3 columns give 22 + 54 + 4 = 80.
void DiagramWindow::placeBoxes(bool useKeptPositions)
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF plain(font()), strong(bold);
    std::vector<QSizeF> sizes;
    for (const DiagramTable& t : m_diagram.tables) {
        double width = strong.horizontalAdvance(t.object.name);
        for (const DiagramColumn& c : t.columns)
            width = std::max(width, plain.horizontalAdvance(DiagramColumnText(c)));
        sizes.emplace_back(std::ceil(width) + 16, kHeader + kLine * double(t.columns.size()) + 4);
    }
    std::vector<LayoutEdge> edges;
    for (const DiagramEdge& e : m_diagram.edges)
        edges.push_back({e.from, e.to});
    const LayeredLayoutResult placed = LayOut(sizes, edges);
    // Boxes the user placed before go where they were left (kept per schema).
    QHash<QString, QHash<QString, QPointF>> kept;
    // Kept positions are read once per schema, and only when the profile has a name; without one,
    // or with useKeptPositions false, kept stays empty and every box takes the layout's position.
    if (useKeptPositions && !m_source.profile.name.isEmpty())
        for (const DiagramTable& t : m_diagram.tables)
            if (!kept.contains(t.object.schema))
                kept.insert(t.object.schema, DiagramPositions(m_source.profile.type, m_source.profile.name, t.object.schema));
    // Boxes are created only after showDiagram emptied m_boxes; otherwise the existing ones are
    // moved, which depends on m_boxes matching m_diagram.tables index for index.
    const bool fresh = m_boxes.isEmpty();
    for (std::size_t i = 0; i < m_diagram.tables.size(); ++i) {
        if (fresh) {
            auto* box = new DiagramBox(m_diagram.tables[i], sizes[i], this);
            m_scene->addItem(box);
            m_boxes.append(box);
        }
        const DiagramTable& t = m_diagram.tables[i];
        const QHash<QString, QPointF> schemaPlaces = kept.value(t.object.schema);
        // A kept position for this table wins; otherwise the position the layout gave index i.
        m_boxes[qsizetype(i)]->setPos(schemaPlaces.value(t.object.name, placed.positions[i]));
    }
    // Draws every line even when no box's position actually changed, since itemChange fires only
    // on a change.
    updateLines();
}

// Groups the positions by schema and stores one map per schema; box i is matched to table i. A
// failed store shows in the status instead of throwing.
void DiagramWindow::rememberPositions()
{
    // Without a profile name there is nowhere to keep them, the same case in which placeBoxes
    // reads none.
    if (m_source.profile.name.isEmpty())
        return;
    QHash<QString, QHash<QString, QPointF>> bySchema;
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const SchemaObject& t = m_diagram.tables[std::size_t(i)].object;
        bySchema[t.schema].insert(t.name, m_boxes[i]->pos());
    }
    try {
        for (auto it = bySchema.cbegin(); it != bySchema.cend(); ++it)
            StoreDiagramPositions(m_source.profile.type, m_source.profile.name, it.key(), it.value());
    } catch (const AppError& e) {
        say([why = e.message()] { return OwnText("Where the tables were placed could not be kept: %1", "无法保存表的位置：%1").arg(why); });
    }
}

// Ignores the kept places, then stores the new layout in their stead, so the next diagram of these
// tables opens with it.
void DiagramWindow::layOutAgain()
{
    if (!m_ready)
        return;
    placeBoxes(false);
    rememberPositions();
    fitToWindow();
}

// Sends the tables now shown and clears m_ready until showDiagram receives the new diagram, so
// actions and repeated clicks do nothing meanwhile.
void DiagramWindow::addNeighbours(bool referenced, bool referencing)
{
    if (!m_ready)
        return;
    QList<SchemaObject> shown;
    for (const DiagramTable& t : m_diagram.tables)
        shown.append(t.object);
    m_ready = false;
    say([this] { return OwnText("Reading the schema of %1…", "正在读取 %1 的结构…").arg(m_source.profile.name); });
    m_controller->readWithNeighbours(shown, referenced, referencing);
}

// The 20-unit margin keeps lines and outlines at the edge from being cut off.
QRectF DiagramWindow::drawnArea() const
{
    return m_scene->itemsBoundingRect().adjusted(-20, -20, 20, 20);
}

int DiagramWindow::printTo(QPrinter* printer)
{
    // Clears the selection so a highlighted outline does not appear on paper.
    m_scene->clearSelection();
    return PrintDiagramScene(printer, m_scene, drawnArea(), fitToPageAction->isChecked());
}

void DiagramWindow::printChosen()
{
    if (!m_ready)
        return;
    // The preview asks for the pages through paintRequested each time it needs them, and each time
    // printTo draws again.
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printTo(target); });
    preview.exec();
}

// Box creation moves boxes before m_boxes and m_lines match the diagram; the count check makes
// those calls do nothing.
void DiagramWindow::updateLines()
{
    if (m_lines.size() != qsizetype(m_diagram.edges.size()) || m_boxes.size() != qsizetype(m_diagram.tables.size()))
        return;
    for (std::size_t k = 0; k < m_diagram.edges.size(); ++k) {
        const DiagramEdge& e = m_diagram.edges[k];
        const QRectF from = m_boxes[e.from]->sceneBoundingRect(), to = m_boxes[e.to]->sceneBoundingRect();
        // The path relies on having at least two points, as the arrowhead uses the last two.
        const std::vector<QPointF> points = DiagramEdgePath(from, to, e.from == e.to);
        QPainterPath path(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        // An arrowhead at the referenced end.
        const QPointF tip = points.back(), before = points[points.size() - 2];
        const QLineF back(tip, before);
        // Each wing is 8 units long, or the whole last segment when it is shorter: a 40-unit
        // segment gives t = 0.2, a 5-unit one t = 1. max(1, …) keeps a zero-length segment from
        // dividing by zero.
        QLineF wing(tip, back.pointAt(std::min(1.0, 8.0 / std::max(1.0, back.length()))));
        // The two wings are the backward direction turned 25 degrees each way about the tip.
        wing.setAngle(back.angle() + 25);
        path.moveTo(tip);
        path.lineTo(wing.p2());
        wing.setAngle(back.angle() - 25);
        path.moveTo(tip);
        path.lineTo(wing.p2());
        m_lines[qsizetype(k)]->setPath(path);
    }
}

// The same boxes in table order, as plain graphics items.
QList<QGraphicsItem*> DiagramWindow::boxes() const
{
    QList<QGraphicsItem*> items;
    for (DiagramBox* box : m_boxes)
        items.append(box);
    return items;
}

// Uses the same 20-unit margin as drawnArea; an empty scene leaves the view as it is.
void DiagramWindow::fitToWindow()
{
    const QRectF all = m_scene->itemsBoundingRect().adjusted(-20, -20, 20, 20);
    if (!all.isEmpty())
        view->fitInView(all, Qt::KeepAspectRatio);
}

// Case-insensitive substring match on the table name, first box in table order. Empty text matches
// nothing and returns false, but still clears the selection.
bool DiagramWindow::findTable(const QString& text)
{
    m_scene->clearSelection();
    for (DiagramBox* box : m_boxes)
        if (!text.isEmpty() && box->name().contains(text, Qt::CaseInsensitive)) {
            box->setSelected(true);
            view->centerOn(box);
            return true;
        }
    return false;
}

void DiagramWindow::exportChosen()
{
    // A cancelled dialog gives an empty path and nothing happens; only a failed write is reported.
    const QString path = askExportFile ? askExportFile() : QString();
    if (!path.isEmpty() && !exportTo(path))
        say([path] { return OwnText("The diagram could not be written to %1.", "无法将关系图写入 %1。").arg(path); });
}

bool DiagramWindow::exportTo(const QString& path)
{
    const QRectF all = drawnArea();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // SVG is drawn from the diagram and the boxes' scene rectangles, not by rendering the scene.
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    if (suffix == u"svg") {
        DiagramGeometry geometry;
        geometry.headerHeight = kHeader;
        geometry.lineHeight = kLine;
        for (const DiagramBox* box : m_boxes)
            geometry.boxes.push_back(box->sceneBoundingRect());
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(DiagramSvg(m_diagram, geometry)) >= 0 && file.commit();
    }
    m_scene->clearSelection();
    if (suffix == u"pdf") {
        QPdfWriter writer(path);
        // The page, in points, is the area's size plus 40 and has no margins; the null target
        // rectangle makes render fill the whole page.
        writer.setPageSize(QPageSize(all.size().toSize() + QSize(40, 40), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        if (!painter.isActive())
            return false;
        m_scene->render(&painter, QRectF(), all);
        return painter.end();
    }
    // Any ending other than svg or pdf is written as PNG. The scale is 2 unless the longer side
    // would pass 16000 pixels: an area 10000 wide gives 1.6, so 16000 pixels.
    const double scale = std::min(2.0, 16000.0 / std::max(all.width(), all.height()));
    QImage image((all.size() * scale).toSize(), QImage::Format_ARGB32);
    // A new QImage's pixels are undefined, so it is painted white before the scene is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_scene->render(&painter, QRectF(), all);
    painter.end();
    return image.save(path, "PNG");
}
