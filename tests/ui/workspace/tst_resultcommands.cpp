// The commands on the active result window: records, area, saving, printing, the view switch.
#include "common/MainCommands.h"
#include "main/MainWindow.h"
#include "common/ShopWindow.h"
#include "config/ConnectionSettings.h"
#include "config/SavedConnections.h"
#include "config/Settings.h"
#include "db/Session.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "history/AutoLog.h"
#include "workspace/ResultWindow.h"
#include "workspace/FrozenTableView.h"
#include "workspace/GridPrinter.h"
#include "workspace/ResultCommands.h"
#include "workspace/ResultModel.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QProgressDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// init gives each test a new database with people (three rows) and an empty table, with people
// open. Checks read the stored data through a separate session via query.
class TestResultCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstLastAndDelete();
    void deleteOnEmptyResultAsksNothing();
    void saveSelection_data();
    void saveSelection();
    void saveWithoutGridFocusWritesNothing();
    void saveDialogSaysWhatIsSaved();
    void ctrlEndShowsTheLastRecordAndColumnsGrow();
    void largeSaveShowsProgressAndCanBeCancelled();
    void copyAndPaste();
    void copyThenPasteWritesValuesNotTitles();
    void plainTextTitlesLineIsSkipped();
    void failedPasteLeavesNothingPending();
    void bytesInTheGrid();
    void deleteArea();
    void clearTable();
    void refreshShowsEverythingAgain();
    void refreshRunsNoChangeAgain_data();
    void refreshRunsNoChangeAgain();
    void viewSwitchFindsTheField();
    void fieldNameAndPrint();

private:
    MainWindow& w() { return *m_window; }
    ResultWindow* frame() { return qobject_cast<ResultWindow*>(w().activeResultWindow()); }
    void open(const QString& object);
    QString query(const QString& sql);
    std::unique_ptr<ShopWindow> m_shop;
    PromptRecorder* m_prompts = nullptr;
    MainWindow* m_window = nullptr;
    // Connection string of the test database, for the separate session query opens to see what was
    // actually stored.
    QString m_sqlite;
};

void TestResultCommands::init()
{
    m_shop = std::make_unique<ShopWindow>(QStringList{
        "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, city TEXT, qty INTEGER)",
        "INSERT INTO people VALUES (1, 'Alice', 'Paris', 5), (2, 'bob', 'Dublin', 10), (3, '王小明', '北京', 7)",
        "CREATE TABLE empty (id INTEGER PRIMARY KEY)"});
    m_prompts = &m_shop->prompts;
    m_window = m_shop->window.get();
    m_sqlite = m_shop->connectionString;
    open("people");
}

void TestResultCommands::cleanup()
{
    m_shop.reset();
}

void TestResultCommands::open(const QString& object)
{
    m_shop->openObject(object);
    QVERIFY(frame());
}

// Cells are joined with '|' and records with ';', and NULL is written as "<null>", so a NULL and
// an empty text differ. Two records with ids 1 and 3 read "1;3".
QString TestResultCommands::query(const QString& sql)
{
    // The window's writes run on its session's worker: they are in before the database is asked.
    if (ResultWindow* f = frame())
        f->waitForIdle();
    TestSession c;
    c.open(m_sqlite);
    Dataset d;
    Query(d, c, sql);
    QStringList rows;
    for (qint64 r = 0; r < d.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < d.fieldCount(); ++f)
            cells << (d.isNull(r, f) ? "<null>" : d.displayText(r, f));
        rows << cells.join('|');
    }
    return rows.join(';');
}

