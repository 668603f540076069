/*
 * Runs the database explorer's commands: listing a connection's schema objects on a worker thread,
 * opening objects, and editing, deleting and configuring saved connections from the tree's menu,
 * plus importing files and opening SQLite files. The menus and actions are built in the
 * constructor; the dialogs and windows the commands lead to are reached only through the hooks
 * members, each checked for being set before use. A listing passes through listSchemaObjects, the
 * worker's finish callback and listingEnded, which share m_listingRunning, m_listingItem and
 * m_listed. giveUpListing and Esc cut a listing short, and waitForListing blocks until it ends.
 */
#include "explorer/ExplorerCommands.h"


#include "lang/ErrorHandler.h"
#include "common/ImageList.h"
#include "common/MainStatusBar.h"
#include "config/ConnectionSettings.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerPanel.h"
#include "db/SchemaListing.h"
#include "db/Session.h"
#include "db/sqlite/SqliteFile.h"
#include "execution/SessionWorker.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTreeWidget>

namespace {
// The status bar's progress bar, one step per schema row.
class StatusProgress : public ListingProgress {
public:
    // Reports listing progress on the status bar's progress bar, which it sets to a range of 0 to
    // rows, shows, and hides again when done.
    explicit StatusProgress(QProgressBar* bar) : m_bar(bar) {}
    void start(int rows) override
    {
        m_bar->setRange(0, rows);
        m_bar->setValue(0);
        m_bar->show();
    }
    void step() override
    {
        m_bar->setValue(m_bar->value() + 1);
        // On every 64th step (value & 63 == 0) the event loop runs without user input, so the bar
        // repaints during a long fill while clicks and keys wait.
        if ((m_bar->value() & 63) == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void finish() override { m_bar->hide(); }

private:
    QProgressBar* m_bar;
};

const SavedConnectionPtr kNoRecord;
}   // namespace

ExplorerCommands::ExplorerCommands(ExplorerPanel* panel, MainStatusBar* status, QMenu* treeMenu, QAction* editItem,
                                   QAction* deleteItem, QAction* connectToItem, QObject* parent)
    : QObject(parent), m_panel(panel), m_status(status), m_treeMenu(treeMenu), m_edit(editItem), m_delete(deleteItem),
      m_connectTo(connectToItem), m_useOdbcDriver(new QAction(this)), m_settingsItem(new QAction(this)),
      m_importFile(new QAction(this)), m_importIntoTable(new QAction(this)), m_objectMenu(new QMenu(panel->objectList)),
      m_showDiagram(new QAction(this)), m_showTablesDiagram(new QAction(this))
{
    m_showDiagram->setObjectName(QStringLiteral("ShowDiagramItem"));
    connect(m_showDiagram, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            const QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
            // Only a saved connection node gives a record; for the whole connection the hook gets
            // an empty table list.
            SavedConnectionPtr info = node ? ConnectionOf(node) : nullptr;
            if (!info || !hooks.showDiagram)
                return;
            hooks.showDiagram(info, {});
        });
    });
    m_showTablesDiagram->setObjectName(QStringLiteral("ShowTablesDiagramItem"));
    connect(m_showTablesDiagram, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            QList<SchemaObject> tables;
            SavedConnectionPtr info;
            // The record comes from the first selected item that carries one, while every selected
            // item's schema object is added; e.g. three selected tables give a three-entry list.
            for (const QListWidgetItem* item : m_panel->objectList->selectedItems()) {
                if (!info)
                    info = item->data(Qt::UserRole).value<SavedConnectionPtr>();
                tables.append(item->data(kSchemaObjectRole).value<SchemaObject>());
            }
            if (!info || tables.isEmpty() || !hooks.showDiagram)
                return;
            hooks.showDiagram(info, tables);
        });
    });
    m_importFile->setObjectName(QStringLiteral("ImportFileItem"));
    connect(m_importFile, &QAction::triggered, this, [this] { RunGuarded([this] { importIntoSelected(false); }); });
    m_importIntoTable->setObjectName(QStringLiteral("ImportIntoTableItem"));
    m_objectMenu->setObjectName(QStringLiteral("ObjectListMenu"));
    m_objectMenu->addAction(m_importIntoTable);
    m_objectMenu->addAction(m_showTablesDiagram);
    // Several tables can be chosen for a diagram of them.
    panel->objectList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_importIntoTable, &QAction::triggered, this, [this] { RunGuarded([this] { importIntoSelected(true); }); });
    panel->objectList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel->objectList, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QListWidgetItem* item = m_panel->objectList->itemAt(at);
        // Only items holding a record get the menu; the placeholder shown while listing holds
        // none.
        if (!item || !item->data(Qt::UserRole).value<SavedConnectionPtr>())
            return;
        // The texts are set at each popup so they follow the current language.
        m_importIntoTable->setText(OwnText("Import a File into This Table…", "将文件导入此表…"));
        m_showTablesDiagram->setText(OwnText("Show Diagram of the Selected Tables…", "显示所选表的关系图…"));
        m_objectMenu->popup(m_panel->objectList->viewport()->mapToGlobal(at));
    });
    m_useOdbcDriver->setObjectName(QStringLiteral("UseOdbcDriverItem"));
    m_useOdbcDriver->setCheckable(true);
    treeMenu->addSeparator();
    treeMenu->addAction(m_useOdbcDriver);
    m_settingsItem->setObjectName(QStringLiteral("ConnectionSettingsItem"));
    treeMenu->addAction(m_settingsItem);
    treeMenu->addAction(m_importFile);
    treeMenu->addAction(m_showDiagram);
    connect(m_settingsItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            const QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
            const SavedConnectionPtr info = node ? ConnectionOf(node) : nullptr;
            if (!info || !hooks.askConnectionSettings)
                return;
            // Only a returned value is stored and shown on the node.
            if (const std::optional<ConnectionSettings> chosen = hooks.askConnectionSettings(*info))
                setSelectedSettings(*chosen);
        });
    });
    connect(m_useOdbcDriver, &QAction::triggered, this,
            [this](bool checked) { RunGuarded([this, checked] { setSelectedUsesOdbcDriver(checked); }); });
    m_listing = new SessionWorker(this);
    // The filter lets Esc give up a running listing from either widget.
    panel->connectionTree->installEventFilter(this);
    panel->objectList->installEventFilter(this);
    QTreeWidget* tree = panel->connectionTree;
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setExpandsOnDoubleClick(true);
    panel->objectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click or a change of object kind lists the selected connection again.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { listSelectedConnection(); }); });
    connect(panel->kindCombo, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { listSelectedConnection(); }); });
    connect(panel->objectList, &QListWidget::itemClicked, this, [this] { RunGuarded([this] { openSelectedObject(); }); });
    connect(treeMenu, &QMenu::aboutToShow, this, [this] { prepareTreeMenu(); });
    connect(connectToItem, &QAction::triggered, this, [this] { RunGuarded([this] { connectToSelected(); }); });
}

