// The chart panel over a real SQLite result: it follows the active window and keeps each
// window's choices, follows the filter, highlights selected records, and exports PNG and SVG.
#include "common/ShopWindow.h"
#include "config/Settings.h"
#include "lang/ErrorHandler.h"
#include "main/MainWindow.h"
#include "tools/ChartPanel.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"
#include "workspace/ResultWindow.h"
#include "workspace/Workspace.h"

#include <QChartView>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

class TestChartPanel : public QObject {
    Q_OBJECT
private slots:
    void followsWindowsFilterAndSelection();
};

void TestChartPanel::followsWindowsFilterAndSelection()
{
    ShopWindow shop({"CREATE TABLE sales (id INTEGER PRIMARY KEY, created TEXT, amount REAL, city TEXT)",
                     "INSERT INTO sales VALUES (1, '2024-01-03 10:00:00', 5, 'Rome'), (2, '2024-01-01 09:00:00', 2, 'Paris'),"
                     " (3, '2024-01-02 08:00:00', NULL, 'Rome'), (4, '2024-01-04 07:00:00', 9, 'Oslo')",
                     "CREATE TABLE cities (name TEXT, people INTEGER)",
                     "INSERT INTO cities VALUES ('Rome', 3), ('Oslo', 1)"});
    SetLanguage("English");
    MainWindow& w = *shop.window;
    w.chartDock()->show();
    ChartPanel& chart = w.chartPanel();
    shop.openObject("sales");
    WaitForStatements(w);
    ResultWindow* sales = shop.activeFrame();
    QTRY_COMPARE(chart.followed(), sales);
    chart.redraw();
    // First choice: the first number or date as X (id), the next number as Y (amount).
    QCOMPARE(chart.choices().xField, 0);
    QCOMPARE(chart.choices().yFields, QList<int>{2});

    ChartChoices choices = chart.choices();
    choices.xField = 1;   // ISO texts: a time axis
    chart.setChoices(choices);
    chart.redraw();
    QCOMPARE(chart.data().xAxis, ChartAxis::Timestamp);
    QCOMPARE(chart.data().series[0].points.size(), std::size_t(3));
    QCOMPARE(chart.captionLabel->text(), QString("4 rows, drawn from 3 points; 1 NULLs skipped"));
    QVERIFY(!chart.view->chart()->series().isEmpty());

    // The filter is followed.
    sales->result().setFilter("city = 'Rome'");
    sales->result().setFiltered(true);
    sales->resultModel()->reset();
    chart.redraw();
    QCOMPARE(chart.data().rows, qint64(2));
    sales->result().setFiltered(false);
    sales->resultModel()->reset();
    chart.redraw();
    QCOMPARE(chart.data().rows, qint64(4));
    QCOMPARE(chart.choices().xField, 1);   // choices kept over the reset

    // Selected records are highlighted.
    QItemSelectionModel* selection = sales->grid()->selectionModel();
    selection->select(QItemSelection(sales->resultModel()->index(0, 0), sales->resultModel()->index(1, 3)),
                      QItemSelectionModel::ClearAndSelect);
    chart.redraw();
    QCOMPARE(chart.data().series[0].selected.size(), std::size_t(2));
    selection->clearSelection();

    // Another window, another chart; back again, the first one's choices.
    sales->grid()->setFocus();
    RunGuarded([&] { w.workspace().openInResultWindow(true, "select * from cities"); });
    WaitForStatements(w);
    ResultWindow* cities = shop.activeFrame();
    QVERIFY(cities != sales);
    QTRY_COMPARE(chart.followed(), cities);
    choices = ChartChoices();
    choices.kind = ChartKind::Bar;
    choices.xField = 0;
    choices.yFields = {1};
    chart.setChoices(choices);
    chart.redraw();
    QCOMPARE(chart.data().categories, QStringList({"Rome", "Oslo"}));
    chart.follow(sales);
    chart.redraw();
    QCOMPARE(chart.choices().xField, 1);
    QCOMPARE(chart.choices().kind, ChartKind::Line);
    chart.follow(cities);
    QCOMPARE(chart.choices().kind, ChartKind::Bar);

    // Exports: a PNG of the chart's size, an SVG that parses.
    const QString png = shop.folder.dataHome() + "/chart.png", svg = shop.folder.dataHome() + "/chart.svg";
    QVERIFY(chart.exportTo(png));
    QVERIFY(!QImage(png).isNull());
    QVERIFY(chart.exportTo(svg));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestChartPanel)
#include "tst_chartpanel.moc"
