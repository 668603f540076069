#pragma once
// What the user's actions on the database explorer do: list a connection's objects, open an
// object, refresh, delete and edit saved connections, and the tree's context menu.
#include "config/SavedConnections.h"
#include "db/ConnectionProfile.h"
#include "db/SchemaObjects.h"

#include <QObject>
#include <functional>
#include <optional>
#include <memory>

class ExplorerPanel;
class MainStatusBar;
class QAction;
class QMenu;
class QProgressBar;

// The object of an object-list item (a SchemaObject), beside its connection in Qt::UserRole.
inline constexpr int kSchemaObjectRole = Qt::UserRole + 1;

class SessionWorker;
class QListWidgetItem;
struct ObjectItem;

class ExplorerCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> fillHistoryTree;
        // After a connection's objects were listed (its names may have changed).
        std::function<void(const ConnectionProfile& profile)> objectsListed;
        // openInResultWindow(newWindow, sql, caption, listed object for the field structure)
        std::function<void(bool, const QString&, const QString&, const SchemaObject&)> openInResultWindow;
        std::function<bool(const QString& type)> showNewConnectionWizard;
        std::function<bool(const QString& type, const SavedConnectionPtr& info)> showEditConnectionWizard;
        // Shows the settings dialog for the connection; the settings to store, or none when cancelled.
        std::function<std::optional<ConnectionSettings>(const SavedConnection& info)> askConnectionSettings;
        // Opens the import dialog on the connection, into the table when one is given.
        std::function<void(const SavedConnectionPtr& info, const std::optional<SchemaObject>& table)> importFile;
        // Opens a diagram of the connection's schema, or of the tables given.
        std::function<void(const SavedConnectionPtr& info, const QList<SchemaObject>& tables)> showDiagram;
    };

    ExplorerCommands(ExplorerPanel* panel, MainStatusBar* status, QMenu* treeMenu, QAction* editItem,
                     QAction* deleteItem, QAction* connectToItem, QObject* parent);

    Hooks hooks;

    void listSelectedConnection();
    void openSelectedObject();
    void refreshTrees();
    void deleteSelectedConnection();
    void editSelectedConnection();
    void prepareTreeMenu();
    void connectToSelected();
    // Opens an SQLite file in the object list at once, then offers to keep it as a saved
    // "Custom Connect" connection (selected in the tree when kept). A file that is not an SQLite
    // database is refused with a message. False when it was refused.
    bool openDatabaseFile(const QString& path);
    // Sets the selected saved connection to go through its ODBC driver (or not) and stores that.
    void setSelectedUsesOdbcDriver(bool use);
    // Stores the selected connection's own settings; its node and the windows opened from now on
    // follow them.
    void setSelectedSettings(const ConnectionSettings& settings);
    // Imports a file into the connection selected in the tree, or into the table selected in
    // the object list (`intoTable`); says so when nothing fitting is selected.
    void importIntoSelected(bool intoTable);
    [[nodiscard]] QAction* importFileItem() const { return m_importFile; }
    [[nodiscard]] QAction* importIntoTableItem() const { return m_importIntoTable; }
    // The tree menu's checkable "use the ODBC driver" entry ("UseOdbcDriverItem").
    [[nodiscard]] QAction* useOdbcDriverItem() const { return m_useOdbcDriver; }
    // Lists the objects of a connection into the object list (which the caller cleared).
    void listSchemaObjects(const SavedConnectionPtr& info, int kind);
    // The listing runs on a worker thread; the object list shows that it is under way.
    [[nodiscard]] bool isListing() const;
    void giveUpListing();
    // Waits for a listing under way to end (tests).
    void waitForListing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listingEnded(const SavedConnectionPtr& info);

    SessionWorker* m_listing;
    bool m_listingRunning = false;
    QString m_listingError;
    std::shared_ptr<QList<ObjectItem>> m_listed;
    SavedConnectionPtr m_listedInfo;
    QListWidgetItem* m_listingItem = nullptr;
    ExplorerPanel* m_panel;
    MainStatusBar* m_status;
    QMenu* m_treeMenu;
    QAction* m_edit;
    QAction* m_delete;
    QAction* m_connectTo;
    QAction* m_useOdbcDriver;
    QAction* m_settingsItem;
    QAction* m_importFile;        // in the tree's menu
    QAction* m_showDiagram;       // in the tree's menu
    QAction* m_showTablesDiagram; // in the object list's menu: the selected tables
    QAction* m_importIntoTable;   // in the object list's menu
    QMenu* m_objectMenu;
};
