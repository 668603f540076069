/*
 * Turns a stored window style name into one Qt style sheet for a window and all its children.
 * LookForStyle maps the name to a WindowLook of three settings. Bars, Docks and Status each give
 * the sheet for one setting. StyleSheetFor joins those with a rule for the toolbar overflow
 * button, and ApplyWindowLook puts the result on the window. Styles share settings: "Flat" uses
 * the VisualStudio docks, and "Standard" uses the Enhanced bars.
 */
#include "main/WindowLooks.h"

#include <QWidget>

// Names are matched exactly and with case. "flat", "Office" and an empty name all fall through to
// the Office2003 look.
WindowLook LookForStyle(const QString& name)
{
    if (name == u"Flat")
        return {BarLook::Flat, DockLook::VisualStudio, StatusLook::Flat};
    if (name == u"Xp")
        return {BarLook::Xp, DockLook::Xp, StatusLook::Xp};
    if (name == u"Standard")
        return {BarLook::Enhanced, DockLook::Standard, StatusLook::Standard};
    // Every unknown name gets this look, so a stored name never fails to give a sheet.
    return {BarLook::Office2003, DockLook::Office2003, StatusLook::Office2003};
}

namespace {

// Each case returns a full sheet for menu bars, tool bars, tool buttons and the selected menu
// item. Changing look therefore leaves no rules from the earlier one.
QString Bars(BarLook look)
{
    switch (look) {
    case BarLook::Flat:
        // Every bar look gives tool buttons a 1px transparent border at rest. Hover and press
        // change only the border colour or background, so buttons do not shift by a pixel.
        return QStringLiteral(
            "QMenuBar, QToolBar { background: #f5f6f7; border: none; spacing: 2px; padding: 1px; }"
            "QToolBar::handle { width: 0px; }"
            "QToolButton { border: 1px solid transparent; border-radius: 0px; padding: 2px 4px; }"
            "QToolButton:hover { background: #dde8f5; border-color: #9cb7d8; }"
            "QToolButton:pressed { background: #c2d5ee; }"
            "QMenuBar::item:selected { background: #dde8f5; }");
    case BarLook::Xp:
        return QStringLiteral(
            "QMenuBar { background: #ece9d8; }"
            "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfaf6, stop:1 #e3dfcc);"
            "  border: 1px solid #c9c4ad; border-radius: 3px; spacing: 2px; padding: 1px; }"
            "QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px 4px; }"
            "QToolButton:hover { background: #c1d2ee; border-color: #316ac5; }"
            "QToolButton:pressed { background: #98b5e2; border-color: #316ac5; }"
            "QMenuBar::item:selected { background: #316ac5; color: white; }");
    case BarLook::Office2003:
        return QStringLiteral(
            "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4daf9); }"
            "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:0.5 #cde0fb,"
            "  stop:1 #a9c7f2); border: 1px solid #6f9dd9; border-radius: 4px; spacing: 2px; padding: 1px; }"
            "QToolButton { border: 1px solid transparent; border-radius: 2px; padding: 2px 4px; }"
            "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff4cc, stop:1 #ffd58a);"
            "  border-color: #c28a30; }"
            "QToolButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdbb6a, stop:1 #fbd88f);"
            "  border-color: #8b6a2a; }"
            "QMenuBar::item:selected { background: #ffd58a; border: 1px solid #c28a30; }");
    // Raised 3D edges: light top and left, dark bottom and right. Pressing a button swaps the two
    // pairs, so it looks sunk in.
    case BarLook::Enhanced:
        return QStringLiteral(
            "QMenuBar, QToolBar { background: #d4d0c8; }"
            "QToolBar { border-top: 1px solid #ffffff; border-left: 1px solid #ffffff;"
            "  border-bottom: 1px solid #808080; border-right: 1px solid #808080; spacing: 2px; padding: 1px; }"
            "QToolButton { border: 1px solid transparent; padding: 2px 4px; }"
            "QToolButton:hover { border-top: 1px solid #ffffff; border-left: 1px solid #ffffff;"
            "  border-bottom: 1px solid #404040; border-right: 1px solid #404040; }"
            "QToolButton:pressed { border-top: 1px solid #404040; border-left: 1px solid #404040;"
            "  border-bottom: 1px solid #ffffff; border-right: 1px solid #ffffff; }"
            "QMenuBar::item:selected { background: #0a246a; color: white; }");
    }
    // Reached only for a value outside the enumerators. It adds no rules to the joined sheet.
    return {};
}

// Each case styles the dock title bar, the dock's own text colour, and the tabs of docked panels
// stacked together.
QString Docks(DockLook look)
{
    switch (look) {
    case DockLook::VisualStudio:
        return QStringLiteral(
            "QDockWidget { titlebar-close-icon: none; }"
            "QDockWidget::title { background: #40568d; color: white; padding: 3px 6px; text-align: left; }"
            "QDockWidget { color: white; }"
            "QTabBar::tab { background: #e9ecf2; border: 1px solid #c4cad6; padding: 3px 10px; color: #1e1e1e; }"
            "QTabBar::tab:selected { background: #ffffff; border-bottom-color: #ffffff; }");
    case DockLook::Xp:
        return QStringLiteral(
            "QDockWidget::title { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3d95ff, stop:1 #0a5fd8);"
            "  padding: 3px 6px; border-radius: 3px; }"
            "QDockWidget { color: white; font-weight: bold; }"
            "QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fefefe, stop:1 #e2e0d4);"
            "  border: 1px solid #919b9c; border-top-left-radius: 3px; border-top-right-radius: 3px; padding: 3px 10px;"
            "  color: black; font-weight: normal; }"
            "QTabBar::tab:selected { border-top: 2px solid #ffc83c; background: #fcfcfe; }");
    // Text and tab colours follow the title gradient's blue, and the chosen tab is the only bold
    // one.
    case DockLook::Office2003:
        return QStringLiteral(
            "QDockWidget::title { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d6e6fd, stop:1 #8fb4e8);"
            "  padding: 3px 6px; border: 1px solid #6f9dd9; }"
            "QDockWidget { color: #15428b; font-weight: bold; }"
            "QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4daf9);"
            "  border: 1px solid #6f9dd9; padding: 3px 10px; color: #15428b; font-weight: normal; }"
            "QTabBar::tab:selected { background: #ffffff; font-weight: bold; }");
    case DockLook::Standard:
        return QStringLiteral(
            "QDockWidget::title { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #808080, stop:1 #c0c0c0);"
            "  padding: 3px 6px; }"
            "QDockWidget { color: white; }"
            "QTabBar::tab { background: #d4d0c8; border: 1px solid #808080; padding: 3px 10px; color: black; }"
            "QTabBar::tab:selected { background: #e8e6e1; }");
    }
    // As for Bars, an out-of-range value adds nothing.
    return {};
}

// Every status look clears the borders Qt draws round permanent items, so the QLabel rule decides
// how each field is framed.
QString Status(StatusLook look)
{
    switch (look) {
    case StatusLook::Flat:
        return QStringLiteral(
            "QStatusBar { background: #f5f6f7; border-top: 1px solid #d0d4da; }"
            "QStatusBar::item { border: none; }"
            "QStatusBar QLabel { border: none; padding: 0 4px; }");
    case StatusLook::Xp:
        return QStringLiteral(
            "QStatusBar { background: #ece9d8; }"
            "QStatusBar::item { border: none; }"
            "QStatusBar QLabel { border: 1px solid #aca899; border-radius: 2px; padding: 0 4px; background: #f4f3ee; }");
    case StatusLook::Office2003:
        return QStringLiteral(
            "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dde9fb, stop:1 #a6c4ef);"
            "  border-top: 1px solid #6f9dd9; }"
            "QStatusBar::item { border: none; }"
            "QStatusBar QLabel { border-right: 1px solid #7da2ce; padding: 0 4px; color: #15428b; }");
    // Fields look sunk in: dark top and left, light bottom and right, the reverse of a raised bar.
    case StatusLook::Standard:
        return QStringLiteral(
            "QStatusBar { background: #d4d0c8; }"
            "QStatusBar::item { border: none; }"
            "QStatusBar QLabel { border-top: 1px solid #808080; border-left: 1px solid #808080;"
            "  border-bottom: 1px solid #ffffff; border-right: 1px solid #ffffff; padding: 0 4px; }");
    }
    // An out-of-range value adds nothing.
    return {};
}

}   // namespace

// Built once; it does not depend on the look.
QString StyleSheetFor(const WindowLook& look)
{
    // The overflow button of a bar that lacks room: the tool buttons' padding would leave its
    // arrow no room to show.
    static const QString overflow = QStringLiteral(
        "QToolBarExtension { padding: 0px; min-width: 14px; border: 1px solid #9cb7d8; background: #e8eef7; }");
    // The order is bars, docks, status bar, then the overflow rule. That rule follows the bar
    // rules whose tool button padding it replaces.
    return Bars(look.bars) + Docks(look.docks) + Status(look.status) + overflow;
}

// window must not be null. setStyleSheet replaces any sheet set before, so a second call changes
// the look rather than adding to it.
void ApplyWindowLook(QWidget* window, const QString& styleName)
{
    window->setStyleSheet(StyleSheetFor(LookForStyle(styleName)));
    // The name is stored as given, not as resolved. "Office" or an unknown name is kept as such
    // even though it shows the Office2003 look.
    window->setProperty("windowStyle", styleName);
}
