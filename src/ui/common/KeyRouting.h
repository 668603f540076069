#pragma once
// Which command a key runs. A key is looked up first in the context menus of the focused control
// and of its parents, then in the command lists in their order. This is how Ctrl+Enter runs
// the SQL everywhere except in a result grid, whose context menu switches its view.
#include <QKeySequence>
#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

// Gives `widget` its context menu: shown on right click and consulted by RouteKey.
void AttachContextMenu(QWidget* widget, QMenu* menu);
[[nodiscard]] QMenu* AttachedContextMenu(const QWidget* widget);

// A menu item that stands in for a command: same caption (kept in step), icon and shortcut,
// runs the command, and can be hidden without hiding the command anywhere else.
QAction* AddStandIn(QMenu* menu, QAction* command, const char* itemName);

[[nodiscard]] QAction* RouteKey(const QKeySequence& key, const QWidget* focus,
                                const QList<QList<QAction*>>& commandLists);

// Routes the keys that several commands share, for every widget of the application: the
// routed command runs, and the key goes nowhere else.
class SharedKeyRouter : public QObject {
    Q_OBJECT
public:
    SharedKeyRouter(QList<QList<QAction*>> commandLists, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QList<QAction*>> m_lists;
    QList<QKeySequence> m_shared;
};
