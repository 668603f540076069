#include "workspace/ResultWindow.h"

#include "db/Session.h"
#include "db/SessionQuery.h"
#include "execution/SessionWorker.h"
#include "execution/WorkerRowWriter.h"

#include "lang/ErrorHandler.h"
#include "common/KeyRouting.h"
#include "common/MainCommands.h"
#include "common/MainStatusBar.h"
#include "db/FieldStructure.h"
#include "dataset/FieldTypes.h"
#include "history/AutoLog.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/BlobBinding.h"
#include "workspace/ColumnWidthMemory.h"
#include "workspace/EditorText.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"
#include "workspace/TextWidths.h"
#include "execution/BackgroundStatement.h"
#include "execution/MemoryBudget.h"
#include "base/AppError.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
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

// One line per statement of a script: what each did, in order. Nothing for a single statement
// (its total says it all).
QString StatementCountLines(const Dataset& d)
{
    const std::vector<StatementCount>& statements = d.statements();
    if (statements.size() < 2)
        return {};
    std::size_t shown = statements.size();
    if (d.isOpen())
        for (std::size_t i = 0; i < statements.size(); ++i)
            if (statements[i].returnedRows)
                shown = i;
    QString out;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const StatementCount& s = statements[i];
        const QString rows = s.rows < 0 ? QStringLiteral("?") : QString::number(s.rows);
        out += QStringLiteral("\r\n-- ");
        if (i == shown)
            out += OwnText("statement %1: the result shown", "第 %1 条语句：显示的结果").arg(i + 1);
        else if (s.returnedRows)
            out += OwnText("statement %1: %2 rows returned (not shown: a later statement's result is)",
                           "第 %1 条语句：返回了 %2 行（未显示：显示的是后面语句的结果）")
                       .arg(i + 1)
                       .arg(rows);
        else
            out += OwnText("statement %1: %2 rows affected", "第 %1 条语句：影响了 %2 行").arg(i + 1).arg(rows);
    }
    return out;
}

QString Lang(const char* key, const char* fallback)
{
    return GetLanguageText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}
}   // namespace


