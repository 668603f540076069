/*
 * Runs statements for one tab and shows what they return. A ResultController does the work on the
 * session's worker and reports through signals; the constructor connects those signals to methods
 * that feed a ResultModel over the result dataset in the main grid, a second read-only model over
 * structure rows, the status bar panels, the field list and the connection band. Grid edits reach
 * the controller through the model's write queue, which is built here from lambdas. Closing the
 * tab and reconnecting are held back, with a question to the user, while a transaction is open or
 * a write is on its way. Column widths come from remembered user widths or from sampled cell
 * texts, and they grow as rows scroll into view; repeated refreshes are merged through zero-delay
 * timers guarded by pending flags.
 */
#include "workspace/ResultWindow.h"

#include "common/KeyRouting.h"
#include "common/ConnectionMarks.h"
#include "common/MainCommands.h"
#include "common/MainStatusBar.h"
#include "dataset/FieldTypes.h"
#include "history/AutoLog.h"
#include "lang/ErrorHandler.h"
#include "guard/StatementClassifier.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/BlobBinding.h"
#include "workspace/ColumnWidthMemory.h"
#include "workspace/EditorText.h"
#include "workspace/FrozenTableView.h"
#include "workspace/KeyFollowing.h"
#include "workspace/ResultModel.h"
#include "workspace/TextWidths.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QPainter>
#include <QPixmap>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A column sized to its values: this much beside the text, and no wider than the cap.
constexpr int kCellPadding = 12;
// Caps both the first sizing and later growth. A column the user drags wider stays wider, because
// growth skips user-sized columns and any column already at or past the cap.
constexpr int kWidestColumn = 200;
// Follows a window's name on its tab while a transaction is open on its session.
constexpr char16_t kTransactionDot[] = u" ●";
// For 5000 rows, sizeColumns measures rows 0 to 99 plus row 4999, so 101 texts per column instead
// of 5000.
constexpr int kSampleRows = 100; // rows measured when a result first arrives

// Both grids take their row height and header height from the same font metrics. A font 17 pixels
// high gives rows and header 21 pixels each; the header is never shorter than 16. The vertical
// header is fixed, so the user cannot resize rows.
void StyleGrid(QTableView* grid)
{
    QFont font(QStringLiteral("SimSun"));
    font.setPixelSize(15);
    grid->setFont(font);
    grid->setAlternatingRowColors(true);
    QPalette p = grid->palette();
    p.setColor(QPalette::AlternateBase, QColor(255, 251, 230));   // cream
    grid->setPalette(p);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { color: #0000c8; padding: 0 4px; }"));
    grid->horizontalHeader()->setFixedHeight(std::max(16, grid->fontMetrics().height() + 4));
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setWordWrap(false);
}

}   // namespace

