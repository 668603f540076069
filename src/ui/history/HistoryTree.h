#pragma once
// The history tree "TreeView2": the automatic log's years, months and days under the first top
// node, the saved logs under the second; and what double-clicking and deleting there do.
#include <QObject>
#include <functional>

class QAction;
class QsciScintilla;
class QTreeWidget;
class QTreeWidgetItem;

void FillHistoryTree(QTreeWidget* tree);

class HistoryCommands : public QObject {
    Q_OBJECT
public:
    HistoryCommands(QTreeWidget* tree, QAction* deleteEntry, QsciScintilla* editor, QObject* parent);

    void openSelectedEntry();
    void deleteSelectedLog();

    // Opens a saved log's text file (the desktop's opener unless replaced, e.g. by tests).
    std::function<void(const QString& path)> openFile;
    // Shows a day of the automatic log (the SQL file manager unless replaced).
    std::function<void(const QString& dayFile)> showDay;

private:
    QTreeWidget* m_tree;
    QsciScintilla* m_editor;
};
