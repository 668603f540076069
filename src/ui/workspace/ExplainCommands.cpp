/*
 * Holds the Explain and Explain Analyze actions, bound to Ctrl+E and Ctrl+Shift+E in the editor.
 * update enables them from the database kind of the active result window. explain takes the
 * selection, or else the statement at the cursor, and checks the kind and, for Analyze, the
 * window's protection. It then runs ExplainOn through the window's controller and passes the plan
 * to showPlan or shows the error. finished is emitted whether or not a plan was requested.
 */
#include "workspace/ExplainCommands.h"

#include "base/AppError.h"
#include "db/Session.h"
#include "db/ConnectionProfile.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/EditorText.h"
#include "workspace/ResultController.h"
#include "workspace/ResultWindow.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <memory>

namespace {
DatabaseKind KindOf(const ResultWindow* frame)
{
    // A window with no connection string counts as Other, the same as no window at all.
    return frame && !frame->connectionString().isEmpty() ? frame->profile().kind() : DatabaseKind::Other;
}
}   // namespace

ExplainCommands::ExplainCommands(QsciScintilla* editor, std::function<ResultWindow*()> activeWindow, QObject* parent)
    : QObject(parent), explainItem(new QAction(this)), analyzeItem(new QAction(this)), m_editor(editor),
      m_activeWindow(std::move(activeWindow))
{
    explainItem->setObjectName(QStringLiteral("ExplainItem"));
    explainItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    analyzeItem->setObjectName(QStringLiteral("ExplainAnalyzeItem"));
    analyzeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    for (QAction* a : {explainItem, analyzeItem}) {
        // The shortcuts act while the editor or any child of it has focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        editor->addAction(a);
    }
    connect(explainItem, &QAction::triggered, this, [this] { RunGuarded([this] { explain(false); }); });
    connect(analyzeItem, &QAction::triggered, this, [this] { RunGuarded([this] { explain(true); }); });
    retranslate();
    update();
}

void ExplainCommands::retranslate()
{
    explainItem->setText(OwnText("Explain", "执行计划"));
    analyzeItem->setText(OwnText("Explain Analyze (runs the statement)", "分析执行计划（会执行语句）"));
}

void ExplainCommands::update()
{
    // Reads the window active at call time, and the enabled states last until the next call.
    const DatabaseKind kind = KindOf(m_activeWindow());
    explainItem->setEnabled(CanExplain(kind));
    analyzeItem->setEnabled(CanAnalyze(kind));
}

void ExplainCommands::explain(bool analyze)
{
    ResultWindow* frame = m_activeWindow();
    const DatabaseKind kind = KindOf(frame);
    if (!frame || !CanExplain(kind) || (analyze && !CanAnalyze(kind))) {
        ShowInfo(OwnText("Explain needs a result window on SQLite, PostgreSQL or MariaDB (Analyze: PostgreSQL or MariaDB).",
                         "执行计划需要一个连接 SQLite、PostgreSQL 或 MariaDB 的结果窗口（分析：PostgreSQL 或 MariaDB）。"));
        emit finished();
        return;
    }
    QString statement = SelectedText(m_editor);
    if (statement.trimmed().isEmpty()) {
        int line = 0, index = 0;
        m_editor->getCursorPosition(&line, &index);
        // Scintilla positions are UTF-8 byte offsets. Decoding the bytes before the cursor gives
        // the QString offset that StatementAt takes, and a negative position falls back to 0.
        statement = StatementAt(m_editor->text(), m_editor->positionFromLineIndex(line, index) >= 0
                                                      ? int(QString::fromUtf8(m_editor->bytes(0, m_editor->positionFromLineIndex(line, index))).size())
                                                      : 0,
                                frame->profile().dialect());
    }
    statement = statement.trimmed();
    // Every trailing semicolon is removed, so "SELECT 1;;" becomes "SELECT 1".
    while (statement.endsWith(u';'))
        statement.chop(1);
    if (statement.isEmpty()) {
        ShowInfo(OwnText("There is no statement to explain.", "没有可分析的语句。"));
        emit finished();
        return;
    }
    // Only Analyze runs the statement, so only Analyze consults the window's protection.
    if (analyze && !frame->protectionAllows(statement)) {
        emit finished();
        return;
    }
    frame->requireIdle();
    auto plan = std::make_shared<QueryPlan>();
    auto problem = std::make_shared<QString>();
    // Copied now so that the completion callback needs nothing from frame.
    const QString connectionName = frame->connectionName();
    frame->controller().runOnSession(
        [plan, problem, statement, analyze](Session* session) {
            if (!session) {
                *problem = OwnText("The window has no connection.", "窗口没有连接。");
                return;
            }
            try {
                *plan = ExplainOn(*session, statement, analyze);
            } catch (const AppError& e) {
                *problem = e.message();
            }
        },
        [this, plan, problem, statement, connectionName, analyze] {
            // An error takes precedence over the plan. Without a showPlan nothing is shown, but
            // finished is still emitted.
            if (!problem->isEmpty())
                ShowWarning(*problem);
            else if (showPlan)
                showPlan(*plan, statement, connectionName, analyze);
            emit finished();
        });
}
