/*
 * Lays out the main window's docks. The explorer sits on the left at full height, a workspace tab
 * site is the central widget, a lower dock holds a second tab site with the SQL input, SQL output
 * and BLOB panels, and the history and field-list panels wait hidden on the right, toggled by
 * vertical tabs on an auto-hide strip. Each tab site is a QMainWindow used as a plain widget, so
 * it has dock areas and a saveState of its own. The widgets that menus, language and layout code
 * need later are returned in MainPanels.
 */
#include "main/MainPanels.h"

#include "common/MainCommands.h"
#include "main/VerticalTab.h"
#include "main/WelcomePage.h"
#include "explorer/ExplorerPanel.h"
#include "history/HistoryPanel.h"
#include "tools/EtlPanel.h"
#include "workspace/BlobTool.h"
#include "workspace/FieldListPanel.h"
#include "workspace/SqlEditor.h"

#include <QLabel>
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
    // QMainWindow::saveState and restoreState find docks by object name, so each panel gets a
    // fixed one.
    dock->setObjectName(QLatin1String(name));
    dock->setWidget(content);
    return dock;
}

// A tab container: a docking area of its own whose panels are shown as tabs.
QMainWindow* NewTabContainer(const char* name, QWidget* parent)
{
    auto* site = new QMainWindow(parent);
    site->setObjectName(QLatin1String(name));
    // Qt::Widget makes the nested QMainWindow an ordinary child widget rather than a window of its
    // own.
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
    // Focus goes to the panel's content so typing lands there right away.
    if (QWidget* w = panel->widget())
        w->setFocus();
}

