/*
 * Lets one key serve several commands: SharedKeyRouter finds sequences claimed more than once in
 * its command lists, catches them ahead of Qt's shortcut handling and triggers the action RouteKey
 * picks. RouteKey prefers an item of a context menu attached to the focus widget or an ancestor,
 * then the first match in the lists.
 */
#include "common/KeyRouting.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {
const char* const kMenuProperty = "kestrineContextMenu";

// Depth-first: a submenu's items are searched before the action that opens it, and the first match
// wins.
QAction* FindInMenu(const QMenu* menu, const QKeySequence& key)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            if (QAction* inner = FindInMenu(a->menu(), key))
                return inner;
        if (!a->isSeparator() && a->shortcuts().contains(key))
            return a;
    }
    return nullptr;
}

QKeySequence SequenceOf(const QKeyEvent* e)
{
    return QKeySequence(e->keyCombination());
}
}   // namespace

void AttachContextMenu(QWidget* widget, QMenu* menu)
{
    widget->setProperty(kMenuProperty, QVariant::fromValue(static_cast<QObject*>(menu)));
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection's context object is the menu, so the connection is dropped when the menu is
    // destroyed.
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
}

QAction* AddStandIn(QMenu* menu, QAction* command, const char* itemName)
{
    QAction* item = menu->addAction(command->icon(), command->text());
    item->setObjectName(QLatin1String(itemName));
    item->setShortcuts(command->shortcuts());
    // With a widget context the copied shortcuts fire only while the menu itself has focus;
    // elsewhere the router picks the item.
    item->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(item, &QAction::triggered, command, &QAction::trigger);
    // Keeps the item's text and enabled state in step with the command; icon and shortcuts are
    // copied only once, above.
    QObject::connect(command, &QAction::changed, item, [item, command] {
        item->setText(command->text());
        item->setEnabled(command->isEnabled());
    });
    return item;
}

QMenu* AttachedContextMenu(const QWidget* widget)
{
    return qobject_cast<QMenu*>(widget->property(kMenuProperty).value<QObject*>());
}

QAction* RouteKey(const QKeySequence& key, const QWidget* focus, const QList<QList<QAction*>>& commandLists)
{
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (const QMenu* menu = AttachedContextMenu(w))
            if (QAction* a = FindInMenu(menu, key))
                return a;
    for (const QList<QAction*>& list : commandLists)
        for (QAction* a : list)
            if (a->shortcuts().contains(key))
                return a;
    return nullptr;
}

SharedKeyRouter::SharedKeyRouter(QList<QList<QAction*>> commandLists, QObject* parent)
    : QObject(parent), m_lists(std::move(commandLists))
{
    QList<QKeySequence> seen;
    for (const QList<QAction*>& list : m_lists)
        for (const QAction* a : list)
            for (const QKeySequence& k : a->shortcuts()) {
                // A sequence becomes shared the second time it is seen, whether on another action
                // or listed twice on the same one.
                if (seen.contains(k) && !m_shared.contains(k))
                    m_shared << k;
                seen << k;
            }
    qApp->installEventFilter(this);
}

bool SharedKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence sequence = SequenceOf(key);
    if (!m_shared.contains(sequence))
        return false;
    QWidget* focus = QApplication::focusWidget();
    // A key event left unaccepted also passes to the focus widget's ancestors, so acting only
    // where it is watched at the focus widget handles it once.
    if (!focus || watched != focus)
        return false;
    // Only keys typed into our windows: the owner of the command lists must be an ancestor.
    const QWidget* owner = qobject_cast<QWidget*>(parent());
    if (owner && focus->window() != owner->window())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();   // keeps the ambiguous shortcut out of Qt's shortcut map
        return true;
    }
    // A shared key press is consumed even when no enabled action takes it, so it never falls
    // through to the ambiguous shortcut.
    if (QAction* a = RouteKey(sequence, focus, m_lists); a && a->isEnabled())
        a->trigger();
    return true;
}
