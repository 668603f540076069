/*
 * Shows a query plan as a tree with one row per plan node, and swaps in the plan's raw text while
 * a checkable toolbar action is on. showPlan stores the statement, the connection name and whether
 * the statement ran. It then rebuilds the tree from the plan's flat node list and hides every
 * figure column that no node filled. retranslate builds the title and caption from those stored
 * values, so it can run again whenever the interface language changes. Marked nodes get a tinted,
 * bold row.
 */
#include "tools/PlanWindow.h"

#include "lang/LanguageText.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These are the tree's columns in order. ColumnCount comes last, so it gives the number of columns
// and sizes the arrays in showPlan. Rows through Time hold numeric figures, which are
// right-aligned and can be hidden.
enum Column { Operation, Object, Rows, ActualRows, Cost, Filtered, Time, Detail, ColumnCount };

// An absent figure becomes an empty text, and showPlan takes an empty text as a sign that the
// column is unused. Present figures use the C locale, so there is no digit grouping: 1234.5 with 2
// decimals gives "1234.50".
QString Figure(const std::optional<double>& value, int decimals = 0)
{
    return value ? QLocale::c().toString(*value, 'f', decimals) : QString();
}
}   // namespace

// Qt::Window makes this a top-level window even when it has a parent.
PlanWindow::PlanWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PlanWindow"));
    resize(1000, 560);
    auto* bar = new QToolBar(this);
    rawAction = bar->addAction(QString());
    rawAction->setObjectName(QStringLiteral("PlanRawAction"));
    rawAction->setCheckable(true);
    captionLabel = new QLabel(this);
    captionLabel->setObjectName(QStringLiteral("PlanCaption"));
    captionLabel->setWordWrap(true);
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("PlanTree"));
    tree->setColumnCount(ColumnCount);
    tree->setAlternatingRowColors(true);
    rawText = new QPlainTextEdit(this);
    rawText->setObjectName(QStringLiteral("PlanRawText"));
    rawText->setReadOnly(true);
    rawText->setLineWrapMode(QPlainTextEdit::NoWrap);
    rawText->setFont(QFont(QStringLiteral("Monospace")));
    // The tree is shown at first; the raw text replaces it only while rawAction is checked.
    rawText->hide();
    connect(rawAction, &QAction::toggled, this, [this](bool raw) {
        rawText->setVisible(raw);
        tree->setVisible(!raw);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(captionLabel);
    layout->addWidget(tree, 1);
    layout->addWidget(rawText, 1);
    // At this point no statement or connection name is stored yet, so the title has an empty name
    // and the caption is empty.
    retranslate();
}

void PlanWindow::retranslate()
{
    rawAction->setText(OwnText("Raw Plan", "原始计划"));
    tree->setHeaderLabels({OwnText("Operation", "操作"), OwnText("Object", "对象"), OwnText("Rows (est.)", "行数（估计）"),
                           OwnText("Rows (actual)", "行数（实际）"), OwnText("Cost", "代价"), OwnText("Filtered %", "过滤 %"),
                           OwnText("Time (ms)", "时间（毫秒）"), OwnText("Detail", "详情")});
    setWindowTitle(OwnText("Plan on %1", "%1 上的执行计划").arg(m_connectionName));
    // simplified() collapses newlines and runs of spaces, so a multi-line statement fits the
    // caption. Anything over 200 characters is cut: a 350-character statement becomes its first
    // 200 characters plus "…".
    QString caption = m_statement.simplified();
    if (caption.size() > 200)
        caption = caption.left(200) + u'…';
    if (m_analysed)
        caption = OwnText("Analysed (the statement ran): ", "已分析（语句已执行）：") + caption;
    captionLabel->setText(caption);
}

void PlanWindow::showPlan(const QueryPlan& plan, const QString& statement, const QString& connectionName, bool analysed)
{
    m_statement = statement;
    m_connectionName = connectionName;
    m_analysed = analysed;
    retranslate();
    rawText->setPlainText(plan.raw);
    tree->clear();
    // Items are indexed like the nodes so that a child can find its parent's item. This relies on
    // every parent coming before its children in plan.nodes.
    std::vector<QTreeWidgetItem*> items(plan.nodes.size(), nullptr);
    // any[c] becomes true once some node has non-empty text in column c.
    bool any[ColumnCount] = {};
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const PlanNode& n = plan.nodes[i];
        auto* item = n.parent >= 0 ? new QTreeWidgetItem(items[std::size_t(n.parent)]) : new QTreeWidgetItem(tree);
        items[i] = item;
        const QString texts[ColumnCount] = {n.operation, n.object, Figure(n.rows), Figure(n.actualRows), Figure(n.cost, 2),
                                            Figure(n.filtered, 2), Figure(n.milliseconds, 3), n.detail == n.operation ? QString() : n.detail};
        for (int c = 0; c < ColumnCount; ++c) {
            item->setText(c, texts[c]);
            any[c] = any[c] || !texts[c].isEmpty();
            if (c >= Rows && c <= Time)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setToolTip(Detail, n.detail);
        if (n.marked) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int c = 0; c < ColumnCount; ++c) {
                item->setBackground(c, QColor(0xff, 0xe0, 0xb0));
                item->setFont(c, bold);
            }
        }
    }
    // Figures the database did not give are left out.
    for (int c = Rows; c <= Time; ++c)
        tree->setColumnHidden(c, !any[c]);
    tree->expandAll();
    // Every column but Detail is fitted to its contents, so a long detail text does not set any
    // width.
    for (int c = 0; c < Detail; ++c)
        tree->resizeColumnToContents(c);
}
