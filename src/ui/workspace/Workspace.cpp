/*
 * Runs the result tabs of the tab site. It creates each tab's ResultWindow, follows which tab is
 * active, and sends editor and explorer runs to the right window and connection. It also keeps the
 * Stop, Manual Commit, Commit and Roll Back actions, the editor's target label, the window title,
 * the address box and the tree's transaction marks in step with the active window. The visibility
 * handlers set m_active and call activateTab, except while m_creating is set during a tab's
 * creation. m_counter is shared by reference with the owner and numbers new tabs.
 */
#include "workspace/Workspace.h"

#include "common/ConnectionMarks.h"

#include "explorer/ExplorerCommands.h"

#include "base/AppError.h"
#include "lang/ErrorHandler.h"
#include "explorer/ConnectionTree.h"
#include "explorer/ExplorerPanel.h"
#include "db/ConnectionProfile.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/KeyFollowing.h"
#include "workspace/ResultWindow.h"
#include "workspace/EditorText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPen>
#include <QPolygonF>
#include <QPainter>
#include <Qsci/qsciscintilla.h>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyle>
#include <QToolBar>
#include <QDockWidget>
#include <QTabBar>
#include <QListWidget>
#include <QMainWindow>
#include <QTreeWidget>

namespace {
// Counts the ancestor itself as within it; a null widget is within nothing.
bool Within(const QWidget* ancestor, const QWidget* w)
{
    return w && (w == ancestor || ancestor->isAncestorOf(w));
}

// Connects the window and runs the statement; without a connection to gather, says how to
// choose one.
void ConnectAndRun(ResultWindow* frame, const ConnectionProfile& profile, const QString& sql)
{
    // A profile that failed to resolve reports its own problem before the generic no-connection
    // message.
    if (!profile.resolved && !profile.problem.isEmpty())
        throw AppError(profile.problem);
    if (IsBlank(profile.connectionString))
        throw AppError(OwnText("No connection to run this on. Select a saved connection (or one of its objects) in "
                               "the database explorer, then run the statement again.",
                               "没有可用的连接。请先在数据库资源管理器中选中一个连接（或它的对象），再执行语句。"));
    frame->connectAndRun(profile, sql);
}
}   // namespace

