/*
 * Implements the history panel's search. Typing restarts a 250 ms single-shot timer. Its timeout,
 * or Enter, posts SearchSqlLog to the TaskWorker, and the completion callback fills the results
 * tree on this thread. m_generation advances with each search and each clearing of the box, so an
 * answer to older text is dropped. m_running counts searches in flight for searching(). Emptying
 * the box returns to the history tree page.
 */
#include "history/HistoryPanel.h"

#include "execution/TaskWorker.h"

#include "history/LogSearch.h"
#include "lang/LanguageText.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column 2 keeps the full statement under this role, since the shown text is shortened.
constexpr int kStatementRole = Qt::UserRole;
// The most hits asked of SearchSqlLog; the summary says so when more matched.
constexpr qsizetype kShownHits = 1000;

// Collapses all whitespace, line breaks included, to single spaces so a hit fits one row. It then
// cuts at 300 characters plus an ellipsis: a 500-character statement shows its first 300 followed
// by "…".
QString OneLine(const QString& text)
{
    QString line = text.simplified();
    if (line.size() > 300)
        line = line.left(300) + QChar(0x2026);
    return line;
}
}   // namespace

HistoryPanel::HistoryPanel(QTreeWidget* historyTree, QWidget* parent)
    : QWidget(parent), searchEdit(new QLineEdit(this)), tree(historyTree), results(new QTreeWidget(this)),
      summary(new QLabel(this)), loadHitItem(new QAction(this)), m_pages(new QStackedWidget(this)),
      m_pause(new QTimer(this)), m_search(new TaskWorker(this))
{
    setObjectName(QStringLiteral("HistoryPanel"));
    searchEdit->setObjectName(QStringLiteral("HistorySearchEdit"));
    searchEdit->setClearButtonEnabled(true);
    results->setObjectName(QStringLiteral("HistorySearchResults"));
    results->setColumnCount(3);
    results->setRootIsDecorated(false);
    results->setUniformRowHeights(true);
    results->setAllColumnsShowFocus(true);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->header()->setStretchLastSection(true);
    results->setContextMenuPolicy(Qt::ActionsContextMenu);
    loadHitItem->setObjectName(QStringLiteral("LoadSearchHitItem"));
    results->addAction(loadHitItem);
    summary->setObjectName(QStringLiteral("HistorySearchSummary"));
    summary->setWordWrap(true);

    auto* found = new QWidget(this);
    auto* foundLayout = new QVBoxLayout(found);
    foundLayout->setContentsMargins(0, 0, 0, 0);
    foundLayout->addWidget(summary);
    foundLayout->addWidget(results, 1);
    // The tree is page 0 and the results page 1; the text handler and searchNow switch by these
    // indexes.
    m_pages->addWidget(tree);
    m_pages->addWidget(found);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(searchEdit);
    layout->addWidget(m_pages, 1);

    m_pause->setSingleShot(true);
    m_pause->setInterval(250);
    connect(m_pause, &QTimer::timeout, this, &HistoryPanel::searchNow);
    connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Advancing m_generation makes a search still running when the box was emptied leave the
        // results alone on its return.
        if (text.isEmpty()) {
            m_pause->stop();
            ++m_generation;
            results->clear();
            m_pages->setCurrentIndex(0);
        } else {
            // start() restarts a running timer, so the search waits for 250 ms without typing.
            m_pause->start();
        }
    });
    connect(searchEdit, &QLineEdit::returnPressed, this, &HistoryPanel::searchNow);
    connect(results, &QTreeWidget::itemActivated, this, &HistoryPanel::chooseCurrent);
    connect(loadHitItem, &QAction::triggered, this, &HistoryPanel::chooseCurrent);
    retranslate();
}

void HistoryPanel::retranslate()
{
    searchEdit->setPlaceholderText(OwnText("Search the SQL log", "搜索SQL运行日志"));
    results->setHeaderLabels({OwnText("Day", "日期"), OwnText("Time", "时间"), OwnText("Statement", "SQL命令")});
    loadHitItem->setText(OwnText("Load into editor", "载入SQL输入窗口"));
}

