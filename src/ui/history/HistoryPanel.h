#pragma once
// The history panel: a search box over the whole SQL log above the history tree. While the box
// holds text, the tree gives way to the statements found (day, time, statement), newest first;
// choosing one (double-click, Enter or the context menu) hands it on through statementChosen.
// Searches run on a pool thread; only the answer to the latest text is shown.
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;
struct LogSearchResult;

class TaskWorker;

class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    // Takes `tree` (the history tree) as its first page.
    explicit HistoryPanel(QTreeWidget* tree, QWidget* parent = nullptr);

    QLineEdit* searchEdit;
    QTreeWidget* tree;
    QTreeWidget* results;
    QLabel* summary;
    QAction* loadHitItem;

    // Runs the search for the box's text now (instead of after the typing pause).
    void searchNow();
    // True while a search runs.
    [[nodiscard]] bool searching() const { return m_running > 0; }
    // Texts of the current interface language.
    void retranslate();

signals:
    void statementChosen(const QString& statement);
    void searchFinished();

private:
    void showResult(quint64 generation, const QString& needle, const LogSearchResult& result);
    void chooseCurrent();

    QStackedWidget* m_pages;
    QTimer* m_pause;
    quint64 m_generation = 0;
    int m_running = 0;
    TaskWorker* m_search;   // the searches of the SQL log, one at a time
};
