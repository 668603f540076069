#include "main/MainPanels.h"

#include "main/MainCommands.h"
#include "main/VerticalTab.h"
#include "main/WelcomePage.h"
#include "explorer/ExplorerPanel.h"
#include "tools/EtlFrame.h"
#include "workspace/BlobTool.h"
#include "workspace/FieldListPanel.h"
#include "workspace/SqlEditor.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QDockWidget* NewPanel(const char* name, const char* caption, QWidget* content, QMainWindow* owner)
{
    auto* dock = new QDockWidget(QString::fromUtf8(caption), owner);
    dock->setObjectName(QLatin1String(name));
    dock->setWidget(content);
    return dock;
}

// A tab container: a docking area of its own whose panels are shown as tabs.
QMainWindow* NewTabContainer(const char* name, QWidget* parent)
{
    auto* site = new QMainWindow(parent);
    site->setObjectName(QLatin1String(name));
    site->setWindowFlags(Qt::Widget);
    site->setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    site->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    site->setDocumentMode(true);
    return site;
}
}   // namespace

void MainPanels::ShowPanel(QDockWidget* panel)
{
    panel->show();
    panel->raise();
    if (QWidget* w = panel->widget())
        w->setFocus();
}

QList<QDockWidget*> MainPanels::workspacePages() const
{
    QList<QDockWidget*> pages;
    for (QDockWidget* d : dxTabContainerDockSite2->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (dxTabContainerDockSite2->dockWidgetArea(d) != Qt::NoDockWidgetArea)
            pages << d;
    return pages;
}

MainPanels BuildMainPanels(QMainWindow* window, const MainCommands& commands)
{
    MainPanels p;
    window->setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    window->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    window->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    // Left: the database explorer, full height.
    p.explorer = new ExplorerPanel(commands);
    p.dxDockPanel1 = NewPanel("dxDockPanel1", "数据库资源管理器", p.explorer, window);
    window->addDockWidget(Qt::LeftDockWidgetArea, p.dxDockPanel1);

    // Middle: the workspace; it cannot float.
    p.dxTabContainerDockSite2 = NewTabContainer("dxTabContainerDockSite2", window);
    window->setCentralWidget(p.dxTabContainerDockSite2);
    QMainWindow* work = p.dxTabContainerDockSite2;
    p.WebBrowser1 = new WelcomeBrowser;
    p.dxDockPanel4 = NewPanel("dxDockPanel4", "欢迎", p.WebBrowser1, work);
    p.dxDockPanel5 = NewPanel("dxDockPanel5", "帮助", new QWidget, work);
    p.etlFrame = new TETLFrame;
    p.ETL1 = NewPanel("ETL1", "ETL 工具", p.etlFrame, work);
    for (QDockWidget* d : {p.dxDockPanel4, p.dxDockPanel5, p.ETL1}) {
        d->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        work->addDockWidget(Qt::TopDockWidgetArea, d);
    }
    work->tabifyDockWidget(p.dxDockPanel4, p.dxDockPanel5);
    work->tabifyDockWidget(p.dxDockPanel4, p.ETL1);
    p.dxDockPanel5->hide();
    p.ETL1->hide();
    p.dxDockPanel4->raise();

    // Below: the lower tab container with the SQL input, the SQL output and the BLOB tool.
    QMainWindow* lower = NewTabContainer("LowerTabSite", window);
    p.dxTabContainerDockSite1 = new QDockWidget(window);
    p.dxTabContainerDockSite1->setObjectName(QStringLiteral("dxTabContainerDockSite1"));
    p.dxTabContainerDockSite1->setTitleBarWidget(new QWidget(p.dxTabContainerDockSite1));
    p.dxTabContainerDockSite1->setFeatures(QDockWidget::DockWidgetMovable);
    p.dxTabContainerDockSite1->setWidget(lower);
    window->addDockWidget(Qt::BottomDockWidgetArea, p.dxTabContainerDockSite1);
    p.SynEdit1 = CreateSqlEditor(QStringLiteral("SynEdit1"), false, nullptr);
    p.SynEdit2 = CreateSqlEditor(QStringLiteral("SynEdit2"), true, nullptr);
    p.blobTool = new BlobTool;
    p.dxDockPanel3 = NewPanel("dxDockPanel3", "输入SQL信息", p.SynEdit1, lower);
    p.dxDockPanel2 = NewPanel("dxDockPanel2", "输出SQL命令", p.SynEdit2, lower);
    p.dxDockPanel8 = NewPanel("dxDockPanel8", "BLOB Tool", p.blobTool, lower);
    for (QDockWidget* d : {p.dxDockPanel3, p.dxDockPanel2, p.dxDockPanel8})
        lower->addDockWidget(Qt::TopDockWidgetArea, d);
    lower->tabifyDockWidget(p.dxDockPanel3, p.dxDockPanel2);
    lower->tabifyDockWidget(p.dxDockPanel3, p.dxDockPanel8);
    p.dxDockPanel3->raise();
    window->resizeDocks({p.dxTabContainerDockSite1}, {115}, Qt::Vertical);
    window->resizeDocks({p.dxDockPanel1}, {202}, Qt::Horizontal);

    // Right edge: the history and field-list panels, hidden until asked for.
    p.TreeView2 = new QTreeWidget;
    p.TreeView2->setObjectName(QStringLiteral("TreeView2"));
    p.TreeView2->setHeaderHidden(true);
    p.dxDockPanel6 = NewPanel("dxDockPanel6", "SQL文件管理器", p.TreeView2, window);
    p.fieldPanel = new FieldListPanel;
    p.CheckListBox1 = p.fieldPanel->CheckListBox1;
    p.dxDockPanel7 = NewPanel("dxDockPanel7", "字段浏览及数据过滤", p.fieldPanel, window);
    for (QDockWidget* d : {p.dxDockPanel6, p.dxDockPanel7}) {
        window->addDockWidget(Qt::RightDockWidgetArea, d);
        d->hide();
    }
    window->tabifyDockWidget(p.dxDockPanel6, p.dxDockPanel7);

    // The auto-hide strip: one tab per right-edge panel; a click slides it in or out.
    p.autoHideStrip = new QToolBar(window);
    p.autoHideStrip->setObjectName(QStringLiteral("AutoHideStrip"));
    p.autoHideStrip->setMovable(false);
    p.autoHideStrip->setFloatable(false);
    p.autoHideStrip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window->addToolBar(Qt::RightToolBarArea, p.autoHideStrip);
    for (QDockWidget* d : {p.dxDockPanel6, p.dxDockPanel7}) {
        auto* tab = new VerticalTab(p.autoHideStrip);
        tab->setObjectName(d->objectName() + QStringLiteral("Tab"));
        tab->setText(d->windowTitle());
        p.autoHideStrip->addWidget(tab);
        QObject::connect(tab, &QToolButton::clicked, d, [d] {
            if (d->isVisible())
                d->hide();
            else
                MainPanels::ShowPanel(d);
        });
        QObject::connect(d, &QDockWidget::windowTitleChanged, tab, &QToolButton::setText);
    }
    return p;
}