// The structure grid starts hidden, so showsData() is true until switchView is called.
ResultWindow::ResultWindow(const WorkspaceParts& parts, QWidget* parent)
    : QWidget(parent),
      m_controller(new ResultController(this)),
      m_grid(new FrozenTableView(this)),
      m_structureGrid(new QTableView(this)),
      m_resultModel(new ResultModel(this)),
      m_structureModel(new ResultModel(this)),
      m_contextMenu(new QMenu(this)),
      m_parts(parts)
{
    setObjectName(QStringLiteral("DataFrame"));
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_structureGrid->setObjectName(QStringLiteral("DBGridEh2"));
    StyleGrid(m_grid);
    StyleGrid(m_structureGrid);
    m_grid->setModel(m_resultModel);
    // Single-cell extended selection lets Set to NULL act on every selected cell. Editing starts
    // on a double click, the edit key or any typed key.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setTabKeyNavigation(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The structure model is read-only and its grid has no edit triggers, so neither path can
    // write to the structure rows.
    m_structureModel->setReadOnly(true);
    m_structureGrid->setModel(m_structureModel);
    m_structureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_structureGrid->horizontalHeader()->setStretchLastSection(true);
    m_structureGrid->hide();

    // The grid's writes go through the controller, to the session's worker.
    ResultController* c = m_controller;
    // The lambdas follow RecordWriteQueue's field order: post, deleteCurrent, cancel, canEdit,
    // isSaving. isSaving asks the controller's result, so the model can tell which records have a
    // write on its way.
    m_resultModel->setWriteQueue({[c] { c->post(); }, [c] { c->deleteCurrentRecord(); }, [c] { c->cancelEdit(); },
                                  [c](qint64 record, QString* why) { return c->canEdit(record, why); },
                                  [c](qint64 record) { return c->result().isSaving(record); }});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The band sits above the grid and starts hidden; showBand gives it its text.
    m_band = new QLabel(this);
    m_band->setObjectName(QStringLiteral("ConnectionBand"));
    m_band->hide();
    layout->addWidget(m_band);
    layout->addWidget(m_grid);
    layout->addWidget(m_structureGrid);

    // The result menu.
    const MainCommands& commands = *parts.commands;
    m_contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_copyFieldNameItem = AddStandIn(m_contextMenu, commands.get("FieldCopyNameBut"), "N20");
    m_separatorAfterFieldName = m_contextMenu->addSeparator();
    m_cutItem = AddStandIn(m_contextMenu, commands.get("AreaCutBut"), "N1");
    m_copyItem = AddStandIn(m_contextMenu, commands.get("AreaCopyBut"), "N2");
    m_deleteItem = AddStandIn(m_contextMenu, commands.get("AreaDelBut"), "N3");
    m_pasteItem = AddStandIn(m_contextMenu, commands.get("AreaPasteBut"), "N4");
    // NULL apart from the empty text: a command of its own (an empty text typed stays a text).
    m_setNullItem = m_contextMenu->addAction(OwnText("Set to NULL", "设为 NULL"));
    // The action is added to the grid with a widget-with-children context, so Ctrl+0 fires while
    // focus is in the grid even when the menu is closed.
    m_setNullItem->setObjectName(QStringLiteral("SetNullItem"));
    m_setNullItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_setNullItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(m_setNullItem);
    // Each selected cell is set to NULL in turn. The first refusal ends the loop, so no later cell
    // is tried. With no selection, only the current cell is used.
    connect(m_setNullItem, &QAction::triggered, this, [this] {
        for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
            if (!m_resultModel->setNull(index))
                break;
        if (m_grid->selectionModel()->selectedIndexes().isEmpty() && m_grid->currentIndex().isValid())
            m_resultModel->setNull(m_grid->currentIndex());
    });
    m_insertItem = m_contextMenu->addAction(OwnText("Insert Record", "插入记录"));
    m_insertItem->setObjectName(QStringLiteral("InsertRecordItem"));
    connect(m_insertItem, &QAction::triggered, this, [this] { RunGuarded([this] { insertRecord(); }); });
    m_selectAllItem = AddStandIn(m_contextMenu, commands.get("AreaSelBut"), "N5");
    m_separatorAfterSelect = m_contextMenu->addSeparator();
    // retranslate and prepareContextMenu switch this item's text between freeze and unfreeze,
    // depending on whether any columns are frozen.
    m_freezeItem = m_contextMenu->addAction(QStringLiteral("冻结列"));
    m_freezeItem->setObjectName(QStringLiteral("N21"));
    m_saveItem = AddStandIn(m_contextMenu, commands.get("AreaSaveToBut"), "N7");
    m_separatorBeforeFilters = m_contextMenu->addSeparator();
    // The submenu takes its title from the AutoSelectBut command, and the connection below renames
    // it whenever that command changes. The six filter entries are the shared command actions
    // themselves.
    auto* filters = new QMenu(commands.get("AutoSelectBut")->text(), m_contextMenu);
    for (const char* name : {"FilterBut1", "FilterBut2", "FilterBut3", "FilterBut4", "FilterBut5", "FilterBut6"})
        filters->addAction(commands.get(name));
    m_filterMenuItem = m_contextMenu->addMenu(filters);
    m_filterMenuItem->setObjectName(QStringLiteral("N9"));
    connect(commands.get("AutoSelectBut"), &QAction::changed, m_filterMenuItem,
            [item = m_filterMenuItem, a = commands.get("AutoSelectBut")] { item->setText(a->text()); });
    m_cancelFilterItem = AddStandIn(m_contextMenu, commands.get("CancelFilterBut"), "N16");
    m_separatorBeforeView = m_contextMenu->addSeparator();
    m_switchViewItem = AddStandIn(m_contextMenu, commands.get("QhViewBut"), "N18");
    for (auto [a, n] : {std::pair{m_separatorAfterFieldName, "N19"}, {m_separatorAfterSelect, "N6"},
                        {m_separatorBeforeFilters, "N8"}, {m_separatorBeforeView, "N17"}})
        a->setObjectName(QLatin1String(n));
    // m_keys is prepared with true for the data grid and false for the structure grid each time
    // the menu shows, and it is retranslated with the window.
    m_keys = new KeyFollowing(this, m_contextMenu);
    connect(m_contextMenu, &QMenu::aboutToShow, this, [this] { prepareContextMenu(); });
    connect(m_freezeItem, &QAction::triggered, this, [this] { toggleFrozenColumns(); });
    AttachContextMenu(m_grid, m_contextMenu);
    AttachContextMenu(m_structureGrid, m_contextMenu);

    // The grid's filter handles Esc while busy, Ctrl+Home, Ctrl+End, Ctrl+Delete and Insert; the
    // viewport's filter, installed below, watches for the first paint after the first rows arrive.
    m_grid->installEventFilter(this);
    // A result's first rows are drawn while its fetch waits (see firstRowsArrived).
    m_controller->setHoldAfterFirstRows(true);
    m_grid->viewport()->installEventFilter(this);
    // Widths the user gives the columns are remembered for the statement.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (m_sizingColumns || !result().isOpen())
            return;
        m_userSizedColumns.insert(column);
        QList<int> widths;
        for (int col = 0; col < m_resultModel->columnCount(); ++col)
            widths << m_grid->columnWidth(col);
        ColumnWidthMemory::instance().remember(commandText(), widths);
    });
    // One lambda serves inserts and removals and uses only the first changed row. If the view
    // shows rows 0 to 30 and a fetch appends from row 31, then 31 > 30 and no growth is scheduled.
    // rowAt gives -1 when the rows end above the viewport's bottom, and then any change may be
    // visible.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_resultModel, signal, this, [this](const QModelIndex&, int first) {
            scheduleRecordStatus();
            // Rows appended below the view (a fetch) change no width.
            const int lastInView = m_grid->rowAt(m_grid->viewport()->height() - 1);
            if (lastInView < 0 || first <= lastInView)
                scheduleColumnGrowth();
        });
    // An edit or a refreshed row can hold a wider text than the column now allows.
    connect(m_resultModel, &QAbstractItemModel::dataChanged, this, [this] {
        scheduleRecordStatus();
        scheduleColumnGrowth();
    });
    // Scrolling brings unmeasured rows into view, and growth measures only what is in view.
    connect(m_grid->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { scheduleColumnGrowth(); });
    connect(m_resultModel, &QAbstractItemModel::modelReset, this, [this] { scheduleRecordStatus(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) { currentChanged(previous.row()); });
    // The handler is called once per filtered record, so the flag collapses all calls into one
    // count update when control returns to the event loop.
    result().setFilterRecordHandler([this] {
        // Cheap per record: the count is shown once the filter has run.
        if (m_statusPending)
            return;
        m_statusPending = true;
        QTimer::singleShot(0, this, [this] {
            m_statusPending = false;
            m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(result().recordCount()));
        });
    });

    // What the controller reports, shown.
    connect(c, &ResultController::stateChanged, this, [this] { showState(); });
    // Updates the state text, the band, the tab's title and icon, then re-emits for listeners of
    // the window.
    connect(c, &ResultController::transactionChanged, this, [this] {
        showState();
        showBand();
        // The window's tab carries a mark while its session holds a transaction open.
        if (QWidget* tab = parentWidget()) {
            // The tab's text is its title: the window's name, and a dot while the transaction is open.
            const QString name = tab->objectName().isEmpty() ? tab->windowTitle().remove(QString::fromUtf16(kTransactionDot)) : tab->objectName();
            tab->setWindowTitle(m_controller->transactionOpen() ? name + QString::fromUtf16(kTransactionDot) : name);
            tab->setWindowIcon(m_controller->transactionOpen() ? TransactionMark() : QIcon());
        }
        emit transactionChanged();
    });
    connect(c, &ResultController::busyChanged, this, &ResultWindow::busyChanged);
    // A statement that succeeded without opening a result shows its affected row count in panel 2,
    // and only while the window is shown.
    connect(c, &ResultController::statementEnded, this, [this](bool failed) {
        showResultStatus();
        if (!failed && !result().isOpen() && isShown())
            m_parts.status->setPanelText(2, OwnText("%1 rows affected", "影响了 %1 行").arg(result().affectedRows()));
        emit statementEnded(failed);
    });
    connect(c, &ResultController::resultReplaced, this, [this] { resultReplaced(); });
    // Begin and end surround the dataset's growth, so the views receive rowsInserted only once the
    // new records exist.
    connect(c, &ResultController::rowsAboutToBeAppended, this, [this](qint64 n) { m_resultModel->beginAppendRecords(n); });
    connect(c, &ResultController::rowsAppended, this, [this] { m_resultModel->endAppendRecords(); });
    connect(c, &ResultController::firstRowsArrived, this, [this] { firstRowsArrived(); });
    // The headers are refreshed over every column; with no columns, max(0, -1) keeps the range at
    // 0. Columns are sized here only if firstRowsArrived did not size them already.
    connect(c, &ResultController::fetchEnded, this, [this] {
        emit m_resultModel->headerDataChanged(Qt::Horizontal, 0, std::max(0, m_resultModel->columnCount() - 1));
        if (!m_columnsSized) {
            m_columnsSized = true;
            sizeColumns();
        }
        showResultStatus();
    });
    connect(c, &ResultController::output, this, [this](const QString& text) { InsertAtTop(m_parts.output, text); });
    // Refreshes the row and its record indicator. When a close is pending and no write is left on
    // its way, the tab is closed on a later event-loop turn rather than inside this signal.
    connect(c, &ResultController::recordChanged, this, [this](qint64 record) {
        m_resultModel->refreshRow(int(record));
        if (record >= 0 && record < m_resultModel->rowCount())
            emit m_resultModel->headerDataChanged(Qt::Vertical, int(record), int(record));
        gridCellClicked();
        if (m_closeWhenSaved && !m_controller->writeOnItsWay())
            QTimer::singleShot(0, parentWidget(), [w = parentWidget()] { w->close(); });
    });
    connect(c, &ResultController::recordsChanged, this, [this] {
        m_resultModel->reset();
        showResultStatus();
    });
    // The current column is kept; with no current cell, column 0 is used.
    connect(c, &ResultController::writeFailed, this, [this](qint64 record, const QString&) {
        // The cursor goes back to the record, whose typed values wait to be fixed.
        if (record >= 0 && record < m_resultModel->rowCount())
            m_grid->setCurrentIndex(m_resultModel->index(int(record), std::max(0, m_grid->currentIndex().column())));
    });
    connect(c, &ResultController::structureReady, this, [this](const StructureRows& rows) { showStructure(rows); });
    connect(c, &ResultController::statementRan, this, [this](const QString& text) { commandExecuted(text); });
}