ResultWindow::ResultWindow(const WorkspaceParts& parts, QWidget* parent)
    : QWidget(parent),
      grid(new FrozenTableView(this)),
      structureGrid(new QTableView(this)),
      resultModel(new ResultModel(this)),
      structureModel(new ResultModel(this)),
      contextMenu(new QMenu(this)),
      m_parts(parts),
      m_worker(new SessionWorker(this)),
      m_writer(std::make_unique<WorkerRowWriter>(*m_worker)),
      m_run(new BackgroundStatement(this))
{
    connect(m_run, &BackgroundStatement::progressed, this, [this] { takeDelivery(); });
    m_poll.setInterval(BackgroundStatement::kNoticeIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { takeDelivery(); });
    setObjectName(QStringLiteral("DataFrame"));
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    structureGrid->setObjectName(QStringLiteral("DBGridEh2"));
    StyleGrid(grid);
    StyleGrid(structureGrid);
    grid->setModel(resultModel);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    grid->setTabKeyNavigation(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    structureModel->setReadOnly(true);
    structureGrid->setModel(structureModel);
    structureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    structureGrid->horizontalHeader()->setStretchLastSection(true);
    structureGrid->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    layout->addWidget(structureGrid);

    // The result menu.
    const MainCommands& c = *parts.commands;
    contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    copyFieldNameItem = AddStandIn(contextMenu, c.get("FieldCopyNameBut"), "N20");
    separatorAfterFieldName = contextMenu->addSeparator();
    cutItem = AddStandIn(contextMenu, c.get("AreaCutBut"), "N1");
    copyItem = AddStandIn(contextMenu, c.get("AreaCopyBut"), "N2");
    deleteItem = AddStandIn(contextMenu, c.get("AreaDelBut"), "N3");
    pasteItem = AddStandIn(contextMenu, c.get("AreaPasteBut"), "N4");
    // NULL apart from the empty text: a command of its own (an empty text typed stays a text).
    setNullItem = contextMenu->addAction(OwnText("Set to NULL", "设为 NULL"));
    setNullItem->setObjectName(QStringLiteral("SetNullItem"));
    setNullItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    setNullItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->addAction(setNullItem);
    connect(setNullItem, &QAction::triggered, this, [this] {
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
            if (!resultModel->setNull(index))
                break;
        if (grid->selectionModel()->selectedIndexes().isEmpty() && grid->currentIndex().isValid())
            resultModel->setNull(grid->currentIndex());
    });
    selectAllItem = AddStandIn(contextMenu, c.get("AreaSelBut"), "N5");
    separatorAfterSelect = contextMenu->addSeparator();
    freezeItem = contextMenu->addAction(QStringLiteral("冻结列"));
    freezeItem->setObjectName(QStringLiteral("N21"));
    saveItem = AddStandIn(contextMenu, c.get("AreaSaveToBut"), "N7");
    separatorBeforeFilters = contextMenu->addSeparator();
    auto* filters = new QMenu(c.get("AutoSelectBut")->text(), contextMenu);
    for (const char* name : {"FilterBut1", "FilterBut2", "FilterBut3", "FilterBut4", "FilterBut5", "FilterBut6"})
        filters->addAction(c.get(name));
    filterMenuItem = contextMenu->addMenu(filters);
    filterMenuItem->setObjectName(QStringLiteral("N9"));
    connect(c.get("AutoSelectBut"), &QAction::changed, filterMenuItem, [item = filterMenuItem, a = c.get("AutoSelectBut")] { item->setText(a->text()); });
    cancelFilterItem = AddStandIn(contextMenu, c.get("CancelFilterBut"), "N16");
    separatorBeforeView = contextMenu->addSeparator();
    switchViewItem = AddStandIn(contextMenu, c.get("QhViewBut"), "N18");
    for (auto [a, n] : {std::pair{separatorAfterFieldName, "N19"}, {separatorAfterSelect, "N6"}, {separatorBeforeFilters, "N8"}, {separatorBeforeView, "N17"}})
        a->setObjectName(QLatin1String(n));
    connect(contextMenu, &QMenu::aboutToShow, this, [this] { prepareContextMenu(); });
    connect(freezeItem, &QAction::triggered, this, [this] { toggleFrozenColumns(); });
    AttachContextMenu(grid, contextMenu);
    AttachContextMenu(structureGrid, contextMenu);

    grid->installEventFilter(this);
    // A result's first rows are drawn while its fetch waits (see takeDelivery).
    m_run->setHoldAfterFirstRows(true);
    grid->viewport()->installEventFilter(this);
    // Widths the user gives the columns are remembered for the statement.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_sizingColumns || !result.isOpen())
            return;
        QList<int> widths;
        for (int c = 0; c < resultModel->columnCount(); ++c)
            widths << grid->columnWidth(c);
        ColumnWidthMemory::instance().remember(m_sql, widths);
    });
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) { currentChanged(previous.row()); });
    result.setFilterRecordHandler([this] {
        // Cheap per record: the count is shown once the filter has run.
        if (m_statusPending)
            return;
        m_statusPending = true;
        QTimer::singleShot(0, this, [this] {
            m_statusPending = false;
            m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(result.recordCount()));
        });
    });
}

ResultWindow::~ResultWindow()
{
    // The statement uses this window's dataset: it ends before the window goes.
    m_run->stop();
    m_run->wait();
    // The grids outlive the datasets (they are children, destroyed after the members); they
    // must not read them while the window closes.
    resultModel->setDataset(nullptr);
    structureModel->setDataset(nullptr);
    if (m_parts.blob && m_parts.blob->frame() == this)
        m_parts.blob->unbind();
}

bool ResultWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid->viewport()) {
        if (event->type() == QEvent::Paint && m_releaseAfterPaint) {
            m_releaseAfterPaint = false;
            QTimer::singleShot(0, this, [this] { m_run->firstRowsShown(); });
        }
        return false;
    }
    if (watched == parentWidget() && event->type() == QEvent::Close)
        stopStatement();   // the tab closes: what it runs stops, its rows so far stay
    if (watched == grid && event->type() == QEvent::KeyPress && isBusy()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stopStatement();
        return true;
    }
    if (watched != grid || event->type() != QEvent::KeyPress || !result.isOpen())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        // The grid asks before it deletes a record.
        const int row = grid->currentIndex().row();
        if (row >= 0 && AskConfirm(OwnText("Delete the current record?", "删除当前记录吗？")))
            resultModel->deleteRecord(row);
        return true;
    }
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        resultModel->appendRecord();
        if (result.state() == Dataset::State::Insert)
            grid->setCurrentIndex(resultModel->index(resultModel->rowCount() - 1, 0));
        return true;
    }
    return false;
}

