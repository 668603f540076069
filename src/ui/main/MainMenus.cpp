/*
 * Builds the menu bar, four top tool bars and the context menus from the named commands of
 * MainCommands, plus a few items of its own that it returns in MainMenus for the caller to
 * connect. Each top-level menu hangs off a command whose text becomes the menu's title and stays
 * in step with it. The new-connection entries, one per type from NewConnectionTypes, are created
 * once and shared by the file menu's submenu and the tool bar's submenu; each reports its text
 * through the newConnection callback. The context menus are attached to the widgets that
 * MainPanels holds.
 */
#include "main/MainMenus.h"

#include "commands/CommandTable.h"
#include "common/KeyRouting.h"
#include "common/MainCommands.h"
#include "main/MainPanels.h"
#include "explorer/ExplorerPanel.h"
#include "workspace/EditorMenu.h"

#include <QStyle>
#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Names are added in the order given and looked up with c.get, except that an empty name adds a
// separator: {"", "PrintBut"} gives a separator, then the print command.
void Add(QMenu* menu, const MainCommands& c, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!*name)
            menu->addSeparator();
        else
            menu->addAction(c.get(name));
    }
}

QMenu* NewMenu(const char* name, const QString& title, QWidget* parent)
{
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Each bar needs an object name for QMainWindow::saveState to record its position; every bar goes
// to the top area at 16-pixel icons with text beside them.
QToolBar* NewBar(QMainWindow* window, const char* name, const char* caption)
{
    auto* bar = new QToolBar(QString::fromUtf8(caption), window);
    bar->setObjectName(QLatin1String(name));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The address box: 796 pixels wide where the bar has the room, narrower down to 200 where it has
// not, so the bars beside it keep their commands (or their overflow button) on screen.
class AddressBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Only the width is set; the height comes from QComboBox.
    QSize sizeHint() const override { return {796, QComboBox::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {200, QComboBox::minimumSizeHint().height()}; }
};

QLabel* NewLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    // Four pixels of room on the left and right.
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}
}   // namespace

