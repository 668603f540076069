/*
 * Shows a transfer's direct field mappings in two grids, with source names on the left and
 * expression plus target name on the right, and draws the links between them as lines on the
 * dialog. ShowFieldMapping follows a fixed order: construct, fillFieldGrids, buildFieldLinks, then
 * exec. Building the links reads the grids, so they must be filled first. The clear button removes
 * the link between the two selected rows from m_links and repaints, and nothing is written back to
 * the transfer.
 */
#include "tools/FieldMappingDialog.h"

#include "tools/EtlObjects.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Wraps a grid in a grey panel with a 41-pixel caption above it. The layout reparents the grid
// into the panel, so Grid can create it without a parent, and the stretch of 1 gives the grid
// whatever height resizeEvent leaves.
QWidget* SidePanel(QWidget* parent, const QRect& geometry, QTableWidget* grid)
{
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    panel->setPalette(p);
    auto* caption = new QLabel(QStringLiteral("cw_ItemInfo"), panel);
    caption->setFixedHeight(41);
    caption->setContentsMargins(8, 0, 0, 0);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(grid, 1);
    return panel;
}

// Builds a single-selection, whole-row table with hidden row numbers, 19-pixel rows and header,
// 170-pixel columns and one blank header label per column.
QTableWidget* Grid(int columns, int rows, const char* name)
{
    auto* grid = new QTableWidget(rows, columns);
    grid->setObjectName(QLatin1String(name));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(19);
    grid->horizontalHeader()->setFixedHeight(19);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, 170);
    grid->setHorizontalHeaderLabels(QStringList(columns, QString()));
    return grid;
}
}   // namespace

FieldMappingDialog::FieldMappingDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FieldMappingFRM"));
    setWindowTitle(QStringLiteral("字段映射关系"));
    resize(940, 564);
    QFont f(QStringLiteral("SimSun"));
    f.setPixelSize(12);
    setFont(f);

    // Only the source grid is read-only; in the target grid column 0 holds the expression and
    // column 1 the target field.
    sourceGrid = Grid(1, 20, "StringGrid1");
    sourceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    targetGrid = Grid(2, 20, "StringGrid2");
    sourcePanel = SidePanel(this, QRect(8, 8, 194, 257), sourceGrid);
    targetPanel = SidePanel(this, QRect(312, 8, 365, 257), targetGrid);
    sourcePanel->setObjectName(QStringLiteral("Panel2"));
    targetPanel->setObjectName(QStringLiteral("Panel3"));

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    sourceDetailGrid = Grid(6, 10, "StringGrid3");
    targetDetailGrid = Grid(6, 10, "StringGrid4");
    for (QTableWidget* g : {sourceDetailGrid, targetDetailGrid}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int c = 0; c < 6; ++c)
            g->setColumnWidth(c, 100);
        g->setStyleSheet(QStringLiteral("QTableWidget { background: #c0c0c0; }"));
    }
    tabs->addTab(sourceDetailGrid, QStringLiteral("源字段"));
    tabs->addTab(targetDetailGrid, QStringLiteral("目标字段"));
    tabs->setCurrentIndex(1);
    buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("Panel1"));
    clearLinkButton = new QPushButton(QStringLiteral("清除选定的映射"), buttonPanel);
    clearLinkButton->setObjectName(QStringLiteral("Button1"));
    clearLinkButton->setGeometry(24, 8, 121, 25);
    connect(clearLinkButton, &QPushButton::clicked, this, [this] { clearSelectedLink(); });
    setWindowState(Qt::WindowMaximized);
}

// Entry 0 stands for the header row, so entry r + 1 belongs to grid row r; a grid with 3 rows
// gives 4 entries, and rows without an item give empty strings.
QStringList FieldMappingDialog::Column(const QTableWidget* grid, int column)
{
    QStringList cells{QString()};   // the header row holds nothing
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return cells;
}

// Row i of both grids describes the same mapping; zero mappings leave both grids empty.
void FieldMappingDialog::fillFieldGrids(const EtlTransfer& connection)
{
    const EtlMappingList& m = connection.FieldMappings;
    sourceGrid->setRowCount(m.DirectCount());
    targetGrid->setRowCount(m.DirectCount());
    for (int i = 0; i < m.DirectCount(); ++i) {
        const EtlFieldMapping& e = m.DirectItem(i);
        sourceGrid->setItem(i, 0, new QTableWidgetItem(e.SourceField));
        targetGrid->setItem(i, 1, new QTableWidgetItem(e.TargetField));
        targetGrid->setItem(i, 0, new QTableWidgetItem(e.Expression));
    }
}

void FieldMappingDialog::buildFieldLinks(const EtlTransfer& connection)
{
    // Passes the target names from column 1, not the expressions, then repaints so paintEvent
    // draws the new lines.
    m_links.build(connection.LinkMappings, Column(sourceGrid, 0), Column(targetGrid, 1));
    update();
}

void FieldMappingDialog::clearSelectedLink()
{
    // currentRow is -1 in a grid with no current row; the pair goes to m_links as is.
    m_links.remove(sourceGrid->currentRow(), targetGrid->currentRow());
    update();
}

// Painting on the dialog itself, after the base class, means a line shows only where no child
// widget covers it, such as the strip between the side panels.
void FieldMappingDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < m_links.count(); ++i) {
        const auto [a, b] = m_links.link(i);
        p.drawLine(FieldLinks::LinkLine(a, b));
    }
}

void FieldMappingDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    buttonPanel->setGeometry(0, height() - 41, width(), 41);
    tabs->setGeometry(0, height() - 41 - 208, width(), 208);
    // A 700-pixel frame gives 700 - 208 - 41 - 100 = 351; a 380-pixel frame gives 31, which is
    // raised to 60.
    const int side = frameGeometry().height() - 208 - 41 - 100;
    sourcePanel->resize(sourcePanel->width(), std::max(60, side));
    targetPanel->resize(targetPanel->width(), std::max(60, side));
}

void ShowFieldMapping(const EtlTransfer& connection, QWidget* parent)
{
    FieldMappingDialog window(parent);
    window.fillFieldGrids(connection);
    window.buildFieldLinks(connection);
    window.exec();
}
