// Saved SQL logs, the history tree and the SQL file manager.
#include "common/MainCommands.h"
#include "main/MainWindow.h"
#include "common/TestSupport.h"
#include "config/ConfigDocument.h"
#include "config/Settings.h"
#include "history/AutoLog.h"
#include "history/HistoryPanel.h"
#include "history/HistoryTree.h"
#include "history/SqlFileDialog.h"
#include "history/UserLog.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Collects the column-0 captions of the node's direct children, in child order. Grandchildren are
// not visited, and a node with no children gives an empty list. The tests use it on top-level item
// 1, the user-saved branch, to compare the saved names in one step.
QStringList HistoryCaptions(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}
}   // namespace

// init builds a fresh temporary working folder and prompt recorder before every test function, and
// cleanup drops them after it. Saved logs, option.xml and recorded prompts therefore start empty
// in each test.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveAndDelete();
    void sameSecondGetsItsOwnFile();
    void treeShowsBothLogs();
    void treeActions();
    void fileManager();
    void loadIntoEditor();
    void searchTheLog();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
    // Records each prompt the code under test shows. Its answers list is used up in order for
    // confirmations, as treeActions and fileManager set it.
    std::unique_ptr<PromptRecorder> m_prompts;
};

void TestHistory::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_prompts = std::make_unique<PromptRecorder>();
}

void TestHistory::cleanup()
{
    // Released in the reverse order of init: the recorder goes first, then the folder.
    m_prompts.reset();
    m_folder.reset();
}

void TestHistory::saveAndDelete()
{
    // This time becomes the file id 20090309080501, that is year, month, day, hour, minute and
    // second with no separators, as the next two checks show.
    const QDateTime at(QDate(2009, 3, 9), QTime(8, 5, 1));
    // The text mixes a bare \n and a \r\n. Both come out as \r\n, and a line end is added after
    // the last line too.
    QVERIFY(SaveUserLog("mine", "select 1\nselect 2\r\nselect 3", at));
    QCOMPARE(ReadAll(m_folder->path("Qorvane_ULog_20090309080501.txt")), QByteArray("select 1\r\nselect 2\r\nselect 3\r\n"));
    // Besides the text file, the save adds an Item under LogContents/UserLog in the config
    // document, holding the name and the file id.
    const QDomElement item = ConfigDocument::load().select("LogContents/UserLog/Item"_path);
    QCOMPARE(item.attribute("Name"), QString("mine"));
    QCOMPARE(item.attribute("FileID"), QString("20090309080501"));
    QVERIFY(ReadAll(m_folder->path("option.xml")).contains("<Item Name=\"mine\" FileID=\"20090309080501\"/>"));

    // A snapshot of option.xml, so the refused save below can be shown to leave it byte for byte
    // unchanged.
    const QByteArray before = ReadAll(m_folder->path("option.xml"));
    // Same name a minute later: the save is refused with a single info prompt. The name decides
    // the clash, not the time.
    QVERIFY(!SaveUserLog("mine", "other", at.addSecs(60)));
    QCOMPARE(m_prompts->texts(PromptKind::Info), QStringList({"模板已经存在！"}));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), before);

    // The time is 08:05:01 plus 120 s, which is 08:07:01, hence file 20090309080701. Empty text
    // gives an empty file with no line end added.
    QVERIFY(SaveUserLog("say \"hi\" / there", "", at.addSecs(120)));   // quotes and slashes in a name
    QCOMPARE(ReadAll(m_folder->path("Qorvane_ULog_20090309080701.txt")), QByteArray());
    QVERIFY(SaveUserLog("third", "x", at.addSecs(180)));
    // Deleting by name removes that log's file and its entry. The two logs left keep their save
    // order.
    DeleteUserLog("say \"hi\" / there");
    QVERIFY(!QFile::exists(m_folder->path("Qorvane_ULog_20090309080701.txt")));
    QStringList names;
    for (const UserLogEntry& e : ListUserLogs())
        names << e.name;
    QCOMPARE(names, QStringList({"mine", "third"}));
    // The file is removed by hand first, to check that DeleteUserLog copes with a missing file.
    QFile::remove(m_folder->path("Qorvane_ULog_20090309080501.txt"));
    DeleteUserLog("mine");   // the file is gone already: the entry goes all the same
    QCOMPARE(ListUserLogs().size(), 1);
}

