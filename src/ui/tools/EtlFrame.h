#pragma once
// TETLFrame: the ETL panel's contents — the work-state tree, the task and data-link lists and
// the four information tabs (which nothing fills yet), and three tool buttons.
#include <QWidget>

class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

class TETLFrame : public QWidget {
    Q_OBJECT
public:
    explicit TETLFrame(QWidget* parent = nullptr);

    void FillEtlStateTree();
    void ToolButton1Click();   // "新建": the diagram editor
    void ToolButton2Click();   // "修改": nothing
    void ToolButton3Click();   // "删除": the mapping demonstration

    QToolBar* ToolBar2;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3;
    QTreeWidget* ETLTreeView;
    QTreeWidget* ListView2;   // tasks
    QTreeWidget* ListView1;   // data links
    QTabWidget* PageControl1;
    QTreeWidget* ListView3;   // properties
    QTreeWidget* ListView4;   // log
};
