// Result windows and running SQL in the main window, against a real SQLite file and the test
// PostgreSQL.
#include "lang/ErrorHandler.h"
#include "config/ConnectionSettings.h"
#include "common/MainCommands.h"
#include "main/MainPanels.h"
#include "main/MainWindow.h"
#include "common/MainStatusBar.h"
#include "execution/WorkerRegistry.h"
#include "common/ShopWindow.h"
#include "dialogs/ConnectionSettingsDialog.h"
#include <QCheckBox>
#include <QLabel>
#include "config/SavedConnections.h"
#include "db/Session.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "history/AutoLog.h"
#include "db/ConnectionStringParser.h"
#include "db/FieldStructure.h"
#include "workspace/EditorCompletion.h"
#include "workspace/ResultWindow.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"
#include "workspace/Workspace.h"

#include <Qsci/qsciscintilla.h>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QFont>
#include <QTabBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TestWorkspace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void objectClickOpensWindow();
    void windowCaptionsAndFailures();
    void statusBarFollowsTheNewStatement();
    void savedConnectionCanUseItsOdbcDriver();
    void tabsTellTheirStatement();
    void connectionGathering_data();
    void connectionGathering();
    void editorTextFollowsTabs();
    void runSelectionOrWholeText();
    void blankEditorWarns();
    void statementWithoutRowsIsReportedDone();
    void statusPanelsAndCellInfo();
    void freezeAndUnfreeze();
    void resultMenuByView();
    void structureQueryOnStandInTables();
    void gridEditWritesToDatabase();
    void protectedAndReadOnlyConnections();
    void transactionBegunInSqlIsShown();
    void manualCommitMode();
    void manualCommitOnEachDatabase_data();
    void manualCommitOnEachDatabase();
    void insertCommandAndStatusFollowChanges();
    void nullIsShownApartFromEmptyText();
    void everyStatementIsLogged();
    void completionFromTheConnection();
    void scriptReportsEachStatement_data();
    void scriptReportsEachStatement();
    void modelTester();
    void longFetchStaysResponsiveAndStops();
    void loginToASilentServerCanBeGivenUp();
    void postgresResult();

private:
    MainWindow& w() { return *m_window; }
    QListWidget* list() { return w().panels().explorer->objectList; }
    QsciScintilla* editor() { return w().panels().sqlEditor; }
    ResultWindow* active() { return qobject_cast<ResultWindow*>(w().activeResultWindow()); }
    void listShop();
    void clickObject(const QString& caption);
    std::unique_ptr<ShopWindow> m_shop;
    PromptRecorder* m_prompts = nullptr;
    MainWindow* m_window = nullptr;
    QString m_sqlite;
};

void TestWorkspace::init()
{
    m_shop = std::make_unique<ShopWindow>(QStringList{
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT, note TEXT)",
        "INSERT INTO customers VALUES (1, 'Alice', 'Paris', 'a very long note that certainly makes this column "
        "wider than two hundred pixels when the grid sizes it to its contents')",
        "INSERT INTO customers VALUES (2, '王小明', '北京', NULL)",
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER, amount REAL)",
        "INSERT INTO orders VALUES (10, 1, 9.5)"});
    m_prompts = &m_shop->prompts;
    m_window = m_shop->window.get();
    m_sqlite = m_shop->connectionString;
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestWorkspace::cleanup()
{
    m_shop.reset();
}

void TestWorkspace::listShop()
{
    m_shop->listObjects();
}

void TestWorkspace::clickObject(const QString& caption)
{
    listShop();
    QVERIFY(!list()->findItems(caption, Qt::MatchExactly).isEmpty());
    m_shop->clickObject(caption);
}

void TestWorkspace::objectClickOpensWindow()
{
    clickObject("customers");
    ResultWindow* frame = active();
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget()->objectName(), QString("Windows1"));
    QCOMPARE(frame->commandText(), QString("select * from \"customers\""));   // the name as the driver quotes it
    QCOMPARE(frame->resultModel()->rowCount(), 2);
    QCOMPARE(frame->resultModel()->index(1, 1).data().toString(), QString("王小明"));
    QCOMPARE(w().menus().addressBox->currentText(), QString("dBaseURL://Custom Connect/shop"));
    QVERIFY(w().panels().sqlOutput->text().startsWith("select * from \"customers\""));
    QCOMPARE(w().WindowCounter, 2);
    // A second click reuses the active window.
    clickObject("orders");
    QCOMPARE(active(), frame);
    QCOMPARE(frame->commandText(), QString("select * from \"orders\""));
    QCOMPARE(w().WindowCounter, 2);
    // ReadSQLToBut puts the statement at the top of the editor.
    editor()->setText("-- mine");
    w().commands().get("ReadSQLToBut")->trigger();
    QVERIFY(editor()->text().startsWith("select * from \"orders\"\r\n-- mine"));
}

void TestWorkspace::windowCaptionsAndFailures()
{
    listShop();
    list()->setCurrentRow(0);
    list()->setFocus();
    w().commands().get("OpenNewWindowBut")->trigger();
    WaitForStatements(w());
    QCOMPARE(active()->parentWidget()->windowTitle(), QString("Windows1"));
    // A failing statement in a new window: the tab stays, the counter does not advance.
    editor()->setText("select * from nowhere");
    editor()->setFocus();
    w().commands().get("RunSQL2")->trigger();
    WaitForStatements(w());
    QVERIFY2(m_prompts->texts(PromptKind::Warning).size() == 1, qPrintable(m_prompts->texts().join("|")));
    QVERIFY2(m_prompts->texts(PromptKind::Warning).join("|").contains("nowhere"),
             qPrintable(m_prompts->texts(PromptKind::Warning).front()));
    QCOMPARE(w().WindowCounter, 2);
    QCOMPARE(active()->parentWidget()->windowTitle(), QString("Windows2"));
    QCOMPARE(active()->resultModel()->rowCount(), 0);
    // The next new window gets the same number.
    editor()->setText("select 1 as one");
    w().commands().get("RunSQL2")->trigger();
    WaitForStatements(w());
    QCOMPARE(w().WindowCounter, 3);
    QCOMPARE(active()->resultModel()->index(0, 0).data().toString(), QString("1"));
}

void TestWorkspace::statusBarFollowsTheNewStatement()
{
    clickObject("customers");
    MainStatusBar* status = w().statusPanels();
    QVERIFY(status->panelText(2).endsWith("2"));   // two records
    // The state panel names the engine that served the window: SQLite's own for a plain file.
    QVERIFY2(status->stateText().startsWith("SQLite: 2 行"), qPrintable(status->stateText()));
    // A failing second statement in the same window leaves the first result and its counts, and
    // the state panel says whose they are.
    editor()->setText("select * from nowhere");
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QVERIFY(status->panelText(2).endsWith("2"));
    QVERIFY2(status->stateText().contains("仍显示上一条语句的结果"), qPrintable(status->stateText()));
}