void ResultWindow::requireIdle() const
{
    if (m_running)
        throw AppError(OwnText("This window is still running a statement. Stop it first (Esc), or run the new one "
                               "in a new window.",
                               "本窗口仍在执行语句。请先停止它（Esc），或在新窗口中执行。"));
}

void ResultWindow::commandExecuted(const QString& text)
{
    RunGuarded([&] { AppendAutoLog(text, QDateTime::currentDateTime()); });
}

void ResultWindow::beforeResultOpen()
{
    if (m_parts.blob)
        m_parts.blob->unbind();
}

void ResultWindow::afterResultClose()
{
    grid->setFrozenColumns(0);
}

void ResultWindow::openResult(const QString& sql)
{
    requireIdle();
    m_running = true;
    emit busyChanged(true);
    startStatement(sql);
}

void ResultWindow::openConnection(const QString& connectionString)
{
    connectAndRun(connectionString, QString());
}

void ResultWindow::connectAndRun(const QString& connectionString, const QString& sql)
{
    requireIdle();
    m_connectionString = connectionString;
    m_sqlAfterLogin = sql;
    m_sql = sql;
    m_running = true;
    m_phase = Phase::Connecting;
    m_waitingFor.clear();
    showState();
    emit busyChanged(true);
    m_worker->login(connectionString, false, [this](const QString& error) { loginEnded(error); });
}

void ResultWindow::loginEnded(const QString& error)
{
    if (!error.isEmpty()) {
        m_phase = Phase::Ended;
        m_outcome = BackgroundStatement::Outcome::Failed;
        showState();
        m_deferred.clear();
        m_running = false;
        emit busyChanged(false);
        emit statementEnded(true);
        ShowWarning(error);
        return;
    }
    // Every statement the session runs (write-back included) goes to the SQL log, from this thread.
    m_worker->post([guard = QPointer<ResultWindow>(this)](Session* session) {
        if (!session)
            return;
        session->setExecuteCompleteHandler([guard](const QString& text, bool, const QString&) {
            QMetaObject::invokeMethod(qApp, [guard, text] {
                if (guard)
                    guard->commandExecuted(text);
            }, Qt::QueuedConnection);
        });
    });
    if (m_sqlAfterLogin.isEmpty()) {
        m_phase = Phase::Idle;
        m_engineName = m_worker->engineName();
        showState();
        m_running = false;
        emit busyChanged(false);
        return;
    }
    startStatement(m_sqlAfterLogin);
}

void ResultWindow::startStatement(const QString& sql)
{
    // Nothing of the previous result stays in the status bar while, or if, this one fails.
    for (int panel = 1; panel <= 4; ++panel)
        m_parts.status->setPanelText(panel, QString());
    resultModel->setDataset(nullptr);
    if (result.isOpen()) {
        result.close();
        afterResultClose();
    }
    m_sql = sql;
    m_statements.clear();
    m_columnsSized = false;
    beforeResultOpen();
    m_phase = Phase::Running;
    m_waitingFor.clear();
    showState();
    m_progressShown.start();
    m_poll.start();
    m_engineName = m_worker->engineName();
    m_run->start(*m_worker, StatementRequest{sql, {}});
}

bool ResultWindow::isBusy() const
{
    return m_running;
}

void ResultWindow::stopStatement()
{
    if (m_phase == Phase::Connecting) {
        // A login cannot be interrupted: it is given up, and closes by itself when it returns.
        m_worker->abandon();
        m_phase = Phase::GaveUp;
        showState();
        m_deferred.clear();
        m_running = false;
        emit busyChanged(false);
        emit statementEnded(false);
        return;
    }
    if (isBusy()) {
        m_phase = Phase::Stopping;
        showState();
        m_run->stop();
    }
}

