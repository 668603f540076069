#pragma once
// The query workspace: result windows in the tabs of the workspace container, the run routine
// openInResultWindow, the SQL editor's commands and how the editor's text travels with the
// result windows.
#include "db/ConnectionProfile.h"
#include "db/SchemaObjects.h"
#include "workspace/WorkspaceParts.h"

#include <QObject>
#include <QPointer>

class ExplorerPanel;
class QAction;
class QDockWidget;
class QMainWindow;
class ResultWindow;

class Workspace : public QObject {
    Q_OBJECT
public:
    Workspace(QMainWindow* window, QMainWindow* tabSite, ExplorerPanel* explorer, const WorkspaceParts& parts,
              int& windowCounter, QObject* parent);

    [[nodiscard]] ResultWindow* activeResultWindow() const;
    [[nodiscard]] QList<ResultWindow*> resultWindows() const;

    // `caption` names the window's object for the user; `object` is the listed object for the
    // field structure, without a name when the statement came from the editor.
    void openInResultWindow(bool newWindow, const QString& sql, const QString& caption = QString(),
                            const SchemaObject& object = SchemaObject());
    // Opens the statement in a new result window on the connection of `source`.
    void openFromResultWindow(const ResultWindow* source, const QString& sql, const SchemaObject& object);
    // The connection a statement of the SQL editor runs on: the active result window's, else the
    // selected connection's; empty when there is none.
    // The connection a statement typed in the editor would run on (completion reads its names).
    [[nodiscard]] ConnectionProfile editorProfile() const;
    void runInCurrentWindow();
    void runInNewWindow();
    void openObjectInNewWindow();
    void readSqlIntoEditor();
    void editorTextChanged();
    // Tab activation ("dxDockPanel4Activate") for a workspace tab.
    void activateTab(QDockWidget* tab);
    // Stops the statement of the active result window (tool bar, Esc in the editor and grid).
    [[nodiscard]] QAction* stopAction() const { return m_stop; }
    // Each window holding a transaction open: "Windows1 (shop): Transaction open: …".
    [[nodiscard]] QStringList windowsWithOpenTransactions() const;
    // Commits or rolls back the transaction of every window holding one; `done` says whether
    // all of them ended (a refusal has been shown).
    void endAllTransactions(bool commit, std::function<void(bool allEnded)> done);
    void updateStopAction();
    // The label over the editor names the connection a run from the editor would use.
    void updateEditorTarget();
    // The four field-structure titles of every open result window.
    void relabelStructureTitles(const QStringList& titles);

signals:
    // Another result window became the active one (a tab was activated).
    void activeWindowChanged(ResultWindow* frame);

private:
    struct Gathered {
        ConnectionProfile profile;
        QString type;
        QString name;
    };
    [[nodiscard]] Gathered gather(bool newWindow) const;
    void watchTab(QDockWidget* tab);
    void showStatementTips() const;
    [[nodiscard]] QStringList structureTitles() const;

    QMainWindow* m_window;
    QMainWindow* m_site;
    ExplorerPanel* m_explorer;
    WorkspaceParts m_parts;
    int& m_counter;
    QPointer<QDockWidget> m_active;
    bool m_creating = false;
    QAction* m_manual = nullptr;
    QAction* m_commit = nullptr;
    QAction* m_rollback = nullptr;
    QAction* m_stop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(ResultWindow* frame, QDockWidget* tab);
    void openWith(const Gathered& g, bool newWindow, const QString& sql, const SchemaObject& object);
    void retranslateStop();
    void markTransactionsInTree() const;
    void loadStructureAfterwards(ResultWindow* frame, const SchemaObject& object);   // a new window is being made: its activation comes at the end
};
