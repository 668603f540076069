#pragma once
// The docking layout of the main window: the explorer on the left, the workspace tab container
// in the middle (welcome, help, ETL and the result tabs), the lower tab container (SQL input,
// SQL output, BLOB tool) and the two panels auto-hidden at the right edge.
#include <QList>

class QLabel;
class BlobTool;
class ExplorerPanel;
class FieldListPanel;
class HistoryPanel;
class EtlPanel;
class MainCommands;
class QDockWidget;
class QListWidget;
class QMainWindow;
class QToolBar;
class QTreeWidget;
class QsciScintilla;
class WelcomeBrowser;

struct MainPanels {
    QDockWidget* explorerDock = nullptr;   // database explorer
    QDockWidget* sqlOutputDock = nullptr;   // SQL output
    QDockWidget* sqlInputDock = nullptr;   // SQL input
    QDockWidget* welcomeDock = nullptr;   // welcome
    QDockWidget* helpDock = nullptr;   // help (hidden)
    QDockWidget* historyDock = nullptr;   // SQL file manager (history)
    QDockWidget* fieldListDock = nullptr;   // field list and filter
    QDockWidget* blobDock = nullptr;   // BLOB tool
    QDockWidget* etlDock = nullptr;
    QMainWindow* workspaceSite = nullptr;   // the workspace
    QDockWidget* lowerTabsDock = nullptr;   // the lower tab container
    QToolBar* autoHideStrip = nullptr;                // tabs of the right-edge panels

    ExplorerPanel* explorer = nullptr;
    WelcomeBrowser* welcomeBrowser = nullptr;
    QsciScintilla* sqlEditor = nullptr;
    QLabel* editorTarget = nullptr;   // the connection the editor's statements run on
    QsciScintilla* sqlOutput = nullptr;
    BlobTool* blobTool = nullptr;
    QTreeWidget* historyTree = nullptr;
    HistoryPanel* historyPanel = nullptr;   // search box over the history tree
    QListWidget* fieldCheckList = nullptr;
    FieldListPanel* fieldPanel = nullptr;
    EtlPanel* etlPanel = nullptr;

    // Makes a panel visible in its docking place and brings it to the front.
    static void ShowPanel(QDockWidget* panel);
    // The dock panels of the workspace, in tab order.
    [[nodiscard]] QList<QDockWidget*> workspacePages() const;
};

// The designed sizes of the explorer and the lower panels.
void ApplyDesignedSizes(QMainWindow* window, const MainPanels& panels);

[[nodiscard]] MainPanels BuildMainPanels(QMainWindow* window, const MainCommands& commands);
