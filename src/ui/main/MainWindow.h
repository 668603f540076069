#pragma once
// MainWindow: the main window. It is the composition root of the user interface: it builds the
// commands, panels, menus and bars (each in its own file), runs the start-up sequence when
// first shown and keeps the SQL editor's text when closed. Behaviour lives in the subsystems
// it calls; the hooks below are filled by the parts that own them.
#include "db/SchemaObjects.h"
#include "main/MainMenus.h"
#include "main/MainPanels.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class BlobBinding;
class ExplorerCommands;
class FieldListCommands;
class EditorCompletion;
class LayoutKeeper;
class HistoryCommands;
class ResultCommands;
class Workspace;
class MainCommands;
class MainStatusBar;
class QDragEnterEvent;
class QDropEvent;
class QProgressBar;
class SharedKeyRouter;
struct MainLanguageTargets;

class ExplainCommands;
class ChartPanel;
class QDockWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The number the next new result window puts into its tab caption.
    int WindowCounter = 0;
    QProgressBar* StatusProgressBar = nullptr;

    [[nodiscard]] bool startFailed() const { return m_startFailed; }
    [[nodiscard]] const MainCommands& commands() const { return *m_commands; }
    [[nodiscard]] const MainPanels& panels() const { return m_panels; }
    [[nodiscard]] const MainMenus& menus() const { return m_menus; }
    [[nodiscard]] MainStatusBar* statusPanels() const { return m_statusBar; }

    // Runs the window-style command for a stored style name; anything but the four names
    // runs the Office style.
    void runWindowStyleCommand(const QString& storedName);
    void applyLanguage(const QString& languageName);
    void switchToChinese();
    void switchToEnglish();

    // Opens an SQLite file in the explorer and offers to keep it (File › Open Database File…, a
    // dropped file, a file named on the command line). False when it is not one.
    bool openDatabaseFile(const QString& path);
    // The file dialog of File › Open Database File… (tests replace it): empty when cancelled.
    std::function<QString()> chooseDatabaseFile;

    // The result window of the active workspace tab, or null (welcome tab, no tab).
    [[nodiscard]] QWidget* activeResultWindow() const;

    // Hooks for the parts that come with the explorer, the workspace and the history.
    std::function<bool(const QString& typeName)> ShowNewConnectionWizard;
    std::function<void()> RefreshTreesHook;
    std::function<void()> FillHistoryTree;
    std::function<QWidget*()> activeResultWindowHook;
    std::function<void(const QString&, const QString&, const QString&, const QString&)> relabelStructureTitles;
    std::function<void()> OpenOptionsDialog;
    std::function<void()> OpenBulkExportDialog;
    // SaveUserLog(name, text) → saved; filled by the SQL history.
    std::function<bool(const QString&, const QString&)> SaveUserLog;
    // openInResultWindow(newWindow, sql, caption, listed object for the field structure), filled
    // by the workspace.
    std::function<void(bool, const QString&, const QString&, const SchemaObject&)> openInResultWindow;

    [[nodiscard]] ExplorerCommands& explorer() const { return *m_explorer; }
    [[nodiscard]] Workspace& workspace() const { return *m_workspace; }
    [[nodiscard]] ExplainCommands& explainCommands() const { return *m_explain; }
    [[nodiscard]] ChartPanel& chartPanel() const { return *m_chart; }
    [[nodiscard]] QDockWidget* chartDock() const { return m_chartDock; }
    [[nodiscard]] FieldListCommands& fieldList() const { return *m_fieldList; }
    [[nodiscard]] ResultCommands& results() const { return *m_results; }
    [[nodiscard]] HistoryCommands& history() const { return *m_history; }
    [[nodiscard]] EditorCompletion& completion() const { return *m_completion; }

protected:
    void showEvent(QShowEvent* event) override;
    // Hover hints of menus and buttons go to the status bar's hint panel; the other panels stay.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void startUp();
    // Returns false when the text could not be saved (the close is then refused once).
    bool FormClose();

    void connectCommands();
    void fillEtlStateTree();
    void refreshTrees();
    void openWelcomePage();
    void applyWindowStyle(const QString& storedName);
    void loadScratchText();
    void showSampleConnection();
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void warnAboutUnusableConfig();
    [[nodiscard]] MainLanguageTargets languageTargets() const;

    MainCommands* m_commands = nullptr;
    MainPanels m_panels;
    MainMenus m_menus;
    MainStatusBar* m_statusBar = nullptr;
    SharedKeyRouter* m_keyRouter = nullptr;
    ExplorerCommands* m_explorer = nullptr;
    BlobBinding* m_blob = nullptr;
    Workspace* m_workspace = nullptr;
    ExplainCommands* m_explain = nullptr;
    ChartPanel* m_chart = nullptr;
    QDockWidget* m_chartDock = nullptr;
    FieldListCommands* m_fieldList = nullptr;
    ResultCommands* m_results = nullptr;
    HistoryCommands* m_history = nullptr;
    EditorCompletion* m_completion = nullptr;
    LayoutKeeper* m_layout = nullptr;
    bool m_shown = false;
    bool m_startFailed = false;
    bool m_transactionsSettled = false;   // the close that follows ending every open transaction
    bool m_closeRefusedOnce = false;
};