// A saved connection set to use its ODBC driver runs there: its windows, the explorer's listing,
// and a new window opened from one of its windows; set back, the next window is native again.
void TestWorkspace::savedConnectionCanUseItsOdbcDriver()
{
    listShop();
    QAction* item = w().findChild<QAction*>("UseOdbcDriverItem");
    QVERIFY(item);
    w().explorer().prepareTreeMenu();
    QVERIFY(item->isVisible());
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(SettingsOfConnection("Custom Connect", "shop").useOdbcDriver);

    listShop();   // the record the tree holds follows at once
    QCOMPARE(list()->count(), 2);
    w().explorer().prepareTreeMenu();
    QVERIFY(item->isChecked());
    m_shop->clickObject("customers");
    MainStatusBar* status = w().statusPanels();
    QVERIFY2(status->stateText().startsWith("ODBC: 2 行"), qPrintable(status->stateText()));
    editor()->setText("select count(*) from orders");
    editor()->setFocus();
    w().commands().get("RunSQL2")->trigger();
    WaitForStatements(w());
    QCOMPARE(w().WindowCounter, 3);
    QVERIFY2(status->stateText().startsWith("ODBC: 1 行"), qPrintable(status->stateText()));

    w().explorer().refreshTrees();
    listShop();
    item->trigger();
    QVERIFY(!SettingsOfConnection("Custom Connect", "shop").useOdbcDriver);
    list()->setCurrentRow(0);
    list()->setFocus();
    w().commands().get("OpenNewWindowBut")->trigger();
    WaitForStatements(w());
    QVERIFY2(status->stateText().startsWith("SQLite: 2 行"), qPrintable(status->stateText()));
}

void TestWorkspace::tabsTellTheirStatement()
{
    clickObject("customers");
    editor()->setText("select name from customers");
    editor()->setFocus();
    w().commands().get("RunSQL2")->trigger();
    WaitForStatements(w());
    QMap<QString, QString> tips;
    for (QTabBar* bar : w().panels().workspaceSite->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            tips.insert(bar->tabText(i), bar->tabToolTip(i));
    QCOMPARE(tips.value("Windows1"), QString("select * from \"customers\""));
    QCOMPARE(tips.value("Windows2"), QString("select name from customers"));
}

void TestWorkspace::connectionGathering_data()
{
    QTest::addColumn<QString>("focus");       // list, editor, other
    QTest::addColumn<bool>("activeWindow");   // a result tab is active
    QTest::addColumn<QString>("selection");   // item, node, none
    QTest::addColumn<bool>("opens");
    QTest::newRow("list, item") << "list" << false << "item" << true;
    QTest::newRow("list, nothing selected") << "list" << false << "none" << false;
    QTest::newRow("editor, active window") << "editor" << true << "none" << true;
    QTest::newRow("editor, item") << "editor" << false << "item" << true;
    QTest::newRow("editor, tree node") << "editor" << false << "node" << true;
    QTest::newRow("editor, nothing") << "editor" << false << "none" << false;
    QTest::newRow("other control") << "other" << false << "item" << false;
    QTest::newRow("the active result's grid") << "grid" << true << "none" << true;
}

void TestWorkspace::connectionGathering()
{
    QFETCH(QString, focus);
    QFETCH(bool, activeWindow);
    QFETCH(QString, selection);
    QFETCH(bool, opens);
    listShop();
    if (activeWindow) {
        list()->setCurrentRow(0);
        list()->setFocus();
        w().explorer().openSelectedObject();
        WaitForStatements(w());
        QVERIFY(active());
    }
    list()->clearSelection();
    list()->setCurrentItem(nullptr);
    QTreeWidget* tree = w().panels().explorer->connectionTree;
    if (selection == "item") {
        list()->setCurrentRow(1);
        tree->setCurrentItem(nullptr);
    } else if (selection == "node") {
        SelectConnectionNode(tree, "Custom Connect", "shop");
    } else {
        tree->setCurrentItem(nullptr);
    }
    if (focus == "list")
        list()->setFocus();
    else if (focus == "editor")
        editor()->setFocus();
    else if (focus == "grid")
        active()->grid()->setFocus();
    else
        w().panels().explorer->kindCombo->setFocus();
    RunGuarded([&] { w().workspace().openInResultWindow(true, "select count(*) from customers", QString()); });
    WaitForStatements(w());
    QCOMPARE(m_prompts->texts(PromptKind::Warning).isEmpty(), opens);
    if (opens) {
        QCOMPARE(active()->resultModel()->index(0, 0).data().toString(), QString("2"));
        QCOMPARE(active()->connectionName(), QString("shop"));
    }
}

void TestWorkspace::editorTextFollowsTabs()
{
    listShop();
    list()->setCurrentRow(0);
    list()->setFocus();
    w().commands().get("OpenNewWindowBut")->trigger();
    WaitForStatements(w());
    QDockWidget* first = active()->parentWidget()->findChild<QDockWidget*>() ? nullptr
                                                                            : qobject_cast<QDockWidget*>(active()->parentWidget());
    editor()->setText("select 'first'");
    list()->setCurrentRow(1);
    w().commands().get("OpenNewWindowBut")->trigger();
    WaitForStatements(w());
    QDockWidget* second = qobject_cast<QDockWidget*>(active()->parentWidget());
    editor()->setText("select 'second'");
    QVERIFY(first && second && first != second);
    // A window made by running the editor's text keeps that text.
    editor()->setText("select 'third'");
    editor()->setFocus();
    w().commands().get("RunSQL2")->trigger();
    WaitForStatements(w());
    QCOMPARE(editor()->text(), QString("select 'third'"));
    QCOMPARE(active()->editorSql(), QString("select 'third'\r\n"));
    first->raise();
    QTRY_COMPARE(editor()->text(), QString("select 'first'\r\n"));
    // The third text was typed while the second tab was active: it became the second's text.
    second->raise();
    QTRY_COMPARE(editor()->text(), QString("select 'third'\r\n"));
}

void TestWorkspace::runSelectionOrWholeText()
{
    clickObject("customers");
    editor()->setText("select 1 as a\nselect 2 as b");
    editor()->setSelection(1, 0, 1, 13);
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QCOMPARE(active()->commandText(), QString("select 2 as b"));
    editor()->setSelection(0, 0, 0, 0);
    editor()->setText("select 3 as c\n");
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QCOMPARE(active()->commandText(), QString("select 3 as c"));
    // Running from the editor keeps the window's connection and its names.
    QCOMPARE(w().menus().addressBox->currentText(), QString("dBaseURL://Custom Connect/shop"));
}

void TestWorkspace::blankEditorWarns()
{
    editor()->setText("  \n\t\n");
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"请输入SQL命令！"}));
    QVERIFY(!active());
}

void TestWorkspace::statementWithoutRowsIsReportedDone()
{
    clickObject("customers");
    editor()->setText("update customers set city = city where id > 0");
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QVERIFY(m_prompts->prompts.isEmpty());
    QVERIFY(w().panels().sqlOutput->text().startsWith("update customers set city = city where id > 0\r\n-- 影响了 2 行"));
    QCOMPARE(w().statusPanels()->panelText(2), QString("影响了 2 行"));
    QCOMPARE(active()->resultModel()->rowCount(), 0);
}

