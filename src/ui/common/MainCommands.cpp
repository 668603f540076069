/*
 * Builds one QAction per CommandTable entry and hands each to the owner widget. It files each
 * action under its name and puts it in one of the two command lists; get and find then look
 * actions up by name. Actions whose names match Window…Style share an exclusive group, so checking
 * one unchecks the rest. The two language commands are checkable on their own.
 */
#include "common/MainCommands.h"

#include "commands/CommandTable.h"
#include "common/ImageList.h"

#include <QAction>
#include <QActionGroup>
#include <QWidget>
#include <stdexcept>

MainCommands::MainCommands(QWidget* owner) : QObject(owner), m_styles(new QActionGroup(this))
{
    m_styles->setExclusive(true);
    for (const CommandEntry& entry : CommandTable()) {
        auto* action = new QAction(QString::fromUtf8(entry.caption), owner);
        const QString name = QString::fromLatin1(entry.name);
        action->setObjectName(name);
        // The designed caption is the Chinese interface's hint; other languages hint with their
        // caption (the language switch sets them).
        action->setProperty(kDesignedHintProperty, QString::fromUtf8(entry.caption).remove(u'&'));
        // The tooltip and status tip start as the caption without its & mnemonic marks, read back
        // from the property just set.
        action->setToolTip(action->property(kDesignedHintProperty).toString());
        action->setStatusTip(action->toolTip());
        if (*entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
        if (entry.image >= 0)
            action->setIcon(SharedImage(entry.image));
        if (name.startsWith(u"Window") && name.endsWith(u"Style")) {
            action->setCheckable(true);
            m_styles->addAction(action);
        }
        if (name == u"SetChineseBut" || name == u"SetEnglishBut")
            action->setCheckable(true);
        // Adding the action to the owner makes its shortcut work in the owner's window even when
        // no menu or bar shows it.
        owner->addAction(action);
        (entry.list == 1 ? m_main : m_titles).append(action);
        // A repeated name replaces the earlier entry, so get and find return the last action of
        // that name.
        m_byName.insert(name, action);
    }
    // As designed, before start-up applies the stored style.
    get("WindowOfficeStyle")->setChecked(true);
}

QAction* MainCommands::get(const char* name) const
{
    QAction* a = m_byName.value(QLatin1String(name));
    if (!a)
        throw std::out_of_range(name);
    return a;
}
