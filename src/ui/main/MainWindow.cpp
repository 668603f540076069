/*
 * MainWindow builds the command set, the docking panels, the menus and the status bar, then wires
 * each subsystem (explorer commands, workspace, explain, chart, field list, results, completion,
 * history) through its hooks and signal connections. The constructor only wires; the first
 * showEvent runs startUp once, which prepares the work folder, configuration, language, trees,
 * window style, welcome page and layout, each step inside RunGuarded. Closing goes through
 * closeEvent, which settles open transactions first and then lets FormClose save the layout and
 * the editor's scratch text. Most hooks are lambdas that reach members through this, so they can
 * be assigned after the code that calls them, and every caller treats an empty hook as doing
 * nothing.
 */
#include "main/MainWindow.h"

#include "dialogs/ConnectionSettingsDialog.h"

#include "lang/ErrorHandler.h"
#include "common/KeyRouting.h"
#include "common/MainCommands.h"
#include "common/MainStatusBar.h"
#include "config/ConnectionSettings.h"
#include "config/SampleConnection.h"
#include "config/StartupFiles.h"
#include "main/WelcomePage.h"
#include "main/WindowLooks.h"
#include "config/WindowStyle.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "config/Settings.h"
#include "config/SavedConnections.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "dialogs/ConnectionWizard.h"
#include "dialogs/InputStringDialog.h"
#include "dialogs/OptionsDialog.h"
#include "workspace/EditorText.h"
#include "workspace/FieldListCommands.h"
#include "workspace/ResultCommands.h"
#include "history/HistoryPanel.h"
#include "workspace/EditorCompletion.h"
#include "history/HistoryTree.h"
#include "history/UserLog.h"
#include "tools/BulkExportDialog.h"
#include "tools/EtlPanel.h"
#include "tools/DiagramWindow.h"
#include "tools/ChartPanel.h"
#include "tools/PlanWindow.h"
#include "workspace/ExplainCommands.h"