void TestWorkspace::statusPanelsAndCellInfo()
{
    clickObject("customers");
    ResultWindow* frame = active();
    QCOMPARE(w().statusPanels()->panelText(1), QString("字段数:4"));
    QCOMPARE(w().statusPanels()->panelText(2), QString("记录数:2"));
    QCOMPARE(w().panels().fieldCheckList->count(), 4);
    frame->grid()->setCurrentIndex(frame->resultModel()->index(1, 2));
    QCOMPARE(w().statusPanels()->panelText(4), QString("行:2 列:2 = 北京"));
    QVERIFY2(w().statusPanels()->panelText(3).contains(":=Memo/"), qPrintable(w().statusPanels()->panelText(3)));
    // The BLOB memo shows the current field.
    QCOMPARE(findChild<QPlainTextEdit*>(), nullptr);
    QCOMPARE(w().findChild<QPlainTextEdit*>("DBMemo1")->toPlainText(), QString("北京"));
    // Wide columns are narrowed to 200 pixels; narrow ones keep their width.
    QCOMPARE(frame->grid()->columnWidth(3), 200);
    QVERIFY(frame->grid()->columnWidth(0) < 200);
    // Every other value and every title fits its column.
    const QFontMetrics metrics(frame->grid()->font());
    for (int c = 0; c < 3; ++c) {
        const int width = frame->grid()->columnWidth(c);
        QVERIFY(metrics.horizontalAdvance(frame->resultModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) < width);
        for (int r = 0; r < frame->resultModel()->rowCount(); ++r)
            QVERIFY2(metrics.horizontalAdvance(frame->resultModel()->index(r, c).data().toString()) < width,
                     qPrintable(frame->resultModel()->index(r, c).data().toString()));
    }
}

void TestWorkspace::freezeAndUnfreeze()
{
    clickObject("customers");
    ResultWindow* frame = active();
    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 2));
    frame->prepareContextMenu();
    QCOMPARE(frame->freezeItem()->text(), QString("冻结列"));
    frame->toggleFrozenColumns();
    QCOMPARE(frame->grid()->frozenColumns(), 3);
    frame->prepareContextMenu();
    QCOMPARE(frame->freezeItem()->text(), QString("取消冻结"));
    frame->toggleFrozenColumns();
    QCOMPARE(frame->grid()->frozenColumns(), 0);
    frame->toggleFrozenColumns();
    clickObject("customers");   // rerun
    QCOMPARE(frame->grid()->frozenColumns(), 0);
}

void TestWorkspace::resultMenuByView()
{
    clickObject("customers");
    ResultWindow* frame = active();
    const auto visible = [&] {
        frame->prepareContextMenu();
        QStringList shown;
        for (const QAction* a : frame->contextMenu()->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->objectName();
        return shown;
    };
    QCOMPARE(visible(), QStringList({"N20", "N1", "N2", "N3", "N4", "SetNullItem", "InsertRecordItem", "N5", "N21", "N7",
                                     "N9", "N16", "N18", "GoToReferencedRowItem", "ShowReferencingRowsItem"}));
    w().commands().get("QhViewBut")->trigger();
    QVERIFY(!frame->showsData());
    QCOMPARE(visible(), QStringList({"N2", "N5", "N7", "N18"}));
    // The structure of the table, from the SQLite catalogue.
    const auto cell = [&](int r, int col) { return frame->structureModel()->index(r, col).data(kPlainTextRole).toString(); };
    QCOMPARE(frame->structureModel()->rowCount(), 4);
    QCOMPARE(QStringList({cell(0, 0), cell(0, 1), cell(0, 5), cell(1, 0), cell(1, 1), cell(1, 4)}),
             QStringList({"id", "INTEGER", "PK", "name", "TEXT", "YES"}));
    QCOMPARE(frame->structureModel()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QString("主键"));
    // Every opening returns to the data view.
    clickObject("customers");
    QVERIFY(frame->showsData());
}

void TestWorkspace::structureQueryOnStandInTables()
{
    // Tables named like SQL Server's system tables, so the exact query can run on SQLite.
    TestSession c;
    c.open(m_sqlite);
    c.execute("CREATE TABLE SysObjects (Id INTEGER, Name TEXT, Xtype TEXT)");
    c.execute("CREATE TABLE SysTypes (Name TEXT, XType INTEGER, UserType INTEGER)");
    c.execute("CREATE TABLE SysColumns (Id INTEGER, Name TEXT, Length INTEGER, XType INTEGER, Colid INTEGER)");
    c.execute("CREATE TABLE SysProperties (Id INTEGER, Smallid INTEGER, Value TEXT)");
    c.execute("INSERT INTO SysObjects VALUES (7, 'customers', 'u')");
    c.execute("INSERT INTO SysTypes VALUES ('int', 56, 7), ('varchar', 167, 2)");
    c.execute("INSERT INTO SysColumns VALUES (7, 'id', 4, 56, 1), (7, 'name', 40, 167, 2)");
    c.execute("INSERT INTO SysProperties VALUES (7, 2, 'the customer''s name')");
    clickObject("customers");
    ResultWindow* frame = active();
    frame->loadStructureFromSystemTables("customers");
    frame->waitForIdle();
    QCOMPARE(frame->structureModel()->rowCount(), 2);
    const auto cell = [&](int r, int col) { return frame->structureModel()->index(r, col).data(kPlainTextRole).toString(); };
    QCOMPARE(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3)}), QStringList({"id", "int", "4", ""}));
    QCOMPARE(QStringList({cell(1, 0), cell(1, 1), cell(1, 2), cell(1, 3)}),
             QStringList({"name", "varchar", "40", "the customer's name"}));
    // The name is bound, never spliced into the text: a quote in it is just a character.
    QCOMPARE(FieldStructureQuery().split("\r\n").value(13), QString("  AND Sysobjects.name = ? "));
    QCOMPARE(FieldStructureQuery().split("\r\n").value(2), QString("\t SysTypes.name as FieldType,"));
    c.execute("INSERT INTO SysObjects VALUES (8, 'it''s', 'u')");
    c.execute("INSERT INTO SysColumns VALUES (8, 'x', 4, 56, 1)");
    frame->loadStructureFromSystemTables("it's");
    frame->waitForIdle();
    QCOMPARE(frame->structureModel()->rowCount(), 1);
    frame->loadStructureFromSystemTables("' or '1'='1");
    frame->waitForIdle();
    QCOMPARE(frame->structureModel()->rowCount(), 0);
    // Elsewhere the query fails quietly and the structure stays empty.
    frame->loadStructureFromSystemTables("nosuch");
    frame->waitForIdle();
    QCOMPARE(m_prompts->prompts.size(), 0);
}

