// The field list panel, the filter commands and find, on a result window over a SQLite file.
#include "common/MainCommands.h"
#include "main/MainWindow.h"
#include "common/MainStatusBar.h"
#include "common/ShopWindow.h"
#include "config/SavedConnections.h"
#include "db/Session.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "workspace/ResultWindow.h"
#include "workspace/FieldListCommands.h"
#include "workspace/FieldListPanel.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

// Each test gets a new window from init over a four-row people table, with that table open in a
// result window. cleanup destroys it, so ticks, filters and recorded prompts never carry over from
// one test to the next.
class TestFieldList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void panelFilter();
    void filterCommands();
    void findLocal();
    void jumpToColumnAndCopy();
    void resultCommandsWithoutResult();

private:
    MainWindow& w() { return *m_window; }
    FieldListPanel* panel() { return w().panels().fieldPanel; }
    // Looked up again on every call, so it follows whichever result window is active now. It is
    // null when there is none or when the active one is not a ResultWindow.
    ResultWindow* frame() { return qobject_cast<ResultWindow*>(w().activeResultWindow()); }
    void tick(const QString& name);
    QString ids();
    // Owns the window and its database; m_prompts and m_window point into it and are only valid
    // until cleanup resets it.
    std::unique_ptr<ShopWindow> m_shop;
    PromptRecorder* m_prompts = nullptr;
    MainWindow* m_window = nullptr;
};

void TestFieldList::init()
{
    // The rows are chosen for the filter cases: 'O''Brien' holds a quote, 'bob' and 'paris' are
    // lower case, and row 4 is not ASCII.
    m_shop = std::make_unique<ShopWindow>(QStringList{
        "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, city TEXT, qty INTEGER)",
        "INSERT INTO people VALUES (1, 'Alice', 'Paris', 5), (2, 'O''Brien', 'Dublin', 10), "
        "(3, 'bob', 'paris', 7), (4, '王小明', '北京', 100)"});
    m_prompts = &m_shop->prompts;
    m_window = m_shop->window.get();
    m_shop->openObject("people");
    QVERIFY(frame());
}

void TestFieldList::cleanup()
{
    m_shop.reset();
}

void TestFieldList::tick(const QString& name)
{
    // Ticking the exact-name entry is the whole action; the tests then read the filter straight
    // away, with no further call.
    panel()->fieldList->findItems(name, Qt::MatchExactly).value(0)->setCheckState(Qt::Checked);
}

QString TestFieldList::ids()
{
    QStringList out;
    // Reads column 0, the id, of every row the model shows, in display order, e.g. "2,3" after a
    // filter.
    for (int r = 0; r < frame()->resultModel()->rowCount(); ++r)
        out << frame()->resultModel()->index(r, 0).data().toString();
    return out.join(',');
}

void TestFieldList::panelFilter()
{
    QCOMPARE(panel()->fieldNames(), QStringList({"id", "name", "city", "qty"}));
    panel()->comparisonCombo->setCurrentIndex(0);   // Like
    panel()->conjunctionCombo->setCurrentIndex(0);   // or
    tick("name");
    tick("city");
    panel()->valueEdit->setText("o");
    // Each ticked field becomes "field Like '%text%'", joined by the chosen conjunction. Row 2
    // matches only through the capital O of O'Brien, so the match ignores case; Alice/Paris has no
    // o and stays out.
    QCOMPARE(frame()->result().filter(), QString("name Like '%o%' or \r\ncity Like '%o%'"));
    QCOMPARE(ids(), QString("2,3"));
    QCOMPARE(w().statusPanels()->panelText(2), QString("记录数:2"));
    // Only O'Brien contains a quote, so only id 2 remains.
    panel()->valueEdit->setText("'");   // a quote filters instead of failing
    QCOMPARE(ids(), QString("2"));
    panel()->valueEdit->setText("  ");   // blank: unfiltered
    QCOMPARE(ids(), QString("1,2,3,4"));
    QCOMPARE(w().statusPanels()->panelText(2), QString("记录数:4"));
    // "=" on a number field with text that is not a number: the error is shown, the result
    // stays unfiltered.
    panel()->comparisonCombo->setCurrentIndex(1);
    // qty is ticked along with name and city, so the failing comparison on qty is what blocks the
    // whole filter.
    tick("qty");
    panel()->valueEdit->setText("many");
    QCOMPARE(m_prompts->texts(PromptKind::Warning).size(), 1);
    QVERIFY(m_prompts->texts(PromptKind::Warning).front().contains("qty"));
    QVERIFY(!frame()->result().filtered());
    QCOMPARE(ids(), QString("1,2,3,4"));
    QVERIFY(m_window->isVisible());
}