ResultWindow::~ResultWindow()
{
    // The grids outlive the datasets (they are children, destroyed after the members); they
    // must not read them while the window closes.
    m_resultModel->setDataset(nullptr);
    m_structureModel->setDataset(nullptr);
    // A blob view still bound to this window is released, so it keeps no reference to a window
    // that is going away.
    if (m_parts.blob && m_parts.blob->frame() == this)
        m_parts.blob->unbind();
}

// With an open transaction and an idle controller, the user picks commit, roll back or cancel, and
// the answer is always false: the tab closes itself from the callback once the transaction ends
// without error. With a write on its way, yes defers the close to recordChanged; no gives the
// write up and lets the close happen.
bool ResultWindow::mayClose()
{
    if (m_controller->transactionOpen() && !m_controller->isBusy()) {
        // Falls back to the database type when the connection has no name.
        const QString name = connectionName().isEmpty() ? databaseType() : connectionName();
        const int choice =
            AskChoice(OwnText("A transaction is open on \"%1\": %2.\nCommit it or roll it back before the window closes?",
                              "“%1”上有未结束的事务：%2。\n关闭窗口前提交还是回滚？")
                          .arg(name, m_controller->transactionText()),
                      {OwnText("Commit", "提交"), OwnText("Roll Back", "回滚"), OwnText("Cancel", "取消")});
        if (choice == 2)
            return false;
        // The callback may run after the window is gone, so it first checks the guard.
        m_controller->endTransaction(choice == 0, [guard = QPointer<ResultWindow>(this)](const QString& error) {
            if (!guard)
                return;
            if (!error.isEmpty()) {
                // A refused COMMIT: the database says why; the window stays with its state asked again.
                ShowWarning(error);
                return;
            }
            if (QWidget* tab = guard->parentWidget())
                tab->close();
        });
        return false;
    }
    if (!m_controller->writeOnItsWay())
        return true;
    if (AskConfirm(OwnText("A change is still being saved to the database. Close the window when it is saved?\n"
                           "(No gives the save up: the record keeps its old values.)",
                           "仍有修改正在保存到数据库。保存完成后再关闭窗口吗？\n（选“否”将放弃保存：记录保持原值。）"))) {
        m_closeWhenSaved = true;
        showState();
        return false;
    }
    m_controller->giveUpWrite();
    return true;
}

