// The main window's commands, menus, bars, styles, language switching and key routing, driven
// offscreen in a throw-away working folder.
#include "common/KeyRouting.h"
#include "common/MainCommands.h"
#include "main/MainWindow.h"
#include "common/MainStatusBar.h"
#include "main/WelcomePage.h"
#include "main/WindowLooks.h"
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "explorer/ExplorerPanel.h"
#include "lang/LanguageText.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableView>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {
// Every text the language touches, keyed by what carries it.
QMap<QString, QString> Captions(const MainWindow& w)
{
    // Keys name the kind and the object, so two snapshots can be compared entry by entry. It
    // covers all commands of both lists, seven docks, three labels, three menus, every explorer
    // kind, two menu items, status panel 6 and the window title.
    QMap<QString, QString> texts;
    for (const QAction* a : w.commands().mainList() + w.commands().titleList())
        texts["command " + a->objectName()] = a->text();
    for (const char* panel : {"dxDockPanel1", "dxDockPanel2", "dxDockPanel3", "dxDockPanel4", "dxDockPanel6",
                              "dxDockPanel7", "ETL1"})
        texts[QString("panel ") + panel] = w.findChild<QDockWidget*>(panel)->windowTitle();
    for (const char* label : {"dxBarButton1", "dxBarStatic1", "dxBarStatic2"})
        texts[QString("label ") + label] = w.findChild<QLabel*>(label)->text();
    for (const char* menu : {"dxBarSubItem10", "dxBarSubItem11", "dxBarSubItem14"})
        texts[QString("menu ") + menu] = w.findChild<QMenu*>(menu)->title();
    const QComboBox* kinds = w.panels().explorer->kindCombo;
    for (int i = 0; i < kinds->count(); ++i)
        texts[QString("kind %1").arg(i)] = kinds->itemText(i);
    texts["N12"] = w.menus().deleteLogItem->text();
    texts["N13"] = w.menus().connectToItem->text();
    texts["status 6"] = w.statusPanels()->panelText(6);
    texts["caption"] = w.windowTitle();
    return texts;
}

// Writes a separator as -, a submenu as menu:<its object name> and any other action by its object
// name. A whole menu or bar layout then compares as one flat list.
QStringList ItemNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* a : actions)
        names << (a->isSeparator() ? QString("-") : a->menu() ? "menu:" + a->menu()->objectName() : a->objectName());
    return names;
}

// A stand-in for a result grid: a table view whose context menu holds QhViewBut.
struct FakeResultGrid {
    QTableView view;
    QMenu menu;
    // Attaches a context menu whose only item is the shared QhViewBut command. RouteKey can then
    // reach that command through the view.
    explicit FakeResultGrid(const MainWindow& w)
    {
        menu.addAction(w.commands().get("QhViewBut"));
        AttachContextMenu(&view, &menu);
    }
};
}   // namespace

// cleanup destroys m_window before the recorder and the folder it uses.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandTable();
    void menusAndBars();
    void statusBarPanels();
    void barsKeepEveryCommandReachable_data();
    void barsKeepEveryCommandReachable();
    void languageRoundTrip();
    void tableWithoutOneEntry();
    void missingEnglishTable();
    void windowStyles();
    void unknownStoredStyleBecomesOffice();
    void welcomeTabClosesAndComesBack();
    void resultCommandsWithoutResultDoNothing();
    void ctrlEnterRouting();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
    std::unique_ptr<PromptRecorder> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    MainWindow& shown();
};

void TestMainWindow::init()
{
    m_folder = std::make_unique<TempWorkFolder>(false);
    m_prompts = std::make_unique<PromptRecorder>();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
    m_prompts.reset();
    m_folder.reset();
}

// Replaces any earlier window with a new, shown one. The reference holds until the next call or
// cleanup.
MainWindow& TestMainWindow::shown()
{
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    return *m_window;
}

