/*
 * Keeps a second table view, m_view, over the same model and selection model, and lays it over the
 * left edge of this view's viewport. It shows only the first m_frozen columns, at this view's
 * widths. Resizes of this view's header sections are copied to it, and the two vertical scroll
 * bars drive each other, so rows stay aligned while sideways scrolling moves only the main view.
 * setModel and setFrozenColumns both end in syncColumns, which hides the overlay's other columns
 * and copies the look. layoutFrozen places the overlay after resizes and geometry updates.
 */
#include "workspace/FrozenTableView.h"

#include "workspace/GridCellDelegate.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

FrozenTableView::FrozenTableView(QWidget* parent) : QTableView(parent), m_view(new QTableView(this))
{
    m_view->setObjectName(QStringLiteral("FrozenColumns"));
    // One delegate, parented to this view, paints both views, so the two share its cache of text
    // widths.
    auto* cells = new GridCellDelegate(this);
    setItemDelegate(cells);
    m_view->setItemDelegate(cells);
    // The zero timeout runs prepare once the event loop is reached, after construction, using the
    // font set by then.
    QTimer::singleShot(0, this, [this, cells] { cells->prepare(font()); });
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->verticalHeader()->hide();
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 2px solid #7a8ba3; }"));
    m_view->hide();
    // Putting the main viewport under the overlay makes the overlay paint on top of the scrolled
    // cells.
    viewport()->stackUnder(m_view);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Only frozen columns concern the overlay. A width change also moves the overlay's right
        // edge, so it is placed again.
        if (column < m_frozen) {
            m_view->setColumnWidth(column, size);
            layoutFrozen();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_view->setRowHeight(row, size); });
    // Each bar sets the other. setValue emits valueChanged only when the value actually changes,
    // so the exchange stops after one round.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(), &QAbstractSlider::setValue);
}

void FrozenTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_view->setModel(model);
    // Sharing the selection model makes a selection in either view show in both. This must follow
    // m_view->setModel, which gives the overlay a selection model of its own.
    m_view->setSelectionModel(selectionModel());
    m_view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] { syncColumns(); });
    syncColumns();
}

void FrozenTableView::setFrozenColumns(int count)
{
    // A negative count becomes 0, which hides the overlay.
    m_frozen = std::max(0, count);
    syncColumns();
}

void FrozenTableView::syncColumns()
{
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // For example, with 2 frozen columns out of 5, columns 0 and 1 show at this view's widths
        // and columns 2 to 4 are hidden.
        m_view->setColumnHidden(c, c >= m_frozen);
        if (c < m_frozen)
            m_view->setColumnWidth(c, columnWidth(c));
    }
    // The overlay shows only when at least one column is frozen and the model has columns.
    m_view->setVisible(m_frozen > 0 && columns > 0);
    // Only what changed: setting a font, palette or style sheet restyles the view, which costs a
    // new result's first page milliseconds.
    if (m_view->font() != font())
        m_view->setFont(font());
    if (m_view->palette() != palette())
        m_view->setPalette(palette());
    m_view->setAlternatingRowColors(alternatingRowColors());
    if (m_view->horizontalHeader()->styleSheet() != horizontalHeader()->styleSheet())
        m_view->horizontalHeader()->setStyleSheet(horizontalHeader()->styleSheet());
    layoutFrozen();
}

void FrozenTableView::layoutFrozen()
{
    // A hidden overlay needs no geometry, which also covers the case of no frozen columns.
    if (!m_view->isVisible())
        return;
    int width = 0;
    // Sums the frozen columns' widths, bounded by the model's column count. For example, widths 80
    // and 120 give 200, and the 2 added below make room for the style sheet's right border.
    for (int c = 0; c < m_frozen && model() && c < model()->columnCount(); ++c)
        width += columnWidth(c);
    // Sits right of the vertical header, inside the frame, and is tall enough for its own header
    // plus the viewport.
    m_view->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width + 2,
                        viewport()->height() + horizontalHeader()->height());
}

void FrozenTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    layoutFrozen();
}

void FrozenTableView::updateGeometries()
{
    QTableView::updateGeometries();
    layoutFrozen();
}

QModelIndex FrozenTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Keep the current cell visible beside the frozen columns.
    if (m_frozen > 0 && action == MoveLeft && current.column() >= m_frozen) {
        int frozenWidth = 0;
        for (int c = 0; c < m_frozen; ++c)
            frozenWidth += columnWidth(c);
        const int x = visualRect(current).topLeft().x();
        if (x < frozenWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth);
    }
    return current;
}
