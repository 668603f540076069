// The ETL panel, its object model and the field mapping view.
#include "main/MainWindow.h"
#include "common/TestSupport.h"
#include "tools/EtlPanel.h"
#include "tools/EtlObjects.h"
#include "tools/FieldLinks.h"
#include "tools/FieldMappingDialog.h"

#include <QDockWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

// Qt Test runs each private slot as its own test case, and the slots share no member state.
class TestEtl : public QObject {
    Q_OBJECT
private slots:
    void mappingsSortEntries();
    void connectionSharesTargetFields();
    void demonstrationLinks();
    void removingLinks();
    void mappingWindow();
    void panelAtStart();
};

void TestEtl::mappingsSortEntries()
{
    EtlSide source, target;
    target.TableName = "b";
    // Entries with an empty or whitespace-only expression count as direct mappings; any other
    // expression also puts the entry in ExpressionItems, so three adds here give Count 3,
    // DirectCount 2 and one expression item.
    EtlMappingList m(source, target);
    m.Add("t1", "s1", "");
    m.Add("t2", "s2", " \t ");
    m.Add("t3", "s3", "upper(s3)");
    QCOMPARE(m.Count(), 3);
    QCOMPARE(m.DirectCount(), 2);
    QCOMPARE(int(m.ExpressionItems.size()), 1);
    QCOMPARE(m.DirectItem(1).TargetField, QString("t2"));
    QCOMPARE(m.ExpressionItems.front()->SourceField, QString("s3"));
    // Both lists hold the same entry object, so this compares identity rather than equal contents.
    QCOMPARE(m.ExpressionItems.front(), m.AllItems[2]);   // the same entry in both lists
    QCOMPARE(m.TargetFieldNames, QStringList({"t1", "t2", "t3"}));
    QCOMPARE(m.SourceFieldNames, QStringList({"s1", "s2", "s3"}));
    // DirectItem indexes only the direct entries, so with two of them index 2 throws even though
    // AllItems has a third.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, (void)m.DirectItem(2));
}

void TestEtl::connectionSharesTargetFields()
{
    const auto c = DemonstrationConnection();
    QCOMPARE(c->FieldMappings.name, QString("b"));
    QCOMPARE(c->LinkMappings.name, QString("b"));
    // The mappings and the target side point at one field list, so target fields seen through
    // either are the same.
    QCOMPARE(c->FieldMappings.TargetObjectFields, c->Target->ObjectFields);
    QCOMPARE(*c->Target->ObjectFields, QStringList({"Id"}));
    QCOMPARE(c->Number, 100);
    QCOMPARE(c->Source->TypeCode, 2);
}

void TestEtl::demonstrationLinks()
{
    const auto c = DemonstrationConnection();
    FieldLinks links;
    // Row 0 is blank in both grids, so a field's row is its position here: Id 1, Code 2, Name 3.
    // FindRow gives -1 for the blank name, not row 0.
    const QStringList names = {"", "Id", "Code", "Name"};
    links.build(c->LinkMappings, names, names);
    QCOMPARE(links.count(), 2);
    // The two links cross: link 0 runs from y 113 up to 94, and link 1 runs from 94 down to 113.
    QCOMPARE(FieldLinks::LinkLine(links.link(0).first, links.link(0).second), QLine(203, 113, 312, 94));
    QCOMPARE(FieldLinks::LinkLine(links.link(1).first, links.link(1).second), QLine(203, 94, 312, 113));
    QCOMPARE(FieldLinks::FindRow(names, ""), -1);
}

void TestEtl::removingLinks()
{
    EtlSide source, target;
    EtlMappingList m(source, target);
    m.Add("Code", "Name", "");
    m.Add("Code", "Name", "");
    m.Add("Nowhere", "Name", "");   // a name the grids do not hold: no link
    FieldLinks links;
    const QStringList names = {"", "Id", "Code", "Name"};
    links.build(m, names, names);
    // The two identical Code/Name entries give two links, and the unknown target name gives none.
    QCOMPARE(links.count(), 2);
    QVERIFY(links.remove(2, 1));
    QCOMPARE(links.count(), 1);
    // Each successful remove drops one of the duplicate links, so a third call finds nothing and
    // returns false.
    QVERIFY(links.remove(2, 1));
    QVERIFY(!links.remove(2, 1));
}

void TestEtl::mappingWindow()
{
    const auto c = DemonstrationConnection();
    FieldMappingDialog window;
    window.fillFieldGrids(*c);
    window.buildFieldLinks(*c);
    QCOMPARE(window.sourceGrid->rowCount(), 3);
    QCOMPARE(window.sourceGrid->item(2, 0)->text(), QString("Name"));
    QCOMPARE(window.targetGrid->item(1, 1)->text(), QString("Code"));
    QCOMPARE(window.links().count(), 2);
    window.sourceGrid->setCurrentCell(2, 0);   // Name
    window.targetGrid->setCurrentCell(1, 1);   // Code
    // The first click drops the selected Name-to-Code link. The second finds no link for that pair
    // and leaves the other one.
    window.clearLinkButton->click();
    QCOMPARE(window.links().count(), 1);
    window.clearLinkButton->click();
    QCOMPARE(window.links().count(), 1);
    QCOMPARE(window.tabs->tabText(window.tabs->currentIndex()), QString("目标字段"));
    window.setWindowState(Qt::WindowNoState);
    window.resize(940, 564);
    window.show();
    QTRY_COMPARE(window.sourcePanel->height(), window.frameGeometry().height() - 208 - 41 - 100);
}

void TestEtl::panelAtStart()
{
    TempWorkFolder folder;
    MainWindow w;
    w.show();
    // The ETL dock starts hidden, yet its panel is already built and can be found by object name.
    QVERIFY(!w.panels().etlDock->isVisible());
    auto* frame = w.panels().etlDock->findChild<EtlPanel*>("ETLFrame");
    QVERIFY(frame);
    QTreeWidgetItem* top = frame->stateTree->topLevelItem(0);
    QCOMPARE(top->text(0), QString("工作状态"));
    QVERIFY(top->isExpanded());
    QStringList states;
    for (int i = 0; i < top->childCount(); ++i)
        states << top->child(i)->text(0);
    QCOMPARE(states, QStringList({"运行", "等待", "完成", "停止", "错误"}));
    QCOMPARE(frame->infoTabs->tabText(frame->infoTabs->currentIndex()), QString("错误数据"));
    QCOMPARE(frame->propertyList->topLevelItemCount(), 4);
    // Editing a task leaves the state tree with its single top-level item.
    frame->editTask();
    QCOMPARE(frame->stateTree->topLevelItemCount(), 1);
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestEtl)
#include "tst_etl.moc"