void TestMainWindow::commandTable()
{
    // Before start-up applies a language: the designed captions and shortcuts, in list order.
    MainWindow w;
    // Rows of command-table.tsv give the object name, the caption, the shortcut in portable text
    // and a list marker, where 2 means the title list. They follow the two lists in order.
    const QList<QAction*> all = w.commands().mainList() + w.commands().titleList();
    const QList<QStringList> rows = ReadTsv("command-table.tsv");
    QCOMPARE(all.size(), rows.size());
    QCOMPARE(w.commands().mainList().size(), 57);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        const QAction* a = all[i];
        QCOMPARE(a->objectName(), row[0]);
        QCOMPARE(a->text(), row[1]);
        QCOMPARE(a->shortcut(), QKeySequence(row[2], QKeySequence::PortableText));
        QCOMPARE(w.commands().titleList().contains(const_cast<QAction*>(a)), row[3] == "2");
        // Hints are the designed captions.
        QCOMPARE(a->toolTip(), QString(row[1]).remove('&'));
    }
}

void TestMainWindow::menusAndBars()
{
    MainWindow w;
    const MainCommands& c = w.commands();
    QCOMPARE(ItemNames(w.menuBar()->actions()),
             QStringList({"menu:FileButMenu", "menu:EditButMenu", "menu:ViewButMenu", "menu:CountButMenu",
                          "menu:FieldButMenu", "menu:ToolButMenu", "menu:WindowButMenu", "menu:HelpButMenu"}));
    // The first menu-bar action is the FileBut command itself, carrying the File menu.
    QCOMPARE(w.menuBar()->actions().front(), c.get("FileBut"));
    const auto items = [&](const char* menu) { return ItemNames(w.findChild<QMenu*>(menu)->actions()); };
    QCOMPARE(items("FileButMenu"), QStringList({"OpenDatabaseFileItem", "-", "menu:dxBarSubItem11", "-", "PrintSetupBut", "PrintPreviewBut", "PrintBut",
                                                "-", "ExitBut"}));
    QCOMPARE(items("EditButMenu"),
             QStringList({"AreaCutBut", "AreaCopyBut", "AreaPasteBut", "AreaDelBut", "AreaSelBut", "AreaSaveToBut", "-",
                          "FindLocalBut", "FirstRecordBut", "LastRecordBut", "InsertRecordItem", "DelRecordBut",
                          "ClearRecordBut", "-", "ManualCommitBut", "CommitTransactionBut", "RollbackTransactionBut"}));
    QCOMPARE(items("ViewButMenu"), QStringList({"menu:dxBarSubItem14", "WelcomeBut", "dBaseExplorerBut", "InputSQLBut",
                                                "OutSQLBut", "SQLFileBut", "FieldListBut", "menu:LanguagesMenu", "ResetLayoutItem"}));
    QCOMPARE(items("dxBarSubItem14"),
             QStringList({"WindowFlatStyle", "WindowXPStyle", "WindowOfficeStyle", "WindowStandardStyle"}));
    QCOMPARE(items("LanguagesMenu"), QStringList({"SetChineseBut", "SetEnglishBut"}));
    QCOMPARE(w.findChild<QMenu*>("LanguagesMenu")->title(), QString("Languages"));
    QCOMPARE(items("ToolButMenu"), QStringList({"ImportFileMenuItem", "BcpToolBut", "SelectItemBut", "ChartMenuItem"}));
    QCOMPARE(items("HelpButMenu"), QStringList({"AboutBut"}));
    for (const char* empty : {"CountButMenu", "FieldButMenu", "WindowButMenu"})
        QVERIFY(items(empty).isEmpty());

    // Both new-connection submenus hold the twelve types, in order, and call the wizard hook.
    const QStringList types = {"Microsoft SQL Server", "Oracle DBMS", "Microsoft Access", "InterBase", "FoxPro/dBase",
                               "Paradox", "SqlAnyWhere", "MySQL", "DB2", "Informix", "Other Databases", "Custom Connect"};
    // Both submenus must list the same twelve types. Index 7 of the second is MySQL, the type the
    // wizard hook then receives.
    for (const char* menu : {"dxBarSubItem11", "dxBarSubItem10"}) {
        QStringList captions;
        for (const QAction* a : w.findChild<QMenu*>(menu)->actions())
            captions << a->text();
        QCOMPARE(captions, types);
    }
    QString wizardFor;
    w.ShowNewConnectionWizard = [&](const QString& type) { wizardFor = type; return false; };
    w.findChild<QMenu*>("dxBarSubItem10")->actions()[7]->trigger();
    QCOMPARE(wizardFor, QString("MySQL"));

    // The four bars.
    const auto bar = [&](const char* name) { return ItemNames(w.findChild<QToolBar*>(name)->actions()); };
    // The first two items of the address bar are skipped; only the actions after them are
    // compared.
    QCOMPARE(bar("AddressBar").mid(2), QStringList({"ToGotoBut"}));
    QCOMPARE(w.findChild<QComboBox*>("dxBarCombo1")->width(), 796);
    QCOMPARE(bar("ToolBar"), QStringList({"menu:dxBarSubItem10", "FindLocalBut", "DataCountBut", "UpdateDataBut",
                                          "StopStatementBut", "ManualCommitBut", "CommitTransactionBut", "RollbackTransactionBut"}));
    QCOMPARE(bar("AreaBar").mid(1),
             QStringList({"AreaCutBut", "AreaCopyBut", "AreaPasteBut", "AreaDelBut", "AreaSelBut"}));
    QCOMPARE(bar("RecordBar").mid(1), QStringList({"FirstRecordBut", "LastRecordBut", "InsertRecordItem", "DelRecordBut", "ClearRecordBut"}));

    // Context menus.
    const auto context = [&](QWidget* owner) { return ItemNames(AttachedContextMenu(owner)->actions()); };
    QCOMPARE(context(w.panels().sqlEditor), QStringList({"RunSQL1", "RunSQL2", "-", "SaveSQLBut", "-", "ReadSQLToBut", "-", "EditorUndoItem",
                          "EditorRedoItem", "EditorCutItem", "EditorCopyItem", "EditorPasteItem", "EditorSelectAllItem",
                          "-", "ExplainItem", "ExplainAnalyzeItem"}));
    QCOMPARE(context(w.panels().fieldCheckList), QStringList({"FieldSelectAllBut", "FieldCancelSelectAllBut", "-",
                                                             "FieldCopyList1But", "FieldCopyList2But"}));
    QCOMPARE(context(w.panels().explorer->objectList), QStringList({"OpenNewWindowBut", "-", "ClearRecordBut"}));
    QCOMPARE(context(w.panels().explorer->connectionTree), QStringList({"N10", "N11", "N13", "-", "UseOdbcDriverItem", "ConnectionSettingsItem", "ImportFileItem", "ShowDiagramItem"}));
    // The connection tree's menu items share captions with the commands. Its delete item runs
    // DeleteConnectionBut exactly once.
    QCOMPARE(w.menus().editConnectionItem->text(), w.commands().get("EditConnectionBut")->text());
    QSignalSpy deleteRun(w.commands().get("DeleteConnectionBut"), &QAction::triggered);
    w.menus().deleteConnectionItem->trigger();
    QCOMPARE(deleteRun.size(), 1);
    QCOMPARE(context(w.panels().sqlOutput), QStringList({"EditorCopyItem", "EditorSelectAllItem"}));
    // The editing items act on their editor.
    const auto item = [&](const char* name) { return w.menus().sqlEditorMenu->findChild<QAction*>(name); };
    // Select all, cut and undo in sequence show that the menu items work on the SQL editor itself.
    w.panels().sqlEditor->setText("select 1");
    item("EditorSelectAllItem")->trigger();
    item("EditorCutItem")->trigger();
    QCOMPARE(w.panels().sqlEditor->text(), QString());
    item("EditorUndoItem")->trigger();
    QCOMPARE(w.panels().sqlEditor->text(), QString("select 1"));
    QCOMPARE(context(w.panels().historyTree), QStringList({"LoadLogItem", "OpenLogFileItem", "N12"}));
    QCOMPARE(ItemNames(w.panels().explorer->toolBar->actions()), QStringList({"UpdateTreeInfoBut", "DeleteConnectionBut"}));
}