// The checks run in order. Viewport events are only observed, never consumed. Closing the parent
// may be vetoed. Esc stops a busy statement. Ctrl+Home and Ctrl+End work even without an open
// result, while Ctrl+Delete and Insert need one. Every other event goes on to the grid.
bool ResultWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport()) {
        // The flag is set by firstRowsArrived. The release is posted, so this paint finishes
        // before the fetch continues.
        if (event->type() == QEvent::Paint && m_releaseAfterPaint) {
            m_releaseAfterPaint = false;
            QTimer::singleShot(0, this, [this] { m_controller->firstRowsShown(); });
        }
        return false;
    }
    if (watched == parentWidget() && event->type() == QEvent::Close) {
        if (!mayClose()) {
            event->ignore();
            return true;
        }
        // Reached only when mayClose allowed the close.
        stopStatement();   // the tab closes: what it runs stops, its rows so far stay
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress && isBusy()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stopStatement();
        return true;
    }
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+End and Ctrl+Home are the Last record and First record commands: the last record is
    // the result's, not the last of the rows arrived so far.
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_End || key->key() == Qt::Key_Home)) {
        m_parts.commands->get(key->key() == Qt::Key_End ? "LastRecordBut" : "FirstRecordBut")->trigger();
        return true;
    }
    if (!result().isOpen())
        return false;
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        // The grid asks before it deletes a record.
        const int row = m_grid->currentIndex().row();
        // With no current cell the user is not asked, but the key is still consumed.
        if (row >= 0 && AskConfirm(OwnText("Delete the current record?", "删除当前记录吗？")))
            m_resultModel->deleteRecord(row);
        return true;
    }
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        insertRecord();
        return true;
    }
    return false;
}

