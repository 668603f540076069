/*
 * Fills the history tree and carries out the commands on it. Top-level node 0 holds the automatic
 * SQL log as year, month and day nodes, built from the children of the configuration's AutoLog
 * element. Node 1 holds one node per user-saved log, with its file id under kFileIdRole. Depth 3
 * marks a day node, and IsSavedLog marks a saved log. HistoryCommands loads, opens or deletes by
 * these two tests, and enables its menu items the same way each time the menu opens.
 */
#include "history/HistoryTree.h"

#include "lang/ErrorHandler.h"
#include "common/ImageList.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "history/SqlFileDialog.h"
#include "history/UserLog.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/EditorText.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QTreeWidget>
#include <QUrl>

namespace {
constexpr int kFileIdRole = Qt::UserRole;

// Adds a child under `parent` with its icon taken from the shared image list.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, const QString& caption, int image)
{
    auto* node = new QTreeWidgetItem(parent, {caption});
    node->setIcon(0, SharedImage(image));
    return node;
}


// Counts ancestors: top nodes give 0, years 1, months 2, days 3.
int Depth(const QTreeWidgetItem* node)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// True only for a direct child of the second top-level node; false for null, top-level or deeper
// nodes.
bool IsSavedLog(const QTreeWidget* tree, const QTreeWidgetItem* node)
{
    return node && node->parent() && !node->parent()->parent() && tree->indexOfTopLevelItem(node->parent()) == 1;
}
}   // namespace

void FillHistoryTree(QTreeWidget* tree)
{
    // Clearing first keeps a refill from doubling the nodes; painting is off until all are added.
    tree->setUpdatesEnabled(false);
    tree->clear();
    const ConfigDocument doc = ConfigDocument::load();
    const QDomElement autoLog = doc.select(ConfigPath().step(QStringLiteral("LogContents")).step(QStringLiteral("AutoLog")));
    auto* top1 = new QTreeWidgetItem(tree, {Lang("1035", "SQL运行日志")});
    top1->setIcon(0, SharedImage(29));
    const auto name = [](const QDomElement& e) { return e.attribute(QStringLiteral("Name")); };
    // Walks AutoLog's children in document order, each level captioned by its Name attribute and a
    // unit text.
    for (QDomElement y = autoLog.firstChildElement(); !y.isNull(); y = y.nextSiblingElement()) {
        QTreeWidgetItem* year = Node(top1, name(y) + u' ' + Lang("0006", "年"), 18);
        for (QDomElement m = y.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
            QTreeWidgetItem* month = Node(year, name(m) + u' ' + Lang("0007", "年"), 15);
            for (QDomElement d = m.firstChildElement(); !d.isNull(); d = d.nextSiblingElement())
                Node(month, name(d) + u' ' + Lang("0008", "年"), 13);
        }
    }
    auto* top2 = new QTreeWidgetItem(tree, {Lang("1036", "用户保存SQL日志")});
    top2->setIcon(0, SharedImage(29));
    // The file id kept here is what loading and opening read back.
    for (const UserLogEntry& log : ListUserLogs())
        Node(top2, log.name, 13)->setData(0, kFileIdRole, log.fileId);
    tree->setUpdatesEnabled(true);
}

HistoryCommands::HistoryCommands(QTreeWidget* tree, QMenu* treeMenu, QAction* deleteEntry, QsciScintilla* editor,
                                 QObject* parent)
    : QObject(parent), loadEntry(new QAction(this)), openEntryFile(new QAction(this)), m_tree(tree), m_editor(editor)
{
    // openFile and showDay are replaceable function members; these are only their defaults.
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    showDay = [this](const QString& dayFile) { ShowSqlFileManager(dayFile, m_editor, m_tree->window()); };
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    loadEntry->setObjectName(QStringLiteral("LoadLogItem"));
    openEntryFile->setObjectName(QStringLiteral("OpenLogFileItem"));
    // The two items go just before deleteEntry in the tree's menu.
    treeMenu->insertActions(deleteEntry, {loadEntry, openEntryFile});
    // Recomputed for the current node each time the menu opens. Load is enabled for saved logs and
    // day nodes, and open only for saved logs. Setting the texts here makes them follow the
    // current language.
    connect(treeMenu, &QMenu::aboutToShow, this, [this] {
        const QTreeWidgetItem* node = m_tree->currentItem();
        const bool saved = IsSavedLog(m_tree, node);
        loadEntry->setText(OwnText("Load into editor", "载入SQL输入窗口"));
        openEntryFile->setText(OwnText("Open with the desktop's application", "用桌面程序打开"));
        loadEntry->setEnabled(saved || (node && Depth(node) == 3));
        openEntryFile->setEnabled(saved);
    });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { loadSelectedEntry(); }); });
    connect(loadEntry, &QAction::triggered, this, [this] { RunGuarded([this] { loadSelectedEntry(); }); });
    connect(openEntryFile, &QAction::triggered, this, [this] { RunGuarded([this] { openSelectedEntry(); }); });
    connect(deleteEntry, &QAction::triggered, this, [this] { RunGuarded([this] { deleteSelectedLog(); }); });
}

namespace {
// Takes the first 4 characters of the year caption and the first 2 of the month and day captions.
// The file name is only right when those Name values are that many digits wide.
QString DayFileOf(const QTreeWidgetItem* dayNode)
{
    const QString y = dayNode->parent()->parent()->text(0).left(4);
    const QString m = dayNode->parent()->text(0).left(2);
    const QString d = dayNode->text(0).left(2);
    return WorkFolder() + QStringLiteral("/Qorvane_Log_") + y + m + d + QStringLiteral(".xml");
}
}   // namespace

void HistoryCommands::loadSelectedEntry()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    // A day node opens its day file through showDay; a saved log replaces the editor's whole text.
    if (Depth(node) == 3) {
        showDay(DayFileOf(node));
    } else if (IsSavedLog(m_tree, node)) {
        const QString text = ReadUserLog(node->data(0, kFileIdRole).toString());
        // The replacement is a single undo step, so one undo restores the previous text.
        m_editor->beginUndoAction();
        m_editor->selectAll();
        m_editor->replaceSelectedText(text);
        m_editor->endUndoAction();
        m_editor->setCursorPosition(0, 0);
        m_editor->setFocus();
    }
}

void HistoryCommands::openSelectedEntry()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    // Same dispatch as loading for day nodes; a saved log is handed to openFile by its path.
    if (Depth(node) == 3)
        showDay(DayFileOf(node));
    else if (IsSavedLog(m_tree, node))
        openFile(UserLogPath(node->data(0, kFileIdRole).toString()));
}

void HistoryCommands::loadStatement(const QString& statement)
{
    // Inserts at the cursor instead of replacing the editor's text, unlike loading a saved log.
    InsertStatementAtCursor(m_editor, statement);
    m_editor->setFocus();
}

void HistoryCommands::deleteSelectedLog()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!IsSavedLog(m_tree, node))
        return;
    if (!AskConfirm(Lang("1017", "确定删除当前日志吗？")))
        return;
    // The log is deleted by its caption, not its file id, and only after confirmation. Deleting
    // the item also removes it from the tree.
    DeleteUserLog(node->text(0));
    delete node;
}
