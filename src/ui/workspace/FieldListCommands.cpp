#include "workspace/FieldListCommands.h"

#include "base/ErrorHandler.h"
#include "main/MainCommands.h"
#include "main/MainStatusBar.h"
#include "dialogs/FindLocalDialog.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/DataFrame.h"
#include "workspace/FieldListPanel.h"
#include "dataset/FilterTexts.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>

namespace {
// Switches the result's filter off, then on with `text` (an empty text leaves it off).
// An error leaves the result unfiltered and goes on to the caller.
void ApplyFilter(TDataFrame* frame, const QString& text)
{
    Dataset& d = frame->ADODataSet1;
    d.setFiltered(false);
    frame->model1->reset();
    if (text.isEmpty())
        return;
    d.setFilter(text);
    d.setFiltered(true);
    frame->model1->reset();
}
}   // namespace

FieldListCommands::FieldListCommands(FieldListPanel* panel, const MainCommands& commands, MainStatusBar* status,
                                     std::function<TDataFrame*()> activeFrame, QObject* parent)
    : QObject(parent), m_panel(panel), m_status(status), m_active(std::move(activeFrame))
{
    askFind = [this](const QStringList& fields, const QString& current, QString& field, QString& text) {
        TFindLocalFRM dialog(m_panel->window());
        dialog.ComboBox1->addItems(fields);
        if (fields.contains(current))
            dialog.ComboBox1->setCurrentText(current);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        field = dialog.ComboBox1->currentText();
        text = dialog.Edit1->text();
        return true;
    };
    auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(panel->Edit1, &QLineEdit::textChanged, this, guarded([this] { Edit1Change(); }));
    connect(panel->ComboBox2, &QComboBox::currentIndexChanged, this, guarded([this] { Edit1Change(); }));
    connect(panel->ComboBox3, &QComboBox::currentIndexChanged, this, guarded([this] { Edit1Change(); }));
    connect(panel->CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_panel->CheckListBox1->signalsBlocked())
            RunGuarded([this] { Edit1Change(); });
    });
    connect(panel->CheckListBox1, &QListWidget::itemClicked, this, guarded([this] { CheckListBox1Click(); }));
    const auto on = [&](const char* name, auto handler) {
        connect(commands.get(name), &QAction::triggered, this, guarded(handler));
    };
    on("FieldSelectAllBut", [this] { selectAll(true); });
    on("FieldCancelSelectAllBut", [this] { selectAll(false); });
    on("FieldCopyList1But", [this] { FieldCopyList1But(); });
    on("FieldCopyList2But", [this] { FieldCopyList2But(); });
    const std::pair<const char*, const char*> filters[] = {{"FilterBut1", "="},  {"FilterBut2", ">"},
                                                           {"FilterBut3", "<"},  {"FilterBut4", "<>"},
                                                           {"FilterBut5", "<="}, {"FilterBut6", ">="}};
    for (const auto& [name, op] : filters)
        on(name, [this, op = QString::fromLatin1(op)] { filterByCommand(op); });
    on("CancelFilterBut", [this] { CancelFilterBut(); });
    on("FindLocalBut", [this] { FindLocalBut(); });
}

void FieldListCommands::showCount(TDataFrame* frame)
{
    m_status->setPanelText(2, GetLanguageText(QStringLiteral("1022"), QStringLiteral("记录数:"))
                                  + QString::number(frame->ADODataSet1.recordCount()));
}

void FieldListCommands::Edit1Change()
{
    TDataFrame* frame = m_active();
    if (!frame || !frame->ADODataSet1.isOpen())
        return;
    const QString text = PanelFilterText(m_panel->tickedFields(), m_panel->ComboBox2->currentIndex(),
                                         m_panel->ComboBox3->currentText(), m_panel->Edit1->text());
    try {
        ApplyFilter(frame, text);
    } catch (...) {
        showCount(frame);
        throw;
    }
    showCount(frame);
}

void FieldListCommands::CheckListBox1Click()
{
    TDataFrame* frame = m_active();
    const QListWidgetItem* item = m_panel->CheckListBox1->currentItem();
    if (!frame || !item || !frame->ADODataSet1.isOpen())
        return;
    const int column = frame->ADODataSet1.fieldNames().indexOf(item->text());
    if (column < 0)
        return;
    const int row = std::max(0, frame->DBGridEh1->currentIndex().row());
    const QModelIndex target = frame->model1->index(row, column);
    frame->DBGridEh1->setCurrentIndex(target);
    frame->DBGridEh1->scrollTo(target);
}

void FieldListCommands::selectAll(bool on)
{
    QListWidget* list = m_panel->CheckListBox1;
    const QSignalBlocker quiet(list);   // only the marks change; the filter follows the next edit
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    list->viewport()->update();
}

void FieldListCommands::FieldCopyList1But()
{
    QGuiApplication::clipboard()->setText(FieldListLines(m_panel->tickedFields()));
}

void FieldListCommands::FieldCopyList2But()
{
    QGuiApplication::clipboard()->setText(FieldListCommas(m_panel->tickedFields()));
}

void FieldListCommands::filterByCommand(const QString& op)
{
    TDataFrame* frame = m_active();
    if (!frame || !frame->ADODataSet1.isOpen())
        return;
    const QModelIndex current = frame->DBGridEh1->currentIndex();
    if (!current.isValid())
        return;
    Dataset& d = frame->ADODataSet1;
    const QString field = d.field(current.column()).column.name;
    const QString value = d.displayText(current.row(), current.column());
    try {
        ApplyFilter(frame, CommandFilterText(field, op, value));
    } catch (...) {
        showCount(frame);
        throw;
    }
    showCount(frame);
}

void FieldListCommands::CancelFilterBut()
{
    TDataFrame* frame = m_active();
    if (!frame || !frame->ADODataSet1.isOpen())
        return;
    frame->ADODataSet1.setFiltered(false);
    frame->ADODataSet1.setFilter(QString());
    frame->model1->reset();
    showCount(frame);
}

void FieldListCommands::FindLocalBut()
{
    TDataFrame* frame = m_active();
    if (!frame || !frame->ADODataSet1.isOpen())
        return;
    Dataset& d = frame->ADODataSet1;
    const QModelIndex current = frame->DBGridEh1->currentIndex();
    const QString currentField = current.isValid() ? d.field(current.column()).column.name : QString();
    QString field, text;
    if (!askFind(d.fieldNames(), currentField, field, text))
        return;
    const int index = d.fieldIndex(field);
    if (index < 0)
        throw AppError(OwnText("Choose the field to search in.", "请选择查找字段。"));
    if (!d.locate(index, text)) {
        ShowInfo(GetLanguageText(QStringLiteral("1021"), QStringLiteral("没找到！")));
        return;
    }
    const QModelIndex found = frame->model1->index(int(d.recNo() - 1), index);
    frame->DBGridEh1->setCurrentIndex(found);
    frame->DBGridEh1->scrollTo(found);
}
