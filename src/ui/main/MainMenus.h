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
    QMenu* dxBarSubItem11 = nullptr;   // "连接到" in the file menu
    QMenu* dxBarSubItem10 = nullptr;   // "新建连接" on the tool bar
    QMenu* dxBarSubItem14 = nullptr;   // "风格"
    QMenu* languagesMenu = nullptr;    // "Languages", never relabelled
    QList<QAction*> newConnectionEntries;   // shared by both submenus, in type order
    QLabel* dxBarButton1 = nullptr;    // "地址(&D):"
    QComboBox* dxBarCombo1 = nullptr;  // the address box
    QLabel* dxBarStatic1 = nullptr;    // "区域操作:"
    QLabel* dxBarStatic2 = nullptr;    // "记录操作:"
    QList<QToolBar*> bars;             // address, tool, area, record

    // Context menus.
    QMenu* sqlEditorMenu = nullptr;
    QMenu* fieldListMenu = nullptr;
    QMenu* objectListMenu = nullptr;
    QMenu* connectionTreeMenu = nullptr;
    QAction* N10 = nullptr;            // edit connection, in the connection tree menu
    QAction* N11 = nullptr;            // delete connection, in the connection tree menu
    QAction* N13 = nullptr;            // "连接到" of the connection tree menu
    QMenu* historyTreeMenu = nullptr;
    QAction* N12 = nullptr;            // "删除当前日志"
};

// `newConnection` receives the database type name of the chosen new-connection entry.
[[nodiscard]] MainMenus BuildMainMenus(QMainWindow* window, const MainCommands& commands, const MainPanels& panels,
                                       std::function<void(const QString&)> newConnection);
