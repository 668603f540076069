/*
 * Builds the ETL panel: a toolbar of three buttons, the state tree beside two stacked report
 * lists, and tabs for progress, log, properties and an empty fourth page, arranged in nested
 * splitters. Report makes the read-only multi-column lists used for tasks, links, log and
 * properties. The first button opens a small modal editor of movable table boxes; the third shows
 * the field-mapping dialog on a demonstration transfer.
 */
#include "tools/EtlPanel.h"

#include "common/ImageList.h"
#include "tools/EtlObjects.h"
#include "tools/FieldMappingDialog.h"

#include <QAction>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Columns are title and width pairs, with titles read as UTF-8. The list is flat, allows extended
// selection and no editing; gridLines draws cell borders through a style sheet.
QTreeWidget* Report(const char* name, const QList<std::pair<const char*, int>>& columns, bool gridLines)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const auto& [title, width] : columns)
        titles << QString::fromUtf8(title);
    list->setHeaderLabels(titles);
    // Widths are set after the header labels, which create the columns.
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, columns[c].second);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    if (gridLines)
        list->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
    return list;
}

// A small diagram editor: tables as movable boxes on a canvas.
void ShowDiagramEditor(QWidget* parent)
{
    // exec blocks until the dialog closes, so count, captured by reference, outlives every click;
    // the scene and view belong to the dialog and go with it.
    QDialog editor(parent);
    editor.setWindowTitle(QStringLiteral("数据库建模工具"));
    editor.resize(800, 560);
    auto* scene = new QGraphicsScene(&editor);
    auto* view = new QGraphicsView(scene, &editor);
    view->setRenderHint(QPainter::Antialiasing);
    auto* add = new QPushButton(QStringLiteral("新建表"), &editor);
    int count = 0;
    QObject::connect(add, &QPushButton::clicked, &editor, [scene, &count] {
        auto* box = scene->addRect(0, 0, 140, 80, QPen(QColor(40, 52, 72)), QBrush(QColor(230, 238, 250)));
        box->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
        // New boxes step 30 units diagonally and wrap every ten: the eleventh (count 10) lands at
        // 30,30 like the first.
        box->setPos(30 + 30 * (count % 10), 30 + 30 * (count % 10));
        // count is raised after the position is used, so the first box is Table1 at 30,30.
        auto* title = scene->addSimpleText(QStringLiteral("Table%1").arg(++count));
        // Parented to the box, so the title moves with it when dragged.
        title->setParentItem(box);
        title->setPos(8, 6);
    });
    auto* layout = new QVBoxLayout(&editor);
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addWidget(view, 1);
    editor.exec();
}
}   // namespace