void TestWorkspace::nullIsShownApartFromEmptyText()
{
    TestSession c;
    c.open(m_sqlite);
    c.execute("UPDATE customers SET city = '' WHERE id = 1");
    c.execute("UPDATE customers SET city = NULL WHERE id = 2");
    clickObject("customers");
    ResultWindow* frame = active();
    ResultModel* m = frame->resultModel();
    const int city = frame->result().fieldIndex("city");
    QCOMPARE(m->index(0, city).data().toString(), QString());
    QCOMPARE(m->index(1, city).data().toString(), QString("NULL"));
    QVERIFY(m->index(1, city).data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!m->index(0, city).data(Qt::FontRole).isValid());
    // Copies and exports write NULL as the empty field, as before.
    QCOMPARE(m->index(1, city).data(kPlainTextRole).toString(), QString());
    // "Set to NULL" turns the empty text into NULL; typing an empty text keeps a text.
    frame->grid()->setCurrentIndex(m->index(0, city));
    frame->grid()->selectionModel()->select(m->index(0, city), QItemSelectionModel::ClearAndSelect);
    frame->setNullItem()->trigger();
    frame->waitForIdle();   // the write runs on the window's session
    Dataset d;
    QVERIFY(Query(d, c, "select count(*) from customers where city is null"));
    QCOMPARE(d.displayText(0, 0), QString("2"));
    QCOMPARE(m->index(0, city).data().toString(), QString("NULL"));
}

// A protected connection asks before a script with an UPDATE without WHERE runs, naming the
// connection and the statement; declined, nothing runs. A read-only one refuses the UPDATE (the
// database's own refusal) and offers no edit in the grid.
void TestWorkspace::protectedAndReadOnlyConnections()
{
    const auto bath = [&] {
        TestSession c;
        c.open(m_sqlite);
        Dataset d;
        return Query(d, c, "select count(*) from customers where city = 'Bath'") ? d.displayText(0, 0) : QString();
    };
    const auto runInEditor = [&](const QString& sql) {
        editor()->setText(sql);
        editor()->setFocus();
        w().commands().get("RunSQL1")->trigger();
        WaitForStatements(w());
    };
    auto* target = w().findChild<QLabel*>("EditorConnectionLabel");
    QVERIFY(target);
    listShop();
    QCOMPARE(target->text(), QString("语句执行于：shop"));
    // Set in the tree menu's dialog: a "production" label turns protection on.
    w().explorer().prepareTreeMenu();
    QAction* settingsItem = w().findChild<QAction*>("ConnectionSettingsItem");
    QVERIFY(settingsItem && settingsItem->isVisible());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ConnectionSettingsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(!dialog->protectedBox->isChecked());
        QTest::keyClicks(dialog->labelEdit, "production");
        QVERIFY(dialog->protectedBox->isChecked());
        dialog->colourBox->setCurrentIndex(dialog->colourBox->findData("#c00000"));
        dialog->accept();
    });
    settingsItem->trigger();
    ConnectionSettings settings = SettingsOfConnection("Custom Connect", "shop");
    QCOMPARE(settings.label, QString("production"));
    QCOMPARE(settings.colour, QString("#c00000"));
    QVERIFY(settings.isProtected() && !settings.protectedSetting);
    clickObject("customers");
    // Where it runs, with colour and label: over the editor, on the window, on the tree node.
    QCOMPARE(target->text(), QString("语句执行于：shop [production, 受保护]"));
    QVERIFY(target->styleSheet().contains("#c00000"));
    auto* band = active()->findChild<QLabel*>("ConnectionBand");
    QVERIFY(band && band->isVisibleTo(active()));
    QCOMPARE(band->text(), QString("shop [production, 受保护]"));
    QVERIFY2(w().windowTitle().startsWith("shop [production, 受保护] \u2014 "), qPrintable(w().windowTitle()));
    const QTreeWidgetItem* node = SelectedConnectionNode(w().panels().explorer->connectionTree);
    QVERIFY(node && node->toolTip(0).contains("production"));

    m_prompts->prompts.clear();
    m_prompts->answers = {false};
    runInEditor("update customers set city = 'Bath' where id = 1; update customers set city = 'Bath'");
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
    const QString question = m_prompts->texts(PromptKind::Confirm).front();
    QVERIFY2(question.contains("“shop”") && question.contains("不带 WHERE 的 UPDATE: update customers set city = 'Bath'")
                 && !question.contains("where id = 1"),
             qPrintable(question));
    QCOMPARE(bath(), QString("0"));
    m_prompts->answers = {true};
    runInEditor("update customers set city = 'Bath'");
    QCOMPARE(bath(), QString("2"));
    m_prompts->prompts.clear();
    runInEditor("update customers set city = 'Rome' where id = 2");   // no question
    QVERIFY(m_prompts->texts(PromptKind::Confirm).isEmpty());
    QCOMPARE(bath(), QString("1"));

    settings.readOnly = true;
    StoreConnectionSettings("Custom Connect", "shop", settings);
    w().explorer().refreshTrees();
    clickObject("customers");
    ResultWindow* frame = active();
    QVERIFY(!frame->result().canModify());
    QVERIFY(!frame->resultModel()->setData(frame->resultModel()->index(0, 2), "Lyon", Qt::EditRole));
    m_prompts->prompts.clear();
    runInEditor("update customers set city = 'Oslo' where id = 1");
    QVERIFY2(m_prompts->texts(PromptKind::Warning).join("\n").contains("update customers set city = 'Oslo'"),
             qPrintable(m_prompts->texts().join("\n")));
    QCOMPARE(bath(), QString("1"));
}

