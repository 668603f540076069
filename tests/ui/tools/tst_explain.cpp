// Explain from the SQL editor: the statement under the cursor (or the selection) is explained on
// the active window's session; Analyze is not offered on SQLite; the plan window shows the
// tree with the costliest node highlighted and the raw plan on request.
#include "common/ShopWindow.h"
#include "config/Settings.h"
#include "main/MainWindow.h"
#include "main/MainPanels.h"
#include "tools/PlanWindow.h"
#include "workspace/ExplainCommands.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

class TestExplain : public QObject {
    Q_OBJECT
private slots:
    void explainsTheStatementUnderTheCursor();
    void planWindowShowsTheTree();
};

void TestExplain::explainsTheStatementUnderTheCursor()
{
    ShopWindow shop({"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)",
                     "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER, amount REAL)"});
    SetLanguage("English");
    shop.openObject("customers");
    WaitForStatements(*shop.window);
    ExplainCommands& explain = shop.window->explainCommands();
    // Enabled as the window became the active one (the keys work without the menu shown).
    QVERIFY(explain.explainItem->isEnabled());
    QVERIFY(!explain.analyzeItem->isEnabled());
    QList<QueryPlan> plans;
    QStringList statements;
    explain.showPlan = [&](const QueryPlan& plan, const QString& statement, const QString&, bool) {
        plans << plan;
        statements << statement;
    };
    QsciScintilla* editor = shop.window->panels().sqlEditor;
    editor->setText("select * from customers;\nselect * from orders where customer = 1;\n");
    editor->setCursorPosition(1, 5);
    QSignalSpy done(&explain, &ExplainCommands::finished);
    explain.explainItem->trigger();
    QVERIFY(done.wait(30000));
    QCOMPARE(statements, QStringList({"select * from orders where customer = 1"}));
    QVERIFY(!plans[0].nodes.empty());
    QVERIFY2(plans[0].nodes[0].detail.contains("orders"), qPrintable(plans[0].raw));

    editor->setSelection(0, 0, 0, 23);
    explain.explainItem->trigger();
    QVERIFY(done.wait(30000));
    QCOMPARE(statements.last(), QString("select * from customers"));
    QVERIFY(shop.prompts.prompts.isEmpty());
}

void TestExplain::planWindowShowsTheTree()
{
    QFile file(QStringLiteral(KESTRINE_FIXTURES "/plans/postgres.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QueryPlan plan = ParsePostgresPlan(file.readAll());
    PlanWindow window;
    window.showPlan(plan, "select ...", "pg", false);
    QCOMPARE(window.tree->topLevelItemCount(), 1);
    int count = 0, bold = 0;
    QString boldOperation;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        ++count;
        if (item->font(0).bold()) {
            ++bold;
            boldOperation = item->text(0) + " " + item->text(1);
        }
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    walk(window.tree->topLevelItem(0));
    QCOMPARE(count, 6);
    QCOMPARE(bold, 1);
    QVERIFY2(boldOperation.startsWith("Seq Scan pl_o"), qPrintable(boldOperation));
    QVERIFY(window.tree->isColumnHidden(3));   // no actual rows without ANALYZE
    window.rawAction->trigger();
    QVERIFY(window.rawText->toPlainText().contains("\"Node Type\""));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestExplain)
#include "tst_explain.moc"
