// The layout between runs: window size, dock sizes and visibility, result column widths by
// statement, kept in a file of their own; "reset layout"; a damaged layout file.
#include "common/ShopWindow.h"
#include "config/LayoutStore.h"
#include "common/MainCommands.h"
#include "main/MainMenus.h"
#include "main/MainPanels.h"
#include "main/MainWindow.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"
#include "workspace/ResultWindow.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QTest>

namespace {
// One table with three columns and one row, so column 1 exists for the width checks.
const QStringList kShop{"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT)",
                        "INSERT INTO customers VALUES (1, 'Alice', 'Paris')"};

// Waits 20 ms and then handles the pending events, so resizes and dock moves have taken effect
// before any geometry is read.
void Settle()
{
    QTest::qWait(20);
    QCoreApplication::processEvents();
}
}   // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void firstRunEditorHeight();
    void keptBetweenRunsAndReset();
    void damagedFileIsIgnored();
};

void TestLayout::firstRunEditorHeight()
{
    ShopWindow shop(kShop);
    MainWindow& w = *shop.window;
    w.resize(1280, 1000);
    Settle();
    // On a first run with a 1000-pixel-high window, the editor must show at least 8 lines.
    const long lines = w.panels().sqlEditor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    QVERIFY2(lines >= 8, qPrintable(QString::number(lines)));
}

void TestLayout::keptBetweenRunsAndReset()
{
    ShopWindow shop(kShop);
    QByteArray option;
    int lowerHeight = 0;
    {
        MainWindow& w = *shop.window;
        w.showNormal();
        w.resize(1100, 900);
        Settle();
        // The lower tabs dock is set to 400 pixels high. The check allows 10 pixels of slack for
        // the dock layout.
        w.resizeDocks({w.panels().lowerTabsDock}, {400}, Qt::Vertical);
        w.panels().explorerDock->hide();
        MainPanels::ShowPanel(w.panels().historyDock);
        shop.openObject("customers");
        ResultWindow* frame = shop.activeFrame();
        frame->grid()->setColumnWidth(1, 333);   // as a user drags it
        Settle();
        lowerHeight = w.panels().lowerTabsDock->height();
        QVERIFY(std::abs(lowerHeight - 400) <= 10);
        // A copy of option.xml taken before closing. After the close it must be unchanged, while
        // the layout file now exists.
        option = ReadAll(shop.folder.path("option.xml"));
        QVERIFY(w.close());
    }
    QVERIFY(QFile::exists(LayoutFilePath()));
    QCOMPARE(ReadAll(shop.folder.path("option.xml")), option);   // the layout has a file of its own

    // A new window in the same folder stands for the next run and must bring back size, dock
    // height and dock visibility.
    shop.window = std::make_unique<MainWindow>();
    MainWindow& w = *shop.window;
    w.show();
    Settle();
    QCOMPARE(w.size(), QSize(1100, 900));
    QCOMPARE(w.panels().lowerTabsDock->height(), lowerHeight);
    QVERIFY(w.panels().explorerDock->isHidden());
    QVERIFY(!w.panels().historyDock->isHidden());
    MainPanels::ShowPanel(w.panels().explorerDock);
    shop.openObject("customers");
    // Reopening the same object brings back the 333-pixel width kept for that statement.
    QCOMPARE(shop.activeFrame()->grid()->columnWidth(1), 333);
    // Another statement sizes its columns itself.
    w.panels().sqlEditor->setText("select name, city from customers");
    w.panels().sqlEditor->setFocus();
    w.commands().get("RunSQL1")->trigger();
    WaitForStatements(w);
    // The widths are kept per statement, so a different query does not get 333.
    QVERIFY(shop.activeFrame()->grid()->columnWidth(0) != 333);

    // Reset layout deletes the layout file and brings back the default docks: explorer shown,
    // history hidden, lower dock about 230 pixels high. It shows no prompt.
    w.menus().resetLayoutItem->trigger();
    Settle();
    QVERIFY(!QFile::exists(LayoutFilePath()));
    QVERIFY(!w.panels().explorerDock->isHidden());
    QVERIFY(w.panels().historyDock->isHidden());
    QVERIFY(std::abs(w.panels().lowerTabsDock->height() - 230) <= 10);
    QVERIFY(shop.prompts.prompts.isEmpty());
}

void TestLayout::damagedFileIsIgnored()
{
    ShopWindow shop(kShop);
    // The first window is destroyed, so each damaged file below is read by a window built after it
    // was written.
    shop.window.reset();
    // There are three damaged files: not JSON, an unknown format number, and the right format with
    // fields of the wrong kind. Each one falls back to the default docks without a prompt.
    for (const QByteArray& damaged : {QByteArray("{not json"), QByteArray("{\"format\": 99}"),
                                      QByteArray("{\"format\": 1, \"windowState\": \"!!!\", \"columnWidths\": 7}")}) {
        QFile file(LayoutFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        MainWindow w;
        w.show();
        Settle();
        QVERIFY(!w.panels().explorerDock->isHidden());
        QVERIFY(shop.prompts.prompts.isEmpty());
    }
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestLayout)
#include "tst_layout.moc"
