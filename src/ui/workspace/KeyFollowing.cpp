/*
 * Adds two actions to a result window's menu and runs each through RunGuarded. Each action reads
 * the current cell's base table, column and key cells. It then calls the controller's runOnSession
 * with a work function that runs the lookup on the session and a completion function. The
 * completion opens rows through openRows, reports through tell, or, for referencing rows, first
 * asks chooseReferencing. tell and chooseReferencing get a message box and a dialog here and may
 * be replaced; openRows stays empty, and then nothing opens. Each path ends by emitting finished.
 */
#include "workspace/KeyFollowing.h"

#include "base/AppError.h"
#include "db/Session.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultController.h"
#include "workspace/ResultWindow.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Runs `work` when there is a session; `problem` says why it did not run or what it threw.
template <class Work>
void OnSession(Session* session, QString& problem, Work work)
{
    // A null session sets the problem and skips the work. An AppError thrown by the work becomes
    // the problem; other exceptions pass through.
    if (!session) {
        problem = OwnText("The window has no connection.", "窗口没有连接。");
        return;
    }
    try {
        work();
    } catch (const AppError& e) {
        problem = e.message();
    }
}

QString KeyLine(const ReferencingRows& r)
{
    // For example, table orders, key column customer_id and 12 rows give "orders (customer_id): 12
    // rows".
    return OwnText("%1 (%2): %3 rows", "%1（%2）：%3 行")
        .arg(r.table.name, r.key.columns.join(QStringLiteral(", ")))
        .arg(r.rows);
}

int AskWhichKey(QWidget* parent, const QList<ReferencingRows>& keys)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ReferencingRowsDialog"));
    dialog.setWindowTitle(OwnText("Referencing Rows", "引用此行的行"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ReferencingRowsList"));
    for (const ReferencingRows& r : keys)
        list->addItem(KeyLine(r));
    // Row 0 is preselected so Open works at once. The only caller passes a non-empty list.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Open)->setText(OwnText("Open", "打开"));
    buttons->button(QDialogButtonBox::Close)->setText(OwnText("Close", "关闭"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(OwnText("Rows of other tables whose foreign keys refer to this row:",
                                         "外键引用此行的其他表中的行："), &dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(460, 300);
    // Returns the chosen row when Open or a double-click accepts the dialog, and -1 on Close or
    // dismissal.
    return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}
}   // namespace

KeyFollowing::KeyFollowing(ResultWindow* window, QMenu* menu) : QObject(window), m_window(window)
{
    menu->addSeparator();
    goToReferencedItem = menu->addAction(QString());
    goToReferencedItem->setObjectName(QStringLiteral("GoToReferencedRowItem"));
    showReferencingItem = menu->addAction(QString());
    showReferencingItem->setObjectName(QStringLiteral("ShowReferencingRowsItem"));
    connect(goToReferencedItem, &QAction::triggered, this, [this] { RunGuarded([this] { goToReferencedRow(); }); });
    connect(showReferencingItem, &QAction::triggered, this, [this] { RunGuarded([this] { showReferencingRows(); }); });
    // Defaults for interactive use, replaceable as the header says.
    tell = [](const QString& message) { ShowInfo(message); };
    chooseReferencing = [this](const QList<ReferencingRows>& keys) { return AskWhichKey(m_window, keys); };
    retranslate();
}

void KeyFollowing::retranslate()
{
    goToReferencedItem->setText(OwnText("Go to Referenced Row", "转到被引用的行"));
    showReferencingItem->setText(OwnText("Show Referencing Rows…", "显示引用此行的行…"));
}

void KeyFollowing::prepare(bool showsData)
{
    SchemaObject table;
    QString column;
    QList<KeyCell> row;
    // The items are enabled only when the window shows data and the current cell comes from a
    // table column.
    const bool fromTable = showsData && currentCell(table, column, row);
    goToReferencedItem->setVisible(showsData);
    showReferencingItem->setVisible(showsData);
    goToReferencedItem->setEnabled(fromTable);
    showReferencingItem->setEnabled(fromTable);
    // Setting the texts each time the menu is prepared keeps them in the current language.
    retranslate();
}

bool KeyFollowing::currentCell(SchemaObject& table, QString& column, QList<KeyCell>& row) const
{
    const Dataset& result = m_window->result();
    const QModelIndex current = m_window->grid()->currentIndex();
    // Fails on a closed result, on no current cell, or on a grid row at or past the result's
    // record count.
    if (!result.isOpen() || !current.isValid() || current.row() >= result.recordCount())
        return false;
    const FieldInfo& field = result.field(current.column());
    // Only a field with both a base table and a base column can be followed.
    if (field.baseTable.isEmpty() || field.baseColumn.isEmpty())
        return false;
    table = SchemaObject{field.baseSchema, field.baseTable, QString()};
    column = field.baseColumn;
    row = KeyCellsOf(result, current.row(), field.baseTable);
    return true;
}

bool KeyFollowing::currentCellOrSay(SchemaObject& table, QString& column, QList<KeyCell>& row)
{
    if (currentCell(table, column, row))
        return true;
    tell(OwnText("The current field is not read from a table.", "当前字段不是从表中读取的。"));
    emit finished();
    return false;
}

void KeyFollowing::goToReferencedRow()
{
    SchemaObject table;
    QString column;
    QList<KeyCell> row;
    if (!currentCellOrSay(table, column, row))
        return;
    // The shared pointer is captured by both functions, so the result outlives this call for the
    // completion to read.
    auto found = std::make_shared<ReferencedRow>();
    m_window->controller().runOnSession(
        [found, table, column, row](Session* session) {
            // The assignment replaces the whole struct, problem included. If FindReferencedRow
            // throws, the problem set by OnSession stays.
            OnSession(session, found->problem, [&] { *found = FindReferencedRow(*session, table, column, row); });
        },
        [this, found] {
            // With neither a statement nor a problem, nothing is said, but finished is still
            // emitted.
            if (!found->statement.isEmpty() && openRows)
                RunGuarded([&] { openRows(found->statement, found->table); });
            else if (!found->problem.isEmpty())
                tell(found->problem);
            emit finished();
        });
}

void KeyFollowing::showReferencingRows()
{
    SchemaObject table;
    QString column;
    QList<KeyCell> row;
    if (!currentCellOrSay(table, column, row))
        return;
    auto keys = std::make_shared<QList<ReferencingRows>>();
    auto problem = std::make_shared<QString>();
    m_window->controller().runOnSession(
        [keys, problem, table, row](Session* session) {
            OnSession(session, *problem, [&] { *keys = FindReferencingRows(*session, table, row); });
        },
        [this, keys, problem, table] {
            if (!problem->isEmpty()) {
                tell(*problem);
            } else if (keys->isEmpty()) {
                tell(OwnText("No foreign key of another table refers to %1.", "没有其他表的外键引用 %1。").arg(table.name));
            } else {
                // The answer is checked against the list size, so -1 or an out-of-range index
                // opens nothing.
                const int chosen = chooseReferencing(*keys);
                if (chosen >= 0 && chosen < keys->size() && openRows)
                    RunGuarded([&] { openRows((*keys)[chosen].statement, (*keys)[chosen].table); });
            }
            emit finished();
        });
}