// A transaction begun with SQL shows in the status bar and on the window's tab, counts what it
// holds, and ends with a typed COMMIT.
void TestWorkspace::transactionBegunInSqlIsShown()
{
    clickObject("customers");
    ResultWindow* frame = active();
    MainStatusBar* status = w().statusPanels();
    const auto runInEditor = [&](const QString& sql) {
        editor()->setText(sql);
        editor()->setFocus();
        w().commands().get("RunSQL1")->trigger();
        WaitForStatements(w());
    };
    QVERIFY(!frame->transactionOpen());
    runInEditor("BEGIN; UPDATE customers SET city = 'Oslo' WHERE id = 1");
    QTRY_VERIFY(frame->transactionOpen());
    QVERIFY2(status->stateText().contains("事务进行中：1 条语句，1 行已更改，自 "), qPrintable(status->stateText()));
    // The window's own line says so too, also for a connection without marks.
    auto* band = frame->findChild<QLabel*>("ConnectionBand");
    QVERIFY(band && band->isVisibleTo(frame));
    QVERIFY2(band->text().startsWith("shop  ·  事务进行中：1 条语句"), qPrintable(band->text()));
    QVERIFY(!frame->parentWidget()->windowIcon().isNull());
    const QString tabName = frame->parentWidget()->objectName();
    QCOMPARE(frame->parentWidget()->windowTitle(), tabName + " ●");
    runInEditor("UPDATE customers SET city = 'Oslo' WHERE id = 2");
    QTRY_VERIFY2(status->stateText().contains("事务进行中：2 条语句，2 行已更改"), qPrintable(status->stateText()));
    runInEditor("COMMIT");
    QTRY_VERIFY(!frame->transactionOpen());
    QVERIFY(!band->isVisibleTo(frame));
    QVERIFY2(!status->stateText().contains("事务"), qPrintable(status->stateText()));
    QVERIFY(frame->parentWidget()->windowIcon().isNull());
    QCOMPARE(frame->parentWidget()->windowTitle(), tabName);

    // Roll Back on the tool bar: the database and the grid show the old values again; the
    // connection's node is marked while the transaction is open.
    QAction* commit = w().findChild<QAction*>("CommitTransactionBut");
    QAction* rollback = w().findChild<QAction*>("RollbackTransactionBut");
    QVERIFY(commit && rollback && !commit->isEnabled());
    const QTreeWidgetItem* node = SelectedConnectionNode(w().panels().explorer->connectionTree);
    QVERIFY(node);
    runInEditor("BEGIN; UPDATE customers SET city = 'Lima' WHERE id = 2");
    QTRY_VERIFY(rollback->isEnabled());
    QVERIFY(commit->isEnabled());
    QVERIFY2(node->toolTip(0).contains("事务进行中的窗口：" + tabName), qPrintable(node->toolTip(0)));
    rollback->trigger();
    QTRY_VERIFY(!frame->transactionOpen());
    QVERIFY(!rollback->isEnabled());
    QVERIFY(!node->toolTip(0).contains("事务进行中"));

    // Closing a window with a transaction open asks: Cancel keeps it, Roll Back and Commit end
    // it as chosen, then the window closes.
    const auto city = [&] {
        TestSession c;
        c.open(m_sqlite);
        Dataset d;
        return Query(d, c, "select city from customers where id = 1") ? d.displayText(0, 0) : QString();
    };
    for (const int choice : {1, 0}) {
        clickObject("customers");
        ResultWindow* window = active();
        QWidget* tab = window->parentWidget();
        const QString value = choice == 0 ? "Committed" : "RolledBack";
        runInEditor("BEGIN; UPDATE customers SET city = '" + value + "' WHERE id = 1");
        QTRY_VERIFY(window->transactionOpen());
        m_prompts->prompts.clear();
        m_prompts->choices = {2};
        tab->close();
        QVERIFY(tab->isVisible());
        QVERIFY(window->transactionOpen());
        QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
        QVERIFY2(m_prompts->texts(PromptKind::Confirm).front().contains("“shop”上有未结束的事务：事务进行中：1 条语句"),
                 qPrintable(m_prompts->texts(PromptKind::Confirm).front()));
        m_prompts->choices = {choice};
        tab->close();
        QTRY_VERIFY(!tab->isVisible());
        QCOMPARE(city(), choice == 0 ? QString("Committed") : QString("Oslo"));
    }

    // Closing the program asks once for every window holding a transaction.
    clickObject("customers");
    runInEditor("BEGIN; UPDATE customers SET city = 'AtExit' WHERE id = 1");
    QTRY_VERIFY(active()->transactionOpen());
    m_prompts->prompts.clear();
    m_prompts->choices = {2};
    w().close();
    QVERIFY(w().isVisible());
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
    QVERIFY2(m_prompts->texts(PromptKind::Confirm).front().contains("以下窗口有未结束的事务"),
             qPrintable(m_prompts->texts(PromptKind::Confirm).front()));
    m_prompts->choices = {0};
    w().close();
    QTRY_VERIFY(!w().isVisible());
    QCOMPARE(city(), QString("AtExit"));
}

// Manual commit: grid writes and statements stay in one transaction until Commit or Roll Back;
// a failing statement leaves it open; after Roll Back the grid shows what the database holds;
// switching back to automatic with a transaction open asks; a connection's setting starts new
// windows in manual mode.
void TestWorkspace::manualCommitMode()
{
    const auto runInEditor = [&](const QString& sql) {
        editor()->setText(sql);
        editor()->setFocus();
        w().commands().get("RunSQL1")->trigger();
        WaitForStatements(w());
    };
    const auto stored = [&](const QString& sql) {
        TestSession c;
        c.open(m_sqlite);
        Dataset d;
        return Query(d, c, sql) ? d.displayText(0, 0) : QString("<failed>");
    };
    QAction* manual = w().findChild<QAction*>("ManualCommitBut");
    QAction* commit = w().findChild<QAction*>("CommitTransactionBut");
    QAction* rollback = w().findChild<QAction*>("RollbackTransactionBut");
    QVERIFY(manual && manual->isCheckable());
    clickObject("customers");
    ResultWindow* frame = active();
    QVERIFY(manual->isEnabled() && !manual->isChecked());
    manual->trigger();
    QVERIFY(frame->manualCommit() && manual->isChecked());

    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(0, 2), "Lyon", Qt::EditRole));
    frame->waitForIdle();
    QTRY_VERIFY(frame->transactionOpen());
    QTRY_VERIFY(commit->isEnabled());
    QCOMPARE(stored("select city from customers where id = 1"), QString("Paris"));   // not committed
    m_prompts->prompts.clear();
    runInEditor("insert into customers values (1, 'again', 'x', null)");   // fails: the key is taken
    QVERIFY(!m_prompts->texts(PromptKind::Warning).isEmpty() || !m_prompts->prompts.isEmpty());
    QVERIFY(frame->transactionOpen());
    runInEditor("update customers set city = 'Rome' where id = 2");
    QTRY_VERIFY(frame->transactionOpen());
    QCOMPARE(stored("select city from customers where id = 2"), QString("北京"));
    rollback->trigger();
    QTRY_VERIFY(!frame->transactionOpen());
    QCOMPARE(stored("select city from customers where id = 1"), QString("Paris"));
    QCOMPARE(stored("select city from customers where id = 2"), QString("北京"));

    // The window keeps its mode for the next object it shows; edit it and commit.
    clickObject("customers");
    QCOMPARE(active(), frame);
    QVERIFY(frame->manualCommit() && manual->isChecked());
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(1, 2), "Xian", Qt::EditRole));
    frame->waitForIdle();
    QTRY_VERIFY(frame->transactionOpen());
    runInEditor("update customers set note = 'n' where id = 1");
    QTRY_VERIFY(commit->isEnabled());
    commit->trigger();
    QTRY_VERIFY(!frame->transactionOpen());
    QCOMPARE(stored("select city from customers where id = 2"), QString("Xian"));
    QCOMPARE(stored("select note from customers where id = 1"), QString("n"));

    // A rollback re-reads the grid: the edited record shows its stored value again.
    runInEditor("select * from customers order by id");
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(0, 2), "Nice", Qt::EditRole));
    frame->waitForIdle();
    QTRY_VERIFY(frame->transactionOpen());
    rollback->trigger();
    QTRY_VERIFY(!frame->transactionOpen());
    frame->waitForIdle();
    QTRY_COMPARE(frame->resultModel()->index(0, 2).data().toString(), QString("Paris"));
    // The program's own re-read begins no transaction.
    QVERIFY(!QTest::qWaitFor([&] { return frame->transactionOpen(); }, 500));

    // Back to automatic with a transaction open: Cancel keeps manual, Commit ends it first.
    runInEditor("update customers set city = 'Kyiv' where id = 1");
    QTRY_VERIFY(frame->transactionOpen());
    m_prompts->prompts.clear();
    m_prompts->choices = {2};
    manual->trigger();
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
    QVERIFY(frame->manualCommit() && frame->transactionOpen());
    QTRY_VERIFY(manual->isChecked());
    m_prompts->choices = {0};
    manual->trigger();
    QTRY_VERIFY(!frame->transactionOpen());
    QTRY_VERIFY(!frame->manualCommit());
    QCOMPARE(stored("select city from customers where id = 1"), QString("Kyiv"));
    runInEditor("update customers set city = 'Oslo' where id = 1");   // automatic again
    QVERIFY(!frame->transactionOpen());
    QCOMPARE(stored("select city from customers where id = 1"), QString("Oslo"));

    // The saved connection's setting: new sessions start in manual mode. The window's new
    // session would end the old one, so its open transaction is asked about first.
    frame->setManualCommit(true);
    runInEditor("update customers set city = 'Bern' where id = 1");
    QTRY_VERIFY(frame->transactionOpen());
    ConnectionSettings settings;
    settings.manualCommit = true;
    StoreConnectionSettings("Custom Connect", "shop", settings);
    w().explorer().refreshTrees();
    m_prompts->prompts.clear();
    m_prompts->choices = {0};
    clickObject("customers");
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
    QVERIFY2(m_prompts->texts(PromptKind::Confirm).front().contains("重新连接之前提交还是回滚"),
             qPrintable(m_prompts->texts(PromptKind::Confirm).front()));
    WaitForStatements(w());
    QTRY_VERIFY(!active()->isBusy());
    QCOMPARE(stored("select city from customers where id = 1"), QString("Bern"));
    QVERIFY(active()->manualCommit());
    QTRY_VERIFY(manual->isChecked());
    runInEditor("delete from orders");
    QTRY_VERIFY(active()->transactionOpen());
    rollback->trigger();
    QTRY_VERIFY(!active()->transactionOpen());
    QCOMPARE(stored("select count(*) from orders"), QString("1"));
}

