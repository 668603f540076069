#pragma once
// The main menu "菜单栏", the four tool bars below it and the main window's context menus.
// Every item points at a command of MainCommands.
#include <QList>
#include <QString>
#include <functional>

class MainCommands;
struct MainPanels;
class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;

struct MainMenus {
    QMenu* connectToMenu = nullptr;   // "连接到" in the file menu
    QMenu* newConnectionMenu = nullptr;   // "新建连接" on the tool bar
    QMenu* styleMenu = nullptr;   // "风格"
    QMenu* languagesMenu = nullptr;    // "Languages", never relabelled
    QAction* resetLayoutItem = nullptr;   // back to the designed layout
    QAction* insertRecordItem = nullptr;
    QAction* importFileItem = nullptr;        // Tools › Import a File…
    QAction* openDatabaseFileItem = nullptr;  // File › Open Database File…  // a new record in the active result (as the Insert key)
    QList<QAction*> newConnectionEntries;   // shared by both submenus, in type order
    QLabel* addressLabel = nullptr;    // "地址(&D):"
    QComboBox* addressBox = nullptr;  // the address box
    QLabel* areaLabel = nullptr;    // "区域操作:"
    QLabel* recordLabel = nullptr;    // "记录操作:"
    QList<QToolBar*> bars;             // address, tool, area, record

    // Context menus.
    QMenu* sqlEditorMenu = nullptr;
    QMenu* sqlOutputMenu = nullptr;
    QMenu* fieldListMenu = nullptr;
    QMenu* objectListMenu = nullptr;
    QMenu* connectionTreeMenu = nullptr;
    QAction* editConnectionItem = nullptr;            // edit connection, in the connection tree menu
    QAction* deleteConnectionItem = nullptr;            // delete connection, in the connection tree menu
    QAction* connectToItem = nullptr;            // "连接到" of the connection tree menu
    QMenu* historyTreeMenu = nullptr;
    QAction* deleteLogItem = nullptr;            // "删除当前日志"
};

// `newConnection` receives the database type name of the chosen new-connection entry.
[[nodiscard]] MainMenus BuildMainMenus(QMainWindow* window, const MainCommands& commands, const MainPanels& panels,
                                       std::function<void(const QString&)> newConnection);
