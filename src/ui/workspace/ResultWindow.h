#pragma once
// ResultWindow (form TDataFrame): one result tab. It owns its session (on a worker of its own),
// its result and the field-structure query, shows the result in an editable grid (object name
// "DBGridEh1") or the structure in a read-only grid ("DBGridEh2"), and feeds the main window
// while its tab is active.
#include "db/FieldStructure.h"
#include "execution/BackgroundStatement.h"
#include "dataset/Dataset.h"
#include "db/SchemaObjects.h"
#include "workspace/WorkspaceParts.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class FrozenTableView;
class SessionWorker;
class WorkerRowWriter;
class QAction;
class QMenu;
class QTableView;
class ResultModel;

class ResultWindow : public QWidget {
    Q_OBJECT
public:
    ResultWindow(const WorkspaceParts& parts, QWidget* parent = nullptr);
    ~ResultWindow() override;

    QString EditorSql;
    QString DBaseType;
    QString ConnectionName;

    Dataset result;
    Dataset structure;
    FrozenTableView* grid;
    QTableView* structureGrid;
    ResultModel* resultModel;
    ResultModel* structureModel;
    QMenu* contextMenu;
    QAction *cutItem, *copyItem, *deleteItem, *pasteItem, *selectAllItem, *separatorAfterSelect, *saveItem, *separatorBeforeFilters, *filterMenuItem, *cancelFilterItem, *separatorBeforeView, *switchViewItem, *separatorAfterFieldName, *copyFieldNameItem, *freezeItem, *setNullItem = nullptr;

    // Logs the window's session in with this string on its worker, without a statement after it
    // (the status bar tells how it went).
    void openConnection(const QString& connectionString);
    // Logs the window's session in again with this string on its worker (the login can be given
    // up with the stop command), then runs the statement as openResult does. A failed login is
    // shown with the reason.
    void connectAndRun(const QString& connectionString, const QString& sql);
    [[nodiscard]] const QString& connectionString() const { return m_connectionString; }
    // Closes the result and runs this statement on a worker thread: its rows show as they are
    // fetched, and the output pane and status bar tell how it ended (completed, failed with the
    // database's message, cancelled). A statement without a result set is reported with its
    // affected-row count. Throws when the window is still busy with another statement.
    void openResult(const QString& sql);
    // A statement runs (or its rows are still being fetched) in this window.
    [[nodiscard]] bool isBusy() const;
    // Throws, saying so, while a statement runs.
    void requireIdle() const;
    // Cancels the running statement; the rows fetched so far stay, marked incomplete.
    void stopStatement();
    // Runs `action` now, or, while a statement runs, when it has ended (the status bar says it
    // waits). A later action with the same key replaces a waiting one.
    void afterStatement(const QString& key, const QString& what, std::function<void()> action);
    // The worker thread of the statement is still running (it may have ended while its last
    // rows wait to be taken).
    [[nodiscard]] bool workerRunning() const { return m_run->isRunning(); }
    // Blocks until the running statement has ended and its rows are in (tests, shutdown).
    void waitForStatement();
    // Blocks until the session's worker has nothing left to do (tests).
    void waitForIdle();
    [[nodiscard]] const QString& commandText() const { return m_sql; }
    // True when the window's statement returned rows (and so may be run again to refresh them).
    [[nodiscard]] bool returnedRows() const { return result.isOpen(); }

    void ShowResultStatus();
    // Fills the structure view for a listed object: from SQL Server's system tables there (a
    // statement, logged like any other), from the driver's catalogue elsewhere.
    void LoadFieldStructure(const SchemaObject& object);
    void loadStructureFromSystemTables(const QString& objectName);
    void showStructure(const StructureRows& rows);
    void setStructureTitles(const QStringList& titles);
    // The window's own texts in the interface language.
    void retranslate();
    void prepareContextMenu();
    void toggleFrozenColumns();
    void gridCellClicked();
    // QhViewBut: between the data and the field structure.
    void switchView();
    [[nodiscard]] bool showsData() const;

signals:
    void busyChanged(bool busy);
    // A statement ended; `failed` when the database refused it.
    void statementEnded(bool failed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beforeResultOpen();
    void afterResultClose();
    void commandExecuted(const QString& text);
    void currentChanged(int previousRow);
    void sizeStructureColumns();
    void sizeColumns();
    void takeDelivery();
    void showFetchProgress();
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] QString phaseText() const;
    void showState();
    [[nodiscard]] bool isShown() const;

    struct Deferred {
        QString key;
        std::function<void()> action;
    };
    void startStatement(const QString& sql);
    void loginEnded(const QString& error);
    void endRun(bool failed);

    QString m_sqlAfterLogin;
    enum class Phase { Idle, Connecting, GaveUp, Running, Stopping, Fetching, Ended };
    Phase m_phase = Phase::Idle;
    BackgroundStatement::Outcome m_outcome = BackgroundStatement::Outcome::Completed;
    qint64 m_milliseconds = 0;
    QString m_waitingFor;
    bool m_running = false;   // from the start of a statement until its end was taken
    std::vector<StatementCount> m_statements;
    QString m_engineName;   // of the statement running or last run
    bool m_columnsSized = false;
    bool m_releaseAfterPaint = false;   // the fetch waits for the paint of its first rows
    QElapsedTimer m_progressShown;
    QTimer m_poll;   // takes rows announced together with later ones
    QList<Deferred> m_deferred;

    WorkspaceParts m_parts;
    SessionWorker* m_worker;
    std::unique_ptr<WorkerRowWriter> m_writer;
    BackgroundStatement* m_run;
    QString m_connectionString;
    QString m_sql;
    bool m_statusPending = false;
    bool m_sizingColumns = false;   // the window sizes its columns itself (not the user)
};
