#pragma once
// "Explain" and "Explain Analyze": the plan of the editor's selection, else of the statement
// under the cursor, asked on the active result window's session and shown in a plan window.
// Enabled where the window's database has a plan request (SQLite, PostgreSQL, MariaDB; Analyze
// on the last two). Analyze runs the statement: a statement that changes data is rolled back
// afterwards, and a protected connection asks first.
#include "plan/QueryPlan.h"

#include <QObject>
#include <functional>

class QAction;
class QsciScintilla;
class ResultWindow;

class ExplainCommands : public QObject {
    Q_OBJECT
public:
    ExplainCommands(QsciScintilla* editor, std::function<ResultWindow*()> activeWindow, QObject* parent);

    QAction* explainItem;
    QAction* analyzeItem;

    // Shows the plan (a plan window; tests look at it).
    std::function<void(const QueryPlan& plan, const QString& statement, const QString& connectionName, bool analysed)> showPlan;

    void explain(bool analyze);
    // Enables the items for the active window's database.
    void update();
    void retranslate();

signals:
    void finished();

private:
    QsciScintilla* m_editor;
    std::function<ResultWindow*()> m_activeWindow;
};
