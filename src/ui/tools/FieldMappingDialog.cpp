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

TFieldMappingFRM::TFieldMappingFRM(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FieldMappingFRM"));
    setWindowTitle(QStringLiteral("字段映射关系"));
    resize(940, 564);
    QFont f(QStringLiteral("SimSun"));
    f.setPixelSize(12);
    setFont(f);

    StringGrid1 = Grid(1, 20, "StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2 = Grid(2, 20, "StringGrid2");
    Panel2 = SidePanel(this, QRect(8, 8, 194, 257), StringGrid1);
    Panel3 = SidePanel(this, QRect(312, 8, 365, 257), StringGrid2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel3->setObjectName(QStringLiteral("Panel3"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    StringGrid3 = Grid(6, 10, "StringGrid3");
    StringGrid4 = Grid(6, 10, "StringGrid4");
    for (QTableWidget* g : {StringGrid3, StringGrid4}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int c = 0; c < 6; ++c)
            g->setColumnWidth(c, 100);
        g->setStyleSheet(QStringLiteral("QTableWidget { background: #c0c0c0; }"));
    }
    PageControl1->addTab(StringGrid3, QStringLiteral("源字段"));
    PageControl1->addTab(StringGrid4, QStringLiteral("目标字段"));
    PageControl1->setCurrentIndex(1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button1 = new QPushButton(QStringLiteral("清除选定的映射"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(24, 8, 121, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { ClearSelectedLink(); });
    setWindowState(Qt::WindowMaximized);
}

QStringList TFieldMappingFRM::Column(const QTableWidget* grid, int column)
{
    QStringList cells{QString()};   // the header row holds nothing
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return cells;
}

void TFieldMappingFRM::FillFieldGrids(const TETLConnection& connection)
{
    const TETLMappings& m = connection.FieldMappings;
    StringGrid1->setRowCount(m.DirectCount());
    StringGrid2->setRowCount(m.DirectCount());
    for (int i = 0; i < m.DirectCount(); ++i) {
        const TETLField& e = m.DirectItem(i);
        StringGrid1->setItem(i, 0, new QTableWidgetItem(e.SourceField));
        StringGrid2->setItem(i, 1, new QTableWidgetItem(e.TargetField));
        StringGrid2->setItem(i, 0, new QTableWidgetItem(e.Expression));
    }
}

void TFieldMappingFRM::BuildFieldLinks(const TETLConnection& connection)
{
    m_links.build(connection.LinkMappings, Column(StringGrid1, 0), Column(StringGrid2, 1));
    update();
}

void TFieldMappingFRM::ClearSelectedLink()
{
    m_links.remove(StringGrid1->currentRow(), StringGrid2->currentRow());
    update();
}

void TFieldMappingFRM::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < m_links.count(); ++i) {
        const auto [a, b] = m_links.link(i);
        p.drawLine(FieldLinks::LinkLine(a, b));
    }
}

void TFieldMappingFRM::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Panel1->setGeometry(0, height() - 41, width(), 41);
    PageControl1->setGeometry(0, height() - 41 - 208, width(), 208);
    const int side = frameGeometry().height() - 208 - 41 - 100;
    Panel2->resize(Panel2->width(), std::max(60, side));
    Panel3->resize(Panel3->width(), std::max(60, side));
}

void ShowFieldMapping(const TETLConnection& connection, QWidget* parent)
{
    TFieldMappingFRM window(parent);
    window.FillFieldGrids(connection);
    window.BuildFieldLinks(connection);
    window.exec();
}