#include <QDockWidget>
#include <QMenu>
#include "tools/ImportDialog.h"
#include "db/OpenConnection.h"
#include "workspace/BlobBinding.h"
#include "workspace/BlobTool.h"
#include "workspace/ResultWindow.h"
#include "workspace/Workspace.h"
#include "dialogs/AboutBox.h"
#include "lang/LanguageText.h"
#include "main/LayoutKeeper.h"
#include "main/MainLanguage.h"
#include "main/QtTranslations.h"
#include "lang/Prompts.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QUrl>
#include <QDropEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QTreeWidget>
#include <QCloseEvent>
#include <QPointer>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QToolBar>
#include <QListWidget>
#include <QStatusTipEvent>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Shown, joined with the folder problem, when the work folder cannot be prepared; start-up then
// stops and the application exits.
const char* const kFolderWarning = "如果是Vista/Windows7操作系统，请以管理员身份运行！";
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFRM"));
    setWindowTitle(QStringLiteral("KestrineCS  Beta1"));
    resize(1280, 800);

    // Created first: the panels, menus, key router and connectCommands all look up actions in it.
    m_commands = new MainCommands(this);
    m_panels = BuildMainPanels(this, *m_commands);
    // The lambda calls the member hook ShowNewConnectionWizard through this, so it works although
    // that member is assigned only further down; while the hook is still empty the call does
    // nothing.
    m_menus = BuildMainMenus(this, *m_commands, m_panels, [this](const QString& type) {
        if (ShowNewConnectionWizard)
            ShowNewConnectionWizard(type);
    });
    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);
    // Panel 6 is handed to the language code as makerPanel in languageTargets, so this text is
    // relabelled whenever the language changes.
    m_statusBar->setPanelText(6, QStringLiteral("Qorvane 软件"));
    m_keyRouter = new SharedKeyRouter({m_commands->mainList(), m_commands->titleList()}, this);
    // The explorer gets the connection tree's context menu and three of its items; its hooks are
    // filled in right after, still inside the constructor, before the user can trigger anything.
    m_explorer = new ExplorerCommands(m_panels.explorer, m_statusBar, m_menus.connectionTreeMenu, m_menus.editConnectionItem,
                                      m_menus.deleteConnectionItem, m_menus.connectToItem, this);
    QTreeWidget* tree = m_panels.explorer->connectionTree;
    // The wizard gets a callback that refreshes the trees and the connection tree itself. The
    // explorer's hook and the menu lambda both go through this member, so replacing it changes
    // every caller.
    ShowNewConnectionWizard = [this, tree](const QString& type) {
        return ::ShowNewConnectionWizard(this, type, [this] { refreshTrees(); }, tree);
    };
    m_explorer->hooks.showNewConnectionWizard = [this](const QString& type) {
        // Reports false, as if nothing was created, when the member hook is empty.
        return ShowNewConnectionWizard ? ShowNewConnectionWizard(type) : false;
    };
    m_explorer->hooks.showEditConnectionWizard = [this, tree](const QString& type, const SavedConnectionPtr& info) {
        return ::ShowEditConnectionWizard(this, type, *info, [this] { refreshTrees(); }, tree);
    };
    // Returns nullopt when the dialog is cancelled, so the explorer can tell a cancel from
    // accepted settings.
    m_explorer->hooks.askConnectionSettings = [this](const SavedConnection& info) -> std::optional<ConnectionSettings> {
        ConnectionSettingsDialog dialog(info.name, info.settings, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.settings();
    };
    // Forwards to the member hook assigned further down; the emptiness check makes an early call a
    // no-op.
    m_explorer->hooks.fillHistoryTree = [this] {
        if (FillHistoryTree)
            FillHistoryTree();
    };
    m_explorer->hooks.openInResultWindow = [this](bool newWindow, const QString& sql, const QString& caption,
                                                  const SchemaObject& object) {
        if (openInResultWindow)
            openInResultWindow(newWindow, sql, caption, object);
    };
    // Built before the workspace because parts.blob hands it over.
    m_blob = new BlobBinding(m_panels.blobTool, this);
    WorkspaceParts parts;
    parts.status = m_statusBar;
    parts.editor = m_panels.sqlEditor;
    parts.editorTarget = m_panels.editorTarget;
    parts.output = m_panels.sqlOutput;
    parts.fieldList = m_panels.fieldCheckList;
    parts.address = m_menus.addressBox;
    parts.blob = m_blob;
    parts.commands = m_commands;
    m_workspace = new Workspace(this, m_panels.workspaceSite, m_panels.explorer, parts, WindowCounter, this);
    // The active result window is asked for through the lambda at each use, so the commands follow
    // tab changes without holding a pointer.
    m_explain = new ExplainCommands(m_panels.sqlEditor, [this] { return m_workspace->activeResultWindow(); }, this);
    // Each plan opens its own PlanWindow, deleted when closed; as a direct child of this window it
    // is found by applyLanguage's findChildren.
    m_explain->showPlan = [this](const QueryPlan& plan, const QString& statement, const QString& name, bool analysed) {
        auto* window = new PlanWindow(this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showPlan(plan, statement, name, analysed);
        window->show();
    };
    m_menus.sqlEditorMenu->addSeparator();
    m_menus.sqlEditorMenu->addAction(m_explain->explainItem);
    m_menus.sqlEditorMenu->addAction(m_explain->analyzeItem);
    // The explain items are refreshed both when the editor menu opens and when the active
    // workspace window changes.
    connect(m_menus.sqlEditorMenu, &QMenu::aboutToShow, m_explain, &ExplainCommands::update);
    connect(m_workspace, &Workspace::activeWindowChanged, m_explain, &ExplainCommands::update);
    // The chart panel, on the right edge, hidden until asked for; it follows the active window.
    m_chart = new ChartPanel;
    // setWidget reparents the chart panel, created without a parent, into this dock.
    m_chartDock = new QDockWidget(this);
    // Qt's saveState and restoreState identify dock widgets by object name.
    m_chartDock->setObjectName(QStringLiteral("ChartDock"));
    m_chartDock->setWidget(m_chart);
    addDockWidget(Qt::RightDockWidgetArea, m_chartDock);
    m_chartDock->hide();
    m_chartDock->toggleViewAction()->setObjectName(QStringLiteral("ChartMenuItem"));
    // The chart toggle goes into the menu holding the import item, taken as that action's first
    // associated object; if it is not a QMenu, the toggle is not added anywhere.
    if (auto* tools = qobject_cast<QMenu*>(m_menus.importFileItem->associatedObjects().value(0)))
        tools->addAction(m_chartDock->toggleViewAction());
    connect(m_workspace, &Workspace::activeWindowChanged, m_chart, &ChartPanel::follow);
    connect(m_chartDock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (!shown)
            return;
        // A chart needs room: the first time it is shown, the panel takes 40 % of the width.
        if (m_chartDock->width() < width() / 3 && !m_chartDock->isFloating())
            resizeDocks({m_chartDock}, {width() * 2 / 5}, Qt::Horizontal);
        // The chart is pointed at the active result window again each time it appears.
        m_chart->follow(m_workspace->activeResultWindow());
    });
    activeResultWindowHook = [this]() -> QWidget* { return m_workspace->activeResultWindow(); };
    m_fieldList = new FieldListCommands(m_panels.fieldPanel, *m_commands, m_statusBar,
                                        [this] { return m_workspace->activeResultWindow(); }, this);
    m_results = new ResultCommands(this, m_panels.explorer, *m_commands,
                                   [this] { return m_workspace->activeResultWindow(); }, this);
    // The explorer's openInResultWindow hook reaches the workspace through this member.
    openInResultWindow = [this](bool newWindow, const QString& sql, const QString& caption, const SchemaObject& object) {
        m_workspace->openInResultWindow(newWindow, sql, caption, object);
    };
    // The four titles are packed into one list; languageTargets hands this hook over as
    // structureTitles.
    relabelStructureTitles = [this](const QString& a, const QString& b, const QString& c, const QString& d) {
        m_workspace->relabelStructureTitles({a, b, c, d});
    };
    // The completion asks the workspace for the editor's profile at each use.
    m_completion = new EditorCompletion(m_panels.sqlEditor, [this] { return m_workspace->editorProfile(); }, this);
    m_explorer->hooks.importFile = [this](const SavedConnectionPtr& info, const std::optional<SchemaObject>& table) {
        // Not modal: result windows and the explorer stay usable while a file is imported.
        auto* dialog = new ImportDialog(info->name, ProfileOf(*info), table, this);
        // Each import dialog frees itself when closed, so several can be open at once.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    };
    m_explorer->hooks.showDiagram = [this](const SavedConnectionPtr& info, const QList<SchemaObject>& tables) {
        auto* window = new DiagramWindow({ProfileOf(*info), tables}, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    };
    // Every time the explorer lists a connection's objects, the completion is refreshed for that
    // profile.
    m_explorer->hooks.objectsListed = [this](const ConnectionProfile& profile) { m_completion->refresh(profile); };
    m_history = new HistoryCommands(m_panels.historyTree, m_menus.historyTreeMenu, m_menus.deleteLogItem,
                                    m_panels.sqlEditor, this);
    // A statement picked in the history search is loaded by the history commands.
    connect(m_panels.historyPanel, &HistoryPanel::statementChosen, m_history, &HistoryCommands::loadStatement);
    FillHistoryTree = [this] { ::FillHistoryTree(m_panels.historyTree); };
    SaveUserLog = [](const QString& name, const QString& text) { return ::SaveUserLog(name, text); };
    // Both dialogs are modal and live on the stack only while exec runs.
    OpenBulkExportDialog = [this] {
        BulkExportDialog tool(this);
        tool.exec();
    };
    OpenOptionsDialog = [this] {
        OptionsDialog options(this);
        options.exec();
    };
    // The show-panel handlers copy the dock pointers when they are connected, so m_panels must
    // already be filled.
    connectCommands();
    // Office is the starting look; startUp later runs the stored style's command.
    ApplyWindowLook(this, QStringLiteral("Office"));
    // Qt's own dialogs follow the interface language; a desktop's native ones would not.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Built once every dock, the chart dock included, exists; the layout is restored only at the
    // end of startUp.
    m_layout = new LayoutKeeper(this, m_panels, this);
    // As in every menu handler here, RunGuarded contains a failure of the handler.
    connect(m_menus.resetLayoutItem, &QAction::triggered, this, [this] { RunGuarded([this] { m_layout->reset(); }); });
    connect(m_menus.openDatabaseFileItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // An empty path means the dialog was cancelled, and nothing is opened.
            if (const QString path = chooseDatabaseFile(); !path.isEmpty())
                openDatabaseFile(path);
        });
    });
    // Assigned after the connection that calls it; the handler reads the member when triggered,
    // not when connected.
    chooseDatabaseFile = [this] {
        return QFileDialog::getOpenFileName(
            this, OwnText("Open Database File", "打开数据库文件"), QString(),
            OwnText("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)",
                    "SQLite 数据库 (*.db *.sqlite *.sqlite3);;所有文件 (*)"));
    };
    setAcceptDrops(true);
    connect(m_menus.importFileItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            const QListWidget* list = m_panels.explorer->objectList;
            // Passes true only when the object list has focus and a current item.
            m_explorer->importIntoSelected(list->hasFocus() && list->currentItem());
        });
    });
    connect(m_menus.insertRecordItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Does nothing without a workspace or when no result window is active, such as on the
            // welcome tab.
            if (ResultWindow* frame = m_workspace ? m_workspace->activeResultWindow() : nullptr)
                frame->insertRecord();
        });
    });
    // Fetches the status bar's progress bar and hides it.
    buildWindow();
}