Workspace::Workspace(QMainWindow* window, QMainWindow* tabSite, ExplorerPanel* explorer, const WorkspaceParts& parts,
                     int& windowCounter, QObject* parent)
    : QObject(parent), m_window(window), m_site(tabSite), m_explorer(explorer), m_parts(parts), m_counter(windowCounter)
{
    // Tabs that already exist in the site are watched like the ones openWith creates later.
    for (QDockWidget* d : tabSite->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        watchTab(d);
    connect(explorer->connectionTree, &QTreeWidget::itemSelectionChanged, this, [this] { updateEditorTarget(); });
    connect(explorer->objectList, &QListWidget::itemSelectionChanged, this, [this] { updateEditorTarget(); });
    connect(parts.editor, &QsciScintilla::textChanged, this, [this] { editorTextChanged(); });

    m_stop = new QAction(window->style()->standardIcon(QStyle::SP_BrowserStop), QString(), this);
    m_stop->setObjectName(QStringLiteral("StopStatementBut"));
    m_stop->setEnabled(false);
    // Stop acts only on the active window, never on other busy tabs.
    connect(m_stop, &QAction::triggered, this, [this] {
        if (ResultWindow* frame = activeResultWindow())
            frame->stopStatement();
    });
    m_commit = new QAction(this);
    m_commit->setObjectName(QStringLiteral("CommitTransactionBut"));
    m_commit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    m_rollback = new QAction(window->style()->standardIcon(QStyle::SP_DialogCancelButton), QString(), this);
    m_rollback->setObjectName(QStringLiteral("RollbackTransactionBut"));
    m_rollback->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    for (QAction* a : {m_commit, m_rollback}) {
        a->setEnabled(false);
        // Each lambda captures whether it belongs to Commit. The state is checked again when
        // triggered, because the active window may have started a statement since the actions were
        // last enabled.
        connect(a, &QAction::triggered, this, [this, commit = a == m_commit] {
            RunGuarded([this, commit] {
                if (ResultWindow* frame = activeResultWindow(); frame && frame->transactionOpen() && !frame->isBusy())
                    frame->endTransaction(commit);
            });
        });
    }
    m_manual = new QAction(this);
    m_manual->setObjectName(QStringLiteral("ManualCommitBut"));
    m_manual->setCheckable(true);
    m_manual->setEnabled(false);
    // After the switch, updateStopAction sets the check mark from the window's real mode. If the
    // user declines to end an open transaction, the window stays manual and the box is ticked
    // again.
    connect(m_manual, &QAction::triggered, this, [this](bool manual) {
        RunGuarded([this, manual] {
            if (ResultWindow* frame = activeResultWindow(); frame && !frame->isBusy())
                frame->setManualCommit(manual);
            updateStopAction();
        });
    });
    if (auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar"))) {
        bar->addAction(m_stop);
        bar->addAction(m_manual);
        bar->addAction(m_commit);
        bar->addAction(m_rollback);
    }
    // The transaction's commands in the edit menu too.
    if (auto* edit = window->findChild<QMenu*>(QStringLiteral("EditButMenu"))) {
        edit->addSeparator();
        edit->addActions({m_manual, m_commit, m_rollback});
    }
    // Added to the main window as well, so Ctrl+Alt+C and Ctrl+Alt+R work wherever the focus is,
    // even if the tool bar or menu is not found.
    window->addAction(m_commit);
    window->addAction(m_rollback);
    retranslateStop();
    parts.editor->installEventFilter(this);
}

void Workspace::retranslateStop()
{
    m_stop->setText(OwnText("Stop", "停止"));
    m_stop->setToolTip(OwnText("Stop the running statement (Esc)", "停止正在执行的语句（Esc）"));
    m_stop->setStatusTip(m_stop->toolTip());
    m_manual->setText(OwnText("Manual Commit", "手动提交"));
    m_manual->setToolTip(OwnText("Manual commit for the active window: its statements and edits stay in a transaction "
                                 "until Commit or Roll Back",
                                 "当前窗口手动提交：其语句和修改保留在事务中，直到提交或回滚"));
    m_manual->setStatusTip(m_manual->toolTip());
    m_commit->setText(OwnText("Commit", "提交"));
    m_commit->setToolTip(OwnText("Commit the active window's transaction (Ctrl+Alt+C)", "提交当前窗口的事务（Ctrl+Alt+C）"));
    m_commit->setStatusTip(m_commit->toolTip());
    m_rollback->setText(OwnText("Roll Back", "回滚"));
    m_rollback->setToolTip(OwnText("Roll back the active window's transaction (Ctrl+Alt+R)", "回滚当前窗口的事务（Ctrl+Alt+R）"));
    m_rollback->setStatusTip(m_rollback->toolTip());
}

namespace {
// The Commit button: amber while the active window holds a transaction open, grey otherwise.
QIcon CommitIcon(bool pending)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pending ? QColor(0xc0, 0x70, 0x00) : QColor(0x90, 0x90, 0x90), 2.5));
    painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return QIcon(p);
}

// A box, ticked while the active window is in manual commit mode: the tool bar's style does not
// show a checked action plainly.
QIcon ManualCommitIcon(bool manual)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    if (manual) {
        painter.setPen(QPen(QColor(0xc0, 0x70, 0x00), 2.5));
        painter.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12.5, 4.5)}));
    }
    return QIcon(p);
}
}   // namespace

