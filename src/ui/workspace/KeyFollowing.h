#pragma once
// Following foreign keys from a result window's grid: "Go to referenced row" on a cell of a
// foreign-key field opens the row it refers to in a new result window; "Show referencing rows"
// lists, per table with a key to the current row's table, how many rows refer to the row and
// opens them. The catalogue is read and the rows counted on the window's own session.
#include "diagram/ForeignKeyRows.h"

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class ResultWindow;

class KeyFollowing : public QObject {
    Q_OBJECT
public:
    KeyFollowing(ResultWindow* window, QMenu* menu);

    QAction* goToReferencedItem;
    QAction* showReferencingItem;

    // Opens the statement in a new result window on the same connection (set by the workspace).
    std::function<void(const QString& sql, const SchemaObject& table)> openRows;
    // Says why nothing opens (a message box; tests record it).
    std::function<void(const QString& message)> tell;
    // Lets the user pick one of the referencing keys: its index, or -1 (a dialog; tests answer).
    std::function<int(const QList<ReferencingRows>& keys)> chooseReferencing;

    void goToReferencedRow();
    void showReferencingRows();
    // Shows the items for a grid of rows from a table, hides them otherwise.
    void prepare(bool showsData);
    void retranslate();

signals:
    // The work on the session ended (it opened rows, or told why not).
    void finished();

private:
    // The current cell's base table, or nothing when the cell is not read from a table.
    [[nodiscard]] bool currentCell(SchemaObject& table, QString& column, QList<KeyCell>& row) const;
    // The same; when there is none, says so and ends.
    bool currentCellOrSay(SchemaObject& table, QString& column, QList<KeyCell>& row);

    ResultWindow* m_window;
};