void ResultWindow::waitForStatement()
{
    while (m_phase == Phase::Connecting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    m_run->wait();
    takeDelivery();
}

void ResultWindow::waitForIdle()
{
    waitForStatement();
    while (m_worker->busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void ResultWindow::afterStatement(const QString& key, const QString& what, std::function<void()> action)
{
    if (!isBusy()) {
        action();
        return;
    }
    m_deferred.removeIf([&](const Deferred& d) { return d.key == key; });
    m_deferred.push_back({key, std::move(action)});
    m_waitingFor = what;
    showState();
}

bool ResultWindow::isShown() const
{
    return isVisibleTo(window());
}

QString ResultWindow::stateText() const
{
    // Which engine serves the window, before what it did.
    QString text = phaseText();
    if (!text.isEmpty() && !m_engineName.isEmpty() && m_phase != Phase::Connecting && m_phase != Phase::GaveUp)
        text = m_engineName + QStringLiteral(": ") + text;
    return text;
}

QString ResultWindow::phaseText() const
{
    const QString seconds = QString::number(double(m_milliseconds) / 1000.0, 'f', 2);
    QString text;
    switch (m_phase) {
    case Phase::Idle: return {};
    case Phase::GaveUp: return OwnText("Connecting was given up.", "已放弃连接。");
    case Phase::Connecting: text = OwnText("Connecting… (Esc gives up)", "正在连接…（按 Esc 放弃）"); break;
    case Phase::Running: text = OwnText("Running…", "正在执行…"); break;
    case Phase::Stopping: text = OwnText("Stopping…", "正在停止…"); break;
    case Phase::Fetching:
        text = OwnText("Fetching… %1 rows so far (Esc stops)", "正在读取… 已读 %1 行（按 Esc 停止）")
                   .arg(result.recordCount());
        break;
    case Phase::Ended:
        switch (m_outcome) {
        case BackgroundStatement::Outcome::Failed: return OwnText("The statement failed.", "语句执行失败。");
        case BackgroundStatement::Outcome::Cancelled:
            text = OwnText("cancelled after %1 s", "已取消，用时 %1 秒").arg(seconds);
            break;
        case BackgroundStatement::Outcome::OverBudget:
            text = OwnText("stopped at the memory limit for one result (%1 MB) after %2 s",
                           "在单个结果的内存上限（%1 MB）处停止，用时 %2 秒")
                       .arg(FetchMemoryBudget() >> 20)
                       .arg(seconds);
            break;
        case BackgroundStatement::Outcome::Completed:
            text = OwnText("completed in %1 s", "已完成，用时 %1 秒").arg(seconds);
            break;
        }
        if (result.isOpen())
            text = OwnText("%1 rows", "%1 行").arg(result.recordCount()) + QStringLiteral(", ") + text
                   + (result.incomplete() ? OwnText(" (incomplete)", "（不完整）") : QString());
        else
            text = OwnText("%1 rows affected", "影响了 %1 行").arg(result.affectedRows()) + QStringLiteral(", ") + text;
        return text;
    }
    if (!m_waitingFor.isEmpty())
        text += u' '
                + OwnText("Still fetching: %1 follows when all rows are here.", "仍在读取记录：全部读取后将执行“%1”。")
                      .arg(m_waitingFor);
    return text;
}

void ResultWindow::showState()
{
    if (isShown())
        m_parts.status->setStateText(stateText());
}

void ResultWindow::takeDelivery()
{
    BackgroundStatement::Delivery d = m_run->take();
    if (!m_running || (!d.statements && !d.fields && d.blocks.empty() && !d.finished))
        return;
    if (d.statements)
        m_statements = std::move(*d.statements);
    if (d.fields) {
        if (result.isOpen()) {
            // A later statement of the script returned rows: its result replaces this one.
            resultModel->setDataset(nullptr);
            result.close();
            afterResultClose();
            m_columnsSized = false;
        }
        result.beginFetch(m_writer.get(), m_sql, std::move(*d.fields), m_statements);
        resultModel->setDataset(&result);
        structureGrid->hide();
        grid->show();
        ShowResultStatus();
    }
    for (auto& blocks : d.blocks) {
        const qint64 rows = blocks.empty() ? 0 : blocks.front().rows;
        resultModel->appendRecords(rows, [&] { result.appendBlocks(std::move(blocks)); });
    }
    if (!d.blocks.empty() && !m_columnsSized) {
        m_columnsSized = true;
        sizeColumns();
        // The fetch waits until these first rows are drawn, right after the grid's next paint
        // (at once when the grid is not shown).
        if (grid->isVisible())
            m_releaseAfterPaint = true;
        else
            m_run->firstRowsShown();
    }
    if (!d.finished) {
        if (result.fetching() && m_progressShown.elapsed() >= 100) {
            m_progressShown.restart();
            showFetchProgress();
        }
        return;
    }

    // The end: how it went, in the output pane and the status bar.
    m_poll.stop();
    const QString seconds = QString::number(double(d.milliseconds) / 1000.0, 'f', 2);
    commandExecuted(m_sql);
    for (const QString& message : d.messages)
        InsertAtTop(m_parts.output, QStringLiteral("-- ") + message);
    if (d.outcome == BackgroundStatement::Outcome::Failed && result.isOpen() && result.fetching()
        && result.recordCount() > 0) {
        // The fetch broke off (a server that went away, a killed query): the rows read before
        // stay, marked incomplete, and the user is told why.
        const QString reason = OwnText("The fetch ended with an error; only the rows read before it are here: %1",
                                       "读取因错误而中断；这里只有此前读到的记录：%1")
                                   .arg(d.error.simplified());
        WriteDecision readOnly;
        readOnly.readOnlyReason = reason;
        result.setStatements(m_statements);
        resultModel->appendRecords(0, [&] { result.endFetch(std::move(readOnly), reason); });
        InsertAtTop(m_parts.output, m_sql + QStringLiteral("\r\n-- ") + OwnText("%1 rows", "%1 行").arg(result.recordCount())
                                        + QStringLiteral(", ") + OwnText("failed: %1", "失败：%1").arg(d.error.simplified()));
        ShowResultStatus();
        m_phase = Phase::Ended;
        m_outcome = d.outcome;
        m_milliseconds = d.milliseconds;
        showState();
        m_deferred.clear();
        m_running = false;
        emit busyChanged(false);
        emit statementEnded(true);
        ShowWarning(d.error);
        return;
    }
    if (d.outcome == BackgroundStatement::Outcome::Failed) {
        resultModel->setDataset(nullptr);
        result.close();
        InsertAtTop(m_parts.output, m_sql + StatementCountLines(result) + QStringLiteral("\r\n-- ")
                                        + OwnText("failed: %1", "失败：%1").arg(d.error.simplified()));
        m_phase = Phase::Ended;
        m_outcome = d.outcome;
        showState();
        m_deferred.clear();
        m_running = false;
        emit busyChanged(false);
        emit statementEnded(true);
        ShowWarning(d.error);
        return;
    }
    QString ending;
    QString incomplete;
    switch (d.outcome) {
    case BackgroundStatement::Outcome::Cancelled:
        incomplete = OwnText("The fetch was cancelled; only the rows read before it are here.",
                             "读取已取消；这里只有取消前读到的记录。");
        ending = OwnText("cancelled after %1 s", "已取消，用时 %1 秒").arg(seconds);
        break;
    case BackgroundStatement::Outcome::OverBudget:
        incomplete = OwnText("The fetch stopped at the memory limit for one result (%1 MB); only the rows read "
                             "before it are here.",
                             "读取在单个结果的内存上限（%1 MB）处停止；这里只有此前读到的记录。")
                         .arg(FetchMemoryBudget() >> 20);
        ending = OwnText("stopped at the memory limit after %1 s", "在内存上限处停止，用时 %1 秒").arg(seconds);
        break;
    default: ending = OwnText("completed in %1 s", "已完成，用时 %1 秒").arg(seconds); break;
    }
    if (!result.isOpen()) {
        result.setNoRows(m_sql, m_statements);
        const QString done = OwnText("%1 rows affected", "影响了 %1 行").arg(result.affectedRows());
        InsertAtTop(m_parts.output, m_sql + QStringLiteral("\r\n-- ") + done + StatementCountLines(result)
                                        + QStringLiteral("\r\n-- ") + ending);
        if (isShown())
            m_parts.status->setPanelText(2, done);
        m_phase = Phase::Ended;
        m_outcome = d.outcome;
        m_milliseconds = d.milliseconds;
        showState();
    } else {
        result.setStatements(m_statements);
        resultModel->appendRecords(0, [&] { result.endFetch(std::move(d.decision), incomplete); });
        emit resultModel->headerDataChanged(Qt::Horizontal, 0, std::max(0, resultModel->columnCount() - 1));
        if (!m_columnsSized) {
            m_columnsSized = true;
            sizeColumns();
        }
        const QString rows = OwnText("%1 rows", "%1 行").arg(result.recordCount());
        InsertAtTop(m_parts.output, m_sql + StatementCountLines(result) + QStringLiteral("\r\n-- ") + rows + u',' + u' '
                                        + ending);
        ShowResultStatus();
        m_phase = Phase::Ended;
        m_outcome = d.outcome;
        m_milliseconds = d.milliseconds;
        showState();
    }
    const QList<Deferred> deferred = std::exchange(m_deferred, {});
    m_running = false;
    emit busyChanged(false);
    emit statementEnded(false);
    for (const Deferred& action : deferred)
        RunGuarded(action.action);
}

void ResultWindow::showFetchProgress()
{
    if (!isShown())
        return;
    const QString count = QString::number(result.recordCount());
    m_parts.status->setPanelText(2, Lang("1022", "记录数:") + count);
    if (m_phase == Phase::Running)
        m_phase = Phase::Fetching;
    showState();
}

void ResultWindow::sizeColumns()
{
    const QScopedValueRollback sizing(m_sizingColumns, true);
    const QList<int> remembered = ColumnWidthMemory::instance().widthsFor(m_sql, resultModel->columnCount());
    if (!remembered.isEmpty()) {
        for (int c = 0; c < remembered.size(); ++c)
            grid->setColumnWidth(c, remembered[c]);
        return;
    }
    // Widths from the display texts of the first rows and of the last one (which often holds the
    // widest number), measured with the grid's font: asking the delegate for every cell's size
    // hint costs a first page many milliseconds.
    constexpr int kSampleRows = 100, kCellPadding = 12, kWidest = 200;
    TextWidths widths(grid->font());
    const int rows = resultModel->rowCount();
    for (int c = 0; c < resultModel->columnCount(); ++c) {
        int width = grid->horizontalHeader()->sectionSizeHint(c);
        const auto measure = [&](int row) {
            const QString text = resultModel->data(resultModel->index(row, c), Qt::DisplayRole).toString();
            width = std::max(width, int(std::ceil(widths.of(text))) + kCellPadding);
        };
        for (int r = 0; r < std::min(rows, kSampleRows); ++r)
            measure(r);
        if (rows > kSampleRows)
            measure(rows - 1);
        grid->setColumnWidth(c, std::min(width, kWidest));
    }
}

void ResultWindow::ShowResultStatus()
{
    showState();
    if (!result.isOpen())
        return;
    const QStringList names = result.fieldNames();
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
    m_parts.status->setPanelText(1, Lang("1023", "字段数:") + QString::number(result.fieldCount()));
    m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(result.recordCount()));
}

void ResultWindow::currentChanged(int previousRow)
{
    const QModelIndex current = grid->currentIndex();
    if (previousRow >= 0 && current.row() != previousRow)
        resultModel->leaveRecord(previousRow);
    if (current.isValid() && result.isOpen() && result.state() == Dataset::State::Browse)
        result.moveTo(current.row());
    // The record indicator follows the current record.
    const int a = std::max(0, std::min(previousRow, current.row())), b = std::max(previousRow, current.row());
    if (resultModel->rowCount() > 0 && b >= 0)
        emit resultModel->headerDataChanged(Qt::Vertical, a, std::min(b, resultModel->rowCount() - 1));
    gridCellClicked();
}

void ResultWindow::gridCellClicked()
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || !result.isOpen() || current.column() >= result.fieldCount())
        return;
    const int field = current.column();
    m_parts.status->setPanelText(4, Lang("1038", "行") + u':' + QString::number(result.recNo()) + u' '
                                        + Lang("1039", "列") + u':' + QString::number(field) + QStringLiteral(" = ")
                                        + result.text(field));
    if (m_parts.blob)
        m_parts.blob->bind(this, field);
    const FieldInfo& f = result.field(field);
    m_parts.status->setPanelText(3, Lang("1040", "字段类型") + QStringLiteral(":=") + FieldTypeName(int(f.type)) + u'/'
                                        + QString::number(f.dataSize));
}