void ExplorerCommands::listSchemaObjects(const SavedConnectionPtr& info, int kind)
{
    // The connection is opened and its schema read on a worker thread; the list says so meanwhile.
    giveUpListing();
    QListWidget* list = m_panel->objectList;
    m_listedInfo = info;
    // The worker writes into this fresh shared list. Its lambda holds its own pointer, so the list
    // outlives a listing that was abandoned.
    m_listed = std::make_shared<QList<ObjectItem>>();
    m_listingItem = new QListWidgetItem(OwnText("Listing the objects… (Esc gives up)", "正在列出对象…（按 Esc 放弃）"), list);
    // The placeholder can be neither selected nor clicked.
    m_listingItem->setFlags(Qt::NoItemFlags);
    m_listingRunning = true;
    // A session of its own, closed once the objects are read; giving up lets it go.
    m_listing->loginAndRun(
        ProfileOf(*info),
        [items = m_listed, kind](Session* session) {
            // With no session, nothing is listed and the list stays empty.
            if (session)
                *items = ListObjectsOn(*session, kind, nullptr);
        },
        [this, info](const QString& error) {
            m_listingRunning = false;
            m_listingError = error;
            m_listing->close();
            RunGuarded([this, info] { listingEnded(info); });
        });
}

bool ExplorerCommands::isListing() const
{
    return m_listingRunning;
}