void TestResultCommands::firstLastAndDelete()
{
    w().commands().get("LastRecordBut")->trigger();
    // recNo counts from 1 and grid rows from 0: the third record is row 2.
    QCOMPARE(frame()->result().recNo(), 3);
    QCOMPARE(frame()->grid()->currentIndex().row(), 2);
    w().commands().get("FirstRecordBut")->trigger();
    QCOMPARE(frame()->result().recNo(), 1);
    frame()->grid()->setCurrentIndex(frame()->resultModel()->index(1, 0));
    // Answers are used in order. The first delete is refused, so the count stays 3; the second is
    // accepted and removes id 2, the current row 1.
    m_prompts->answers = {false, true};
    w().commands().get("DelRecordBut")->trigger();
    QCOMPARE(query("select count(*) from people"), QString("3"));
    w().commands().get("DelRecordBut")->trigger();
    QCOMPARE(m_prompts->texts(PromptKind::Confirm), QStringList({"确定删除当前记录吗？", "确定删除当前记录吗？"}));
    QCOMPARE(query("select id from people order by id"), QString("1;3"));
    QCOMPARE(frame()->resultModel()->rowCount(), 2);
}

void TestResultCommands::deleteOnEmptyResultAsksNothing()
{
    open("empty");
    // With no record there is nothing to confirm, so no prompt at all.
    w().commands().get("DelRecordBut")->trigger();
    QVERIFY(m_prompts->prompts.isEmpty());
}

void TestResultCommands::saveSelection_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    // Type 1 writes text, 2 csv and 5 xls. A name without an extension gets the type's extension;
    // "area.CSV" is kept as given, with no second extension added.
    QTest::newRow("text") << 1 << "area" << "area.txt";
    QTest::newRow("csv, upper-case extension kept") << 2 << "area.CSV" << "area.CSV";
    QTest::newRow("xls") << 5 << "area" << "area.xls";
}

void TestResultCommands::saveSelection()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir dir;
    // Takes the place of the save dialog: it fills in file and type, and returning true lets the
    // save go on.
    w().results().askSaveFile = [&](ResultCommands::SaveRequest& request) {
        request.fileName = dir.filePath(name);
        request.type = type;
        return true;
    };
    // Two records, three columns.
    FrozenTableView* grid = frame()->grid();
    grid->setFocus();
    // Rows 0–1 by columns 1–3 (name, city, qty): two records, three fields.
    grid->selectionModel()->select(QItemSelection(frame()->resultModel()->index(0, 1), frame()->resultModel()->index(1, 3)),
                                   QItemSelectionModel::ClearAndSelect);
    w().commands().get("AreaSaveToBut")->trigger();
    const QString path = dir.filePath(written);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    if (type == 1)
        QCOMPARE(QString::fromUtf8(ReadAll(path)), QString("name\tcity\tqty\r\nAlice\tParis\t5\r\nbob\tDublin\t10"));
    if (type == 2)
        QVERIFY(ReadAll(path).endsWith("\"bob\";\"Dublin\";\"10\""));
    if (type == 5)
        QVERIFY(ReadAll(path).startsWith("\xD0\xCF\x11\xE0"));
}

