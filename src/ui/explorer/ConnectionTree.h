#pragma once
// The connection tree: database types on level 0 (image 31), their saved connections on level 1
// (image 28), each connection node holding its shared SavedConnection record.
#include "config/SavedConnections.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QMetaType>

class QTreeWidget;
class QTreeWidgetItem;

Q_DECLARE_METATYPE(SavedConnectionPtr)

void FillConnectionTree(QTreeWidget* tree);
void AddConnectionNodes(QTreeWidget* tree, QTreeWidgetItem* typeNode);
// Shows the connection's colour, label and guards on its node (background, bold, tooltip).
void MarkConnectionNode(QTreeWidgetItem* node, const SavedConnection& info);
// Marks the nodes of connections on which windows hold a transaction open (by database type and
// connection name: the windows' names), its tooltip listing them; the other nodes lose the mark.
void MarkOpenTransactions(QTreeWidget* tree, const QHash<QPair<QString, QString>, QStringList>& open);

// The record of a connection node (null for type nodes and null items).
[[nodiscard]] SavedConnectionPtr ConnectionOf(const QTreeWidgetItem* node);
// The selected node when it is a connection node (level 1), else null.
[[nodiscard]] QTreeWidgetItem* SelectedConnectionNode(const QTreeWidget* tree);

// Selects and expands the connection node `name` under the type node `type` (exact names).
void SelectConnectionNode(QTreeWidget* tree, const QString& type, const QString& name);