MainWindow::~MainWindow()
{
    // Tabs activate and panels hide as the window's parts go: nothing may answer that by asking
    // the window, which is no MainWindow any more by then.
    if (m_workspace) {
        // Only the connections whose receivers could call back into this window are cut: the
        // explain commands, the chart, and this window's own lambda on the chart dock.
        disconnect(m_workspace, nullptr, m_explain, nullptr);
        disconnect(m_workspace, nullptr, m_chart, nullptr);
    }
    if (m_chartDock)
        disconnect(m_chartDock, nullptr, this, nullptr);
}

bool MainWindow::event(QEvent* event)
{
    // Returning true keeps QMainWindow's own handling, which would show the tip as a temporary
    // message over the status panels, from running.
    if (event->type() == QEvent::StatusTip) {
        m_statusBar->showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::buildWindow()
{
    StatusProgressBar = m_statusBar->progressBar();
    StatusProgressBar->hide();
}

void MainWindow::connectCommands()
{
    const MainCommands& c = *m_commands;
    // Connects a named action to a handler wrapped in RunGuarded; each handler is copied into the
    // connection.
    auto on = [this, &c](const char* name, auto handler) {
        connect(c.get(name), &QAction::triggered, this, [handler] { RunGuarded(handler); });
    };
    on("WindowFlatStyle", [this] { applyWindowStyle(QStringLiteral("Flat")); });
    on("WindowXPStyle", [this] { applyWindowStyle(QStringLiteral("Xp")); });
    on("WindowOfficeStyle", [this] { applyWindowStyle(QStringLiteral("Office")); });
    on("WindowStandardStyle", [this] { applyWindowStyle(QStringLiteral("Standard")); });
    // Each show command paired with the dock it brings forward.
    const std::pair<const char*, QDockWidget*> shows[] = {
        {"WelcomeBut", m_panels.welcomeDock}, {"dBaseExplorerBut", m_panels.explorerDock},
        {"InputSQLBut", m_panels.sqlInputDock}, {"OutSQLBut", m_panels.sqlOutputDock},
        {"SQLFileBut", m_panels.historyDock}, {"FieldListBut", m_panels.fieldListDock}};
    for (const auto& [name, panel] : shows)
        on(name, [this, panel = panel] {
            // The lower panels live in their tab container, which the ETL panel may have hidden.
            if (m_panels.lowerTabsDock->isAncestorOf(panel))
                m_panels.lowerTabsDock->show();
            MainPanels::ShowPanel(panel);
        });
    // "ETL1Activate": the ETL panel gets the room of the lower tab container.
    connect(m_panels.etlDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && m_shown)
            m_panels.lowerTabsDock->hide();
    });
    on("AboutBut", [this] {
        AboutBox about(this);
        about.exec();
    });
    on("SelectItemBut", [this] {
        if (OpenOptionsDialog)
            OpenOptionsDialog();
    });
    on("BcpToolBut", [this] {
        if (OpenBulkExportDialog)
            OpenBulkExportDialog();
    });
    // The wizard gets the action's text at trigger time as the type name, so after a language
    // change it receives the relabelled text.
    on("ToSQLServer", [this, &c] {
        if (ShowNewConnectionWizard)
            ShowNewConnectionWizard(c.get("ToSQLServer")->text());
    });
    on("ExitBut", [this] { close(); });
    on("UpdateTreeInfoBut", [this] { refreshTrees(); });
    on("RunSQL1", [this] { m_workspace->runInCurrentWindow(); });
    on("RunSQL2", [this] { m_workspace->runInNewWindow(); });
    on("OpenNewWindowBut", [this] { m_workspace->openObjectInNewWindow(); });
    on("ReadSQLToBut", [this] { m_workspace->readSqlIntoEditor(); });
    on("SaveSQLBut", [this] {
        // An empty name (cancelled input) saves nothing; the history tree is refilled only when
        // the save succeeded.
        const QString name = InputString(GetLanguageText(QStringLiteral("SaveSQLBut"), QStringLiteral("标题")), QString(), this);
        if (!name.isEmpty() && SaveUserLog && SaveUserLog(name, LinesText(m_panels.sqlEditor)) && FillHistoryTree)
            FillHistoryTree();
    });
    on("DeleteConnectionBut", [this] { m_explorer->deleteSelectedConnection(); });
    on("EditConnectionBut", [this] { m_explorer->editSelectedConnection(); });
    on("SetChineseBut", [this] { switchToChinese(); });
    on("SetEnglishBut", [this] { switchToEnglish(); });
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // startUp runs once, on the first show, after the base class has handled the event.
    if (m_shown)
        return;
    m_shown = true;
    startUp();
}