QList<QDockWidget*> MainPanels::workspacePages() const
{
    QList<QDockWidget*> pages;
    // Only direct children count, so the pages of the lower tab site are not listed; docks never
    // placed in the site's layout are skipped, while hidden pages are still included.
    for (QDockWidget* d : workspaceSite->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (workspaceSite->dockWidgetArea(d) != Qt::NoDockWidgetArea)
            pages << d;
    return pages;
}

void ApplyDesignedSizes(QMainWindow* window, const MainPanels& p)
{
    // The lower panels hold the SQL editor: room for about ten lines of text.
    window->resizeDocks({p.lowerTabsDock}, {230}, Qt::Vertical);
    window->resizeDocks({p.explorerDock}, {202}, Qt::Horizontal);
}

MainPanels BuildMainPanels(QMainWindow* window, const MainCommands& commands)
{
    MainPanels p;
    window->setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    // The left area takes both left corners, so the explorer runs the full height and the top and
    // bottom areas stop at its edge.
    window->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    window->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    // Left: the database explorer, full height.
    p.explorer = new ExplorerPanel(commands);
    p.explorerDock = NewPanel("dxDockPanel1", "数据库资源管理器", p.explorer, window);
    window->addDockWidget(Qt::LeftDockWidgetArea, p.explorerDock);

    // Middle: the workspace; it cannot float.
    p.workspaceSite = NewTabContainer("dxTabContainerDockSite2", window);
    window->setCentralWidget(p.workspaceSite);
    QMainWindow* work = p.workspaceSite;
    p.welcomeBrowser = new WelcomeBrowser;
    p.welcomeDock = NewPanel("dxDockPanel4", "欢迎", p.welcomeBrowser, work);
    p.helpDock = NewPanel("dxDockPanel5", "帮助", new QWidget, work);
    p.etlPanel = new EtlPanel;
    p.etlDock = NewPanel("ETL1", "ETL 工具", p.etlPanel, work);
    for (QDockWidget* d : {p.welcomeDock, p.helpDock, p.etlDock}) {
        // Workspace pages can be closed and moved but not floated.
        d->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        work->addDockWidget(Qt::TopDockWidgetArea, d);
    }
    // All three pages share one tab group; help and ETL start hidden and the welcome tab is in
    // front.
    work->tabifyDockWidget(p.welcomeDock, p.helpDock);
    work->tabifyDockWidget(p.welcomeDock, p.etlDock);
    p.helpDock->hide();
    p.etlDock->hide();
    p.welcomeDock->raise();

    // Below: the lower tab container with the SQL input, the SQL output and the BLOB tool.
    QMainWindow* lower = NewTabContainer("LowerTabSite", window);
    p.lowerTabsDock = new QDockWidget(window);
    p.lowerTabsDock->setObjectName(QStringLiteral("dxTabContainerDockSite1"));
    // An empty title-bar widget hides the lower dock's title bar, and being movable only it can be
    // neither closed nor floated.
    p.lowerTabsDock->setTitleBarWidget(new QWidget(p.lowerTabsDock));
    p.lowerTabsDock->setFeatures(QDockWidget::DockWidgetMovable);
    p.lowerTabsDock->setWidget(lower);
    window->addDockWidget(Qt::BottomDockWidgetArea, p.lowerTabsDock);
    p.sqlEditor = CreateSqlEditor(QStringLiteral("SynEdit1"), false, nullptr);
    p.sqlOutput = CreateSqlEditor(QStringLiteral("SynEdit2"), true, nullptr);
    p.blobTool = new BlobTool;
    // Over the editor, the connection its statements run on.
    auto* input = new QWidget;
    input->setObjectName(QStringLiteral("SqlInputArea"));
    auto* inputLayout = new QVBoxLayout(input);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(0);
    p.editorTarget = new QLabel(input);
    p.editorTarget->setObjectName(QStringLiteral("EditorConnectionLabel"));
    inputLayout->addWidget(p.editorTarget);
    inputLayout->addWidget(p.sqlEditor);
    p.sqlInputDock = NewPanel("dxDockPanel3", "输入SQL信息", input, lower);
    p.sqlOutputDock = NewPanel("dxDockPanel2", "输出SQL命令", p.sqlOutput, lower);
    p.blobDock = NewPanel("dxDockPanel8", "BLOB Tool", p.blobTool, lower);
    for (QDockWidget* d : {p.sqlInputDock, p.sqlOutputDock, p.blobDock})
        lower->addDockWidget(Qt::TopDockWidgetArea, d);
    lower->tabifyDockWidget(p.sqlInputDock, p.sqlOutputDock);
    lower->tabifyDockWidget(p.sqlInputDock, p.blobDock);
    p.sqlInputDock->raise();
    // Sizes are applied only after both the explorer and the lower dock are in the window, since
    // resizeDocks acts on docks already placed.
    ApplyDesignedSizes(window, p);

    // Right edge: the history and field-list panels, hidden until asked for.
    p.historyTree = new QTreeWidget;
    p.historyTree->setObjectName(QStringLiteral("TreeView2"));
    p.historyTree->setHeaderHidden(true);
    p.historyPanel = new HistoryPanel(p.historyTree);
    p.historyDock = NewPanel("dxDockPanel6", "SQL文件管理器", p.historyPanel, window);
    p.fieldPanel = new FieldListPanel;
    p.fieldCheckList = p.fieldPanel->fieldList;
    p.fieldListDock = NewPanel("dxDockPanel7", "字段浏览及数据过滤", p.fieldPanel, window);
    // The right-edge panels start hidden; they are tabified together, so showing one brings it in
    // front of the other.
    for (QDockWidget* d : {p.historyDock, p.fieldListDock}) {
        window->addDockWidget(Qt::RightDockWidgetArea, d);
        d->hide();
    }
    window->tabifyDockWidget(p.historyDock, p.fieldListDock);

    // The auto-hide strip: one tab per right-edge panel; a click slides it in or out.
    p.autoHideStrip = new QToolBar(window);
    p.autoHideStrip->setObjectName(QStringLiteral("AutoHideStrip"));
    p.autoHideStrip->setMovable(false);
    p.autoHideStrip->setFloatable(false);
    p.autoHideStrip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window->addToolBar(Qt::RightToolBarArea, p.autoHideStrip);
    for (QDockWidget* d : {p.historyDock, p.fieldListDock}) {
        auto* tab = new VerticalTab(p.autoHideStrip);
        // The tab is named after its dock plus "Tab", e.g. "dxDockPanel6Tab".
        tab->setObjectName(d->objectName() + QStringLiteral("Tab"));
        tab->setText(d->windowTitle());
        p.autoHideStrip->addWidget(tab);
        // A click hides a visible panel; otherwise ShowPanel shows, raises and focuses it.
        QObject::connect(tab, &QToolButton::clicked, d, [d] {
            if (d->isVisible())
                d->hide();
            else
                MainPanels::ShowPanel(d);
        });
        // The tab's text follows the dock's title, which the language code sets from the command
        // captions.
        QObject::connect(d, &QDockWidget::windowTitleChanged, tab, &QToolButton::setText);
    }
    return p;
}