// Logs each statement with the current time; a non-empty notice from the log is shown as a
// warning.
void ResultWindow::commandExecuted(const QString& text)
{
    RunGuarded([&] {
        if (const QString notice = AppendAutoLog(text, QDateTime::currentDateTime()); !notice.isEmpty())
            ShowWarning(notice);
    });
}

// When the protection check refuses, nothing runs.
void ResultWindow::openResult(const QString& sql)
{
    if (protectionAllows(sql))
        m_controller->run(sql);
}

void ResultWindow::openConnection(const ConnectionProfile& profile)
{
    m_controller->connectAndRun(profile, QString());
}

// The go lambda holds copies of the profile and SQL and a guard, so it can run later from a
// callback. A pure reconnect (empty SQL), or SQL on a profile the controller will not keep the
// session for, first asks about an open transaction. go runs only once the transaction has ended
// without error; cancel leaves everything unchanged.
void ResultWindow::connectAndRun(const ConnectionProfile& profile, const QString& sql)
{
    if (profile.settings.isProtected() && !ProtectionAllows(connectionName(), profile, sql))
        return;
    auto go = [guard = QPointer<ResultWindow>(this), profile, sql] {
        if (!guard)
            return;
        guard->m_bandSettings = profile.settings;
        guard->showBand();
        guard->m_controller->connectAndRun(profile, sql);
    };
    // A new session for this window ends the old one: its open transaction is not dropped unasked.
    if (m_controller->transactionOpen() && (sql.isEmpty() || !m_controller->keepsSession(profile))) {
        const int choice = AskChoice(
            OwnText("A transaction is open in this window: %1.\nCommit it or roll it back before the window connects "
                    "again?",
                    "本窗口有未结束的事务：%1。\n重新连接之前提交还是回滚？")
                .arg(transactionText()),
            {OwnText("Commit", "提交"), OwnText("Roll Back", "回滚"), OwnText("Cancel", "取消")});
        if (choice == 2)
            return;
        endTransaction(
            choice == 0,
            [go](bool ended) {
                if (ended)
                    RunGuarded(go);
            },
            false);
        return;
    }
    go();
}

bool ResultWindow::protectionAllows(const QString& sql) const
{
    return ProtectionAllows(connectionName(), profile(), sql);
}

// done receives true when no error came back. rolledBack covers a requested rollback and a commit
// that failed and left no transaction open. The re-run happens only if no statement in the script
// writes: for "SELECT ...; UPDATE ..." the flag ends false and nothing re-runs, so no write is
// repeated.
void ResultWindow::endTransaction(bool commit, std::function<void(bool ended)> done, bool reread)
{
    m_controller->endTransaction(commit, [guard = QPointer<ResultWindow>(this), commit, reread,
                                          done = std::move(done)](const QString& error) {
        if (!guard)
            return;
        if (!error.isEmpty())
            ShowWarning(error);
        // After a rollback (asked for, or what a refused commit became) the records edited in
        // the transaction show what the database holds again.
        const bool rolledBack = !commit || (!error.isEmpty() && !guard->transactionOpen());
        if (reread && rolledBack && guard->result().isOpen() && !guard->isBusy()) {
            bool reads = true;
            for (const ClassifiedStatement& s : ClassifyScript(guard->commandText(), guard->profile().dialect()))
                reads = reads && !s.writes;
            if (reads)
                guard->m_controller->run(guard->commandText(), true);
        }
        if (done)
            done(error.isEmpty());
    });
}

// Turning manual commit on, or turning it off with no transaction open, applies at once. Otherwise
// the user is asked; cancel re-emits so the toggle returns to manual. After ending, automatic
// commit is applied only if the transaction ended, and the signal is emitted either way so the
// toggle shows the real mode.
void ResultWindow::setManualCommit(bool manual)
{
    if (manual || !transactionOpen()) {
        m_controller->setManualCommit(manual);
        emit transactionChanged();
        return;
    }
    const int choice = AskChoice(
        OwnText("A transaction is open in this window: %1.\nCommit it or roll it back before switching to automatic commit?",
                "本窗口有未结束的事务：%1。\n切换为自动提交之前提交还是回滚？")
            .arg(transactionText()),
        {OwnText("Commit", "提交"), OwnText("Roll Back", "回滚"), OwnText("Cancel", "取消")});
    if (choice == 2) {
        emit transactionChanged();   // the toggle shows manual again
        return;
    }
    endTransaction(choice == 0, [guard = QPointer<ResultWindow>(this)](bool ended) {
        if (guard && ended)
            guard->m_controller->setManualCommit(false);
        if (guard)
            emit guard->transactionChanged();
    });
}