// Two saves stamped with the very same second must still get distinct file ids. Otherwise the
// second save would overwrite the first one's file.
void TestHistory::sameSecondGetsItsOwnFile()
{
    const QDateTime at(QDate(2009, 3, 9), QTime(8, 5, 1));
    QVERIFY(SaveUserLog("a", "first", at));
    QVERIFY(SaveUserLog("b", "second", at));
    const QList<UserLogEntry> logs = ListUserLogs();
    QVERIFY(logs[0].fileId != logs[1].fileId);
    // UserLogPath turns a file id back into its file path. Each file holds only its own text plus
    // the trailing \r\n.
    QCOMPARE(ReadAll(UserLogPath(logs[0].fileId)), QByteArray("first\r\n"));
    QCOMPARE(ReadAll(UserLogPath(logs[1].fileId)), QByteArray("second\r\n"));
}

void TestHistory::treeShowsBothLogs()
{
    // With an empty folder the tree still gets its two fixed branches: the run log first and the
    // user-saved logs second.
    QTreeWidget tree;
    FillHistoryTree(&tree);
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(0)->text(0), QString("SQL运行日志"));
    QCOMPARE(tree.topLevelItem(0)->childCount(), 0);
    QCOMPARE(tree.topLevelItem(1)->text(0), QString("用户保存SQL日志"));
    // One logged statement on 2009-03-09 creates a year, month and day chain under branch 0. Month
    // and day are padded to two digits, as in 03 and 09.
    AppendAutoLog("select 1", QDateTime(QDate(2009, 3, 9), QTime(8, 0)));
    QVERIFY(SaveUserLog("mine", "select 1"));
    // Filled again so the tree picks up the new day and the saved entry.
    FillHistoryTree(&tree);
    const QTreeWidgetItem* year = tree.topLevelItem(0)->child(0);
    QCOMPARE(year->text(0), QString("2009 年"));
    QCOMPARE(year->child(0)->text(0), QString("03 月"));
    QCOMPARE(year->child(0)->child(0)->text(0), QString("09 日"));
    QCOMPARE(HistoryCaptions(tree.topLevelItem(1)), QStringList({"mine"}));
    // After the language switch a new fill takes its captions from the English texts, down to the
    // day node.
    SetLanguage("English");
    FillHistoryTree(&tree);
    QCOMPARE(tree.topLevelItem(0)->child(0)->child(0)->child(0)->text(0), QString("09 date"));
    QCOMPARE(tree.topLevelItem(1)->text(0), QString("Users save SQL Log"));
}