void TestMainWindow::statusBarPanels()
{
    MainWindow& w = shown();
    w.resize(1366, 768);
    QCoreApplication::processEvents();
    MainStatusBar* bar = w.statusPanels();
    // At 1366 pixels wide these panels have fixed widths, and panel 5 takes what is left, at least
    // 100.
    for (const auto& [panel, width] : {std::pair{0, 120}, {1, 120}, {2, 120}, {3, 150}, {4, 250}, {6, 150}})
        QCOMPARE(bar->panel(panel)->width(), width);
    QVERIFY(bar->panel(5)->width() >= 100);
    QVERIFY(bar->panel(6)->alignment() & Qt::AlignHCenter);
    QCOMPARE(bar->panelText(6), QString("Qorvane 软件"));

    // A hover hint shows in the hint panel; every panel stays, during and after it.
    bar->setPanelText(1, "fields");
    // Panel 1 is given text first, to show the hover hint leaves the other panels alone.
    QAction* run = w.commands().get("RunSQL1");
    QVERIFY(!run->statusTip().isEmpty());
    // The hint lands in kHintPanel, not as a temporary message, so no panel is hidden. An empty
    // status-tip event then clears only the hint panel.
    run->showStatusText(w.panels().sqlEditor);
    QCOMPARE(bar->panelText(MainStatusBar::kHintPanel), run->statusTip());
    QVERIFY(bar->currentMessage().isEmpty());
    for (int i = 0; i < MainStatusBar::kPanelCount; ++i)
        QVERIFY2(bar->panel(i)->isVisible(), qPrintable(QString::number(i)));
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(w.panels().sqlEditor, &leave);
    QCOMPARE(bar->panelText(MainStatusBar::kHintPanel), QString());
    QCOMPARE(bar->panelText(1), QString("fields"));
}

