#pragma once
// Puts the texts of one language on the main window: every command of both command lists,
// the six panels that copy a command's caption, the bar labels and submenus, the window
// caption and application title, the object-kind selector (keeping its choice), the history
// tree's delete entry, the maker panel of the status bar, the connect-to entries, the ETL
// panel, and the field-structure titles of every open result window.
#include "lang/IniTable.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QWidget;

struct MainLanguageTargets {
    QList<QAction*> mainList;    // ActionList1, in order
    QList<QAction*> titleList;   // ActionList2, in order
    QAction* chineseButton = nullptr;
    QAction* englishButton = nullptr;
    QList<std::pair<QDockWidget*, QAction*>> panelCaptions;   // panel, command whose caption it copies
    QMenu* newConnectionMenu = nullptr;   // 0001
    QLabel* areaLabel = nullptr;          // 0002
    QLabel* recordLabel = nullptr;        // 0003
    QLabel* addressLabel = nullptr;       // 0004
    QMenu* styleMenu = nullptr;           // 0005
    QWidget* window = nullptr;            // MainCaption
    QComboBox* kindSelector = nullptr;    // 1031..1034
    QAction* deleteLogEntry = nullptr;    // 0018
    QLabel* makerPanel = nullptr;         // 1028
    QMenu* connectToMenu = nullptr;       // 1046
    QAction* connectToEntry = nullptr;    // 1046
    QDockWidget* etlPanel = nullptr;      // 1056
    // Sets the four field-structure column titles (1052..1055) of every open result window.
    std::function<void(const QString& t0, const QString& t1, const QString& t2, const QString& t3)> structureTitles;
};

// Returns false when there was no table for the language (nothing but the buttons changed).
bool ApplyMainLanguage(const MainLanguageTargets& targets, const QString& languageName);