void HistoryPanel::searchNow()
{
    // Stops a pending timeout so that Enter does not lead to a second search of the same text.
    m_pause->stop();
    const QString needle = searchEdit->text();
    if (needle.isEmpty())
        return;
    m_pages->setCurrentIndex(1);
    summary->setText(OwnText("Searching…", "正在搜索…"));
    // The completion keeps this number. Any later search or clearing changes m_generation and
    // marks this answer as stale.
    const quint64 generation = ++m_generation;
    ++m_running;
    // Both lambdas share these buffers: the work lambda writes them on the pool thread, and the
    // completion reads them. The cancel flag is ignored, so a search started always runs to its
    // end.
    auto result = std::make_shared<LogSearchResult>();
    auto failure = std::make_shared<QString>();
    m_search->post(
        [result, failure, needle](const std::atomic<bool>&) {
            // A failing search becomes message text for the summary instead of escaping the
            // worker.
            try {
                *result = SearchSqlLog(needle, kShownHits);
            } catch (const std::exception& e) {
                *failure = QString::fromUtf8(e.what());
            }
        },
        [this, generation, needle, result, failure] {
            // Decremented before either outcome, so searching() is already false when
            // searchFinished is emitted.
            --m_running;
            if (!failure->isEmpty()) {
                summary->setText(*failure);
                emit searchFinished();
                return;
            }
            showResult(generation, needle, *result);
        });
}

void HistoryPanel::showResult(quint64 generation, const QString& needle, const LogSearchResult& result)
{
    // Rows are replaced only if no search or clearing came since and the box still holds the same
    // text. Example: Enter on "sel" starts generation 1, and Enter on "select" starts 2. When
    // generation 1's answer arrives, m_generation is 2, so it is dropped. searchFinished is
    // emitted either way.
    if (generation == m_generation && needle == searchEdit->text()) {
        // All rows are added in one call with painting off, avoiding a repaint per row.
        results->setUpdatesEnabled(false);
        results->clear();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(result.hits.size());
        const QLocale locale;
        for (const LoggedStatement& s : result.hits) {
            auto* row = new QTreeWidgetItem({s.day.toString(QStringLiteral("yyyy-MM-dd")), s.time, OneLine(s.text)});
            row->setData(2, kStatementRole, s.text);
            // The tooltip shows the full statement, capped at 4000 characters.
            row->setToolTip(2, s.text.left(4000));
            rows.append(row);
        }
        results->addTopLevelItems(rows);
        results->resizeColumnToContents(0);
        results->resizeColumnToContents(1);
        results->setUpdatesEnabled(true);
        // Three cases: no match; more matched than listed, e.g. 1500 matched with 1000 hits gives
        // "1500 … newest 1000"; or every match listed.
        QString text = result.matched == 0
                           ? OwnText("No logged statement contains this text.", "没有包含此文本的SQL命令。")
                       : result.matched > result.hits.size()
                           ? OwnText("%1 statements found; the newest %2 are listed.", "找到 %1 条SQL命令，列出最新的 %2 条。")
                                 .arg(result.matched)
                                 .arg(result.hits.size())
                           : OwnText("%1 statements found.", "找到 %1 条SQL命令。").arg(result.matched);
        // Unreadable day files are reported after the count rather than failing the search.
        if (result.unreadableFiles > 0)
            text += u' ' + OwnText("%1 day files could not be read.", "%1 个日志文件无法读取。").arg(result.unreadableFiles);
        summary->setText(text);
    }
    emit searchFinished();
}

void HistoryPanel::chooseCurrent()
{
    // Acts on the focused row, so double-click, Enter and the menu item all agree; does nothing
    // without one.
    const QTreeWidgetItem* row = results->currentItem();
    if (row)
        emit statementChosen(row->data(2, kStatementRole).toString());
}