void TestMainWindow::barsKeepEveryCommandReachable_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("language");
    // Three widths times two languages make six rows.
    for (const int width : {1366, 1024, 800})
        for (const char* language : {"Simplified Chinese", "English"})
            QTest::addRow("%d %s", width, language) << width << QString(language);
}

// Every command of every bar is on the bar or behind its overflow button, and every bar lies
// inside the window.
void TestMainWindow::barsKeepEveryCommandReachable()
{
    QFETCH(int, width);
    QFETCH(QString, language);
    MainWindow& w = shown();
    // The window starts in Simplified Chinese, as languageRoundTrip checks, so only English needs
    // a switch.
    if (language == "English")
        w.commands().get("SetEnglishBut")->trigger();
    // The window is put back to normal state before the resize, and the width is checked after the
    // events are handled.
    w.showNormal();
    w.resize(width, 700);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QCOMPARE(w.width(), width);
    for (QToolBar* bar : w.menus().bars) {
        QVERIFY2(bar->isVisible(), qPrintable(bar->objectName()));
        QVERIFY2(bar->geometry().right() < w.width(), qPrintable(bar->objectName()));
        // qt_toolbar_ext_button is the object name of QToolBar's own overflow button.
        const auto* overflow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        const bool overflowShown = overflow && overflow->isVisible();
        for (QAction* a : bar->actions()) {
            QWidget* item = bar->widgetForAction(a);
            if (!item || a->isSeparator())
                continue;
            // An item counts as on the bar only if it is visible and its right edge fits within
            // the bar's width.
            const bool onBar = item->isVisible() && item->geometry().right() <= bar->width();
            QVERIFY2(onBar || overflowShown,
                     qPrintable(QString("%1: %2 neither shown nor behind the overflow").arg(bar->objectName(), a->objectName())));
        }
    }
}