MainMenus BuildMainMenus(QMainWindow* window, const MainCommands& c, const MainPanels& panels,
                         std::function<void(const QString&)> newConnection)
{
    MainMenus m;
    // The twelve new-connection entries, shared by the file menu and the tool bar.
    for (const char* type : NewConnectionTypes()) {
        // The entry's text starts as the type name, and the lambda passes the entry's current
        // text.
        auto* entry = new QAction(QString::fromLatin1(type), window);
        entry->setObjectName(QStringLiteral("NewConnection:%1").arg(QLatin1String(type)));
        QObject::connect(entry, &QAction::triggered, window,
                         [newConnection, entry] { newConnection(entry->text()); });
        m.newConnectionEntries << entry;
    }

    // --- main menu ---
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // A title command gets a submenu named after it plus "Menu" ("FileBut" gives "FileButMenu"),
    // and the title follows the command's text on every changed signal, such as a language switch.
    auto title = [&](const char* name) {
        QAction* t = c.get(name);
        auto* menu = NewMenu((QByteArray(name) + "Menu").constData(), t->text(), window);
        QObject::connect(t, &QAction::changed, menu, [menu, t] { menu->setTitle(t->text()); });
        t->setMenu(menu);
        bar->addAction(t);
        return menu;
    };
    QMenu* file = title("FileBut");
    m.openDatabaseFileItem = new QAction(QStringLiteral("打开数据库文件…"), window);
    m.openDatabaseFileItem->setObjectName(QStringLiteral("OpenDatabaseFileItem"));
    // QKeySequence::Open is the platform's standard open shortcut.
    m.openDatabaseFileItem->setShortcut(QKeySequence::Open);
    file->addAction(m.openDatabaseFileItem);
    file->addSeparator();
    // Holds the same QAction objects as the tool bar's new-connection menu, so both trigger the
    // same entries.
    m.connectToMenu = NewMenu("dxBarSubItem11", QStringLiteral("连接到"), file);
    m.connectToMenu->addActions(m.newConnectionEntries);
    file->addMenu(m.connectToMenu);
    Add(file, c, {"", "PrintSetupBut", "PrintPreviewBut", "PrintBut", "", "ExitBut"});
    // Made before the edit menu because it appears in that menu and on the record bar.
    m.insertRecordItem = new QAction(QStringLiteral("插入记录"), window);
    m.insertRecordItem->setObjectName(QStringLiteral("InsertRecordItem"));
    m.insertRecordItem->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    QMenu* edit = title("EditBut");
    Add(edit, c, {"AreaCutBut", "AreaCopyBut", "AreaPasteBut", "AreaDelBut", "AreaSelBut", "AreaSaveToBut",
                  "", "FindLocalBut", "FirstRecordBut", "LastRecordBut"});
    edit->addAction(m.insertRecordItem);
    Add(edit, c, {"DelRecordBut", "ClearRecordBut"});
    QMenu* view = title("ViewBut");
    m.styleMenu = NewMenu("dxBarSubItem14", QStringLiteral("风格"), view);
    Add(m.styleMenu, c, {"WindowFlatStyle", "WindowXPStyle", "WindowOfficeStyle", "WindowStandardStyle"});
    view->addMenu(m.styleMenu);
    Add(view, c, {"WelcomeBut", "dBaseExplorerBut", "InputSQLBut", "OutSQLBut", "SQLFileBut", "FieldListBut"});
    m.languagesMenu = NewMenu("LanguagesMenu", QStringLiteral("Languages"), view);
    Add(m.languagesMenu, c, {"SetChineseBut", "SetEnglishBut"});
    view->addMenu(m.languagesMenu);
    m.resetLayoutItem = new QAction(QStringLiteral("重置布局"), window);
    m.resetLayoutItem->setObjectName(QStringLiteral("ResetLayoutItem"));
    view->addAction(m.resetLayoutItem);
    // The count and field menus get no items here.
    title("CountBut");
    title("FieldBut");
    QMenu* toolsMenu = title("ToolBut");
    m.importFileItem = new QAction(QStringLiteral("导入文件…"), window);
    m.importFileItem->setObjectName(QStringLiteral("ImportFileMenuItem"));
    m.importFileItem->setIcon(window->style()->standardIcon(QStyle::SP_DialogOpenButton));
    toolsMenu->addAction(m.importFileItem);
    Add(toolsMenu, c, {"BcpToolBut", "SelectItemBut"});
    title("WindowBut");
    Add(title("HelpBut"), c, {"AboutBut"});

    // --- bars ---
    QToolBar* address = NewBar(window, "AddressBar", "地址栏");
    m.addressLabel = NewLabel("dxBarButton1", "地址(&D):", address);
    address->addWidget(m.addressLabel);
    m.addressBox = new AddressBox(address);
    m.addressBox->setObjectName(QStringLiteral("dxBarCombo1"));
    m.addressBox->setEditable(true);
    // Editable with a read-only line edit: the address can be selected and copied but not typed
    // over, while its list can still be opened.
    m.addressBox->lineEdit()->setReadOnly(true);
    m.addressBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The buddy lets the label's Alt+D mnemonic move focus to the box.
    m.addressLabel->setBuddy(m.addressBox);
    address->addWidget(m.addressBox);
    address->addAction(c.get("ToGotoBut"));

    QToolBar* records = NewBar(window, "RecordBar", "记录操作");
    m.recordLabel = NewLabel("dxBarStatic2", "记录操作:", records);
    records->addWidget(m.recordLabel);
    for (const char* name : {"FirstRecordBut", "LastRecordBut"})
        records->addAction(c.get(name));
    records->addAction(m.insertRecordItem);
    for (const char* name : {"DelRecordBut", "ClearRecordBut"})
        records->addAction(c.get(name));
    // The break puts the tool bar and the area bar on a second row, below the address and record
    // bars.
    window->addToolBarBreak(Qt::TopToolBarArea);

    QToolBar* tools = NewBar(window, "ToolBar", "工具栏");
    m.newConnectionMenu = NewMenu("dxBarSubItem10", QStringLiteral("新建连接"), tools);
    m.newConnectionMenu->addActions(m.newConnectionEntries);
    // The submenu borrows the ToSQLServer command's icon for its button.
    m.newConnectionMenu->menuAction()->setIcon(c.get("ToSQLServer")->icon());
    tools->addAction(m.newConnectionMenu->menuAction());
    // InstantPopup opens the menu on the first click instead of needing the arrow.
    if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(m.newConnectionMenu->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
    tools->addAction(c.get("FindLocalBut"));
    tools->addAction(c.get("DataCountBut"));
    tools->addAction(c.get("UpdateDataBut"));

    QToolBar* area = NewBar(window, "AreaBar", "区域操作");
    m.areaLabel = NewLabel("dxBarStatic1", "区域操作:", area);
    area->addWidget(m.areaLabel);
    for (const char* name : {"AreaCutBut", "AreaCopyBut", "AreaPasteBut", "AreaDelBut", "AreaSelBut"})
        area->addAction(c.get(name));
    // The bars list is in this order, not in creation order.
    m.bars = {address, tools, area, records};

    // --- context menus ---
    m.sqlEditorMenu = NewMenu("PopupMenu2", QString(), window);
    Add(m.sqlEditorMenu, c, {"RunSQL1", "RunSQL2", "", "SaveSQLBut", "", "ReadSQLToBut"});
    // The editing items follow the run, save and read commands.
    AddEditingItems(m.sqlEditorMenu, panels.sqlEditor);
    AttachContextMenu(panels.sqlEditor, m.sqlEditorMenu);
    m.sqlOutputMenu = NewMenu("SqlOutputMenu", QString(), window);
    AddEditingItems(m.sqlOutputMenu, panels.sqlOutput);
    AttachContextMenu(panels.sqlOutput, m.sqlOutputMenu);

    m.fieldListMenu = NewMenu("PopupMenu5", QString(), window);
    Add(m.fieldListMenu, c, {"FieldSelectAllBut", "FieldCancelSelectAllBut", "", "FieldCopyList1But", "FieldCopyList2But"});
    AttachContextMenu(panels.fieldCheckList, m.fieldListMenu);

    m.objectListMenu = NewMenu("PopupMenu3", QString(), window);
    Add(m.objectListMenu, c, {"OpenNewWindowBut", "", "ClearRecordBut"});
    AttachContextMenu(panels.explorer->objectList, m.objectListMenu);

    // The tree menu shows or hides its items by the selected node; its items stand in for the
    // commands, so hiding them leaves the commands' buttons alone.
    m.connectionTreeMenu = NewMenu("PopupMenu4", QString(), window);
    m.editConnectionItem = AddStandIn(m.connectionTreeMenu, c.get("EditConnectionBut"), "N10");
    m.deleteConnectionItem = AddStandIn(m.connectionTreeMenu, c.get("DeleteConnectionBut"), "N11");
    // A plain action with no handler here; the caller connects it.
    m.connectToItem = m.connectionTreeMenu->addAction(QStringLiteral("连接到"));
    m.connectToItem->setObjectName(QStringLiteral("N13"));
    AttachContextMenu(panels.explorer->connectionTree, m.connectionTreeMenu);

    m.historyTreeMenu = NewMenu("PopupMenu6", QString(), window);
    // Only the delete item is added here; HistoryCommands later inserts its load and open items
    // ahead of it.
    m.deleteLogItem = m.historyTreeMenu->addAction(QStringLiteral("删除当前日志"));
    m.deleteLogItem->setObjectName(QStringLiteral("N12"));
    AttachContextMenu(panels.historyTree, m.historyTreeMenu);
    return m;
}
