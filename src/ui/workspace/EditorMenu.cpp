/*
 * Appends undo, redo, cut, copy, paste and select all to a context menu for a QScintilla editor,
 * driven by the kItems table. Items that change text are left out of a read-only editor's menu.
 * Captions and enabled states are set each time the menu is about to show, so they follow the
 * interface language and the editor's state at that moment.
 */
#include "workspace/EditorMenu.h"

#include "lang/LanguageText.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QMenu>

namespace {
struct Item {
    const char* name;
    const char* english;
    const char* chinese;
    const char* keys;
    bool changesText;
    void (*run)(QsciScintilla*);
    bool (*available)(const QsciScintilla*);   // null: always
};

bool HasSelection(const QsciScintilla* e)
{
    return e->hasSelectedText();
}

// The menu lists items in this order. An item with a null available check is never disabled.
const Item kItems[] = {
    {"EditorUndoItem", "Undo", "撤销", "Ctrl+Z", true, [](QsciScintilla* e) { e->undo(); },
     [](const QsciScintilla* e) { return e->isUndoAvailable(); }},
    {"EditorRedoItem", "Redo", "重做", "Ctrl+Y", true, [](QsciScintilla* e) { e->redo(); },
     [](const QsciScintilla* e) { return e->isRedoAvailable(); }},
    {"EditorCutItem", "Cut", "剪切", "Ctrl+X", true, [](QsciScintilla* e) { e->cut(); }, HasSelection},
    {"EditorCopyItem", "Copy", "复制", "Ctrl+C", false, [](QsciScintilla* e) { e->copy(); }, HasSelection},
    {"EditorPasteItem", "Paste", "粘贴", "Ctrl+V", true, [](QsciScintilla* e) { e->paste(); }, nullptr},
    {"EditorSelectAllItem", "Select All", "全选", "Ctrl+A", false, [](QsciScintilla* e) { e->selectAll(); }, nullptr},
};
}   // namespace

void AddEditingItems(QMenu* menu, QsciScintilla* editor)
{
    // The separator is added only when the menu already holds items of its own.
    if (!menu->isEmpty())
        menu->addSeparator();
    QList<std::pair<QAction*, const Item*>> added;
    for (const Item& item : kItems) {
        if (item.changesText && editor->isReadOnly())
            continue;
        auto* action = menu->addAction(QString());
        action->setObjectName(QLatin1String(item.name));
        // The keys are the editor's own; shown here, not bound again.
        action->setShortcut(QKeySequence(QLatin1String(item.keys)));
        // With WidgetShortcut the key acts only while the menu itself has focus, so it never
        // competes with the editor's binding.
        action->setShortcutContext(Qt::WidgetShortcut);
        added.append({action, &item});
        QObject::connect(action, &QAction::triggered, editor, [editor, run = item.run] { run(editor); });
    }
    // The pairs point into kItems, which has static storage, so copies of them held by the lambda
    // stay valid.
    QObject::connect(menu, &QMenu::aboutToShow, editor, [editor, added] {
        for (const auto& [action, item] : added) {
            action->setText(OwnText(item->english, item->chinese));
            if (item->available)
                action->setEnabled(item->available(editor));
        }
    });
}