void TestHistory::treeActions()
{
    AppendAutoLog("select 1", QDateTime(QDate(2009, 3, 9), QTime(8, 0)));
    QVERIFY(SaveUserLog("mine", "select 1"));
    // Stamped five seconds after now, so its time differs from mine and the branch lists mine,
    // yours in that order.
    QVERIFY(SaveUserLog("yours", "select 2", QDateTime::currentDateTime().addSecs(5)));
    MainWindow w;
    w.show();
    QTreeWidget* tree = w.panels().historyTree;
    QCOMPARE(HistoryCaptions(tree->topLevelItem(1)), QStringList({"mine", "yours"}));
    QStringList opened, days;
    // Both hooks are replaced with recorders, so opening an entry only records the path it would
    // open.
    w.history().openFile = [&](const QString& path) { opened << path; };
    w.history().showDay = [&](const QString& path) { days << path; };
    // The chain goes from branch 0 to the year, the month and then the day node.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0)->child(0));
    w.history().openSelectedEntry();
    // A day entry goes to showDay with that day's log file, Qorvane_Log_yyyyMMdd.xml.
    QCOMPARE(days, QStringList({m_folder->path("Qorvane_Log_20090309.xml")}));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));   // a year: nothing
    w.history().openSelectedEntry();
    // A saved entry goes to openFile with its own file. The day recorder stays at one call, and
    // selecting the year opened nothing.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    w.history().openSelectedEntry();
    QCOMPARE(opened, QStringList({UserLogPath(ListUserLogs().front().fileId)}));
    QCOMPARE(days.size(), 1);

    // The answers are used in order. The first delete is declined and removes nothing. The second
    // is accepted and removes the current item, mine. The tree updates without a new
    // FillHistoryTree call.
    m_prompts->answers = {false, true};
    w.menus().deleteLogItem->trigger();
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    w.menus().deleteLogItem->trigger();
    QCOMPARE(HistoryCaptions(tree->topLevelItem(1)), QStringList({"yours"}));
    QCOMPARE(ListUserLogs().size(), 1);

    // Saving from the editor refreshes the tree.
    w.panels().sqlEditor->setText("select 42");
    // The save command opens a modal dialog and blocks in it. This zero-delay timer runs once that
    // dialog's event loop is going, types the name into Edit1 and confirms with BitBtn1.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>("Edit1")->setText("answer");
        dialog->findChild<QPushButton*>("BitBtn1")->click();
    });
    w.commands().get("SaveSQLBut")->trigger();
    // The new entry is added at the end of the user-saved branch.
    QCOMPARE(HistoryCaptions(tree->topLevelItem(1)), QStringList({"yours", "answer"}));
}

void TestHistory::fileManager()
{
    // The clock is pinned so every appended statement is stamped 10:00:01, the caption checked
    // below. Setting an empty function afterwards hands time back to the default clock.
    SetAutoLogClock([] { return QTime(10, 0, 1); });
    const QDateTime day(QDate(2009, 3, 9), QTime(8, 0));
    AppendAutoLog("select 1", day);
    // A statement spread over three lines is still one entry, so three appends give three rows.
    AppendAutoLog("select *\r\nfrom t\r\nwhere a < 3", day);
    AppendAutoLog("select 3", day);
    SetAutoLogClock({});
    QsciScintilla editor;
    editor.setText("select 'mine'");
    SqlFileDialog dialog(&editor);
    dialog.fill(DayFilePath(day.date()));
    QCOMPARE(dialog.statementList->topLevelItemCount(), 3);
    QCOMPARE(dialog.statementList->topLevelItem(1)->text(0), QString("10:00:01"));
    dialog.show();
    // OK with no row selected shows one warning and leaves the dialog open.
    dialog.okButton->click();   // nothing selected
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"请选择一个有效的项目！"}));
    QVERIFY(dialog.isVisible());
    dialog.statementList->topLevelItem(1)->setSelected(true);
    // One accepted confirmation lets OK go ahead. The selected statement is put ahead of the
    // editor's text, joined by \r\n, and the dialog closes.
    m_prompts->answers = {true};
    dialog.okButton->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(editor.text(), QString("select *\r\nfrom t\r\nwhere a < 3\r\nselect 'mine'"));

    // Cancel never changes the editor; a missing day file gives an empty list.
    SqlFileDialog empty(&editor);
    // No statement was logged on 2000-01-01, so filling from that path gives no rows.
    empty.fill(m_folder->path("Qorvane_Log_20000101.xml"));
    QCOMPARE(empty.statementList->topLevelItemCount(), 0);
    empty.show();
    empty.cancelButton->click();
    QCOMPARE(editor.text(), QString("select *\r\nfrom t\r\nwhere a < 3\r\nselect 'mine'"));

    // A dialog built after the switch takes its title and its Time header from the English texts.
    SetLanguage("English");
    SqlFileDialog english(&editor);
    english.show();
    QCOMPARE(english.windowTitle(), QString("SQL File Manager"));
    QCOMPARE(english.statementList->headerItem()->text(0), QString("Time"));
}

