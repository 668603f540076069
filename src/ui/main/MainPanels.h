#pragma once
// The docking layout of the main window: the explorer on the left, the workspace tab container
// in the middle (welcome, help, ETL and the result tabs), the lower tab container (SQL input,
// SQL output, BLOB tool) and the two panels auto-hidden at the right edge.
#include <QList>

class BlobTool;
class ExplorerPanel;
class FieldListPanel;
class TETLFrame;
class MainCommands;
class QDockWidget;
class QListWidget;
class QMainWindow;
class QToolBar;
class QTreeWidget;
class QsciScintilla;
class WelcomeBrowser;

struct MainPanels {
    QDockWidget* dxDockPanel1 = nullptr;   // database explorer
    QDockWidget* dxDockPanel2 = nullptr;   // SQL output
    QDockWidget* dxDockPanel3 = nullptr;   // SQL input
    QDockWidget* dxDockPanel4 = nullptr;   // welcome
    QDockWidget* dxDockPanel5 = nullptr;   // help (hidden)
    QDockWidget* dxDockPanel6 = nullptr;   // SQL file manager (history)
    QDockWidget* dxDockPanel7 = nullptr;   // field list and filter
    QDockWidget* dxDockPanel8 = nullptr;   // BLOB tool
    QDockWidget* ETL1 = nullptr;
    QMainWindow* dxTabContainerDockSite2 = nullptr;   // the workspace
    QDockWidget* dxTabContainerDockSite1 = nullptr;   // the lower tab container
    QToolBar* autoHideStrip = nullptr;                // tabs of the right-edge panels

    ExplorerPanel* explorer = nullptr;
    WelcomeBrowser* WebBrowser1 = nullptr;
    QsciScintilla* SynEdit1 = nullptr;
    QsciScintilla* SynEdit2 = nullptr;
    BlobTool* blobTool = nullptr;
    QTreeWidget* TreeView2 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    FieldListPanel* fieldPanel = nullptr;
    TETLFrame* etlFrame = nullptr;

    // Makes a panel visible in its docking place and brings it to the front.
    static void ShowPanel(QDockWidget* panel);
    // The dock panels of the workspace, in tab order.
    [[nodiscard]] QList<QDockWidget*> workspacePages() const;
};

[[nodiscard]] MainPanels BuildMainPanels(QMainWindow* window, const MainCommands& commands);
