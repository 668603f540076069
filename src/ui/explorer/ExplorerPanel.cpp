/*
 * Builds the explorer panel's widgets. Two actions from the shared command set go into a vertical
 * tool bar. The connection tree and the object list are stacked in a vertical splitter, and the
 * object-kind combo sits below them. The layout has no margins, and the splitter takes all spare
 * height.
 */
#include "explorer/ExplorerPanel.h"

#include "common/MainCommands.h"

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
      toolBar(new QToolBar(this)),
      connectionTree(new QTreeWidget(this)),
      splitter(new QSplitter(Qt::Vertical, this)),
      objectList(new QListWidget(this)),
      kindCombo(new QComboBox(this))
{
    setObjectName(QStringLiteral("ExplorerPanel"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // One button per row, so neither caption is cut in a narrow panel or a long language.
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    // Each name is looked up twice. The second lookup must give the same QAction that was just
    // added, because widgetForAction only finds the button of an action already on the bar.
    // Otherwise the cast yields null and the size policy is skipped.
    for (const char* name : {"UpdateTreeInfoBut", "DeleteConnectionBut"}) {
        toolBar->addAction(commands.get(name));
        // A horizontally expanding policy makes each button span the vertical bar's full width, so
        // the two line up.
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(commands.get(name))))
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    connectionTree->setObjectName(QStringLiteral("TreeView1"));
    connectionTree->setHeaderHidden(true);
    connectionTree->setIconSize(QSize(16, 16));
    objectList->setObjectName(QStringLiteral("ListView1"));
    objectList->setIconSize(QSize(16, 16));
    objectList->setUniformItemSizes(true);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(connectionTree);
    splitter->addWidget(objectList);
    // Neither pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    // The splitter treats these pixel sizes as a starting ratio and rescales them to the height it
    // actually gets.
    splitter->setSizes({236, 400});   // the twelve database types without scrolling

    kindCombo->setObjectName(QStringLiteral("ComboBox1"));
    kindCombo->addItems({QStringLiteral("数据表"), QStringLiteral("视图"), QStringLiteral("系统表"),
                         QStringLiteral("全部表")});
    kindCombo->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolBar);
    // Stretch 1 gives the splitter all spare height; the tool bar and the combo keep their size
    // hints.
    layout->addWidget(splitter, 1);
    layout->addWidget(kindCombo);
}