// Manual mode on each database: two grid edits with a failing statement between them stay in
// one transaction; Commit keeps both, Roll Back drops both — as the database's own client sees
// it, and the grid shows the stored values again.
void TestWorkspace::manualCommitOnEachDatabase_data()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite", "postgres", "mariadb"})
        QTest::newRow(b) << QString(b);
}

void TestWorkspace::manualCommitOnEachDatabase()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    const QString sqlitePath = ParseOdbcString(m_sqlite).value(QStringLiteral("Database")).value_or(QString());
    const QString cs = backend == u"sqlite" ? m_sqlite : TestDatabaseString(backend, QString());
    {
        TestSession c;
        c.open(cs);
        c.execute("DROP TABLE IF EXISTS mc_grid");
        c.execute("CREATE TABLE mc_grid (id int PRIMARY KEY, v varchar(10))");
        c.execute("INSERT INTO mc_grid VALUES (1, 'a')");
        c.execute("INSERT INTO mc_grid VALUES (2, 'b')");
    }
    const QString name = backend == u"sqlite" ? QString("shop") : backend;
    if (backend != u"sqlite") {
        AddConnection("Custom Connect", name, "", "", "", cs, "", "");
        w().explorer().refreshTrees();
    }
    SelectConnectionNode(w().panels().explorer->connectionTree, "Custom Connect", name);
    const auto runInEditor = [&](const QString& sql) {
        editor()->setText(sql);
        editor()->setFocus();
        w().commands().get("RunSQL1")->trigger();
        WaitForStatements(w());
    };
    const auto stored = [&] { return OwnClientQuery(backend, sqlitePath, "SELECT v FROM mc_grid ORDER BY id"); };
    runInEditor("SELECT * FROM mc_grid ORDER BY id");
    ResultWindow* frame = active();
    QVERIFY(frame);
    QCOMPARE(frame->resultModel()->rowCount(), 2);
    frame->setManualCommit(true);
    const auto editBoth = [&](const QString& first, const QString& second) {
        QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(0, 1), first, Qt::EditRole));
        frame->waitForIdle();
        QTRY_VERIFY(frame->transactionOpen());
        m_prompts->prompts.clear();
        runInEditor("INSERT INTO mc_grid VALUES (1, 'dup')");   // the key is taken
        QVERIFY(!m_prompts->prompts.isEmpty());
        QVERIFY(frame->transactionOpen());
        QCOMPARE(frame->resultModel()->rowCount(), 2);   // the failure left the result in place
        QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(1, 1), second, Qt::EditRole));
        frame->waitForIdle();
        QVERIFY(frame->transactionOpen());
    };
    editBoth("x", "y");
    QCOMPARE(stored(), QString("a\nb"));
    frame->endTransaction(true);
    QTRY_VERIFY(!frame->transactionOpen());
    QCOMPARE(stored(), QString("x\ny"));

    editBoth("p", "q");
    frame->endTransaction(false);
    QTRY_VERIFY(!frame->transactionOpen());
    frame->waitForIdle();
    QCOMPARE(stored(), QString("x\ny"));
    QTRY_COMPARE(frame->resultModel()->index(0, 1).data().toString(), QString("x"));
    QCOMPARE(frame->resultModel()->index(1, 1).data().toString(), QString("y"));
}

void TestWorkspace::gridEditWritesToDatabase()
{
    clickObject("customers");
    ResultWindow* frame = active();
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(0, 2), "Lyon", Qt::EditRole));
    frame->waitForIdle();   // the write runs on the window's session
    TestSession c;
    c.open(m_sqlite);
    Dataset d;
    QVERIFY(Query(d, c, "select city from customers where id = 1"));
    QCOMPARE(d.displayText(0, 0), QString("Lyon"));
    // A new record left empty is dropped; one with values is written when left.
    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 0));
    frame->resultModel()->appendRecord();
    QCOMPARE(frame->resultModel()->rowCount(), 3);
    frame->grid()->setCurrentIndex(frame->resultModel()->index(2, 0));
    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 0));
    QCOMPARE(frame->resultModel()->rowCount(), 2);
    frame->resultModel()->appendRecord();
    frame->grid()->setCurrentIndex(frame->resultModel()->index(2, 0));
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(2, 0), "3", Qt::EditRole));
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(2, 1), "Carol", Qt::EditRole));
    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 0));
    frame->waitForIdle();
    QVERIFY(Query(d, c, "select name from customers where id = 3"));
    QCOMPARE(d.displayText(0, 0), QString("Carol"));
    QVERIFY(m_prompts->prompts.isEmpty());
    // Ctrl+Delete asks first; Cancel keeps the record, OK deletes it.
    frame->grid()->setCurrentIndex(frame->resultModel()->index(2, 0));
    m_prompts->answers = {false, true};
    QTest::keyClick(frame->grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(frame->resultModel()->rowCount(), 3);
    QTest::keyClick(frame->grid(), Qt::Key_Delete, Qt::ControlModifier);
    frame->waitForIdle();
    QCOMPARE(frame->resultModel()->rowCount(), 2);
    QVERIFY(Query(d, c, "select count(*) from customers"));
    QCOMPARE(d.displayText(0, 0), QString("2"));
}