// A 12x12 transparent pixmap holding an amber disc with a darker outline. The 1.5-pixel inset
// keeps the antialiased edge inside the pixmap.
QIcon TransactionMark()
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xe0, 0x90, 0x00));
    painter.setPen(QColor(0x90, 0x50, 0x00));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(p);
}

// An unprotected profile always passes. For a protected one, an empty question from
// ProtectionQuestion also passes; otherwise the user's confirmation decides.
bool ProtectionAllows(const QString& connectionName, const ConnectionProfile& profile, const QString& sql)
{
    if (!profile.settings.isProtected())
        return true;
    const QString question = ProtectionQuestion(connectionName, sql, ProtectedStatementKinds(), profile.dialect());
    return question.isEmpty() || AskConfirm(question);
}

// The model is detached before anything else, so the grid never reads a replaced dataset. Frozen
// columns, the blob binding and the sizing state are reset, so the next first rows size the
// columns afresh. The dataset is attached again only when open, so a failed or row-less statement
// leaves the grid empty.
void ResultWindow::resultReplaced()
{
    // Nothing of the previous result stays in the status bar while, or if, this one fails.
    for (int panel = 1; panel <= 4; ++panel)
        m_parts.status->setPanelText(panel, QString());
    m_resultModel->setDataset(nullptr);
    m_grid->setFrozenColumns(0);
    if (m_parts.blob)
        m_parts.blob->unbind();
    m_columnsSized = false;
    m_userSizedColumns.clear();
    if (!result().isOpen())
        return;
    m_resultModel->setDataset(&result());
    m_structureGrid->hide();
    m_grid->show();
    showResultStatus();
}

// Setting m_columnsSized here stops fetchEnded from sizing the columns a second time and lets
// growth start.
void ResultWindow::firstRowsArrived()
{
    m_columnsSized = true;
    sizeColumns();
    // The fetch waits until these first rows are drawn, right after the grid's next paint (at
    // once when the grid is not shown).
    if (m_grid->isVisible())
        m_releaseAfterPaint = true;
    else
        m_controller->firstRowsShown();
}

// True when the window would be visible if its top-level window were shown.
bool ResultWindow::isShown() const
{
    return isVisibleTo(window());
}

// With marks text "M" and transaction text "T", the band reads "M  ·  T". The last argument tells
// ShowConnectionMark whether a transaction is absent.
void ResultWindow::showBand()
{
    // The window's own line: the connection's marks, and the open transaction while there is one
    // (shown for an unmarked connection too).
    const QString transaction = m_controller->transactionText();
    QString text = ConnectionMarkText(connectionName(), m_bandSettings);
    if (!transaction.isEmpty())
        text += QStringLiteral("  \u00b7  ") + transaction;
    ShowConnectionMark(m_band, text, m_bandSettings, transaction.isEmpty());
    m_band->setToolTip(transaction);
}

// A window that is not shown leaves the shared status bar alone. A state "S" with transaction "T"
// reads "S · T". While fetching, panel 2 follows the record count.
void ResultWindow::showState()
{
    if (!isShown())
        return;
    QString text = m_controller->stateText();
    if (const QString transaction = m_controller->transactionText(); !transaction.isEmpty())
        text = text.isEmpty() ? transaction : text + QStringLiteral(" · ") + transaction;
    if (m_closeWhenSaved)
        text += u' ' + OwnText("The window closes when the change is saved.", "修改保存后窗口将关闭。");
    m_parts.status->setStateText(text);
    if (m_controller->phase() == ResultController::Phase::Fetching)
        m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(result().recordCount()));
}

// Remembered widths win, and every remembered column counts as user-sized, so growth leaves it
// alone. Otherwise each column starts at its header's size hint. A text measuring 87.3 pixels
// gives ceil 88 plus 12 = 100, which beats a hint of 60; a width of 250 is capped at 200.
void ResultWindow::sizeColumns()
{
    const QScopedValueRollback sizing(m_sizingColumns, true);
    const QList<int> remembered = ColumnWidthMemory::instance().widthsFor(commandText(), m_resultModel->columnCount());
    if (!remembered.isEmpty()) {
        for (int col = 0; col < remembered.size(); ++col) {
            m_grid->setColumnWidth(col, remembered[col]);
            m_userSizedColumns.insert(col);
        }
        return;
    }
    // Widths from the display texts of the first rows and of the last one (which often holds the
    // widest number), measured with the grid's font: asking the delegate for every cell's size
    // hint costs a first page many milliseconds.
    TextWidths widths(m_grid->font());
    const int rows = m_resultModel->rowCount();
    for (int col = 0; col < m_resultModel->columnCount(); ++col) {
        int width = m_grid->horizontalHeader()->sectionSizeHint(col);
        const auto measure = [&](int row) {
            const QString text = m_resultModel->data(m_resultModel->index(row, col), Qt::DisplayRole).toString();
            width = std::max(width, int(std::ceil(widths.of(text))) + kCellPadding);
        };
        for (int r = 0; r < std::min(rows, kSampleRows); ++r)
            measure(r);
        if (rows > kSampleRows)
            measure(rows - 1);
        m_grid->setColumnWidth(col, std::min(width, kWidestColumn));
    }
}