void MainWindow::startUp()
{
    // Hidden before the layout is restored; the hide never triggers the ETL handler, which acts
    // only on becoming visible.
    m_panels.etlDock->hide();
    // Reset to 1, so the first result window's caption gets 1.
    WindowCounter = 1;
    FormWorkFolder();
    const QString folderProblem = PrepareWorkFolder();
    // On a folder problem the window is marked failed and the exit is queued for the event loop,
    // after showEvent returns; FormClose then saves nothing.
    if (!folderProblem.isEmpty()) {
        ShowWarning(JoinMessage(QString::fromUtf8(kFolderWarning), folderProblem));
        m_startFailed = true;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        return;
    }
    // Everything below runs only with a usable work folder.
    WriteEmbeddedFiles();
    loadScratchText();
    FormSharedPaths();

    // Each step is guarded on its own, so one failing step does not leave the rest of the
    // window unprepared.
    RunGuarded([this] { warnAboutUnusableConfig(); });
    RunGuarded([] {
        if (const QString problem = ConnectionSettingsProblem(); !problem.isEmpty())
            ShowWarning(problem);
    });
    RunGuarded([] { EnsureConfigFile(false); });
    // Stays false if adding the sample fails inside RunGuarded, so nothing is selected then.
    bool sample = false;
    RunGuarded([&sample] { sample = AddSampleConnection(); });
    RunGuarded([this] { fillEtlStateTree(); });
    RunGuarded([this] { applyLanguage(GetLanguage()); });
    // Trees are filled before the sample is selected, since its node must exist.
    RunGuarded([this] { refreshTrees(); });
    if (sample)
        RunGuarded([this] { showSampleConnection(); });
    // Runs the stored style's command, whose handler calls applyWindowStyle.
    RunGuarded([this] { runWindowStyleCommand(GetWindowStyle()); });
    RunGuarded([this] { openWelcomePage(); });
    // Last, so every panel exists and the ETL dock is already hidden when the saved layout is
    // applied.
    RunGuarded([this] { m_layout->restore(); });
}

