#pragma once
// ResultWindow: one result tab. It presents its controller (the session, the
// statement, the rows, the writes of edited records): the result in an editable grid (object name
// "DBGridEh1") or the field structure in a read-only grid ("DBGridEh2"), and feeds the main
// window's status bar, output pane and field list while its tab is active.
#include "config/ConnectionSettings.h"
#include "db/FieldStructure.h"
#include "db/SchemaObjects.h"
#include "workspace/ResultController.h"
#include "workspace/WorkspaceParts.h"

#include <QWidget>
#include <functional>

class FrozenTableView;
class QAction;
class QIcon;
class QLabel;
class QMenu;
class QTableView;
class ResultModel;
class KeyFollowing;

// Whether `sql` may run on the named connection: a protected one asks first (AskConfirm) about
// its statements of the protected kinds; declined, none of it runs.
// The mark on a window's tab while a transaction is open on its session.
[[nodiscard]] QIcon TransactionMark();

[[nodiscard]] bool ProtectionAllows(const QString& connectionName, const ConnectionProfile& profile, const QString& sql);

class ResultWindow : public QWidget {
    Q_OBJECT
public:
    ResultWindow(const WorkspaceParts& parts, QWidget* parent = nullptr);
    ~ResultWindow() override;

    // The editor text that belongs to the window, and the saved connection it runs on.
    [[nodiscard]] const QString& editorSql() const { return m_editorSql; }
    void setEditorSql(const QString& sql) { m_editorSql = sql; }
    [[nodiscard]] const QString& databaseType() const { return m_databaseType; }
    void setDatabaseType(const QString& type) { m_databaseType = type; }
    [[nodiscard]] const QString& connectionName() const { return m_connectionName; }
    void setConnectionName(const QString& name) { m_connectionName = name; }

    [[nodiscard]] ResultController& controller() { return *m_controller; }
    [[nodiscard]] Dataset& result() { return m_controller->result(); }
    [[nodiscard]] const Dataset& result() const { return m_controller->result(); }
    [[nodiscard]] Dataset& structure() { return m_structure; }
    [[nodiscard]] FrozenTableView* grid() const { return m_grid; }
    [[nodiscard]] QTableView* structureGrid() const { return m_structureGrid; }
    [[nodiscard]] ResultModel* resultModel() const { return m_resultModel; }
    [[nodiscard]] ResultModel* structureModel() const { return m_structureModel; }
    [[nodiscard]] QMenu* contextMenu() const { return m_contextMenu; }
    [[nodiscard]] QAction* freezeItem() const { return m_freezeItem; }
    [[nodiscard]] QAction* setNullItem() const { return m_setNullItem; }
    [[nodiscard]] KeyFollowing* keyFollowing() const { return m_keys; }

    // Logs the window's session in with this string (no statement after it).
    void openConnection(const ConnectionProfile& profile);
    // Logs the session in again with this string (a login can be given up with the stop
    // command), then runs the statement as openResult does.
    void connectAndRun(const ConnectionProfile& profile, const QString& sql);
    [[nodiscard]] const ConnectionProfile& profile() const { return m_controller->profile(); }
    [[nodiscard]] const QString& connectionString() const { return m_controller->connectionString(); }
    [[nodiscard]] bool usesOdbcDriver() const { return m_controller->usesOdbcDriver(); }
    [[nodiscard]] const ConnectionSettings& connectionSettings() const { return m_controller->connectionSettings(); }
    [[nodiscard]] bool transactionOpen() const { return m_controller->transactionOpen(); }
    [[nodiscard]] QString transactionText() const { return m_controller->transactionText(); }
    // Commits or rolls back the open transaction; the database's refusal is shown. After a
    // rollback a query's result is read again, so edited records show what the database holds.
    // `reread` false leaves the result as it is (the window is about to close or connect anew).
    void endTransaction(bool commit, std::function<void(bool ended)> done = {}, bool reread = true);
    [[nodiscard]] bool manualCommit() const { return m_controller->manualCommit(); }
    // Switching to automatic with a transaction open asks first to commit or roll it back.
    void setManualCommit(bool manual);
    // Closes the result and runs this statement: its rows show as they are fetched, and the
    // output pane and status bar tell how it ended. Throws while a statement runs.
    void openResult(const QString& sql);
    // Whether `sql` may run on this window's connection: a protected one asks first about the
    // statements of the protected kinds.
    [[nodiscard]] bool protectionAllows(const QString& sql) const;
    [[nodiscard]] bool isBusy() const { return m_controller->isBusy(); }
    void requireIdle() const { m_controller->requireIdle(); }
    // Cancels the running statement; the rows fetched so far stay, marked incomplete.
    void stopStatement() { m_controller->stop(); }
    void afterStatement(const QString& key, const QString& what, std::function<void()> action)
    {
        m_controller->afterStatement(key, what, std::move(action));
    }
    // Blocks until the running statement has ended and its rows are in (tests, shutdown).
    void waitForStatement() { m_controller->waitForStatement(); }
    // Blocks until the session's worker has nothing left to do (tests).
    void waitForIdle() { m_controller->waitForIdle(); }
    [[nodiscard]] const QString& commandText() const { return m_controller->commandText(); }
    [[nodiscard]] bool returnedRows() const { return m_controller->returnedRows(); }