void ExplorerCommands::giveUpListing()
{
    if (m_listingRunning) {
        // The flag goes down at once, so isListing turns false and waitForListing stops waiting.
        m_listing->abandon();
        m_listingRunning = false;
    }
    // exchange clears the pointer before deleting, so a second call deletes nothing.
    delete std::exchange(m_listingItem, nullptr);
}

void ExplorerCommands::waitForListing()
{
    // Pumps events, waking at least every 50 ms, until the finish callback clears the flag.
    while (m_listingRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

bool ExplorerCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Esc is consumed only while a listing runs; otherwise it passes on to the watched widget.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isListing()) {
        giveUpListing();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ExplorerCommands::listingEnded(const SavedConnectionPtr& info)
{
    QListWidget* list = m_panel->objectList;
    delete std::exchange(m_listingItem, nullptr);
    // Taking m_listed leaves the member empty for the next listing.
    const std::shared_ptr<QList<ObjectItem>> items = std::exchange(m_listed, nullptr);
    const auto showCount = [&] {
        m_status->setPanelText(0, GetLanguageText(QStringLiteral("1016"), QStringLiteral("数据表:"))
                                      + QString::number(list->count()));
    };
    // On failure, the count shows whatever the list still holds and a warning gives the reason.
    if (!m_listingError.isEmpty()) {
        showCount();
        ShowWarning(JoinMessage(GetLanguageText("1012", QStringLiteral("由于以下原因，连接数据库失败！")),
                                m_listingError));
        return;
    }
    // Example: 200 objects give a bar from 0 to 200, and the loop pauses for events at steps 64,
    // 128 and 192.
    StatusProgress progress(m_status->progressBar());
    progress.start(int(items->size()));
    list->setUpdatesEnabled(false);
    for (const ObjectItem& o : *items) {
        progress.step();
        auto* item = new QListWidgetItem(SharedImage(o.image), o.caption, list);
        // Every item stores the same shared record next to its schema object; the context menu,
        // diagram and import commands read them back.
        item->setData(Qt::UserRole, QVariant::fromValue(info));
        item->setData(kSchemaObjectRole, QVariant::fromValue(o.object));
    }
    progress.finish();
    list->setUpdatesEnabled(true);
    showCount();
    // The hook hears only about listings that ended without an error.
    if (hooks.objectsListed && info)
        hooks.objectsListed(ProfileOf(*info));
}

void ExplorerCommands::listSelectedConnection()
{
    QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
    if (!node)
        return;
    giveUpListing();
    // The old objects are removed before the new listing starts, so the list then holds only the
    // placeholder until the new items arrive.
    m_panel->objectList->clear();
    listSchemaObjects(ConnectionOf(node), m_panel->kindCombo->currentIndex());
}

void ExplorerCommands::openSelectedObject()
{
    const QListWidgetItem* item = m_panel->objectList->currentItem();
    if (!item || !item->isSelected())
        return;
    const SchemaObject object = item->data(kSchemaObjectRole).value<SchemaObject>();
    if (hooks.openInResultWindow)
        hooks.openInResultWindow(false, SelectAllStatement(object), item->text(), object);
}

void ExplorerCommands::refreshTrees()
{
    FillConnectionTree(m_panel->connectionTree);
    if (hooks.fillHistoryTree)
        hooks.fillHistoryTree();
    // The object list is emptied along with the trees.
    QListWidget* list = m_panel->objectList;
    list->setUpdatesEnabled(false);
    list->clear();
    list->setUpdatesEnabled(true);
}

void ExplorerCommands::deleteSelectedConnection()
{
    QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
    if (!node)
        return;
    if (!AskConfirm(GetLanguageText(QStringLiteral("1015"), QStringLiteral("确定删除当前连接吗？"))))
        return;
    const SavedConnectionPtr info = ConnectionOf(node);
    // The record's position is passed on, or -1 when the node holds no record.
    DeleteConnection(node->parent()->text(0), node->text(0), info ? info->position : -1);
    refreshTrees();
}

void ExplorerCommands::editSelectedConnection()
{
    QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
    if (node && hooks.showEditConnectionWizard)
        hooks.showEditConnectionWizard(node->parent()->text(0), ConnectionOf(node));
}

void ExplorerCommands::prepareTreeMenu()
{
    // Every optional item is hidden and its text reset first; only the items that fit the clicked
    // node are shown again below.
    m_edit->setVisible(false);
    m_delete->setVisible(false);
    m_connectTo->setVisible(false);
    m_useOdbcDriver->setVisible(false);
    m_settingsItem->setVisible(false);
    m_settingsItem->setText(OwnText("Connection Settings…", "连接设置…"));
    m_settingsItem->setStatusTip(OwnText("Label, colour, protection and read-only mode of this connection",
                                         "此连接的标签、颜色、保护和只读模式"));
    m_useOdbcDriver->setText(OwnText("Use Its ODBC Driver", "使用其 ODBC 驱动程序"));
    m_importFile->setVisible(false);
    m_showDiagram->setVisible(false);
    m_showDiagram->setText(OwnText("Show Diagram…", "显示关系图…"));
    m_showDiagram->setStatusTip(OwnText("The tables of this connection and how their foreign keys join them",
                                        "此连接的表及其外键关系"));
    m_importFile->setText(OwnText("Import a File…", "导入文件…"));
    m_importFile->setStatusTip(OwnText("Load a CSV, text or workbook file into a new or an existing table of this connection",
                                       "将 CSV、文本或工作簿文件载入此连接的新表或已有的表"));
    m_useOdbcDriver->setStatusTip(OwnText("Run this connection through its ODBC driver, not the program's own client "
                                          "for SQLite, PostgreSQL or MariaDB (for windows opened from now on)",
                                          "通过 ODBC 驱动程序运行此连接，而不用本程序自带的 SQLite、PostgreSQL 或 "
                                          "MariaDB 客户端（对此后打开的窗口生效）"));
    const QTreeWidgetItem* node = m_panel->connectionTree->currentItem();
    if (!node || !node->isSelected())
        return;
    // Nodes with a parent are connections. Edit and delete are always shown for them, and the
    // record-based items only when a record is attached; top-level type nodes offer connecting
    // instead.
    if (node->parent()) {
        m_edit->setVisible(true);
        m_delete->setVisible(true);
        const SavedConnectionPtr info = ConnectionOf(node);
        m_useOdbcDriver->setVisible(info != nullptr);
        m_settingsItem->setVisible(info != nullptr);
        m_importFile->setVisible(info != nullptr);
        m_showDiagram->setVisible(info != nullptr);
        // The check mark mirrors the record's setting each time the menu opens.
        m_useOdbcDriver->setChecked(info && info->settings.useOdbcDriver);
    } else {
        m_connectTo->setVisible(true);
    }
}

void ExplorerCommands::importIntoSelected(bool intoTable)
{
    if (!hooks.importFile)
        return;
    // From the object list, the file goes into the clicked table. Otherwise, or when that item
    // holds no record, it goes into the selected tree connection with no table.
    if (intoTable) {
        const QListWidgetItem* item = m_panel->objectList->currentItem();
        const SavedConnectionPtr info = item ? item->data(Qt::UserRole).value<SavedConnectionPtr>() : nullptr;
        if (info) {
            hooks.importFile(info, item->data(kSchemaObjectRole).value<SchemaObject>());
            return;
        }
    }
    const QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
    SavedConnectionPtr info = node ? ConnectionOf(node) : nullptr;
    if (!info) {
        ShowWarning(OwnText("Choose a saved connection in the database explorer first.", "请先在数据库浏览器中选择一个已保存的连接。"));
        return;
    }
    hooks.importFile(info, std::nullopt);
}

void ExplorerCommands::connectToSelected()
{
    // Unlike the other commands, this accepts any current node and passes its text as the type;
    // the trees are rebuilt only when the wizard returns true.
    const QTreeWidgetItem* node = m_panel->connectionTree->currentItem();
    if (!node || !hooks.showNewConnectionWizard)
        return;
    if (hooks.showNewConnectionWizard(node->text(0)))
        refreshTrees();
}

void ExplorerCommands::setSelectedUsesOdbcDriver(bool use)
{
    QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
    const SavedConnectionPtr info = node ? ConnectionOf(node) : nullptr;
    if (!info)
        return;
    // The settings are read fresh from storage and only the ODBC flag changes, so the other stored
    // settings stay as they were.
    ConnectionSettings settings = SettingsOfConnection(info->type, info->name);
    settings.useOdbcDriver = use;
    StoreConnectionSettings(info->type, info->name, settings);
    // The record is shared with the object list's items: windows opened from now on follow it.
    info->settings = settings;
}

void ExplorerCommands::setSelectedSettings(const ConnectionSettings& settings)
{
    QTreeWidgetItem* node = SelectedConnectionNode(m_panel->connectionTree);
    const SavedConnectionPtr info = node ? ConnectionOf(node) : nullptr;
    if (!info)
        return;
    StoreConnectionSettings(info->type, info->name, settings);
    // The record is shared with the object list's items: windows opened from now on follow it.
    info->settings = settings;
    MarkConnectionNode(node, *info);
    // Emitting the selection signal lets whatever follows the tree's selection pick up the new
    // settings.
    emit m_panel->connectionTree->itemSelectionChanged();
}

bool ExplorerCommands::openDatabaseFile(const QString& path)
{
    // A non-empty problem text rejects the path, and nothing is listed.
    if (const QString problem = SqliteFileProblem(path); !problem.isEmpty()) {
        ShowWarning(problem);
        return false;
    }
    // A record for the file is built outside the tree and its objects are listed at once, whether
    // or not it is then kept.
    auto info = std::make_shared<SavedConnection>();
    info->type = QString::fromLatin1(kCustomConnect);
    info->name = QFileInfo(path).fileName();
    info->dbName = SqliteFileConnectionString(path);
    info->connectionString = info->dbName;
    giveUpListing();
    m_panel->connectionTree->clearSelection();
    m_panel->objectList->clear();
    listSchemaObjects(info, m_panel->kindCombo->currentIndex());
    // Declining still returns true: the file's objects stay listed, but no connection is saved.
    if (!AskConfirm(OwnText("Keep %1 as a saved connection under \"Custom Connect\"?",
                            "将 %1 保存为“Custom Connect”下的连接吗？")
                        .arg(info->name)))
        return true;
    // A name of its own among the saved connections.
    QString name = info->name;
    // Example: if "shop.db" is taken, the name becomes "shop.db (2)", then "shop.db (3)"; the
    // record's own name stays the file name.
    for (int n = 2; ConnectionNameTaken(info->type, name); ++n)
        name = QStringLiteral("%1 (%2)").arg(info->name).arg(n);
    AddConnection(info->type, name, QString(), QString(), QString(), info->dbName, QString(), QString());
    // The tree is refilled to show the new connection, which is then selected and scrolled into
    // view.
    FillConnectionTree(m_panel->connectionTree);
    SelectConnectionNode(m_panel->connectionTree, info->type, name);
    if (QTreeWidgetItem* node = m_panel->connectionTree->currentItem())
        m_panel->connectionTree->scrollToItem(node);
    return true;
}
