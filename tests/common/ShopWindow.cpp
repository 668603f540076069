/*
 * Builds a main window over a fresh SQLite file that the given statements fill, and drives its
 * explorer. listObjects selects the saved "shop" connection and waits for the listing, clickObject
 * opens one listed object and waits for every result window, and openObject runs the two in turn.
 * The initializer of connectionString reads folder, so folder must stay declared before it.
 */
#include "common/ShopWindow.h"

#include "main/MainWindow.h"
#include "config/SavedConnections.h"

#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "workspace/ResultWindow.h"
#include "workspace/Workspace.h"

#include <QListWidget>
#include <QTreeWidget>

ShopWindow::ShopWindow(const QStringList& setupStatements)
    : connectionString(NewSqliteFile(folder.dataHome() + "/shop.db"))
{
    // The statements run through their own session before the connection is saved and the window
    // exists, so the explorer lists the finished tables.
    TestSession c;
    c.open(connectionString);
    for (const QString& sql : setupStatements)
        c.execute(sql);
    AddConnection("Custom Connect", "shop", "", "", "", connectionString, "", "");
    window = std::make_unique<MainWindow>();
    window->show();
}

ShopWindow::~ShopWindow()
{
    // The window closes inside the body, while prompts and folder are still alive.
    window.reset();
}

void ShopWindow::listObjects()
{
    SelectConnectionNode(window->panels().explorer->connectionTree, "Custom Connect", "shop");
    window->explorer().listSelectedConnection();
    window->explorer().waitForListing();
}

void ShopWindow::openObject(const QString& object)
{
    listObjects();
    clickObject(object);
}

void ShopWindow::clickObject(const QString& object)
{
    QListWidget* list = window->panels().explorer->objectList;
    // With no match, findItems gives an empty list, value(0) yields null, and no item becomes
    // current.
    list->setCurrentItem(list->findItems(object, Qt::MatchExactly).value(0));
    list->setFocus();
    window->explorer().openSelectedObject();
    WaitForStatements(*window);
}

void WaitForStatements(const MainWindow& window)
{
    for (ResultWindow* frame : window.workspace().resultWindows())
        frame->waitForIdle();
}

ResultWindow* ShopWindow::activeFrame() const
{
    return qobject_cast<ResultWindow*>(window->activeResultWindow());
}
