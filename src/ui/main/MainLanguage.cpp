/*
 * Relabels the main window for one language. The check buttons are set first, then the language's
 * table is looked up and, when found, every command takes its caption from the table by object
 * name. Order matters where one step reads another's result: panels copy their command's caption
 * set just before them, and the application display name copies the new window caption.
 */
#include "main/MainLanguage.h"

#include "lang/LanguageText.h"
#include "common/MainCommands.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QWidget>

bool ApplyMainLanguage(const MainLanguageTargets& t, const QString& languageName)
{
    // 1. The check buttons, then the table.
    if (languageName == u"English") {
        t.chineseButton->setChecked(false);
        t.englishButton->setChecked(true);
    } else if (languageName == u"Simplified Chinese") {
        t.chineseButton->setChecked(true);
        t.englishButton->setChecked(false);
    }
    const LanguageTablePtr table = LanguageTableFor(languageName);
    if (!table)
        return false;
    const auto text = [&](const char* key) { return TableText(*table, QLatin1String(key)); };

    // 2. Commands, in list order.
    // Hover tips and status-bar hints: the designed ones in Chinese, the caption in English.
    const bool chinese = languageName == u"Simplified Chinese";
    const auto relabel = [&](QAction* a) {
        a->setText(TableText(*table, a->objectName()));
        const QString designed = a->property(kDesignedHintProperty).toString();
        // In Chinese the designed hint is used when one exists; otherwise the caption with its '&'
        // removed, so "&File" becomes the tip "File". The status-bar hint copies the tip.
        a->setToolTip(chinese && !designed.isEmpty() ? designed : QString(a->text()).remove(u'&'));
        a->setStatusTip(a->toolTip());
    };
    for (QAction* a : t.mainList)
        relabel(a);
    for (QAction* a : t.titleList)
        relabel(a);

    // 3. Panels copy their command's caption.
    for (const auto& [panel, command] : t.panelCaptions)
        panel->setWindowTitle(command->text());

    // 4. Bar labels and submenus.
    t.newConnectionMenu->setTitle(text("0001"));
    t.areaLabel->setText(text("0002"));
    t.recordLabel->setText(text("0003"));
    t.addressLabel->setText(text("0004"));
    t.styleMenu->setTitle(text("0005"));

    // 5. Caption and title; the selector keeps its choice.
    const int kind = t.kindSelector->currentIndex();
    t.window->setWindowTitle(text("MainCaption"));
    QGuiApplication::setApplicationDisplayName(t.window->windowTitle());
    const char* const kinds[] = {"1031", "1032", "1033", "1034"};
    // Relabels at most four entries, and no more than the selector holds.
    for (int i = 0; i < 4 && i < t.kindSelector->count(); ++i)
        t.kindSelector->setItemText(i, text(kinds[i]));
    t.kindSelector->setCurrentIndex(kind);

    // 6. The rest.
    t.deleteLogEntry->setText(text("0018"));
    t.makerPanel->setText(text("1028"));
    t.connectToMenu->setTitle(text("1046"));
    t.connectToEntry->setText(text("1046"));
    t.etlPanel->setWindowTitle(text("1056"));
    // Skipped when no setter was supplied.
    if (t.structureTitles)
        t.structureTitles(text("1052"), text("1053"), text("1054"), text("1055"));
    return true;
}
