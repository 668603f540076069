// The database explorer in the main window: the connection tree, listing objects of a SQLite
// file and of the test PostgreSQL, and the explorer commands.
#include "common/ImageList.h"
#include "common/MainCommands.h"
#include "main/MainWindow.h"
#include "common/MainStatusBar.h"
#include "execution/WorkerRegistry.h"
#include "common/TestSupport.h"
#include "config/SavedConnections.h"
#include "db/Session.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "db/SchemaListing.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QProgressBar>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Item texts of the object list, top to bottom.
QStringList ExplorerCaptions(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Returns the first top-level node whose text is type, or that node's first child named name.
// Returns null when either is missing, which the tests turn into failed checks or crashes.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& type, const QString& name = QString())
{
    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* typeNode = tree->topLevelItem(t);
        if (typeNode->text(0) != type)
            continue;
        if (name.isEmpty())
            return typeNode;
        for (int c = 0; c < typeNode->childCount(); ++c)
            if (typeNode->child(c)->text(0) == name)
                return typeNode->child(c);
    }
    return nullptr;
}

// Sets both the current item and the selection, so code that reads either one sees the node.
void Select(QTreeWidget* tree, QTreeWidgetItem* node)
{
    tree->setCurrentItem(node);
    node->setSelected(true);
}

// Compares cache keys, so the icon must be the very shared image at that index; an equal-looking
// copy would not match.
bool SameImage(const QIcon& icon, int index)
{
    return icon.cacheKey() == SharedImage(index).cacheKey();
}
}   // namespace

// Each slot gets a fresh folder and a saved Custom Connect "shop" whose file holds tables
// customers and orders and a view big_orders. The main window is created only when a test calls
// showWindow.
class TestExplorer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultTree();
    void listingSqlite();
    void listingPostgres();
    void listingASilentServerCanBeGivenUp();
    void failedOpenShowsZero();
    void typeNodeSelectionListsNothing();
    void contextMenuByLevel();
    void deleteConnection_data();
    void deleteConnection();
    void deleteThePickedOfTwoNamesakes();
    void clickOnObjectRunsSelect();
    void openDatabaseFile();

private:
    // These reach into the window's panels and are valid only after showWindow.
    QTreeWidget* tree() { return m_window->panels().explorer->connectionTree; }
    QListWidget* list() { return m_window->panels().explorer->objectList; }
    QComboBox* kinds() { return m_window->panels().explorer->kindCombo; }
    void showWindow();
    std::unique_ptr<TempWorkFolder> m_folder;
    std::unique_ptr<PromptRecorder> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    QString m_sqlite;
};

void TestExplorer::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_prompts = std::make_unique<PromptRecorder>();
    m_sqlite = NewSqliteFile(m_folder->dataHome() + "/shop.db");
    TestSession c;
    c.open(m_sqlite);
    c.execute("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)");
    c.execute("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER)");
    c.execute("CREATE VIEW big_orders AS SELECT * FROM orders WHERE id > 10");
    // The SQLite connection text is stored as the database, with the other fields empty.
    AddConnection("Custom Connect", "shop", "", "", "", m_sqlite, "", "");
}

void TestExplorer::cleanup()
{
    // The window goes first, while the folder and recorder it may use still exist.
    m_window.reset();
    m_prompts.reset();
    m_folder.reset();
}

void TestExplorer::showWindow()
{
    m_window = std::make_unique<MainWindow>();
    m_window->show();
}

void TestExplorer::defaultTree()
{
    // Removing shop leaves all twelve type nodes without children.
    QVERIFY(DeleteConnection("Custom Connect", "shop"));
    showWindow();
    QCOMPARE(tree()->topLevelItemCount(), 12);
    QCOMPARE(tree()->topLevelItem(11)->text(0), QString("Custom Connect"));
    QCOMPARE(tree()->topLevelItem(0)->text(0), QString("Microsoft SQL Server"));
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(tree()->topLevelItem(i)->childCount(), 0);
        QVERIFY(!tree()->topLevelItem(i)->isExpanded());
        // Every empty type node shows shared image 31.
        QVERIFY(SameImage(tree()->topLevelItem(i)->icon(0), 31));
    }
}