void TestFieldList::filterCommands()
{
    FrozenTableView* grid = frame()->grid();
    grid->setCurrentIndex(frame()->resultModel()->index(1, 1));   // O'Brien
    // FilterBut1 filters on the value of the current cell, here the name holding a quote; only id
    // 2 remains.
    w().commands().get("FilterBut1")->trigger();
    QCOMPARE(ids(), QString("2"));
    grid->setCurrentIndex(frame()->resultModel()->index(0, 3));   // qty 10
    // Row 0 is now id 2 with qty 10. The result 2,4 (qty 10 and 100) includes id 4, which the
    // previous filter had hidden, so this filter does not narrow the previous one.
    w().commands().get("FilterBut6")->trigger();           // not less than
    QCOMPARE(ids(), QString("2,4"));
    grid->setCurrentIndex(frame()->resultModel()->index(0, 3));
    // Of the shown ids 2 and 4, on qty 10 this leaves only 4.
    w().commands().get("FilterBut2")->trigger();
    QCOMPARE(ids(), QString("4"));
    w().commands().get("CancelFilterBut")->trigger();
    QCOMPARE(ids(), QString("1,2,3,4"));
    QCOMPARE(frame()->result().filter(), QString());
    QCOMPARE(w().statusPanels()->panelText(2), QString("记录数:4"));
    QVERIFY(m_prompts->prompts.isEmpty());
}

void TestFieldList::findLocal()
{
    QString offered;
    QString field = "name", text = "bob";
    // Stands in for the find dialog: it records the field list and current field offered, and
    // answers with the field and text set by the test.
    w().fieldList().askFind = [&](const QStringList& fields, const QString& current, QString& f, QString& t) {
        offered = fields.join(',') + '|' + current;
        f = field;
        t = text;
        return true;
    };
    frame()->grid()->setCurrentIndex(frame()->resultModel()->index(0, 2));
    w().commands().get("FindLocalBut")->trigger();
    // The current cell is in column 2, so city is offered as the current field.
    QCOMPARE(offered, QString("id,name,city,qty|city"));
    // "bob" is found in row 2, and the cursor moves to the name column.
    QCOMPARE(frame()->grid()->currentIndex().row(), 2);
    QCOMPARE(frame()->grid()->currentIndex().column(), 1);
    text = "Bob";   // neither partial nor case-insensitive
    w().commands().get("FindLocalBut")->trigger();
    QCOMPARE(m_prompts->texts(PromptKind::Info), QStringList({"没找到！"}));
    field = "qty";
    text = "lots";
    w().commands().get("FindLocalBut")->trigger();
    // Text that is not a number, searched for in the number field qty, gives a warning instead of
    // a search.
    QCOMPARE(m_prompts->texts(PromptKind::Warning).size(), 1);
}

void TestFieldList::jumpToColumnAndCopy()
{
    QListWidget* list = panel()->fieldList;
    list->setCurrentRow(3);
    // Called directly after choosing row 3 of the list; the grid's current column follows, to qty.
    w().fieldList().fieldTicked();
    QCOMPARE(frame()->grid()->currentIndex().column(), 3);
    w().commands().get("FieldSelectAllBut")->trigger();
    QCOMPARE(panel()->tickedFields().size(), 4);
    QCOMPARE(ids(), QString("1,2,3,4"));   // only the marks changed
    w().commands().get("FieldCopyList2But")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("id,name,city,qty"));
    w().commands().get("FieldCancelSelectAllBut")->trigger();
    w().commands().get("FieldCopyList1But")->trigger();
    // With no field ticked, the copy leaves empty text on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestFieldList::resultCommandsWithoutResult()
{
    // Showing and raising the welcome dock leaves no result window active. QTRY waits because that
    // change is not immediate.
    w().panels().welcomeDock->show();
    w().panels().welcomeDock->raise();
    QTRY_VERIFY(!w().activeResultWindow());
    // With no result window, each command and the panel's value edit must do nothing, and no
    // prompt may appear.
    for (const char* name : {"FilterBut1", "CancelFilterBut", "FindLocalBut"})
        w().commands().get(name)->trigger();
    panel()->valueEdit->setText("x");
    QVERIFY(m_prompts->prompts.isEmpty());
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestFieldList)
#include "tst_fieldlist.moc"
