/*
 * Builds and marks the explorer's connection tree: one top-level node per database type, with a
 * node per saved connection beneath, each connection node carrying its shared record in UserRole.
 * MarkConnectionNode sets a node's look from the record's settings. MarkOpenTransactions re-marks
 * every connection node, so marks that no longer apply go away. The lookup helpers use the record
 * and the node's level to tell connection nodes from type nodes.
 */
#include "explorer/ConnectionTree.h"

#include "common/ConnectionMarks.h"
#include "lang/LanguageText.h"

#include "common/ImageList.h"
#include "config/TemplateCatalogue.h"

#include <QTreeWidget>

namespace {
constexpr int kTypeImage = 31;
constexpr int kConnectionImage = 28;

void ExpandAll(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandAll(node->child(i));
}
}   // namespace

void FillConnectionTree(QTreeWidget* tree)
{
    // Updates are off while the tree is cleared and refilled, so it is repainted once at the end.
    tree->setUpdatesEnabled(false);
    tree->clear();
    for (const QString& type : ListDatabaseTypes()) {
        auto* node = new QTreeWidgetItem(tree, {type});
        node->setIcon(0, SharedImage(kTypeImage));
        AddConnectionNodes(tree, node);
    }
    tree->setUpdatesEnabled(true);
}

void MarkConnectionNode(QTreeWidgetItem* node, const SavedConnection& info)
{
    const QColor colour = ConnectionColour(info.settings);
    // An invalid colour gives the default brush, so a colour that was removed also clears the old
    // background.
    node->setBackground(0, colour.isValid() ? QBrush(colour.lighter(160)) : QBrush());
    QFont font = node->font(0);
    // Bold marks a protected connection or one with a label; a label made only of spaces does not
    // count.
    font.setBold(info.settings.isProtected() || !info.settings.label.trimmed().isEmpty());
    node->setFont(0, font);
    QString tip = ConnectionMarkText(info.name, info.settings);
    if (info.settings.readOnly)
        tip += u'\n'
               + OwnText("Read-only: the database refuses writes where it can; through an ODBC driver that cannot, the "
                         "program refuses them.",
                         "只读：数据库能拒绝写入时由数据库拒绝；通过无法做到的 ODBC 驱动程序时由本程序拒绝。");
    node->setToolTip(0, tip);
}

void MarkOpenTransactions(QTreeWidget* tree, const QHash<QPair<QString, QString>, QStringList>& open)
{
    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* typeNode = tree->topLevelItem(t);
        for (int c = 0; c < typeNode->childCount(); ++c) {
            QTreeWidgetItem* node = typeNode->child(c);
            const SavedConnectionPtr info = ConnectionOf(node);
            if (!info)
                continue;
            // Looked up by (type node text, connection name); a pair that is absent gives an empty
            // list.
            const QStringList windows = open.value({typeNode->text(0), info->name});
            // Re-marking first rebuilds the tooltip from the record, so repeated calls do not keep
            // appending the transaction line.
            MarkConnectionNode(node, *info);
            if (windows.isEmpty()) {
                node->setForeground(0, QBrush());
                continue;
            }
            node->setForeground(0, QColor(0xb0, 0x60, 0x00));
            node->setToolTip(0, node->toolTip(0) + u'\n'
                                    + OwnText("Transaction open in: %1", "事务进行中的窗口：%1").arg(windows.join(u", ")));
        }
    }
}

void AddConnectionNodes(QTreeWidget*, QTreeWidgetItem* typeNode)
{
    for (const SavedConnectionPtr& info : ListConnections(typeNode->text(0))) {
        auto* node = new QTreeWidgetItem(typeNode, {info->name});
        node->setIcon(0, SharedImage(kConnectionImage));
        // The node holds the shared pointer itself, so changes made to the record through any
        // other holder show here too.
        node->setData(0, Qt::UserRole, QVariant::fromValue(info));
        MarkConnectionNode(node, *info);
    }
}

SavedConnectionPtr ConnectionOf(const QTreeWidgetItem* node)
{
    // Type nodes hold no UserRole data, so they also give null.
    return node ? node->data(0, Qt::UserRole).value<SavedConnectionPtr>() : nullptr;
}

QTreeWidgetItem* SelectedConnectionNode(const QTreeWidget* tree)
{
    QTreeWidgetItem* node = tree->currentItem();
    // Only a selected level-1 node counts: current but unselected items, type nodes (no parent)
    // and anything deeper are refused.
    if (!node || !node->isSelected() || !node->parent() || node->parent()->parent())
        return nullptr;
    return node;
}

void SelectConnectionNode(QTreeWidget* tree, const QString& type, const QString& name)
{
    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* typeNode = tree->topLevelItem(t);
        for (int c = 0; c < typeNode->childCount(); ++c) {
            QTreeWidgetItem* node = typeNode->child(c);
            // Both names must match exactly, and the first match is taken.
            if (node->text(0) == name && typeNode->text(0) == type) {
                tree->setCurrentItem(node);
                node->setSelected(true);
                ExpandAll(node);
                // Expanding the type node as well makes the chosen connection visible.
                typeNode->setExpanded(true);
                return;
            }
        }
    }
}