void TestMainWindow::languageRoundTrip()
{
    MainWindow& w = shown();
    QComboBox* kinds = w.panels().explorer->kindCombo;
    // Index 2 is chosen before the switches and must survive both rebuilds of the kind list.
    kinds->setCurrentIndex(2);
    const QMap<QString, QString> chinese = Captions(w);
    QCOMPARE(chinese["command AboutBut"], QString("关于"));   // the table's text, not the designed one
    QCOMPARE(chinese["caption"], QString("KestrineCS Beta1"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString("KestrineCS Beta1"));
    QVERIFY(w.commands().get("SetChineseBut")->isChecked());

    w.commands().get("SetEnglishBut")->trigger();
    QCOMPARE(GetLanguage(), QString("English"));
    QVERIFY(w.commands().get("SetEnglishBut")->isChecked());
    QVERIFY(!w.commands().get("SetChineseBut")->isChecked());
    const QMap<QString, QString> english = Captions(w);
    QCOMPARE(english["caption"], QString("Kestrine CS Beta1"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), english["caption"]);
    QCOMPARE(english["panel dxDockPanel1"], english["command dBaseExplorerBut"]);
    QCOMPARE(kinds->currentIndex(), 2);
    // Every text changed except those the two tables share.
    for (auto it = english.begin(); it != english.end(); ++it)
        if (it.value() == chinese[it.key()])
            QVERIFY2(QStringList({"command SetChineseBut", "command SetEnglishBut", "command ToSQLServer",
                                  "command ToOracle", "panel dxDockPanel8"})
                         .contains(it.key()),
                     qPrintable(it.key() + " kept " + it.value()));
    // Hints follow the language: the caption in English, the designed hint in Chinese.
    QCOMPARE(w.commands().get("AboutBut")->toolTip(), w.commands().get("AboutBut")->text().remove('&'));
    // In English the status tip matches the tooltip as well.
    QCOMPARE(w.commands().get("AboutBut")->statusTip(), w.commands().get("AboutBut")->toolTip());

    w.commands().get("SetChineseBut")->trigger();
    // Switching back gives exactly the first snapshot, and the Chinese hint is the designed one.
    QCOMPARE(Captions(w), chinese);
    QCOMPARE(w.commands().get("AboutBut")->toolTip(), QString("关于Kestrine"));
    QCOMPARE(kinds->currentIndex(), 2);
    QCOMPARE(GetLanguage(), QString("Simplified Chinese"));
}

void TestMainWindow::tableWithoutOneEntry()
{
    MainWindow& w = shown();
    // The table as start-up wrote it, less the entry of one command.
    QFile file(m_folder->path("Chinese.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray table = file.readAll();
    file.close();
    // at points at the line end before AboutBut. The removal runs up to the next \r\n, so it drops
    // that line end and the AboutBut line. The following line keeps its own line end.
    const qsizetype at = table.indexOf("\r\nAboutBut");
    QVERIFY(at > 0);
    table.remove(at, table.indexOf("\r\n", at + 2) - at);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(table);
    file.close();
    // Drops the cached tables, so the edited file is read again on the next apply.
    InvalidateLanguageCache();

    w.applyLanguage("Simplified Chinese");
    // A command with no entry gets an empty caption, in the command and in the Help menu alike.
    // Other entries still load.
    QCOMPARE(w.commands().get("AboutBut")->text(), QString());
    QCOMPARE(w.findChild<QMenu*>("HelpButMenu")->actions().front()->text(), QString());
    QCOMPARE(w.commands().get("ExitBut")->text(), QString("退出(&X)"));
}

void TestMainWindow::missingEnglishTable()
{
    MainWindow& w = shown();
    const QMap<QString, QString> before = Captions(w);
    // With English.ini gone, switching still stores English and moves the check marks. Every
    // caption stays as it was, and no prompt appears.
    QVERIFY(QFile::remove(m_folder->path("English.ini")));
    InvalidateLanguageCache();
    w.commands().get("SetEnglishBut")->trigger();
    QCOMPARE(GetLanguage(), QString("English"));
    QVERIFY(w.commands().get("SetEnglishBut")->isChecked());
    QVERIFY(!w.commands().get("SetChineseBut")->isChecked());
    QCOMPARE(Captions(w), before);
    QCOMPARE(m_prompts->prompts.size(), 0);
}

void TestMainWindow::windowStyles()
{
    {
        // Each of the four commands stores its own name and is the only style checked. Each also
        // gives a style sheet different from the other three.
        MainWindow& w = shown();
        const QStringList styles = {"WindowFlatStyle", "WindowXPStyle", "WindowOfficeStyle", "WindowStandardStyle"};
        const QStringList stored = {"Flat", "Xp", "Office", "Standard"};
        QSet<QString> sheets;
        for (int i = 0; i < styles.size(); ++i) {
            w.commands().get(styles[i].toLatin1().constData())->trigger();
            QCOMPARE(GetWindowStyle(), stored[i]);
            for (const QString& other : styles)
                QCOMPARE(w.commands().get(other.toLatin1().constData())->isChecked(), other == styles[i]);
            sheets << w.styleSheet();
        }
        QCOMPARE(sheets.size(), 4);   // four visibly different looks
        // Xp is chosen last, and the window is destroyed so the next one must read the stored
        // style.
        w.commands().get("WindowXPStyle")->trigger();
        m_window.reset();
    }
    // The next start restores it.
    MainWindow& again = shown();
    QVERIFY(again.commands().get("WindowXPStyle")->isChecked());
    QCOMPARE(again.styleSheet(), StyleSheetFor(LookForStyle("Xp")));
    QCOMPARE(GetWindowStyle(), QString("Xp"));
}

void TestMainWindow::unknownStoredStyleBecomesOffice()
{
    {
        // An unknown stored name makes the next window check Office and store Office.
        MainWindow& w = shown();
        SetWindowStyle("Vista");
        m_window.reset();
        Q_UNUSED(w);
    }
    MainWindow& w = shown();
    QVERIFY(w.commands().get("WindowOfficeStyle")->isChecked());
    QCOMPARE(GetWindowStyle(), QString("Office"));
}

void TestMainWindow::welcomeTabClosesAndComesBack()
{
    MainWindow& w = shown();
    QDockWidget* welcome = w.panels().welcomeDock;
    // Polls until the welcome page text has loaded. The page address has path / and query
    // S=Qorvane.
    QTRY_VERIFY(w.panels().welcomeBrowser->toPlainText().contains("Kestrine CS"));
    QCOMPARE(w.panels().welcomeBrowser->source(), WelcomeBrowser::WelcomeUrl());
    QCOMPARE(WelcomeBrowser::WelcomeUrl().path(), QString("/"));
    QCOMPARE(WelcomeBrowser::WelcomeUrl().query(), QString("S=Qorvane"));
    // Closing the dock hides it. WelcomeBut brings it back with the page still loaded.
    welcome->close();
    QVERIFY(!welcome->isVisible());
    w.commands().get("WelcomeBut")->trigger();
    QVERIFY(welcome->isVisible());
    QVERIFY(w.panels().welcomeBrowser->toPlainText().contains("Kestrine CS"));

    // The panels that start hidden come out when asked for.
    QVERIFY(!w.panels().historyDock->isVisible());
    // These docks start hidden, and FieldListBut shows its dock.
    QVERIFY(!w.panels().fieldListDock->isVisible());
    QVERIFY(!w.panels().helpDock->isVisible());
    w.commands().get("FieldListBut")->trigger();
    QVERIFY(w.panels().fieldListDock->isVisible());
}

void TestMainWindow::resultCommandsWithoutResultDoNothing()
{
    // With no result window, each of these commands does nothing: no prompt, and the window stays
    // open.
    MainWindow& w = shown();
    QVERIFY(!w.activeResultWindow());
    for (const char* name : {"FirstRecordBut", "LastRecordBut", "AreaCopyBut", "AreaSelBut", "PrintBut", "FilterBut1",
                             "CancelFilterBut", "FindLocalBut", "QhViewBut", "UpdateDataBut", "DataCountBut", "ToOracle"})
        w.commands().get(name)->trigger();
    QCOMPARE(m_prompts->prompts.size(), 0);
    QVERIFY(w.isVisible());
}

void TestMainWindow::ctrlEnterRouting()
{
    MainWindow& w = shown();
    const QKeySequence ctrlEnter("Ctrl+Return");
    const QList<QList<QAction*>> lists = {w.commands().mainList(), w.commands().titleList()};
    FakeResultGrid grid(w);
    // RouteKey chooses by focus. Ctrl+Return on the editor or the connection tree runs RunSQL1. On
    // the grid, or on its viewport, it reaches QhViewBut through the grid's context menu.
    // Alt+Return on the grid gives ReadSQLToBut.
    QCOMPARE(RouteKey(ctrlEnter, w.panels().sqlEditor, lists), w.commands().get("RunSQL1"));
    QCOMPARE(RouteKey(ctrlEnter, &grid.view, lists), w.commands().get("QhViewBut"));
    QCOMPARE(RouteKey(ctrlEnter, grid.view.viewport(), lists), w.commands().get("QhViewBut"));
    QCOMPARE(RouteKey(ctrlEnter, w.panels().explorer->connectionTree, lists), w.commands().get("RunSQL1"));
    QCOMPARE(RouteKey(QKeySequence("Alt+Return"), &grid.view, lists), w.commands().get("ReadSQLToBut"));

    // The real key, typed into the editor, runs the SQL command once and types nothing.
    QSignalSpy run(w.commands().get("RunSQL1"), &QAction::triggered);
    QSignalSpy view(w.commands().get("QhViewBut"), &QAction::triggered);
    w.activateWindow();
    w.panels().sqlEditor->setFocus();
    // Focus may land on a child of the editor, hence the ancestor check.
    QTRY_VERIFY(QApplication::focusWidget() && w.panels().sqlEditor->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    // The real key runs RunSQL1 once, never QhViewBut, and adds no line break to the empty editor.
    QCOMPARE(run.size(), 1);
    QCOMPARE(view.size(), 0);
    QCOMPARE(w.panels().sqlEditor->text(), QString());
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