void TestExplorer::listingSqlite()
{
    showWindow();
    QTreeWidgetItem* shop = Node(tree(), "Custom Connect", "shop");
    QVERIFY(shop);
    // A connection node shows image 28. Its record holds the SQLite text as dbName.
    QVERIFY(SameImage(shop->icon(0), 28));
    QCOMPARE(ConnectionOf(shop)->dbName, m_sqlite);
    Select(tree(), shop);
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    // The default kind lists tables only, so the view is absent. The status bar counts the two
    // tables.
    QCOMPARE(ExplorerCaptions(list()), QStringList({"customers", "orders"}));
    QVERIFY(SameImage(list()->item(0)->icon(), 27));
    QCOMPARE(m_window->statusPanels()->panelText(0), QString("数据表:2"));
    // The records are shared between the node and the items.
    QCOMPARE(list()->item(0)->data(Qt::UserRole).value<SavedConnectionPtr>(), ConnectionOf(shop));

    // Index 1 lists views, with icon 40. Index 3 lists tables and views together, as the contains
    // checks show.
    kinds()->setCurrentIndex(1);   // lists again at once
    m_window->explorer().waitForListing();
    QCOMPARE(ExplorerCaptions(list()), QStringList({"big_orders"}));
    QVERIFY(SameImage(list()->item(0)->icon(), 40));
    kinds()->setCurrentIndex(3);
    m_window->explorer().waitForListing();
    QVERIFY(ExplorerCaptions(list()).contains("big_orders"));
    QVERIFY(ExplorerCaptions(list()).contains("customers"));
    // The progress bar is hidden again once listing ends.
    QVERIFY(!m_window->StatusProgressBar->isVisible());
    QCOMPARE(m_prompts->prompts.size(), 0);
    // ListTableNames gives the same tables without the window.
    QCOMPARE(ListTableNames(*ConnectionOf(shop)), QStringList({"customers", "orders"}));
}