    void showResultStatus();
    // Fills the structure view for a listed object (read on the session's worker).
    void loadFieldStructure(const SchemaObject& object);
    void loadStructureFromSystemTables(const QString& objectName);
    void setStructureTitles(const QStringList& titles);
    // The window's own texts in the interface language.
    void retranslate();
    void prepareContextMenu();
    void toggleFrozenColumns();
    void gridCellClicked();
    // Appends a record in insert state and makes it current (the Insert key, the command).
    void insertRecord();
    // Between the data and the field structure.
    void switchView();
    [[nodiscard]] bool showsData() const;

signals:
    void busyChanged(bool busy);
    // A statement ended; `failed` when the database refused it.
    void statementEnded(bool failed);
    // A transaction opened or ended on the window's session.
    void transactionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commandExecuted(const QString& text);
    void currentChanged(int previousRow);
    // The record count and the current cell's value in the status bar, after the event loop's
    // current turn (changes come in bursts).
    void scheduleRecordStatus();
    // Widens the columns the user has not sized to the values of the rows in view (up to the
    // usual cap), after the event loop's current turn.
    void scheduleColumnGrowth();
    void growColumnsToRowsInView();
    void sizeStructureColumns();
    void sizeColumns();
    void showBand();
    void showState();
    void showStructure(const StructureRows& rows);
    void resultReplaced();
    void firstRowsArrived();
    [[nodiscard]] bool isShown() const;
    // Whether the tab may close now: a write on its way is waited for, or given up.
    [[nodiscard]] bool mayClose();

    ResultController* m_controller;
    FrozenTableView* m_grid;
    QTableView* m_structureGrid;
    ResultModel* m_resultModel;
    ResultModel* m_structureModel;
    QMenu* m_contextMenu;
    QAction *m_cutItem, *m_copyItem, *m_deleteItem, *m_pasteItem, *m_selectAllItem, *m_separatorAfterSelect,
        *m_saveItem, *m_separatorBeforeFilters, *m_filterMenuItem, *m_cancelFilterItem, *m_separatorBeforeView,
        *m_switchViewItem, *m_separatorAfterFieldName, *m_copyFieldNameItem, *m_freezeItem, *m_setNullItem = nullptr;
    QAction* m_insertItem = nullptr;
    KeyFollowing* m_keys = nullptr;
    bool m_recordStatusPending = false;
    Dataset m_structure;
    QString m_editorSql;
    QString m_databaseType;
    QString m_connectionName;

    WorkspaceParts m_parts;
    QLabel* m_band = nullptr;   // the connection's colour and label, when it has them
    ConnectionSettings m_bandSettings;   // of the connection the band names
    bool m_columnsSized = false;
    // Columns the user sized (or whose widths were remembered for the statement): they keep their
    // width; the others grow to the widest value shown.
    QSet<int> m_userSizedColumns;
    bool m_growPending = false;
    bool m_releaseAfterPaint = false;   // the fetch waits for the paint of its first rows
    bool m_statusPending = false;
    bool m_sizingColumns = false;   // the window sizes its columns itself (not the user)
    bool m_closeWhenSaved = false;
};
