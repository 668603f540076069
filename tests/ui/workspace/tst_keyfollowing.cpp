// Following foreign keys from the grid of a result window: "Go to referenced row" opens a new
// window with exactly the referenced row, a NULL key or a deleted row says so and opens nothing;
// "Show referencing rows" counts the rows per referencing key and opens the one chosen; tables chosen
// in the object list open as a diagram of them.
#include "common/ShopWindow.h"
#include "config/Settings.h"
#include "lang/Prompts.h"
#include "main/MainPanels.h"
#include "main/MainWindow.h"
#include "explorer/ExplorerPanel.h"
#include "tools/DiagramWindow.h"
#include "workspace/FrozenTableView.h"
#include "workspace/KeyFollowing.h"
#include "workspace/ResultModel.h"
#include "workspace/ResultWindow.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

class TestKeyFollowing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_shop.reset(); }
    void goesToTheReferencedRow();
    void showsReferencingRows();
    void diagramOfTheSelectedTables();

private:
    // Makes the cell of the record whose first field is `id` current, in field `field`.
    void selectCell(ResultWindow* frame, const QString& id, const QString& field);
    // Runs the item and waits for its work on the session and any window it opened.
    void trigger(ResultWindow* frame, QAction* item);
    std::unique_ptr<ShopWindow> m_shop;
};

void TestKeyFollowing::init()
{
    m_shop = std::make_unique<ShopWindow>(QStringList{
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)",
        "INSERT INTO customers VALUES (1, 'Alice'), (2, 'Bob')",
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers (id), amount REAL)",
        "INSERT INTO orders VALUES (10, 1, 9.5), (11, NULL, 1), (12, 1, 3), (13, 2, 4), (14, 7, 0)"});
    SetLanguage("English");
    QVERIFY(QTest::qWaitForWindowExposed(m_shop->window.get()));
}

void TestKeyFollowing::selectCell(ResultWindow* frame, const QString& id, const QString& field)
{
    const Dataset& result = frame->result();
    for (qint64 r = 0; r < result.recordCount(); ++r)
        if (result.displayText(r, 0) == id) {
            frame->grid()->setCurrentIndex(frame->resultModel()->index(int(r), result.fieldIndex(field)));
            return;
        }
    QFAIL(qPrintable("no record " + id));
}

void TestKeyFollowing::trigger(ResultWindow* frame, QAction* item)
{
    QSignalSpy done(frame->keyFollowing(), &KeyFollowing::finished);
    frame->contextMenu()->aboutToShow();
    QVERIFY(item->isVisible() && item->isEnabled());
    item->trigger();
    QVERIFY(done.wait(30000) || done.count() == 1);
    WaitForStatements(*m_shop->window);
}

void TestKeyFollowing::goesToTheReferencedRow()
{
    m_shop->openObject("orders");
    WaitForStatements(*m_shop->window);
    ResultWindow* orders = m_shop->activeFrame();
    QCOMPARE(orders->result().recordCount(), qint64(5));
    QAction* go = orders->keyFollowing()->goToReferencedItem;

    selectCell(orders, "13", "customer");
    trigger(orders, go);
    ResultWindow* opened = m_shop->activeFrame();
    QVERIFY(opened != orders);
    QCOMPARE(opened->result().recordCount(), qint64(1));
    QCOMPARE(opened->result().displayText(0, opened->result().fieldIndex("name")), QString("Bob"));
    QCOMPARE(opened->connectionName(), QString("shop"));
    QVERIFY2(m_shop->prompts.prompts.isEmpty(), qPrintable(m_shop->prompts.texts().join('\n')));

    // A NULL key, a row that is gone, and a field in no key: a message, no window.
    const int windows = int(m_shop->window->workspace().resultWindows().size());
    for (auto [id, field, says] : {std::tuple{"11", "customer", "NULL"}, {"14", "customer", "is gone"},
                                   {"10", "amount", "not part of a foreign key"}}) {
        m_shop->prompts.prompts.clear();
        selectCell(orders, id, field);
        trigger(orders, go);
        QCOMPARE(m_shop->prompts.texts(PromptKind::Info).size(), 1);
        QVERIFY2(m_shop->prompts.texts(PromptKind::Info)[0].contains(says),
                 qPrintable(m_shop->prompts.texts().join('\n')));
        QCOMPARE(int(m_shop->window->workspace().resultWindows().size()), windows);
    }
}

void TestKeyFollowing::showsReferencingRows()
{
    m_shop->openObject("customers");
    WaitForStatements(*m_shop->window);
    ResultWindow* customers = m_shop->activeFrame();
    QList<ReferencingRows> offered;
    customers->keyFollowing()->chooseReferencing = [&](const QList<ReferencingRows>& keys) {
        offered = keys;
        return 0;
    };
    selectCell(customers, "1", "name");
    trigger(customers, customers->keyFollowing()->showReferencingItem);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered[0].table.name, QString("orders"));
    QCOMPARE(offered[0].rows, qint64(2));
    ResultWindow* opened = m_shop->activeFrame();
    QVERIFY(opened != customers);
    QCOMPARE(opened->result().recordCount(), qint64(2));
    QStringList ids{opened->result().displayText(0, 0), opened->result().displayText(1, 0)};
    ids.sort();
    QCOMPARE(ids, QStringList({"10", "12"}));
}

void TestKeyFollowing::diagramOfTheSelectedTables()
{
    // Two tables chosen in the object list: a diagram of those two, joined by their key.
    m_shop->listObjects();
    QListWidget* list = m_shop->window->panels().explorer->objectList;
    list->clearSelection();
    for (const char* name : {"orders", "customers"})
        list->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
    QCOMPARE(list->selectedItems().size(), 2);
    m_shop->window->findChild<QAction*>("ShowTablesDiagramItem")->trigger();
    auto* diagram = m_shop->window->findChild<DiagramWindow*>();
    QVERIFY(diagram);
    QTRY_VERIFY_WITH_TIMEOUT(diagram->isReady(), 30000);
    QStringList names;
    for (const DiagramTable& t : diagram->diagram().tables)
        names << t.object.name;
    names.sort();
    QCOMPARE(names, QStringList({"customers", "orders"}));
    QCOMPARE(diagram->lines().size(), 1);
    QVERIFY(diagram->addReferencingAction->isVisible());
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestKeyFollowing)
#include "tst_keyfollowing.moc"