void ResultWindow::LoadFieldStructure(const SchemaObject& object)
{
    // Read on the session's worker; shown when it is in.
    structureModel->setDataset(nullptr);
    structure.close();
    auto rows = std::make_shared<StructureRows>();
    m_worker->post(
        [rows, object](Session* session) {
            if (!session)
                return;
            try {
                if (HasSqlServerSystemTables(session->dbmsName())) {
                    Dataset d;
                    FillDataset(d, *session, FieldStructureQuery(), {object.name});
                    *rows = StructureRowsOf(d);
                } else {
                    *rows = CatalogStructure(*session, object);
                }
            } catch (const AppError&) {
                // A database without a usable catalogue: the structure view stays empty.
            }
        },
        [this, rows] { showStructure(*rows); });
}

void ResultWindow::loadStructureFromSystemTables(const QString& objectName)
{
    structureModel->setDataset(nullptr);
    structure.close();
    auto rows = std::make_shared<StructureRows>();
    m_worker->post(
        [rows, objectName](Session* session) {
            if (!session)
                return;
            try {
                Dataset d;
                FillDataset(d, *session, FieldStructureQuery(), {objectName});
                *rows = StructureRowsOf(d);
            } catch (const AppError&) {
            }
        },
        [this, rows] { showStructure(*rows); });
}