// The sample the run script prepared: its type expanded, the sample selected and in view, so a
// first start shows what to open.
void MainWindow::showSampleConnection()
{
    QTreeWidget* tree = m_panels.explorer->connectionTree;
    // If no node matches, the tree has no current item and nothing is scrolled.
    SelectConnectionNode(tree, QString::fromLatin1(kCustomConnect), QString::fromLatin1(kSampleConnectionName));
    if (QTreeWidgetItem* node = tree->currentItem())
        tree->scrollToItem(node);
}

bool MainWindow::openDatabaseFile(const QString& path)
{
    bool opened = false;
    RunGuarded([&] {
        // The explorer is brought into view before opening; false is returned if the guarded step
        // fails.
        m_panels.explorerDock->show();
        opened = m_explorer->openDatabaseFile(path);
    });
    return opened;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file is accepted; anything else is not accepted, so the drop is refused.
    if (urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    // The path is copied into the queued call, since the drop event is gone by then.
    const QString path = urls.front().toLocalFile();
    // After the drop has ended: the file's question is not asked inside the drag.
    QTimer::singleShot(0, this, [this, path] { openDatabaseFile(path); });
}

void MainWindow::loadScratchText()
{
    RunGuarded([this] {
        // Without a scratch file the editor text is left as it is.
        if (ScratchFileExists())
            m_panels.sqlEditor->setText(LoadScratchText());
    });
}

void MainWindow::warnAboutUnusableConfig()
{
    const QString problem = DescribeConfigProblem(OptionFilePath());
    // An empty description means the configuration file is usable.
    if (problem.isEmpty())
        return;
    ShowWarning(JoinMessage(
        OwnText("The configuration file cannot be used; settings, templates and connections "
                "are not available until it is repaired. The file has not been changed.",
                "配置文件无法使用，修复之前设置、模板和连接均不可用。文件未被改动。"),
        problem));
}

void MainWindow::runWindowStyleCommand(const QString& storedName)
{
    static const std::pair<const char*, const char*> commands[] = {
        {"Flat", "WindowFlatStyle"}, {"Xp", "WindowXPStyle"}, {"Office", "WindowOfficeStyle"},
        {"Standard", "WindowStandardStyle"}};
    // Triggering a command goes through its handler in connectCommands, which calls
    // applyWindowStyle, so the look, the check marks and the stored setting change together; a
    // name matching none of the four entries triggers nothing.
    const QString name = WindowStyleCommandName(storedName);
    for (const auto& [style, command] : commands)
        if (name == QLatin1String(style))
            m_commands->get(command)->trigger();
}

void MainWindow::applyWindowStyle(const QString& storedName)
{
    ApplyWindowLook(this, storedName);
    static const std::pair<const char*, const char*> commands[] = {
        {"Flat", "WindowFlatStyle"}, {"Xp", "WindowXPStyle"}, {"Office", "WindowOfficeStyle"},
        {"Standard", "WindowStandardStyle"}};
    // Checks only the action matching the name; an unknown name leaves all four unchecked.
    for (const auto& [style, command] : commands)
        m_commands->get(command)->setChecked(storedName == QLatin1String(style));
    // Stored so the next start runs the same command.
    SetWindowStyle(storedName);
}

MainLanguageTargets MainWindow::languageTargets() const
{
    const MainCommands& c = *m_commands;
    MainLanguageTargets t;
    t.mainList = c.mainList();
    t.titleList = c.titleList();
    t.chineseButton = c.get("SetChineseBut");
    t.englishButton = c.get("SetEnglishBut");
    // Each dock is paired with the command that shows it.
    t.panelCaptions = {{m_panels.explorerDock, c.get("dBaseExplorerBut")}, {m_panels.welcomeDock, c.get("WelcomeBut")},
                       {m_panels.sqlInputDock, c.get("InputSQLBut")},      {m_panels.sqlOutputDock, c.get("OutSQLBut")},
                       {m_panels.historyDock, c.get("SQLFileBut")},       {m_panels.fieldListDock, c.get("FieldListBut")}};
    t.newConnectionMenu = m_menus.newConnectionMenu;
    t.areaLabel = m_menus.areaLabel;
    t.recordLabel = m_menus.recordLabel;
    t.addressLabel = m_menus.addressLabel;
    t.styleMenu = m_menus.styleMenu;
    // The targets take a non-const window, and this method is const.
    t.window = const_cast<MainWindow*>(this);
    t.kindSelector = m_panels.explorer->kindCombo;
    t.deleteLogEntry = m_menus.deleteLogItem;
    t.makerPanel = m_statusBar->panel(6);
    t.connectToMenu = m_menus.connectToMenu;
    t.connectToEntry = m_menus.connectToItem;
    t.etlPanel = m_panels.etlDock;
    t.structureTitles = relabelStructureTitles;
    return t;
}

void MainWindow::applyLanguage(const QString& languageName)
{
    ApplyMainLanguage(languageTargets(), languageName);
    ApplyQtTranslations(languageName);
    m_panels.historyPanel->retranslate();
    // The checks let applyLanguage run while the workspace or explain commands are not yet built.
    if (m_workspace)
        m_workspace->updateEditorTarget();
    const char* const barTitles[][2] = {{"Address Bar", "地址栏"}, {"Tool Bar", "工具栏"},
                                        {"Area Steps", "区域操作"}, {"Record Steps", "记录操作"}};
    // At most four bars get titles; a fifth keeps its own, and with fewer bars only those are
    // titled.
    for (int i = 0; i < m_menus.bars.size() && i < 4; ++i)
        m_menus.bars[i]->setWindowTitle(OwnText(barTitles[i][0], barTitles[i][1]));
    // The status panels say again what they said, in the new language.
    if (!m_statusBar->panelText(0).isEmpty())
        m_statusBar->setPanelText(0, GetLanguageText(QStringLiteral("1016"), QStringLiteral("数据表:"))
                                         + QString::number(m_panels.explorer->objectList->count()));
    if (m_workspace)
        if (ResultWindow* frame = m_workspace->activeResultWindow()) {
            frame->showResultStatus();
            frame->gridCellClicked();
        }
    m_menus.resetLayoutItem->setText(OwnText("Reset Layout", "重置布局"));
    m_menus.insertRecordItem->setText(OwnText("Insert Record", "插入记录"));
    m_menus.importFileItem->setText(OwnText("Import a File…", "导入文件…"));
    if (m_explain)
        m_explain->retranslate();
    m_panels.blobTool->retranslate();
    // Only direct children are searched; plan and diagram windows are parented to this window.
    for (DiagramWindow* window : findChildren<DiagramWindow*>(Qt::FindDirectChildrenOnly))
        window->retranslate();
    for (PlanWindow* window : findChildren<PlanWindow*>(Qt::FindDirectChildrenOnly))
        window->retranslate();
    if (m_chart) {
        m_chart->retranslate();
        m_chartDock->setWindowTitle(OwnText("Chart", "图表"));
        m_chartDock->toggleViewAction()->setText(OwnText("Chart", "图表"));
    }
    m_menus.openDatabaseFileItem->setText(OwnText("Open Database File…", "打开数据库文件…"));
    m_menus.insertRecordItem->setToolTip(OwnText("Insert a record into the result (Insert)", "在结果中插入一条记录（Insert）"));
}

void MainWindow::switchToChinese()
{
    // Stores the choice, relabels everything, sets the two check marks by hand and refills the
    // history tree.
    SetLanguage(QStringLiteral("Simplified Chinese"));
    applyLanguage(QStringLiteral("Simplified Chinese"));
    m_commands->get("SetChineseBut")->setChecked(true);
    m_commands->get("SetEnglishBut")->setChecked(false);
    if (FillHistoryTree)
        FillHistoryTree();
}

void MainWindow::switchToEnglish()
{
    SetLanguage(QStringLiteral("English"));
    applyLanguage(QStringLiteral("English"));
    m_commands->get("SetChineseBut")->setChecked(false);
    m_commands->get("SetEnglishBut")->setChecked(true);
    if (FillHistoryTree)
        FillHistoryTree();
}

QWidget* MainWindow::activeResultWindow() const
{
    // Null while the hook is empty.
    return activeResultWindowHook ? activeResultWindowHook() : nullptr;
}

void MainWindow::fillEtlStateTree()
{
    // The ETL panel is found by object name anywhere inside the ETL dock; without it nothing is
    // filled.
    if (auto* frame = m_panels.etlDock->findChild<EtlPanel*>(QStringLiteral("ETLFrame")))
        frame->fillEtlStateTree();
}

void MainWindow::refreshTrees()
{
    m_explorer->refreshTrees();
}

void MainWindow::openWelcomePage()
{
    m_panels.welcomeBrowser->navigate(WelcomeBrowser::WelcomeUrl());
}

bool MainWindow::FormClose()
{
    // With a failed start or a window never shown, nothing is saved.
    if (m_startFailed || !m_shown)
        return true;
    // A layout that cannot be kept is told about but never holds the window open.
    RunGuarded([this] { m_layout->save(); });
    // The layout save's outcome is ignored; only the scratch-text save decides whether the close
    // goes ahead.
    return RunGuarded([this] { SaveScratchText(m_panels.sqlEditor->text()); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Open transactions are never lost silently: one question for all the windows holding one.
    if (m_workspace && !m_transactionsSettled) {
        const QStringList open = m_workspace->windowsWithOpenTransactions();
        if (!open.isEmpty()) {
            event->ignore();
            // Choice 0 commits, 1 rolls back, 2 cancels; two windows A and B are listed as "• A"
            // and "• B" on separate lines.
            const int choice = AskChoice(
                OwnText("These windows hold a transaction open:\n%1\n\nCommit them all, roll them all back, or go on "
                        "working?",
                        "以下窗口有未结束的事务：\n%1\n\n全部提交、全部回滚，还是继续工作？")
                    .arg(QStringLiteral("• ") + open.join(QStringLiteral("\n• "))),
                {OwnText("Commit All", "全部提交"), OwnText("Roll Back All", "全部回滚"), OwnText("Cancel", "取消")});
            if (choice == 2)
                return;
            // Ending may finish later; the QPointer drops the callback if the window is gone, and
            // if any transaction did not end the window stays open with the flag unset.
            m_workspace->endAllTransactions(choice == 0, [guard = QPointer<MainWindow>(this)](bool allEnded) {
                if (!guard || !allEnded)
                    return;
                guard->m_transactionsSettled = true;
                guard->close();
            });
            return;
        }
    }
    // Cleared so that a later close asks about transactions again.
    m_transactionsSettled = false;
    // A failed save keeps the window open once, so the text can still be copied somewhere.
    if (!FormClose() && !m_closeRefusedOnce) {
        m_closeRefusedOnce = true;
        event->ignore();
        return;
    }
    event->accept();
}