// Double-click and the context menu load a saved log into the editor as one undoable step; the
// desktop's opener stays one item away; a day opens in the file manager.
void TestHistory::loadIntoEditor()
{
    // One logged day, so the run-log branch has a day node for the checks further down.
    AppendAutoLog("select 1", QDateTime(QDate(2009, 3, 9), QTime(8, 0)));
    // The saved text ends with \r\n, but once loaded the editor holds it without that final line
    // end.
    QVERIFY(SaveUserLog("script", "select 1;\r\nselect '客户'\r\n"));
    MainWindow w;
    w.show();
    QTreeWidget* tree = w.panels().historyTree;
    QsciScintilla* editor = w.panels().sqlEditor;
    editor->setText("select 'mine'");
    QStringList opened, days;
    w.history().openFile = [&](const QString& path) { opened << path; };
    w.history().showDay = [&](const QString& path) { days << path; };

    QTreeWidgetItem* saved = tree->topLevelItem(1)->child(0);
    tree->setCurrentItem(saved);
    // The signal is emitted directly, with no mouse event. A saved entry replaces the editor text
    // and does not call openFile.
    emit tree->itemDoubleClicked(saved, 0);
    QCOMPARE(editor->text(), QString("select 1;\r\nselect '客户'"));
    QVERIFY(opened.isEmpty());
    // A single undo brings the old text back, so the load is one undoable step.
    editor->undo();
    QCOMPARE(editor->text(), QString("select 'mine'"));

    QMenu* menu = w.menus().historyTreeMenu;
    // The actions are enabled on aboutToShow, according to the current item. A saved entry enables
    // both actions; a day enables only loading.
    emit menu->aboutToShow();
    QVERIFY(w.history().loadEntry->isEnabled() && w.history().openEntryFile->isEnabled());
    w.history().loadEntry->trigger();
    QCOMPARE(editor->text(), QString("select 1;\r\nselect '客户'"));
    w.history().openEntryFile->trigger();
    QCOMPARE(opened, QStringList({UserLogPath(ListUserLogs().front().fileId)}));

    QTreeWidgetItem* day = tree->topLevelItem(0)->child(0)->child(0)->child(0);
    tree->setCurrentItem(day);
    emit menu->aboutToShow();
    QVERIFY(w.history().loadEntry->isEnabled() && !w.history().openEntryFile->isEnabled());
    // A day goes to showDay, whether opened by double-click or by the load action.
    emit tree->itemDoubleClicked(day, 0);
    QCOMPARE(days, QStringList({m_folder->path("Qorvane_Log_20090309.xml")}));

    // A saved log whose file has gone: a message, the editor untouched.
    QFile::remove(UserLogPath(ListUserLogs().front().fileId));
    // The entry is selected again. Its file was removed just above, so loading it must only show a
    // message.
    tree->setCurrentItem(saved);
    w.history().loadEntry->trigger();
    QCOMPARE(editor->text(), QString("select 1;\r\nselect '客户'"));
    // That message is the only prompt recorded in this test.
    QCOMPARE(m_prompts->prompts.size(), 1);
}