// Merges many triggers into one pass per event-loop turn, and does nothing until the first sizing
// has happened.
void ResultWindow::scheduleColumnGrowth()
{
    if (m_growPending || !m_columnsSized)
        return;
    m_growPending = true;
    QTimer::singleShot(0, this, [this] {
        m_growPending = false;
        growColumnsToRowsInView();
    });
}

// Widths only grow here, never shrink. rowAt(0) is -1 when there are no visible rows, so the pass
// starts at 0. A last value of -1 means the rows end above the bottom, so the last row is used. At
// most 201 rows are measured per column.
void ResultWindow::growColumnsToRowsInView()
{
    if (!result().isOpen() || !m_grid->isVisible() || m_resultModel->rowCount() == 0)
        return;
    const int first = std::max(0, m_grid->rowAt(0));
    int last = m_grid->rowAt(m_grid->viewport()->height() - 1);
    if (last < 0)
        last = m_resultModel->rowCount() - 1;
    last = std::min(last, first + 200);
    const QScopedValueRollback sizing(m_sizingColumns, true);
    TextWidths widths(m_grid->font());
    for (int col = 0; col < m_resultModel->columnCount(); ++col) {
        // User-sized, hidden and capped columns keep their width.
        if (m_userSizedColumns.contains(col) || m_grid->isColumnHidden(col))
            continue;
        const int current = m_grid->columnWidth(col);
        if (current >= kWidestColumn)
            continue;
        int width = current;
        for (int row = first; row <= last; ++row) {
            const QString text = m_resultModel->data(m_resultModel->index(row, col), Qt::DisplayRole).toString();
            width = std::max(width, int(std::ceil(widths.of(text))) + kCellPadding);
        }
        if (width > current)
            m_grid->setColumnWidth(col, std::min(width, kWidestColumn));
    }
}

// The field list is rebuilt only when the names differ, so the user's checks survive a re-run with
// the same fields. Signals are blocked during the rebuild.
void ResultWindow::showResultStatus()
{
    showState();
    if (!result().isOpen())
        return;
    const QStringList names = result().fieldNames();
    QListWidget* list = m_parts.fieldList;
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    if (shown != names) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        list->viewport()->update();
    }
    m_parts.status->setPanelText(1, Lang("1023", "字段数:") + QString::number(result().fieldCount()));
    m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(result().recordCount()));
}

// Leaving a row lets the model post or drop a new record there. The dataset's cursor follows only
// in Browse state, so it is not moved while a record is being inserted or edited. The indicator
// range runs from the lower to the higher row: previous -1 and current 7 refresh rows 0 to 7;
// previous 10 and current 3 refresh rows 3 to 10.
void ResultWindow::currentChanged(int previousRow)
{
    const QModelIndex current = m_grid->currentIndex();
    if (previousRow >= 0 && current.row() != previousRow)
        m_resultModel->leaveRecord(previousRow);
    if (current.isValid() && result().isOpen() && result().state() == Dataset::State::Browse)
        result().moveTo(current.row());
    // The record indicator follows the current record.
    const int a = std::max(0, std::min(previousRow, current.row())), b = std::max(previousRow, current.row());
    if (m_resultModel->rowCount() > 0 && b >= 0)
        emit m_resultModel->headerDataChanged(Qt::Vertical, a, std::min(b, m_resultModel->rowCount() - 1));
    gridCellClicked();
}

// appendRecord may leave the dataset out of Insert state. Only when the insert began does the
// cursor move to the new last row's first cell and focus the grid.
void ResultWindow::insertRecord()
{
    if (!result().isOpen())
        return;
    m_resultModel->appendRecord();
    if (result().state() == Dataset::State::Insert) {
        const QModelIndex first = m_resultModel->index(m_resultModel->rowCount() - 1, 0);
        m_grid->setCurrentIndex(first);
        m_grid->scrollTo(first);
        m_grid->setFocus();
    }
}

// Merges bursts of row and data changes into one update, skipped while the window is hidden,
// closed or busy.
void ResultWindow::scheduleRecordStatus()
{
    if (m_recordStatusPending)
        return;
    m_recordStatusPending = true;
    QTimer::singleShot(0, this, [this] {
        m_recordStatusPending = false;
        if (!isShown() || !result().isOpen() || isBusy())
            return;
        m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(result().recordCount()));
        gridCellClicked();
    });
}