// The save dialog says what will be saved and offers the whole result in one click; the
// selection rule itself stays (a selection saves the selection).
void TestResultCommands::saveDialogSaysWhatIsSaved()
{
    QTemporaryDir dir;
    FrozenTableView* grid = frame()->grid();
    grid->setFocus();
    const auto selectOneCell = [&] {
        grid->selectionModel()->select(frame()->resultModel()->index(1, 1), QItemSelectionModel::ClearAndSelect);
    };

    // The dialog itself: its words under the fields, and the box that takes the whole result.
    selectOneCell();
    QString shownScope;
    // askSaveFile is not replaced here, so trigger blocks inside the real modal dialog. The zero
    // timer runs once that dialog's event loop is going, reads it, ticks the whole-result box and
    // accepts it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shownScope = dialog->findChild<QLabel*>("SaveScopeLabel")->text();
        dialog->findChild<QCheckBox*>("SaveWholeResultBox")->setChecked(true);
        dialog->selectFile(dir.filePath("whole.txt"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    w().commands().get("AreaSaveToBut")->trigger();
    // One selected cell is described as 1 record by 1 field, yet the ticked box saved all 3
    // records and 4 fields.
    QCOMPARE(shownScope, QString("所选区域：1 条记录 × 1 个字段"));
    QCOMPARE(QString::fromUtf8(ReadAll(dir.filePath("whole.txt"))),
             QString("id\tname\tcity\tqty\r\n1\tAlice\tParis\t5\r\n2\tbob\tDublin\t10\r\n3\t王小明\t北京\t7"));

    ResultCommands::SaveRequest seen;
    w().results().askSaveFile = [&](ResultCommands::SaveRequest& request) {
        // Copied before the fields are filled, so seen keeps the scope and whole-result texts the
        // command offered.
        seen = request;
        request.fileName = dir.filePath("cell");
        request.type = 1;
        return true;
    };
    selectOneCell();
    w().commands().get("AreaSaveToBut")->trigger();
    QCOMPARE(seen.wholeText, QString("改为保存全部结果（3 条记录 × 4 个字段）"));
    // Without the box, only the selected cell is saved, under its title; "cell" with type 1
    // becomes cell.txt.
    QCOMPARE(QString::fromUtf8(ReadAll(dir.filePath("cell.txt"))), QString("name\r\nbob"));

    // Both the stored language and the open window are switched, so the texts are built in
    // English.
    SetLanguage("English");
    w().applyLanguage("English");
    grid->selectAll();
    w().commands().get("AreaSaveToBut")->trigger();
    QCOMPARE(seen.scopeText, QString("Whole result: 3 records x 4 fields"));
    // When everything is selected there is nothing larger to offer, so the whole-result text is
    // empty.
    QVERIFY(seen.wholeText.isEmpty());
    selectOneCell();
    w().commands().get("AreaSaveToBut")->trigger();
    QCOMPARE(seen.scopeText, QString("Selection: 1 record x 1 field"));
    QCOMPARE(seen.wholeText, QString("Save the whole result instead (3 records x 4 fields)"));
}

// A result of a few fetch blocks whose later ids are longer than its first: Ctrl+End shows the
// last record as Last record does, and the id column widens to the ids scrolled into view.
void TestResultCommands::ctrlEndShowsTheLastRecordAndColumnsGrow()
{
    // Pressed while the rows still arrive, Ctrl+End waits for the last one, as Last record does,
    // and shows it.
    frame()->openResult("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                        "SELECT CASE WHEN i <= 100 THEN i ELSE 1000000 + i END AS id, 'row ' || i AS t FROM n");
    FrozenTableView* grid = frame()->grid();
    QTRY_VERIFY(frame()->resultModel()->rowCount() > 0);
    // Busy means rows are still being fetched, so Ctrl+End is pressed before the last row has
    // arrived.
    QVERIFY(frame()->isBusy());
    grid->setFocus();
    grid->setCurrentIndex(frame()->resultModel()->index(0, 0));
    const int narrow = grid->columnWidth(0);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    WaitForStatements(w());
    // Two passes let events queued by the finished fetch run before the view is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(frame()->resultModel()->rowCount(), 1000000);
    const QModelIndex current = grid->currentIndex();
    QCOMPARE(current.row(), 999999);
    QCOMPARE(frame()->result().recNo(), 1000000);
    // The last row must be inside the viewport, and the scroll bar at its end.
    QVERIFY2(grid->viewport()->rect().contains(grid->visualRect(current).center()),
             qPrintable(QString("row %1 not in view").arg(current.row())));
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    // "2000000" whole, not "200…".
    const int needed = grid->fontMetrics().horizontalAdvance("2000000");
    QVERIFY2(grid->columnWidth(0) > needed,
             qPrintable(QString("%1 -> %2, needs %3").arg(narrow).arg(grid->columnWidth(0)).arg(needed)));
    QCOMPARE(frame()->resultModel()->index(999999, 0).data().toString(), QString("2000000"));

    // Ctrl+Home goes back to the first record.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(frame()->result().recNo(), 1);

    // A column the user sized keeps its width.
    grid->horizontalHeader()->resizeSection(1, 30);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(grid->columnWidth(1), 30);
}

void TestResultCommands::saveWithoutGridFocusWritesNothing()
{
    QTemporaryDir dir;
    w().results().askSaveFile = [&](ResultCommands::SaveRequest& request) {
        request.fileName = dir.filePath("nothing");
        request.type = 1;
        return true;
    };
    // The grid does not have focus, so the save writes no file even though the hook would name
    // one.
    w().panels().sqlEditor->setFocus();
    w().commands().get("AreaSaveToBut")->trigger();
    QVERIFY(!QFile::exists(dir.filePath("nothing.txt")));
}

// A save of more than 100,000 records shows its progress; Cancel leaves no file behind.
void TestResultCommands::largeSaveShowsProgressAndCanBeCancelled()
{
    // 150,000 records, more than the 100,000 above which a save shows its progress.
    frame()->openResult("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                        "SELECT i, 'row ' || i AS t FROM n");
    WaitForStatements(w());
    QCOMPARE(frame()->resultModel()->rowCount(), 150000);
    QTemporaryDir dir;
    w().results().askSaveFile = [&](ResultCommands::SaveRequest& request) {
        request.fileName = dir.filePath("large");
        request.type = 2;
        return true;
    };
    FrozenTableView* grid = frame()->grid();
    // First round cancels, second lets the save finish. shown is set only if the ExportProgress
    // dialog was seen visible while the save ran.
    for (const bool cancel : {true, false}) {
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog = grid->findChild<QProgressDialog*>("ExportProgress"); dialog && dialog->isVisible()) {
                shown = true;
                if (cancel)
                    dialog->cancel();
            }
        });
        // An interval of 0 runs the check each time the event loop turns, while the save is
        // running.
        watch.start(0);
        grid->setFocus();
        grid->selectAll();
        w().commands().get("AreaSaveToBut")->trigger();
        watch.stop();
        QVERIFY(shown);
        QCOMPARE(QFile::exists(dir.filePath("large.csv")), !cancel);
    }
    const QByteArray written = ReadAll(dir.filePath("large.csv"));
    // A titles line plus 150,000 records with CRLF between lines and none after the last gives
    // 150,000 line breaks.
    QCOMPARE(written.count("\r\n"), 150000);
    QVERIFY(written.endsWith("\"150000\";\"row 150000\""));
}

void TestResultCommands::copyAndPaste()
{
    FrozenTableView* grid = frame()->grid();
    grid->setFocus();
    grid->selectionModel()->select(QItemSelection(frame()->resultModel()->index(0, 1), frame()->resultModel()->index(0, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    w().commands().get("AreaCopyBut")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("name\tcity\r\nAlice\tParis"));
    // Besides plain text, the copy also puts an RTF version on the clipboard.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
    QGuiApplication::clipboard()->setText("Zed\tZagreb\r\nYan\tYork\r\n");
    grid->setCurrentIndex(frame()->resultModel()->index(1, 1));
    // Pasting at row 1, column 1 fills name and city of rows 1 and 2. The trailing line break adds
    // no third record.
    w().commands().get("AreaPasteBut")->trigger();
    QCOMPARE(query("select name, city from people order by id"), QString("Alice|Paris;Zed|Zagreb;Yan|York"));
    QCOMPARE(frame()->resultModel()->index(2, 2).data().toString(), QString("York"));
}

void TestResultCommands::copyThenPasteWritesValuesNotTitles()
{
    TestSession c;
    c.open(m_sqlite);
    // Changed behind the window through a separate session, so the refresh is needed to show the
    // NULL.
    c.execute("UPDATE people SET city = NULL WHERE id = 3");
    w().commands().get("UpdateDataBut")->trigger();
    WaitForStatements(w());
    FrozenTableView* grid = frame()->grid();
    const auto copyCell = [&](int row, int column) {
        grid->setFocus();
        grid->setCurrentIndex(frame()->resultModel()->index(row, column));
        grid->selectionModel()->select(frame()->resultModel()->index(row, column), QItemSelectionModel::ClearAndSelect);
        w().commands().get("AreaCopyBut")->trigger();
    };
    const auto pasteInto = [&](int row, int column) {
        grid->setCurrentIndex(frame()->resultModel()->index(row, column));
        w().commands().get("AreaPasteBut")->trigger();
        grid->setCurrentIndex(frame()->resultModel()->index(0, 0));   // move off the record
    };
    copyCell(0, 2);   // "Paris"
    pasteInto(1, 2);
    // The pasted value is "Paris"; the "city" titles line that came with the copy is not written.
    QCOMPARE(query("select city from people order by id"), QString("Paris;Paris;<null>"));
    // NULL stays NULL, not an empty text.
    copyCell(2, 2);
    pasteInto(1, 2);
    QCOMPARE(query("select city from people order by id"), QString("Paris;<null>;<null>"));
    // No record holds the title text, so the titles line was never pasted as a value.
    QCOMPARE(query("select count(*) from people where city = 'city'"), QString("0"));
    QVERIFY(m_prompts->texts(PromptKind::Warning).isEmpty());
}

void TestResultCommands::plainTextTitlesLineIsSkipped()
{
    // Text from elsewhere (another copy of this program, a spreadsheet) with the titles line.
    QGuiApplication::clipboard()->setText("city\tqty\r\nRome\t8\r\n");
    frame()->grid()->setCurrentIndex(frame()->resultModel()->index(1, 2));
    w().commands().get("AreaPasteBut")->trigger();
    // Only row 1 changes: the titles line is dropped and Rome|8 lands in city and qty, while row 2
    // keeps 北京|7.
    QCOMPARE(query("select city, qty from people order by id"), QString("Paris|5;Rome|8;北京|7"));
}

void TestResultCommands::failedPasteLeavesNothingPending()
{
    // The second record's value does not fit its field: the first is written, the second not,
    // and the user is told how far it went.
    QGuiApplication::clipboard()->setText("11\r\nlots\r\n13");
    frame()->grid()->setCurrentIndex(frame()->resultModel()->index(0, 3));
    w().commands().get("AreaPasteBut")->trigger();
    // 11 is written into row 0, "lots" cannot go into qty of row 1, and 13 never reaches row 2.
    QCOMPARE(query("select qty from people order by id"), QString("11;10;7"));
    const QStringList warnings = m_prompts->texts(PromptKind::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains("已粘贴 3 条记录中的 1 条") && warnings[0].contains("第 2 条记录") && warnings[0].contains("qty"),
             qPrintable(warnings[0]));
    // An edit typed afterwards in another record goes to that record only.
    QVERIFY(frame()->resultModel()->setData(frame()->resultModel()->index(2, 1), "Wang", Qt::EditRole));
    QCOMPARE(query("select name, qty from people order by id"), QString("Alice|11;bob|10;Wang|7"));
}

void TestResultCommands::bytesInTheGrid()
{
    TestSession c;
    c.open(m_sqlite);
    c.execute("CREATE TABLE files (id INTEGER PRIMARY KEY, data BLOB)");
    c.execute("INSERT INTO files VALUES (1, x'0102'), (2, NULL)");
    frame()->openResult("select * from files");
    WaitForStatements(w());
    ResultModel* model = frame()->resultModel();
    // In the edit role the bytes show as hexadecimal text: the bytes 01 02 read "0102".
    QCOMPARE(model->index(0, 1).data(Qt::EditRole).toString(), QString("0102"));
    QVERIFY(model->setData(model->index(1, 1), "0A0C", Qt::EditRole));
    QCOMPARE(query("select hex(data) from files order by id"), QString("0102;0A0C"));
    QProcess client;   // and as the database's own client reads it
    // Reads the database file with the sqlite3 program, outside this program's sessions.
    client.start("sqlite3", {m_shop->folder.dataHome() + "/shop.db", "select hex(data) from files where id = 2"});
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.readAllStandardOutput().trimmed(), QByteArray("0A0C"));
    // Text that is not hexadecimal is refused, and nothing is written.
    QVERIFY(!model->setData(model->index(1, 1), "hello", Qt::EditRole));
    QCOMPARE(query("select hex(data) from files order by id"), QString("0102;0A0C"));
    // The refused edit leaves the stored bytes as they were and raises a warning.
    QVERIFY(m_prompts->texts(PromptKind::Warning).join("").contains("十六进制"));
    // A copied row carries its bytes, not what the grid shows.
    FrozenTableView* grid = frame()->grid();
    grid->setFocus();
    grid->selectionModel()->select(model->index(0, 1), QItemSelectionModel::ClearAndSelect);
    w().commands().get("AreaCopyBut")->trigger();
    grid->setCurrentIndex(model->index(1, 1));
    w().commands().get("AreaPasteBut")->trigger();
    // Pasting the copied cell writes the bytes 01 02 into row 1, the same value as row 0.
    QCOMPARE(query("select hex(data) from files order by id"), QString("0102;0102"));
}

void TestResultCommands::deleteArea()
{
    FrozenTableView* grid = frame()->grid();
    grid->setFocus();
    // A rectangle is cleared after asking.
    grid->selectionModel()->select(QItemSelection(frame()->resultModel()->index(0, 2), frame()->resultModel()->index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    m_prompts->answers = {true};
    w().commands().get("AreaDelBut")->trigger();
    // A cell selection in one column sets those cells to NULL after a single confirmation; row 2
    // is not selected and keeps its city.
    QCOMPARE(query("select city from people order by id"), QString("<null>;<null>;北京"));
    // Whole records are deleted after asking; Cancel keeps them.
    grid->selectionModel()->select(QItemSelection(frame()->resultModel()->index(0, 0), frame()->resultModel()->index(1, 3)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_prompts->answers = {false, true};
    w().commands().get("AreaDelBut")->trigger();
    QCOMPARE(query("select count(*) from people"), QString("3"));
    w().commands().get("AreaDelBut")->trigger();
    QCOMPARE(query("select id from people"), QString("3"));
    // mid(1) skips the confirmation from the cell clear above.
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).mid(1),
             QStringList({"删除选中的全部记录吗？", "删除选中的全部记录吗？"}));
}

void TestResultCommands::clearTable()
{
    QListWidget* list = w().panels().explorer->objectList;
    // A read-only connection's tables are not emptied, and nothing is asked.
    ConnectionSettings readOnly;
    readOnly.readOnly = true;
    // The stored settings only reach the window after the trees are refreshed and the objects
    // listed again.
    StoreConnectionSettings("Custom Connect", "shop", readOnly);
    w().explorer().refreshTrees();
    m_shop->listObjects();
    list->setCurrentItem(list->findItems("people", Qt::MatchExactly).value(0));
    m_prompts->answers = {true};
    w().commands().get("ClearRecordBut")->trigger();
    QVERIFY(m_prompts->texts(PromptKind::Confirm).isEmpty());
    QVERIFY2(m_prompts->texts(PromptKind::Warning).join("\n").contains("只读连接"), qPrintable(m_prompts->texts().join("\n")));
    // Refused up front, so no clearing was started.
    QVERIFY(!w().results().isClearing());
    QCOMPARE(query("select count(*) from people"), QString("3"));
    StoreConnectionSettings("Custom Connect", "shop", ConnectionSettings());
    w().explorer().refreshTrees();
    m_shop->listObjects();
    m_prompts->prompts.clear();

    list->setCurrentItem(list->findItems("people", Qt::MatchExactly).value(0));
    m_prompts->answers = {true};
    w().commands().get("ClearRecordBut")->trigger();
    QCOMPARE(m_prompts->texts(PromptKind::Confirm), QStringList({"确定要清空数据吗？\r\r将执行以下命令：Delete From \"people\""}));
    // The clear runs in the background, so the test polls until it stops, for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!w().results().isClearing(), 10000);
    frame()->waitForStatement();
    QCOMPARE(m_prompts->texts(PromptKind::Info), QStringList({"清空完毕！"}));
    QCOMPARE(query("select count(*) from people"), QString("0"));
    QCOMPARE(frame()->resultModel()->rowCount(), 0);   // the active result was refreshed
    // The executed statement also appears in the history file for the current date.
    QVERIFY(ReadAll(DayFilePath(QDate::currentDate())).contains(">Delete From \"people\"</Item>"));
}

void TestResultCommands::refreshShowsEverythingAgain()
{
    // Filters the dataset directly: qty > 6 keeps 10 and 7, so two rows.
    frame()->result().setFilter("qty > 6");
    frame()->result().setFiltered(true);
    frame()->resultModel()->reset();
    QCOMPARE(frame()->resultModel()->rowCount(), 2);
    frame()->grid()->setFrozenColumns(2);
    w().commands().get("UpdateDataBut")->trigger();
    WaitForStatements(w());
    QCOMPARE(frame()->resultModel()->rowCount(), 3);
    QVERIFY(!frame()->result().filtered());
    // The refresh removes both the filter and the frozen columns.
    QCOMPARE(frame()->grid()->frozenColumns(), 0);

    // A script of queries only runs again too; its last query is the one shown.
    frame()->openResult("SELECT 1 AS one; SELECT * FROM people");
    WaitForStatements(w());
    m_prompts->prompts.clear();
    w().commands().get("UpdateDataBut")->trigger();
    WaitForStatements(w());
    QVERIFY(m_prompts->prompts.isEmpty());
    QCOMPARE(frame()->resultModel()->rowCount(), 3);
}

void TestResultCommands::refreshRunsNoChangeAgain_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("after");   // the people table afterwards
    QTest::addColumn<QString>("message");
    // after is a part expected in the probe's "count/qty of id 1". Insert gives "4/5", update
    // "3/6", delete "2/5" and the script "3/6".
    QTest::newRow("insert") << "INSERT INTO people (name) VALUES ('once')" << "4" << "没有可刷新的内容";
    QTest::newRow("update") << "UPDATE people SET qty = qty + 1 WHERE id = 1" << "6" << "没有可刷新的内容";
    QTest::newRow("delete") << "DELETE FROM people WHERE id = 3" << "2" << "没有可刷新的内容";
    // A script whose last statement is a query, but which changed data before it.
    QTest::newRow("script") << "UPDATE people SET qty = qty + 1 WHERE id = 1; SELECT * FROM people" << "6"
                            << "没有可以安全刷新的内容";
}

void TestResultCommands::refreshRunsNoChangeAgain()
{
    QFETCH(QString, sql);
    QFETCH(QString, after);
    QFETCH(QString, message);
    frame()->openResult(sql);
    WaitForStatements(w());
    const QString probe = "SELECT (SELECT count(*) FROM people) || '/' || (SELECT qty FROM people WHERE id = 1)";
    const QString before = query(probe);
    m_prompts->prompts.clear();
    w().commands().get("UpdateDataBut")->trigger();
    WaitForStatements(w());
    // The probe is the same after the refresh, so the statement that changed data did not run
    // again.
    QCOMPARE(query(probe), before);
    QVERIFY(before.contains(after));
    QCOMPARE(m_prompts->prompts.size(), 1);
    QVERIFY2(m_prompts->prompts[0].text.contains(message), qPrintable(m_prompts->prompts[0].text));
}

void TestResultCommands::viewSwitchFindsTheField()
{
    // The structure comes from the catalogue: one row per column of people.
    open("people");
    frame()->grid()->setCurrentIndex(frame()->resultModel()->index(0, 2));
    // Switches to the structure view, which has one row per column of people. It lands on city,
    // the column current in the data grid.
    w().commands().get("QhViewBut")->trigger();
    QVERIFY(!frame()->showsData());
    QCOMPARE(frame()->structureModel()->rowCount(), 4);
    QCOMPARE(frame()->structureModel()->index(frame()->structureGrid()->currentIndex().row(), 0).data().toString(), QString("city"));
    w().commands().get("QhViewBut")->trigger();
    QVERIFY(frame()->showsData());
}

void TestResultCommands::fieldNameAndPrint()
{
    frame()->grid()->setCurrentIndex(frame()->resultModel()->index(0, 3));
    w().commands().get("FieldCopyNameBut")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("qty"));
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    PrintGrid(&printer, frame()->grid());
    // The only check on the printout is that the PDF is larger than 1000 bytes.
    QVERIFY(QFileInfo(dir.filePath("grid.pdf")).size() > 1000);
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestResultCommands)
#include "tst_resultcommands.moc"
