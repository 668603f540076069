#pragma once
// EtlPanel (frame TETLFrame): the ETL panel's contents — the work-state tree, the task and data-link lists and
// the four information tabs (which nothing fills yet), and three tool buttons.
#include <QWidget>

class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

class EtlPanel : public QWidget {
    Q_OBJECT
public:
    explicit EtlPanel(QWidget* parent = nullptr);

    void fillEtlStateTree();
    void newDiagram();   // "新建": the diagram editor
    void editTask();   // "修改": nothing
    void showMappingDemo();   // "删除": the mapping demonstration

    QToolBar* toolBar;
    QToolButton *newButton, *editButton, *deleteButton;
    QTreeWidget* stateTree;
    QTreeWidget* taskList;   // tasks
    QTreeWidget* linkList;   // data links
    QTabWidget* infoTabs;
    QTreeWidget* propertyList;   // properties
    QTreeWidget* logList;   // log
};