// A column beyond the dataset's fields is ignored. Panel 4 shows the record number, the column
// index and the cell's text; panel 3 shows the field's type name and data size; the blob view
// follows the field.
void ResultWindow::gridCellClicked()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !result().isOpen() || current.column() >= result().fieldCount())
        return;
    const int field = current.column();
    m_parts.status->setPanelText(4, Lang("1038", "行") + u':' + QString::number(result().recNo()) + u' '
                                        + Lang("1039", "列") + u':' + QString::number(field) + QStringLiteral(" = ")
                                        + result().text(field));
    if (m_parts.blob)
        m_parts.blob->bind(this, field);
    const FieldInfo& f = result().field(field);
    m_parts.status->setPanelText(3, Lang("1040", "字段类型") + QStringLiteral(":=") + FieldTypeName(int(f.type)) + u'/'
                                        + QString::number(f.dataSize));
}

// The model is detached before the structure closes, so the grid never reads a closed dataset. The
// controller's later structureReady reaches showStructure.
void ResultWindow::loadFieldStructure(const SchemaObject& object)
{
    m_structureModel->setDataset(nullptr);
    m_structure.close();
    m_controller->loadStructure(object);
}

void ResultWindow::loadStructureFromSystemTables(const QString& objectName)
{
    m_structureModel->setDataset(nullptr);
    m_structure.close();
    m_controller->loadStructureFromSystemTables(objectName);
}

// With no names the structure is closed, but the model is attached either way, so the grid shows
// an empty structure.
void ResultWindow::showStructure(const StructureRows& rows)
{
    m_structureModel->setDataset(nullptr);
    if (rows.names.isEmpty())
        m_structure.close();
    else
        m_structure.openRows(rows.names, rows.rows);
    m_structureModel->setDataset(&m_structure);
    sizeStructureColumns();
}

void ResultWindow::sizeStructureColumns()
{
    // Fixed widths for the first seven columns; a structure with fewer columns uses only as many
    // as it has.
    const int widths[] = {150, 100, 100, 300, 70, 50, 150};
    for (int col = 0; col < 7 && col < m_structureModel->columnCount(); ++col)
        m_structureGrid->setColumnWidth(col, widths[col]);
}

void ResultWindow::setStructureTitles(const QStringList& titles)
{
    m_structureModel->setHeaderTitles(titles);
}

// Uses isHidden rather than isVisible, so the answer holds while the window itself is not shown.
bool ResultWindow::showsData() const
{
    return !m_grid->isHidden();
}

void ResultWindow::switchView()
{
    const bool data = showsData();
    m_grid->setVisible(!data);
    m_structureGrid->setVisible(data);
}

// The freeze item's text depends on whether columns are frozen, so it is set again here rather
// than from a fixed text.
void ResultWindow::retranslate()
{
    showState();
    m_setNullItem->setText(OwnText("Set to NULL", "设为 NULL"));
    m_insertItem->setText(OwnText("Insert Record", "插入记录"));
    m_keys->retranslate();
    m_freezeItem->setText(m_grid->frozenColumns() > 0 ? Lang("1069", "取消冻结") : Lang("1068", "冻结列"));
}

// The field-name and freeze items are hidden first. The data view then shows the full set, with
// Insert enabled only for an open, modifiable result. The structure view hides the editing, filter
// and view items. When neither grid shows, only the first hides apply.
void ResultWindow::prepareContextMenu()
{
    for (QAction* a : {m_separatorAfterFieldName, m_copyFieldNameItem, m_freezeItem})
        a->setVisible(false);
    if (showsData()) {
        for (QAction* a : {m_separatorAfterFieldName, m_copyFieldNameItem, m_cutItem, m_deleteItem, m_pasteItem,
                           m_setNullItem, m_separatorBeforeFilters, m_filterMenuItem, m_cancelFilterItem,
                           m_separatorBeforeView, m_freezeItem})
            a->setVisible(true);
        m_setNullItem->setText(OwnText("Set to NULL", "设为 NULL"));
        m_insertItem->setText(OwnText("Insert Record", "插入记录"));
        m_insertItem->setVisible(true);
        m_insertItem->setEnabled(result().isOpen() && result().canModify());
        m_freezeItem->setText(m_grid->frozenColumns() > 0 ? Lang("1069", "取消冻结") : Lang("1068", "冻结列"));
        m_keys->prepare(true);
    } else if (!m_structureGrid->isHidden()) {
        for (QAction* a : {m_cutItem, m_deleteItem, m_pasteItem, m_setNullItem, m_insertItem, m_separatorBeforeFilters,
                           m_filterMenuItem, m_cancelFilterItem, m_separatorBeforeView})
            a->setVisible(false);
        m_keys->prepare(false);
    }
}

// Freezing covers every column up to and including the current one: current column 2 freezes 3
// columns. With no current cell, column -1 becomes 0, which freezes 1.
void ResultWindow::toggleFrozenColumns()
{
    if (m_grid->frozenColumns() <= 0)
        m_grid->setFrozenColumns(std::max(0, m_grid->currentIndex().column()) + 1);
    else
        m_grid->setFrozenColumns(0);
}