void Workspace::updateStopAction()
{
    const ResultWindow* frame = activeResultWindow();
    m_stop->setEnabled(frame && frame->isBusy());
    // Commit and Roll Back need an open transaction on an idle window. A window that is still
    // running a statement inside its transaction leaves both disabled until the statement ends.
    const bool pending = frame && frame->transactionOpen() && !frame->isBusy();
    m_commit->setEnabled(pending);
    m_rollback->setEnabled(pending);
    m_manual->setEnabled(frame && !frame->isBusy());
    m_manual->setChecked(frame && frame->manualCommit());
    m_manual->setIcon(ManualCommitIcon(m_manual->isChecked()));
    m_commit->setIcon(CommitIcon(pending));
    updateEditorTarget();
    markTransactionsInTree();
}

void Workspace::updateEditorTarget()
{
    QLabel* label = m_parts.editorTarget;
    if (!label)
        return;
    // The same choice as a run from the editor makes (gather): the active window's connection,
    // else the selected object's, else the selected connection.
    QString name;
    ConnectionSettings settings;
    bool chosen = false;
    if (const ResultWindow* frame = activeResultWindow(); frame && !frame->connectionString().isEmpty()) {
        // A window without a saved connection name is labelled by its database type.
        name = frame->connectionName().isEmpty() ? frame->databaseType() : frame->connectionName();
        settings = frame->connectionSettings();
        chosen = true;
    } else {
        SavedConnectionPtr info;
        // The current object counts only while it is also selected, the same test gather applies.
        if (const QListWidgetItem* item = m_explorer->objectList->currentItem(); item && item->isSelected())
            info = item->data(Qt::UserRole).value<SavedConnectionPtr>();
        if (!info)
            if (const QTreeWidgetItem* node = SelectedConnectionNode(m_explorer->connectionTree))
                info = ConnectionOf(node);
        if (info) {
            name = info->name;
            settings = info->settings;
            chosen = true;
        }
    }
    const QString text = chosen ? OwnText("Statements run on: %1", "语句执行于：%1").arg(ConnectionMarkText(name, settings))
                                : OwnText("Statements run on: no connection chosen", "语句执行于：未选择连接");
    ShowConnectionMark(label, text, settings, false);
    // The window title names a marked connection too (label, read-only, protected).
    const QString caption = QGuiApplication::applicationDisplayName();
    const QString marked = ConnectionMarkText(name, settings);
    // The title names the connection only when ConnectionMarkText adds something to the bare name;
    // an unmarked connection leaves just the application name.
    m_window->setWindowTitle(chosen && marked != name ? QStringLiteral("%1 \u2014 %2").arg(marked, caption) : caption);
}

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the editor stops the active window's statement, unless it closes a completion list.
    if (watched == m_parts.editor && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_parts.editor->isListActive()) {
        if (ResultWindow* frame = activeResultWindow(); frame && frame->isBusy()) {
            frame->stopStatement();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Workspace::markTransactionsInTree() const
{
    // Per saved connection, the windows that hold a transaction open on it.
    QHash<QPair<QString, QString>, QStringList> open;
    // Keyed by database type and connection name; each value lists the object names of the tabs
    // with open transactions.
    for (ResultWindow* frame : resultWindows())
        if (frame->transactionOpen() && frame->parentWidget())
            open[{frame->databaseType(), frame->connectionName()}] << frame->parentWidget()->objectName();
    MarkOpenTransactions(m_explorer->connectionTree, open);
}

QStringList Workspace::windowsWithOpenTransactions() const
{
    QStringList lines;
    for (ResultWindow* frame : resultWindows())
        if (frame->transactionOpen() && frame->parentWidget())
            lines << QStringLiteral("%1 (%2): %3")
                         .arg(frame->parentWidget()->objectName(),
                              frame->connectionName().isEmpty() ? frame->databaseType() : frame->connectionName(),
                              frame->transactionText());
    return lines;
}

void Workspace::endAllTransactions(bool commit, std::function<void(bool allEnded)> done)
{
    QList<ResultWindow*> pending;
    for (ResultWindow* frame : resultWindows())
        if (frame->transactionOpen())
            pending << frame;
    if (pending.isEmpty()) {
        done(true);
        return;
    }
    // Callbacks may arrive in any order, so a shared countdown and a shared flag gather them. With
    // three windows where one refuses, the count goes 3, 2, 1, 0 and done gets false exactly once.
    // `reread` false leaves results unread again.
    auto left = std::make_shared<int>(int(pending.size()));
    auto allEnded = std::make_shared<bool>(true);
    for (ResultWindow* frame : pending)
        frame->endTransaction(
            commit,
            [left, allEnded, done](bool ended) {
                *allEnded = *allEnded && ended;
                if (--*left == 0)
                    done(*allEnded);
            },
            false);
}

void Workspace::watchWindow(ResultWindow* frame, QDockWidget* tab)
{
    connect(frame, &ResultWindow::busyChanged, this, [this] { updateStopAction(); });
    // Key following from a result opens the rows in a new tab on the same connection as that
    // window.
    frame->keyFollowing()->openRows = [this, frame](const QString& sql, const SchemaObject& object) {
        openFromResultWindow(frame, sql, object);
    };
    connect(frame, &ResultWindow::transactionChanged, this, [this] { updateStopAction(); });
    // Closing a window stops what it runs.
    tab->installEventFilter(frame);
}

void Workspace::watchTab(QDockWidget* tab)
{
    // While openWith builds a tab, the handler is skipped and openWith activates the tab itself.
    // If the active tab hides, it is still passed to activateTab; activeResultWindow then returns
    // null for the hidden tab, so the actions go disabled.
    connect(tab, &QDockWidget::visibilityChanged, this, [this, tab](bool visible) {
        if (m_creating)
            return;
        if (visible) {
            m_active = tab;
            activateTab(tab);
        } else if (m_active == tab) {
            activateTab(tab);
        }
    });
}

ResultWindow* Workspace::activeResultWindow() const
{
    if (!m_active || !m_active->isVisible())
        return nullptr;
    QWidget* child = m_active->widget();
    // Only a widget whose object name is DataFrame, in any letter case, counts as the result
    // window.
    if (!child || child->objectName().compare(QLatin1String("DataFrame"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return qobject_cast<ResultWindow*>(child);
}

QList<ResultWindow*> Workspace::resultWindows() const
{
    QList<ResultWindow*> frames;
    // Includes hidden and floating tabs; only direct dock children of the tab site are searched.
    for (QDockWidget* d : m_site->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* f = qobject_cast<ResultWindow*>(d->widget()))
            frames << f;
    return frames;
}

// Chooses the connection from where the focus is. In the object list, the selected object's
// connection is used. In the active result or the editor, the active window's profile is used,
// with names taken only for a new tab. In the editor with no window, the selected object is tried,
// then the selected tree connection. With the focus anywhere else, the result stays empty.
Workspace::Gathered Workspace::gather(bool newWindow) const
{
    Gathered g;
    const QWidget* focus = m_window->focusWidget();
    QListWidget* list = m_explorer->objectList;
    const auto fromItem = [&]() -> bool {
        const QListWidgetItem* item = list->currentItem();
        if (!item || !item->isSelected())
            return false;
        const SavedConnectionPtr info = item->data(Qt::UserRole).value<SavedConnectionPtr>();
        if (!info)
            return false;
        g = {ProfileOf(*info), info->type, info->name};
        return true;
    };
    const ResultWindow* active = activeResultWindow();
    if (Within(list, focus)) {
        fromItem();
    } else if (active && Within(active, focus)) {
        // Working in the active result: its own connection.
        g.profile = active->profile();
        // For a run into the same window, type and name stay empty, so openWith keeps the window's
        // own names.
        if (newWindow) {
            g.type = active->databaseType();
            g.name = active->connectionName();
        }
    } else if (Within(m_parts.editor, focus)) {
        if (const ResultWindow* frame = activeResultWindow()) {
            g.profile = frame->profile();
            if (newWindow) {
                g.type = frame->databaseType();
                g.name = frame->connectionName();
            }
        } else if (!fromItem()) {
            if (const QTreeWidgetItem* node = SelectedConnectionNode(m_explorer->connectionTree)) {
                const SavedConnectionPtr info = ConnectionOf(node);
                g = {ProfileOf(*info), info->type, info->name};
            }
        }
    }
    return g;
}

namespace {
// The structure view's titles past the four the language tables carry (catalogue columns).
QStringList CatalogStructureTitles()
{
    return {OwnText("Nullable", "允许空"), OwnText("Key", "主键"), OwnText("Default", "默认值")};
}
}   // namespace

ConnectionProfile Workspace::editorProfile() const
{
    // Unlike gather, this does not look at the focus or the object list: the active window wins,
    // then the selected tree connection, else an empty profile.
    if (const ResultWindow* frame = activeResultWindow())
        return frame->profile();
    if (const QTreeWidgetItem* node = SelectedConnectionNode(m_explorer->connectionTree))
        if (const SavedConnectionPtr info = ConnectionOf(node))
            return ProfileOf(*info);
    return {};
}

QStringList Workspace::structureTitles() const
{
    // Texts 1052 to 1055 supply the first four titles, falling back to empty strings.
    return QStringList{GetLanguageText(QStringLiteral("1052"), QString()), GetLanguageText(QStringLiteral("1053"), QString()),
                       GetLanguageText(QStringLiteral("1054"), QString()), GetLanguageText(QStringLiteral("1055"), QString())}
           + CatalogStructureTitles();
}

void Workspace::openInResultWindow(bool newWindow, const QString& sql, const QString&, const SchemaObject& object)
{
    openWith(gather(newWindow), newWindow, sql, object);
}

void Workspace::openFromResultWindow(const ResultWindow* source, const QString& sql, const SchemaObject& object)
{
    Gathered g;
    g.profile = source->profile();
    g.type = source->databaseType();
    g.name = source->connectionName();
    openWith(g, true, sql, object);
}

void Workspace::openWith(const Gathered& g, bool newWindow, const QString& sql, const SchemaObject& object)
{
    // The active window is reused unless a new tab is asked for, and must be idle first so a
    // running statement is not replaced.
    if (ResultWindow* frame = newWindow ? nullptr : activeResultWindow()) {
        frame->requireIdle();
        // Running from the editor into the current window keeps the window's names, so its
        // address stays meaningful; a run from the object list names the new connection.
        if (!g.type.isEmpty() || !g.name.isEmpty() || !g.profile.opensLike(frame->profile())) {
            frame->setDatabaseType(g.type);
            frame->setConnectionName(g.name);
        }
        ConnectAndRun(frame, g.profile, sql);
        loadStructureAfterwards(frame, object);
        activateTab(m_active);
        return;
    }

    // The tab is named after the counter, which moves on only once the run has started below.
    auto* tab = new QDockWidget(QStringLiteral("Windows%1").arg(m_counter), m_site);
    tab->setObjectName(QStringLiteral("Windows%1").arg(m_counter));
    tab->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    tab->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* frame = new ResultWindow(m_parts, tab);
    watchWindow(frame, tab);
    frame->setDatabaseType(g.type);
    frame->setConnectionName(g.name);
    frame->setStructureTitles(structureTitles());
    tab->setWidget(frame);
    QDockWidget* neighbour = nullptr;
    // The last visible, docked tab in child order becomes the neighbour, and the new tab is
    // stacked onto it.
    for (QDockWidget* d : m_site->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (d != tab && !d->isHidden() && !d->isFloating())
            neighbour = d;
    m_site->addDockWidget(Qt::TopDockWidgetArea, tab);
    if (neighbour)
        m_site->tabifyDockWidget(neighbour, tab);
    watchTab(tab);
    // Showing and raising the tab fires visibility changes; the flag makes the watcher skip them.
    // The flag is cleared on the exception path too, before the error goes on.
    m_creating = true;
    tab->show();
    tab->raise();
    m_active = tab;
    try {
        ConnectAndRun(frame, g.profile, sql);
        loadStructureAfterwards(frame, object);
    } catch (...) {
        m_creating = false;
        throw;
    }
    m_creating = false;
    frame->setEditorSql(LinesText(m_parts.editor));
    // The number is taken back when the window's first statement fails, unless another window
    // has taken the next one meanwhile.
    const int number = m_counter++;
    connect(frame, &ResultWindow::statementEnded, this, [this, number, frame](bool failed) {
        disconnect(frame, &ResultWindow::statementEnded, this, nullptr);
        if (failed && m_counter == number + 1)
            m_counter = number;
    });
    activateTab(tab);
}

void Workspace::loadStructureAfterwards(ResultWindow* frame, const SchemaObject& object)
{
    // The structure is read on the window's connection, once its statement is done with it.
    if (!object.name.isEmpty())
        frame->afterStatement(QStringLiteral("structure"), OwnText("the field structure", "字段结构"),
                              [frame, object] { frame->loadFieldStructure(object); });
}

void Workspace::activateTab(QDockWidget* tab)
{
    if (!tab)
        return;
    auto* frame = qobject_cast<ResultWindow*>(tab->widget());
    if (!frame)
        return;
    emit activeWindowChanged(frame);
    frame->showResultStatus();
    updateStopAction();
    showStatementTips();
    m_parts.address->setEditText(QStringLiteral("dBaseURL://") + frame->databaseType() + u'/' + frame->connectionName());
    // The editor is reset only when its text differs. Otherwise switching tabs would fire
    // textChanged and lose the cursor and undo history for nothing.
    if (LinesText(m_parts.editor) != frame->editorSql()) {
        const QString sql = frame->editorSql();
        m_parts.editor->setText(sql);
    }
}

void Workspace::showStatementTips() const
{
    // The tabs keep their designed captions; each tells its statement when hovered. Tab bars of
    // docked tabs come and go with the layout, so every one of them is brought up to date.
    for (QTabBar* bar : m_site->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            for (ResultWindow* frame : resultWindows())
                if (frame->parentWidget() && frame->parentWidget()->windowTitle() == bar->tabText(i))
                    bar->setTabToolTip(i, frame->commandText());
}

void Workspace::runInCurrentWindow()
{
    const QString selected = SelectedText(m_parts.editor);
    const QString whole = WholeText(m_parts.editor);
    // A warning shows only when the selection and the whole text are both blank. Any non-empty
    // selection is run in place of the whole text.
    if (IsBlank(selected) && IsBlank(whole)) {
        ShowWarning(GetLanguageText(QStringLiteral("1050"), QStringLiteral("请输入SQL命令！")));
        return;
    }
    openInResultWindow(false, selected.isEmpty() ? whole : selected, QString());
}

void Workspace::runInNewWindow()
{
    const QString selected = SelectedText(m_parts.editor);
    openInResultWindow(true, selected.isEmpty() ? WholeText(m_parts.editor) : selected, QString());
}

void Workspace::openObjectInNewWindow()
{
    const QListWidgetItem* item = m_explorer->objectList->currentItem();
    if (!item || !item->isSelected())
        return;
    const SchemaObject object = item->data(kSchemaObjectRole).value<SchemaObject>();
    openInResultWindow(true, SelectAllStatement(object), item->text(), object);
}

void Workspace::readSqlIntoEditor()
{
    ResultWindow* frame = activeResultWindow();
    if (!frame)
        return;
    // The window's last command goes in at the top of the editor, and the new editor text becomes
    // the window's text.
    InsertAtTop(m_parts.editor, frame->commandText());
    frame->setEditorSql(LinesText(m_parts.editor));
}

void Workspace::editorTextChanged()
{
    if (ResultWindow* frame = activeResultWindow())
        frame->setEditorSql(LinesText(m_parts.editor));
}

void Workspace::relabelStructureTitles(const QStringList& titles)
{
    retranslateStop();
    for (ResultWindow* frame : resultWindows())
    {
        // Each window gets the four language titles plus the catalogue titles, the same layout
        // structureTitles builds.
        frame->setStructureTitles(titles + CatalogStructureTitles());
        frame->retranslate();
    }
}
