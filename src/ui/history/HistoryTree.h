#pragma once
// The history tree "TreeView2": the automatic log's years, months and days under the first top
// node, the saved logs under the second; and what its context menu and double-click do: a saved
// log is loaded into the SQL editor (replacing its text as one step that Undo takes back), a day
// opens in the SQL file manager; a saved log's file can also be handed to the desktop's opener.
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QsciScintilla;
class QTreeWidget;
class QTreeWidgetItem;

void FillHistoryTree(QTreeWidget* tree);

class HistoryCommands : public QObject {
    Q_OBJECT
public:
    // Adds its load and open items to `treeMenu` ahead of `deleteEntry`.
    HistoryCommands(QTreeWidget* tree, QMenu* treeMenu, QAction* deleteEntry, QsciScintilla* editor, QObject* parent);

    void loadSelectedEntry();
    void openSelectedEntry();
    void deleteSelectedLog();
    // Puts a statement of the log at the top of the SQL editor.
    void loadStatement(const QString& statement);

    QAction* loadEntry;
    QAction* openEntryFile;

    // Opens a saved log's text file (the desktop's opener unless replaced, e.g. by tests).
    std::function<void(const QString& path)> openFile;
    // Shows a day of the automatic log (the SQL file manager unless replaced).
    std::function<void(const QString& dayFile)> showDay;

private:
    QTreeWidget* m_tree;
    QsciScintilla* m_editor;
};
