#include "explorer/ExplorerPanel.h"

#include "main/MainCommands.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ExplorerPanel::ExplorerPanel(const MainCommands& commands, QWidget* parent)
    : QWidget(parent),
      ToolBar1(new QToolBar(this)),
      TreeView1(new QTreeWidget(this)),
      Splitter1(new QSplitter(Qt::Vertical, this)),
      ListView1(new QListWidget(this)),
      ComboBox1(new QComboBox(this))
{
    setObjectName(QStringLiteral("ExplorerPanel"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // One button per row, so neither caption is cut in a narrow panel or a long language.
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    for (const char* name : {"UpdateTreeInfoBut", "DeleteConnectionBut"}) {
        ToolBar1->addAction(commands.get(name));
        if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(commands.get(name))))
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIconSize(QSize(16, 16));
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setUniformItemSizes(true);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(ListView1);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setSizes({236, 400});   // the twelve database types without scrolling

    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("数据表"), QStringLiteral("视图"), QStringLiteral("系统表"),
                         QStringLiteral("全部表")});
    ComboBox1->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(ComboBox1);
}