void TestExplorer::listingPostgres()
{
    REQUIRE_TEST_PG();
    TestSession c;
    c.open(TestPgOdbcString());
    // The view is dropped before the table it selects from.
    c.execute("DROP VIEW IF EXISTS explorer_v");
    c.execute("DROP TABLE IF EXISTS explorer_t");
    c.execute("CREATE TABLE explorer_t (id integer)");
    c.execute("CREATE VIEW explorer_v AS SELECT * FROM explorer_t");
    AddConnection("Custom Connect", "pg", "", "", "", TestPgOdbcString(), "", "");
    showWindow();
    Select(tree(), Node(tree(), "Custom Connect", "pg"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    // Objects from PostgreSQL are listed with their schema name.
    QVERIFY2(ExplorerCaptions(list()).contains("public.explorer_t"), qPrintable(ExplorerCaptions(list()).join(',')));
    QVERIFY(!ExplorerCaptions(list()).contains("public.explorer_v"));
    // Index 2 lists system tables with icon 41, and the status count equals their number.
    kinds()->setCurrentIndex(2);
    m_window->explorer().waitForListing();
    const QStringList system = ExplorerCaptions(list());
    QVERIFY2(system.contains("pg_catalog.pg_class"), qPrintable(system.mid(0, 5).join(',')));
    QVERIFY(SameImage(list()->item(system.indexOf("pg_catalog.pg_class"))->icon(), 41));
    QCOMPARE(m_window->statusPanels()->panelText(0), QString("数据表:%1").arg(system.size()));
    kinds()->setCurrentIndex(1);
    m_window->explorer().waitForListing();
    QVERIFY(ExplorerCaptions(list()).contains("public.explorer_v"));

    // A record built by hand, with both dbName and connectionString set to the same text, is
    // enough for ListTableNames. It returns user tables only, without views or system tables.
    SavedConnection info;
    info.type = "Custom Connect";
    info.dbName = info.connectionString = TestPgOdbcString();
    const QStringList tables = ListTableNames(info);
    QVERIFY(tables.contains("public.explorer_t"));
    QVERIFY(!tables.contains("public.explorer_v"));
    QVERIFY(!tables.contains("pg_catalog.pg_class"));
}

void TestExplorer::failedOpenShowsZero()
{
    AddConnection("Custom Connect", "gone", "", "", "", "Driver=SQLite3;Database=" + m_folder->dataHome() + "/gone.db",
                  "", "");
    showWindow();
    // shop is listed first so the check below can show that the failed open clears the list.
    Select(tree(), Node(tree(), "Custom Connect", "shop"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    QCOMPARE(list()->count(), 2);
    Select(tree(), Node(tree(), "Custom Connect", "gone"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    QCOMPARE(list()->count(), 0);
    QCOMPARE(m_window->statusPanels()->panelText(0), QString("数据表:0"));
    QCOMPARE(m_prompts->texts(PromptKind::Warning).size(), 1);
    QVERIFY(m_prompts->texts(PromptKind::Warning).front().startsWith("由于以下原因，连接数据库失败！\r\r"));
    // The failed open does not create the missing SQLite file.
    QVERIFY(!QFile::exists(m_folder->dataHome() + "/gone.db"));
}

void TestExplorer::typeNodeSelectionListsNothing()
{
    showWindow();
    Select(tree(), Node(tree(), "Custom Connect", "shop"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    const QStringList before = ExplorerCaptions(list());
    // Selecting a type node and then changing the kind both leave the previous list untouched.
    Select(tree(), Node(tree(), "Custom Connect"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    QCOMPARE(ExplorerCaptions(list()), before);
    kinds()->setCurrentIndex(1);
    m_window->explorer().waitForListing();
    QCOMPARE(ExplorerCaptions(list()), before);
}

void TestExplorer::contextMenuByLevel()
{
    showWindow();
    const MainMenus& m = m_window->menus();
    // prepareTreeMenu runs on each call, so visibility follows the current item: edit, delete,
    // connect.
    const auto visible = [&] {
        m_window->explorer().prepareTreeMenu();
        return QList<bool>{m.editConnectionItem->isVisible(), m.deleteConnectionItem->isVisible(), m.connectToItem->isVisible()};
    };
    tree()->setCurrentItem(nullptr);
    QCOMPARE(visible(), QList<bool>({false, false, false}));
    Select(tree(), Node(tree(), "Custom Connect", "shop"));
    QCOMPARE(visible(), QList<bool>({true, true, false}));
    Select(tree(), Node(tree(), "MySQL"));
    QCOMPARE(visible(), QList<bool>({false, false, true}));
    // Hiding the menu's items leaves the commands' buttons alone.
    QVERIFY(m_window->commands().get("DeleteConnectionBut")->isVisible());
}

void TestExplorer::deleteConnection_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestExplorer::deleteConnection()
{
    QFETCH(bool, confirm);
    showWindow();
    Select(tree(), Node(tree(), "Custom Connect", "shop"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    // The recorder gives this answer to the next confirmation.
    m_prompts->answers = {confirm};
    m_window->commands().get("DeleteConnectionBut")->trigger();
    QCOMPARE(m_prompts->texts(PromptKind::Confirm), QStringList({"确定删除当前连接吗？"}));
    QCOMPARE(Node(tree(), "Custom Connect", "shop") != nullptr, !confirm);
    QCOMPARE(ListConnections("Custom Connect").size(), confirm ? 0 : 1);
    // After a confirmed delete the listed objects of the removed connection are cleared as well.
    QCOMPARE(list()->count(), confirm ? 0 : 2);

    // Nothing is asked without a selected connection.
    Select(tree(), Node(tree(), "MySQL"));
    // The type node has no connection, so no second confirmation is recorded.
    m_window->commands().get("DeleteConnectionBut")->trigger();
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
}

void TestExplorer::deleteThePickedOfTwoNamesakes()
{
    // Two saved connections share a name (a file from before names were checked).
    AddConnection("Custom Connect", "twin", "", "", "", "Driver=SQLite3;Database=/first.db", "", "");
    AddConnection("Custom Connect", "tmp", "", "", "", "Driver=SQLite3;Database=/second.db", "", "");
    // Renaming tmp to twin makes two records share a name, giving the children shop, twin, twin.
    QVERIFY(UpdateConnection("Custom Connect", "tmp", "twin", "", "", "", "Driver=SQLite3;Database=/second.db", "", ""));
    showWindow();
    QTreeWidgetItem* typeNode = Node(tree(), "Custom Connect");
    QCOMPARE(typeNode->childCount(), 3);
    Select(tree(), typeNode->child(2));   // the second "twin"
    m_prompts->answers = {true};
    m_window->commands().get("DeleteConnectionBut")->trigger();
    // The picked record is the one removed, not the first with that name; the remaining twin
    // points at /first.db.
    const QList<SavedConnectionPtr> left = ListConnections("Custom Connect");
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[1]->name, QString("twin"));
    QCOMPARE(left[1]->dbName, QString("Driver=SQLite3;Database=/first.db"));
}

// File › Open Database File…, a dropped file: an SQLite file is listed at once and kept as a
// saved connection when the user says so; anything else is refused and left as it was.
void TestExplorer::openDatabaseFile()
{
    showWindow();
    QVERIFY(DeleteConnection("Custom Connect", "shop"));
    // Rebuilds the trees after the saved connection is deleted behind the window's back.
    m_window->explorer().refreshTrees();
    const QString other = m_folder->dataHome() + "/notes.db";
    WriteAll(other, "these are my notes, not a database");
    const QString missing = m_folder->dataHome() + "/missing.db";
    // Takes the path after "Database=" up to the next ';'.
    const QString shopFile = m_sqlite.section("Database=", 1).section(';', 0, 0);

    // Not a database, and not there: a message each, nothing created or changed.
    for (const QString& path : {other, missing}) {
        // chooseDatabaseFile takes the place of the file dialog and returns the given path.
        m_window->chooseDatabaseFile = [path] { return path; };
        m_window->findChild<QAction*>("OpenDatabaseFileItem")->trigger();
    }
    QCOMPARE(m_prompts->texts(PromptKind::Warning).size(), 2);
    QVERIFY2(m_prompts->texts(PromptKind::Warning)[0].contains("不是 SQLite 数据库"),
             qPrintable(m_prompts->texts(PromptKind::Warning)[0]));
    QCOMPARE(ReadAll(other), QByteArray("these are my notes, not a database"));
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(ListConnections("Custom Connect").size(), 0);

    // Listed at once; not kept when the user says no.
    m_prompts->answers = {false};
    m_window->chooseDatabaseFile = [&] { return shopFile; };
    m_window->findChild<QAction*>("OpenDatabaseFileItem")->trigger();
    m_window->explorer().waitForListing();
    QCOMPARE(ExplorerCaptions(list()), QStringList({"customers", "orders"}));
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
    QCOMPARE(ListConnections("Custom Connect").size(), 0);

    // Dropped on the window, and kept: selected in the tree, opening the same file again.
    m_prompts->answers = {true};
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(shopFile)});
    // The drag must be accepted for the drop to be delivered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &drop);
    // QTRY waits for the keep question because it is asked after the drop has been handled.
    QTRY_COMPARE(m_prompts->texts(PromptKind::Confirm).size(), 2);
    m_window->explorer().waitForListing();
    const QList<SavedConnectionPtr> kept = ListConnections("Custom Connect");
    QCOMPARE(kept.size(), 1);
    // A kept file is named after its file name and becomes the selected tree item.
    QCOMPARE(kept.front()->name, QFileInfo(shopFile).fileName());
    QCOMPARE(tree()->currentItem()->text(0), kept.front()->name);
    QCOMPARE(ListTableNames(*kept.front()), QStringList({"customers", "orders"}));
}

void TestExplorer::clickOnObjectRunsSelect()
{
    showWindow();
    QStringList ran;
    // Records what a click would open instead of opening a result window. newWindow is printed as
    // 0 or 1.
    m_window->openInResultWindow = [&](bool newWindow, const QString& sql, const QString& caption,
                                       const SchemaObject& object) {
        ran << QString("%1|%2|%3|%4").arg(newWindow).arg(sql, caption, object.name);
    };
    Select(tree(), Node(tree(), "Custom Connect", "shop"));
    m_window->explorer().listSelectedConnection();
    m_window->explorer().waitForListing();
    // Row 1 is orders, so a select of all its columns is run in the current window.
    list()->setCurrentRow(1);
    m_window->explorer().openSelectedObject();
    QCOMPARE(ran, QStringList({"0|select * from \"orders\"|orders|orders"}));
}

// Listing a server that accepts and never answers: the list says it is listing, the interface
// goes on, Esc in the tree gives up at once and nothing is shown afterwards.
void TestExplorer::listingASilentServerCanBeGivenUp()
{
    SilentServer silent;
    // The connection text from the server, which accepts logins but never answers, is stored as
    // the database.
    AddConnection("Custom Connect", "silent", "", "", "",
                  silent.connectionString(3),
                  "", "");
    showWindow();
    Select(tree(), Node(tree(), "Custom Connect", "silent"));
    m_window->explorer().listSelectedConnection();
    QTest::qWait(300);
    QVERIFY(m_window->explorer().isListing());
    // While the listing waits, the list holds a single placeholder item.
    QCOMPARE(ExplorerCaptions(list()), QStringList({"正在列出对象…（按 Esc 放弃）"}));
    // Esc on the tree ends the listing at once and empties the list. The wait below shows no
    // prompt follows.
    QTest::keyClick(tree(), Qt::Key_Escape);
    QVERIFY(!m_window->explorer().isListing());
    QCOMPARE(list()->count(), 0);
    QTest::qWait(200);
    QCOMPARE(m_prompts->prompts.size(), 0);
    // Waits up to 10 seconds for the abandoned worker to finish.
    QVERIFY(WorkerRegistry::waitForLetGo(10000));   // it ends by itself at its timeout
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestExplorer)
#include "tst_explorer.moc"