void ResultWindow::showStructure(const StructureRows& rows)
{
    structureModel->setDataset(nullptr);
    if (rows.names.isEmpty())
        structure.close();
    else
        structure.openRows(rows.names, rows.rows);
    structureModel->setDataset(&structure);
    sizeStructureColumns();
}

void ResultWindow::sizeStructureColumns()
{
    const int widths[] = {150, 100, 100, 300, 70, 50, 150};
    for (int c = 0; c < 7 && c < structureModel->columnCount(); ++c)
        structureGrid->setColumnWidth(c, widths[c]);
}

void ResultWindow::setStructureTitles(const QStringList& titles)
{
    structureModel->setHeaderTitles(titles);
}

bool ResultWindow::showsData() const
{
    return !grid->isHidden();
}

void ResultWindow::switchView()
{
    const bool data = showsData();
    grid->setVisible(!data);
    structureGrid->setVisible(data);
}

void ResultWindow::retranslate()
{
    showState();
    setNullItem->setText(OwnText("Set to NULL", "设为 NULL"));
    freezeItem->setText(grid->frozenColumns() > 0 ? Lang("1069", "取消冻结") : Lang("1068", "冻结列"));
}

void ResultWindow::prepareContextMenu()
{
    for (QAction* a : {separatorAfterFieldName, copyFieldNameItem, freezeItem})
        a->setVisible(false);
    if (showsData()) {
        for (QAction* a : {separatorAfterFieldName, copyFieldNameItem, cutItem, deleteItem, pasteItem, setNullItem, separatorBeforeFilters, filterMenuItem, cancelFilterItem, separatorBeforeView, freezeItem})
            a->setVisible(true);
        setNullItem->setText(OwnText("Set to NULL", "设为 NULL"));
        freezeItem->setText(grid->frozenColumns() > 0 ? Lang("1069", "取消冻结") : Lang("1068", "冻结列"));
    } else if (!structureGrid->isHidden()) {
        for (QAction* a : {cutItem, deleteItem, pasteItem, setNullItem, separatorBeforeFilters, filterMenuItem, cancelFilterItem, separatorBeforeView})
            a->setVisible(false);
    }
}

void ResultWindow::toggleFrozenColumns()
{
    if (grid->frozenColumns() <= 0)
        grid->setFrozenColumns(std::max(0, grid->currentIndex().column()) + 1);
    else
        grid->setFrozenColumns(0);
}
