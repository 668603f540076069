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
};
const Item kItems[] = {
    {"EditorUndoItem", "Undo", "撤销", "Ctrl+Z", true},
    {"EditorRedoItem", "Redo", "重做", "Ctrl+Y", true},
    {"EditorCutItem", "Cut", "剪切", "Ctrl+X", true},
    {"EditorCopyItem", "Copy", "复制", "Ctrl+C", false},
    {"EditorPasteItem", "Paste", "粘贴", "Ctrl+V", true},
    {"EditorSelectAllItem", "Select All", "全选", "Ctrl+A", false},
};
}   // namespace

void AddEditingItems(QMenu* menu, QsciScintilla* editor)
{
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
        action->setShortcutContext(Qt::WidgetShortcut);
        added.append({action, &item});
        const QString name = QLatin1String(item.name);
        QObject::connect(action, &QAction::triggered, editor, [editor, name] {
            if (name == u"EditorUndoItem") editor->undo();
            else if (name == u"EditorRedoItem") editor->redo();
            else if (name == u"EditorCutItem") editor->cut();
            else if (name == u"EditorCopyItem") editor->copy();
            else if (name == u"EditorPasteItem") editor->paste();
            else editor->selectAll();
        });
    }
    QObject::connect(menu, &QMenu::aboutToShow, editor, [editor, added] {
        for (const auto& [action, item] : added) {
            action->setText(OwnText(item->english, item->chinese));
            const QString name = action->objectName();
            if (name == u"EditorUndoItem") action->setEnabled(editor->isUndoAvailable());
            else if (name == u"EditorRedoItem") action->setEnabled(editor->isRedoAvailable());
            else if (name == u"EditorCutItem" || name == u"EditorCopyItem") action->setEnabled(editor->hasSelectedText());
        }
    });
}