// A record is added from the tool bar's (and the grid menu's) insert command, not only with the
// Insert key; the status bar's record count and cell value follow edits, inserts and deletes.
void TestWorkspace::insertCommandAndStatusFollowChanges()
{
    clickObject("customers");
    ResultWindow* frame = active();
    MainStatusBar* status = w().statusPanels();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    QAction* insert = w().menus().insertRecordItem;
    QVERIFY(w().findChild<QToolBar*>("RecordBar")->actions().contains(insert));
    frame->prepareContextMenu();
    QAction* menuInsert = frame->contextMenu()->findChild<QAction*>("InsertRecordItem");
    QVERIFY(menuInsert && menuInsert->isVisible() && menuInsert->isEnabled());

    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 2));
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(0, 2), "Lyon", Qt::EditRole));
    settle();
    QVERIFY2(status->panelText(4).endsWith(" = Lyon"), qPrintable(status->panelText(4)));

    insert->trigger();
    QCOMPARE(frame->resultModel()->rowCount(), 3);
    QCOMPARE(frame->grid()->currentIndex().row(), 2);
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(2, 0), "7", Qt::EditRole));
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(2, 1), "Dora", Qt::EditRole));
    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 1));
    frame->waitForIdle();
    settle();
    QVERIFY2(status->panelText(2).endsWith("3"), qPrintable(status->panelText(2)));

    menuInsert->trigger();
    QCOMPARE(frame->resultModel()->rowCount(), 4);
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(3, 0), "8", Qt::EditRole));
    frame->grid()->setCurrentIndex(frame->resultModel()->index(1, 1));
    frame->waitForIdle();
    settle();
    QVERIFY2(status->panelText(2).endsWith("4"), qPrintable(status->panelText(2)));
    QVERIFY2(status->panelText(4).endsWith(" = 王小明"), qPrintable(status->panelText(4)));

    m_prompts->answers = {true};
    QTest::keyClick(frame->grid(), Qt::Key_Delete, Qt::ControlModifier);
    frame->waitForIdle();
    settle();
    QVERIFY2(status->panelText(2).endsWith("3"), qPrintable(status->panelText(2)));
}

void TestWorkspace::everyStatementIsLogged()
{
    clickObject("customers");
    editor()->setText("select name from customers");
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QFile day(DayFilePath(QDate::currentDate()));
    QVERIFY(day.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(day.readAll());
    QVERIFY(log.contains(">select * from &quot;customers&quot;</Item>") || log.contains(">select * from \"customers\"</Item>"));
    QVERIFY(log.contains(">select name from customers</Item>"));
    // The field structure comes from the catalogue: no system-table query in the user's log.
    QVERIFY(!log.contains("SysObjects"));
}

// Key words at once; the names of the statement's connection once its catalogue has arrived; the
// columns of the table an alias stands for.
void TestWorkspace::completionFromTheConnection()
{
    clickObject("customers");
    EditorCompletion& completion = w().completion();
    QSignalSpy loaded(&completion, &EditorCompletion::catalogueLoaded);
    editor()->setFocus();
    editor()->setText("");
    QTest::keyClicks(editor(), "sel");
    QVERIFY(completion.listShown());
    editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QCOMPARE(editor()->text(), QString("select"));
    QTRY_VERIFY_WITH_TIMEOUT(!completion.loading(), 10000);

    editor()->setText("select c. from customers c");
    editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 9);
    QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(completion.listShown());
    editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QCOMPARE(editor()->text(), QString("select c.city from customers c"));

    // Typing the dot opens the list; typing on narrows it.
    editor()->setText(" from orders o");
    editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0);
    QTest::keyClicks(editor(), "select o.cu");
    QVERIFY(completion.listShown());
    editor()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QCOMPARE(editor()->text(), QString("select o.customer from orders o"));
    QVERIFY(m_prompts->prompts.isEmpty());
}

void TestWorkspace::scriptReportsEachStatement_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("PostgreSQL") << "postgres";
    QTest::newRow("MariaDB") << "mariadb";
}