EtlPanel::EtlPanel(QWidget* parent)
    : QWidget(parent), toolBar(new QToolBar(this)), stateTree(new QTreeWidget), infoTabs(new QTabWidget)
{
    setObjectName(QStringLiteral("ETLFrame"));
    toolBar->setObjectName(QStringLiteral("ToolBar2"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(16, 16));
    // widgetForAction returns the tool button the toolbar made for the action, which gets the
    // object name and height; the handler runs on the action's triggered signal.
    const auto button = [&](const char* name, const char* caption, int image, void (EtlPanel::*handler)()) {
        QAction* a = toolBar->addAction(SharedImage(image), QString::fromUtf8(caption));
        auto* b = qobject_cast<QToolButton*>(toolBar->widgetForAction(a));
        b->setObjectName(QLatin1String(name));
        b->setFixedHeight(35);
        connect(a, &QAction::triggered, this, handler);
        return b;
    };
    newButton = button("ToolButton1", "新建", 13, &EtlPanel::newDiagram);
    editButton = button("ToolButton2", "修改", 18, &EtlPanel::editTask);
    deleteButton = button("ToolButton3", "删除", 4, &EtlPanel::showMappingDemo);
    toolBar->addSeparator();

    stateTree->setObjectName(QStringLiteral("ETLTreeView"));
    stateTree->setHeaderHidden(true);
    stateTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stateTree->setFixedWidth(153);
    taskList = Report("ListView2", {{"任务名称", 170}, {"创建时间", 150}, {"开始时间", 150}, {"用时", 100},
                                     {"运行方式", 100}, {"保存路径", 200}}, true);
    linkList = Report("ListView1", {{"数据链名称", 100}, {"开始时间", 120}, {"结束时间", 120}, {"记录数", 100},
                                     {"速度(记录/秒)", 100}, {"增加", 60}, {"更新", 60}, {"删除", 60}, {"出错", 60},
                                     {"前置数据链", 100}}, true);
    logList = Report("ListView4", {{"日期", 100}, {"时间", 100}, {"事件信息", 800}}, false);
    propertyList = Report("ListView3", {{"属性", 200}, {"值", 200}}, true);
    // The property rows start with their names and empty values.
    for (const char* name : {"目标数据库名", "源数据库名", "错误数据记录数", "源记录数"})
        new QTreeWidgetItem(propertyList, {QString::fromUtf8(name), QString()});

    auto* progress = new QWidget;
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->setSpacing(1);
    progressLayout->setContentsMargins(2, 2, 2, 2);
    for (const char* text : {"  任务：", "  已增加：", "  已更新：", "  已删除：", "  进度：", "  错误："}) {
        auto* panel = new QLabel(QString::fromUtf8(text));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        progressLayout->addWidget(panel);
    }
    infoTabs->setObjectName(QStringLiteral("PageControl1"));
    infoTabs->setDocumentMode(true);
    infoTabs->addTab(progress, QStringLiteral("进度"));
    infoTabs->addTab(logList, QStringLiteral("日志"));
    infoTabs->addTab(propertyList, QStringLiteral("属性"));
    infoTabs->addTab(new QWidget, QStringLiteral("错误数据"));
    // Opens on the fourth, empty tab.
    infoTabs->setCurrentIndex(3);
    infoTabs->setMinimumHeight(122);

    auto* lists = new QSplitter(Qt::Vertical);
    lists->addWidget(taskList);
    lists->addWidget(linkList);
    lists->setSizes({233, 300});
    auto* body = new QSplitter(Qt::Horizontal);
    body->addWidget(stateTree);
    body->addWidget(lists);
    // Stretch factors give extra width to the lists and extra height to the upper part, not to the
    // tree or the tabs.
    body->setStretchFactor(1, 1);
    auto* all = new QSplitter(Qt::Vertical);
    all->addWidget(body);
    all->addWidget(infoTabs);
    all->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(all, 1);
}

void EtlPanel::fillEtlStateTree()
{
    // Updates stay off while rebuilding, and clear makes a repeated call rebuild the tree instead
    // of adding a second copy.
    stateTree->setUpdatesEnabled(false);
    stateTree->clear();
    auto* top = new QTreeWidgetItem(stateTree, {QStringLiteral("工作状态")});
    top->setIcon(0, SharedImage(7));
    const std::pair<const char*, int> states[] = {{"运行", 8}, {"等待", 6}, {"完成", 18}, {"停止", 23}, {"错误", 4}};
    for (const auto& [name, image] : states)
        (new QTreeWidgetItem(top, {QString::fromUtf8(name)}))->setIcon(0, SharedImage(image));
    stateTree->expandAll();
    stateTree->setUpdatesEnabled(true);
}

void EtlPanel::newDiagram()
{
    ShowDiagramEditor(window());
}

void EtlPanel::editTask() {}

void EtlPanel::showMappingDemo()
{
    // The unique_ptr keeps the demonstration transfer alive while the dialog uses it and frees it
    // when this returns.
    const std::unique_ptr<EtlTransfer> connection = DemonstrationConnection();
    ShowFieldMapping(*connection, window());
}
