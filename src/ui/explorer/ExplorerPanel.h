#pragma once
// The contents of the database explorer panel "dxDockPanel1": a small tool bar, the connection
// tree "TreeView1", a splitter, the object list "ListView1" and the object-kind selector "ComboBox1".
// The panel only shows; the explorer commands fill and read it.
#include <QWidget>

class MainCommands;
class QComboBox;
class QListWidget;
class QSplitter;
class QToolBar;
class QTreeWidget;

class ExplorerPanel : public QWidget {
    Q_OBJECT
public:
    ExplorerPanel(const MainCommands& commands, QWidget* parent = nullptr);

    QToolBar* toolBar;
    QTreeWidget* connectionTree;
    QSplitter* splitter;
    QListWidget* objectList;
    QComboBox* kindCombo;
};