// The search box lists matching statements of every day, newest first; choosing one puts it on
// lines of its own at the cursor, selected, so running the selection runs it alone; clearing the
// box brings the tree back.
void TestHistory::searchTheLog()
{
    // Every statement is stamped 09:30:00, the time shown in column 1 of the results.
    SetAutoLogClock([] { return QTime(9, 30, 0); });
    // Two of the three statements contain orders, written in different letter cases. The search
    // for ORDERS matches both, so the match ignores case.
    AppendAutoLog("select * from orders where id = 1", QDateTime(QDate(2009, 3, 9), QTime(8, 0)));
    AppendAutoLog("delete from customers", QDateTime(QDate(2009, 3, 10), QTime(8, 0)));
    AppendAutoLog("SELECT name\r\nFROM Orders o", QDateTime(QDate(2010, 1, 2), QTime(8, 0)));
    SetAutoLogClock({});
    MainWindow w;
    w.show();
    QsciScintilla* editor = w.panels().sqlEditor;
    editor->setText("select 'mine'");
    HistoryPanel* panel = w.panels().historyPanel;
    // The search runs in the background and reports through searchFinished. Each wait pumps events
    // for up to 5 s.
    QSignalSpy finished(panel, &HistoryPanel::searchFinished);

    // Setting the text alone starts the search, with no call to searchNow.
    panel->searchEdit->setText("ORDERS");
    QVERIFY(finished.wait(5000));
    QVERIFY(!panel->tree->isVisibleTo(panel));
    QCOMPARE(panel->results->topLevelItemCount(), 2);
    QCOMPARE(panel->results->topLevelItem(0)->text(0), QString("2010-01-02"));
    QCOMPARE(panel->results->topLevelItem(0)->text(1), QString("09:30:00"));
    // Column 2 shows the statement on one line, with its \r\n shown as a single space.
    QCOMPARE(panel->results->topLevelItem(0)->text(2), QString("SELECT name FROM Orders o"));
    QCOMPARE(panel->results->topLevelItem(1)->text(0), QString("2009-03-09"));
    QCOMPARE(panel->summary->text(), QString("找到 2 条SQL命令。"));

    // What is inserted keeps its original \r\n, unlike the one-line text shown in the result row.
    const QString hit = "SELECT name\r\nFROM Orders o";
    panel->results->setCurrentItem(panel->results->topLevelItem(0));
    // The cursor decides where the statement goes. In the middle of a line it goes on a new line
    // after that line; at a line's start, on a new line before it; on a blank line, into that
    // line. Every time it ends up selected, and one undo restores the text.
    const struct {
        QString text;
        int line, index;
        QString after;
    } cases[] = {
        {"select 'mine'", 0, 5, "select 'mine'\r\n" + hit},              // in the middle of a line: after it
        {"select 'mine'", 0, 0, hit + "\r\nselect 'mine'"},              // at a line's start: before it
        {"select 1;\r\n\r\nselect 2", 1, 0, "select 1;\r\n" + hit + "\r\nselect 2"},   // a blank line: in it
    };
    for (const auto& c : cases) {
        editor->setText(c.text);
        editor->setCursorPosition(c.line, c.index);
        panel->loadHitItem->trigger();
        QCOMPARE(editor->text(), c.after);
        QCOMPARE(editor->selectedText(), hit);
        editor->undo();
        QCOMPARE(editor->text(), c.text);
    }
    // After a long line scrolled to its end, the view goes back to where the statement begins.
    editor->setText("select '" + QString(400, u'x') + "'");
    // The text is 8 + 400 + 1 = 409 characters, so column 405 lies near the end and scrolls the
    // view sideways. That is a horizontal offset above 0.
    editor->setCursorPosition(0, 405);
    QCoreApplication::processEvents();
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_GETXOFFSET) > 0);
    panel->loadHitItem->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(editor->SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0);

    // Both the stored setting and the window are switched, so the summary comes from the English
    // texts.
    SetLanguage("English");
    w.applyLanguage("English");
    panel->searchEdit->setText("no such statement");
    // The loop waits until no search is running any more, at most 5 s per wait. The checks below
    // therefore see the last search's results.
    panel->searchNow();
    while (panel->searching())
        QVERIFY(finished.wait(5000));
    QCOMPARE(panel->results->topLevelItemCount(), 0);
    QCOMPARE(panel->summary->text(), QString("No logged statement contains this text."));

    // Clearing the box empties the results and shows the tree again.
    panel->searchEdit->clear();
    QCOMPARE(panel->results->topLevelItemCount(), 0);
    QVERIFY(panel->tree->isVisibleTo(panel));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestHistory)
#include "tst_history.moc"
