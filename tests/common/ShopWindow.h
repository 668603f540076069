#pragma once
// A main window over a throw-away SQLite database "shop" (saved as a Custom Connect
// connection), with message boxes recorded; the tables are made by the statements given.
#include "common/TestSupport.h"

#include <QStringList>
#include <memory>

class ResultWindow;
class MainWindow;

// Waits until every result window of the main window has ended its statement and shows its rows.
void WaitForStatements(const MainWindow& window);

class ShopWindow {
public:
    explicit ShopWindow(const QStringList& setupStatements);
    ~ShopWindow();

    TempWorkFolder folder;
    PromptRecorder prompts;
    QString connectionString;   // of the SQLite file
    std::unique_ptr<MainWindow> window;

    // Lists the objects of "shop" in the explorer.
    void listObjects();
    // Clicks `object` in the object list (which has the focus then).
    void clickObject(const QString& object);
    // Lists the objects, then clicks `object`.
    void openObject(const QString& object);
    [[nodiscard]] ResultWindow* activeFrame() const;
};