// A script runs whole from the editor; the output pane says what each statement changed, and a
// final query shows its rows.
void TestWorkspace::scriptReportsEachStatement()
{
    QFETCH(QString, backend);
    REQUIRE_TEST_DATABASE(backend);
    const QString cs = TestDatabaseString(backend, QString());
    TestSession c;
    c.open(cs);
    c.execute("DROP TABLE IF EXISTS ws_script");
    AddConnection("Custom Connect", "server", "", "", "", cs, "", "");
    w().explorer().refreshTrees();
    SelectConnectionNode(w().panels().explorer->connectionTree, "Custom Connect", "server");
    QsciScintilla* output = w().panels().sqlOutput;

    editor()->setText("CREATE TABLE ws_script (id INT PRIMARY KEY, v INT); INSERT INTO ws_script VALUES (1, 1), (2, 2); "
                      "UPDATE ws_script SET v = 3 WHERE id = 2");
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QVERIFY2(m_prompts->prompts.isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QStringList lines = output->text().split("\r\n");
    QCOMPARE(lines.mid(1, 4), QStringList({"-- 影响了 3 行", "-- 第 1 条语句：影响了 0 行", "-- 第 2 条语句：影响了 2 行",
                                           "-- 第 3 条语句：影响了 1 行"}));

    editor()->setText("DELETE FROM ws_script WHERE id = 1; SELECT id, v FROM ws_script");
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    WaitForStatements(w());
    QCOMPARE(active()->resultModel()->rowCount(), 1);
    QCOMPARE(active()->resultModel()->index(0, 1).data(kPlainTextRole).toString(), QString("3"));
    lines = output->text().split("\r\n");
    QCOMPARE(lines.mid(0, 2), QStringList({"DELETE FROM ws_script WHERE id = 1; SELECT id, v FROM ws_script",
                                           "-- 第 1 条语句：影响了 1 行"}));
    c.execute("DROP TABLE ws_script");
}

void TestWorkspace::modelTester()
{
    clickObject("customers");
    ResultWindow* frame = active();
    QAbstractItemModelTester tester(frame->resultModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    frame->resultModel()->appendRecord();
    frame->resultModel()->leaveRecord(2);
    frame->resultModel()->deleteRecord(1);
    clickObject("orders");
}

void TestWorkspace::postgresResult()
{
    REQUIRE_TEST_PG();
    TestSession c;
    c.open(TestPgOdbcString());
    c.execute("DROP TABLE IF EXISTS workspace_t");
    c.execute("CREATE TABLE workspace_t (id integer primary key, label text)");
    c.execute("INSERT INTO workspace_t VALUES (1, 'one'), (2, '二')");
    AddConnection("Custom Connect", "pg", "", "", "", TestPgOdbcString(), "", "");
    w().explorer().refreshTrees();
    SelectConnectionNode(w().panels().explorer->connectionTree, "Custom Connect", "pg");
    w().explorer().listSelectedConnection();
    w().explorer().waitForListing();
    list()->setCurrentItem(list()->findItems("public.workspace_t", Qt::MatchExactly).value(0));
    list()->setFocus();
    w().explorer().openSelectedObject();
    WaitForStatements(w());
    ResultWindow* frame = active();
    QVERIFY(frame);
    QCOMPARE(frame->resultModel()->rowCount(), 2);
    QVERIFY(frame->resultModel()->setData(frame->resultModel()->index(1, 1), "two", Qt::EditRole));
    frame->waitForIdle();   // the write runs on the window's session
    Dataset d;
    QVERIFY(Query(d, c, "select label from workspace_t where id = 2"));
    QCOMPARE(d.displayText(0, 0), QString("two"));
    QVERIFY(m_prompts->prompts.isEmpty());
    // The structure of public.workspace_t, not of a same-named table elsewhere.
    frame->waitForIdle();
    QCOMPARE(frame->structureModel()->rowCount(), 2);
    QCOMPARE(frame->structureModel()->index(1, 1).data(kPlainTextRole).toString(), QString("text"));

    // Manual commit on PostgreSQL: a failing statement does not abort the transaction (its
    // savepoint is rolled back), and a COMMIT the database refuses says so and shows the
    // transaction as rolled back.
    c.execute("DROP TABLE IF EXISTS workspace_d");
    c.execute("CREATE TABLE workspace_d (id integer, CONSTRAINT workspace_d_u UNIQUE (id) DEFERRABLE INITIALLY DEFERRED)");
    c.execute("INSERT INTO workspace_d VALUES (1)");
    const auto runInEditor = [&](const QString& sql) {
        editor()->setText(sql);
        editor()->setFocus();
        w().commands().get("RunSQL1")->trigger();
        WaitForStatements(w());
    };
    frame->setManualCommit(true);
    runInEditor("insert into workspace_t values (3, 'three')");
    QTRY_VERIFY(frame->transactionOpen());
    runInEditor("insert into workspace_t values (3, 'again')");   // fails at once
    QVERIFY(frame->transactionOpen());
    runInEditor("insert into workspace_t values (4, 'four')");    // the transaction goes on
    runInEditor("insert into workspace_d values (1)");            // fails only at COMMIT
    m_prompts->prompts.clear();
    frame->endTransaction(true);
    QTRY_VERIFY(!frame->transactionOpen());
    QTRY_VERIFY(!m_prompts->texts(PromptKind::Warning).isEmpty());
    QVERIFY2(m_prompts->texts(PromptKind::Warning).front().contains("数据库已将其回滚"),
             qPrintable(m_prompts->texts(PromptKind::Warning).front()));
    QVERIFY(Query(d, c, "select count(*) from workspace_t"));
    QCOMPARE(d.displayText(0, 0), QString("2"));
    frame->waitForIdle();
    c.execute("DROP TABLE workspace_d");

    // The connection lost with a transaction open: the window says the server rolled it back.
    runInEditor("insert into workspace_t values (5, 'five')");
    QTRY_VERIFY(frame->transactionOpen());
    // Only the window's connection: the one whose transaction holds the table (other tests
    // running beside this one keep transactions of their own open).
    c.execute("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE relation = 'workspace_t'::regclass "
              "AND pid <> pg_backend_pid() AND granted");
    m_prompts->prompts.clear();
    runInEditor("insert into workspace_t values (6, 'six')");
    QTRY_VERIFY(!frame->transactionOpen());
    QTRY_VERIFY2(m_prompts->texts(PromptKind::Warning).join("\n").contains("服务器已将其回滚"),
                 qPrintable(m_prompts->texts().join("\n")));
    QVERIFY(Query(d, c, "select count(*) from workspace_t"));
    QCOMPARE(d.displayText(0, 0), QString("2"));
}

// A result that never ends: rows show while it runs, the grid is read-only, commands that need
// the whole result wait, Esc stops it with its rows kept, and closing a busy tab stops it too.
void TestWorkspace::longFetchStaysResponsiveAndStops()
{
    const QString endless =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, 'row ' || x AS label FROM c";
    clickObject("customers");
    ResultWindow* frame = active();
    editor()->setText(endless);
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    QTRY_VERIFY(frame->resultModel()->rowCount() >= 4096);   // the event loop runs meanwhile
    QVERIFY(frame->isBusy());
    QVERIFY(w().findChild<QAction*>("StopStatementBut")->isEnabled());
    QVERIFY(!(frame->resultModel()->flags(frame->resultModel()->index(0, 0)) & Qt::ItemIsEditable));
    QTRY_VERIFY(w().statusPanels()->stateText().contains("正在读取"));
    // The filter waits for the rows; the status bar says so.
    frame->grid()->setFocus();
    frame->grid()->setCurrentIndex(frame->resultModel()->index(0, 0));
    w().commands().get("FilterBut1")->trigger();
    QVERIFY(w().statusPanels()->stateText().contains("全部读取后将执行"));
    QVERIFY(!frame->result().filtered());

    QTest::keyClick(frame->grid(), Qt::Key_Escape);
    QTRY_VERIFY(!frame->isBusy());
    const qint64 kept = frame->result().recordCount();
    QVERIFY2(kept == 1 || frame->result().incomplete(), "cancelled rows are marked incomplete");
    QVERIFY(frame->result().filtered());   // the waiting filter ran on the rows kept (x = 1)
    QCOMPARE(kept, 1);
    QVERIFY(w().statusPanels()->stateText().contains("已取消"));
    QVERIFY(w().panels().sqlOutput->text().section("\r\n", 1, 1).contains("已取消"));
    QVERIFY(!w().findChild<QAction*>("StopStatementBut")->isEnabled());
    QVERIFY(m_prompts->texts(PromptKind::Warning).isEmpty());

    // Another run from the editor, stopped with Esc there.
    editor()->setFocus();
    w().commands().get("RunSQL1")->trigger();
    QTRY_VERIFY(frame->resultModel()->rowCount() >= 2048);
    // A second statement in the busy window is refused with a message, and changes nothing.
    w().commands().get("RunSQL1")->trigger();
    QVERIFY(m_prompts->texts(PromptKind::Warning).join("|").contains("仍在执行"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY(!frame->isBusy());
    QVERIFY(frame->result().incomplete());
    QCOMPARE(frame->result().readOnlyReason().isEmpty(), frame->result().canModify());

    // Closing a busy tab stops its statement.
    editor()->setFocus();
    w().commands().get("RunSQL2")->trigger();
    ResultWindow* second = active();
    QVERIFY(second != frame);
    QTRY_VERIFY(second->resultModel()->rowCount() >= 2048);
    second->parentWidget()->close();
    QTRY_VERIFY(!second->isBusy());
}

// A server that accepts and never answers: the window says it is connecting, the interface
// goes on, and Esc gives the login up at once.
void TestWorkspace::loginToASilentServerCanBeGivenUp()
{
    SilentServer silent;

    clickObject("customers");
    ResultWindow* frame = active();
    frame->connectAndRun(ProfileOfString(silent.connectionString(3)), "select 1");
    QTest::qWait(300);
    QVERIFY(frame->isBusy());
    QVERIFY(w().statusPanels()->stateText().contains("正在连接"));
    QVERIFY(w().findChild<QAction*>("StopStatementBut")->isEnabled());
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(!frame->isBusy());
    QVERIFY(clock.elapsed() < 100);
    QVERIFY(w().statusPanels()->stateText().contains("已放弃连接"));
    QVERIFY(m_prompts->texts(PromptKind::Warning).isEmpty());
    // The window is free for the next statement at once.
    m_shop->clickObject("orders");
    QCOMPARE(frame->resultModel()->rowCount(), 1);
    // The given-up login ends by itself at its timeout (the test does not leave it running).
    QVERIFY(WorkerRegistry::waitForLetGo(10000));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestWorkspace)
#include "tst_workspace.moc"
