/*
 * Connects the field list panel and the main commands to filtering, searching and field-name
 * copying on whichever result window m_active returns at the time. Every filter change goes
 * through ApplyFilter, which switches the filter off and resets the grid model before applying new
 * text. showCount then writes the record count to status panel 2, even when the filter throws.
 * While the window is busy, the panel filter and the commands that need the whole result are
 * handed to afterStatement instead of running. askFind is a replaceable hook for the find dialog.
 */
#include "workspace/FieldListCommands.h"

#include "lang/ErrorHandler.h"
#include "common/MainCommands.h"
#include "common/MainStatusBar.h"
#include "dialogs/FindDialog.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/ResultWindow.h"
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
void ApplyFilter(ResultWindow* frame, const QString& text)
{
    // Because the filter is switched off first, a text that setFilter or setFiltered rejects
    // leaves the data unfiltered, with the model already reset to match.
    Dataset& d = frame->result();
    d.setFiltered(false);
    frame->resultModel()->reset();
    if (text.isEmpty())
        return;
    d.setFilter(text);
    d.setFiltered(true);
    frame->resultModel()->reset();
}
}   // namespace

FieldListCommands::FieldListCommands(FieldListPanel* panel, const MainCommands& commands, MainStatusBar* status,
                                     std::function<ResultWindow*()> activeFrame, QObject* parent)
    : QObject(parent), m_panel(panel), m_status(status), m_active(std::move(activeFrame))
{
    // The default dialog preselects the current field only when it is among the offered names.
    // Cancel returns false and leaves field and text untouched.
    askFind = [this](const QStringList& fields, const QString& current, QString& field, QString& text) {
        FindDialog dialog(m_panel->window());
        dialog.fieldCombo->addItems(fields);
        if (fields.contains(current))
            dialog.fieldCombo->setCurrentText(current);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        field = dialog.fieldCombo->currentText();
        text = dialog.textEdit->text();
        return true;
    };
    auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(panel->valueEdit, &QLineEdit::textChanged, this, guarded([this] { filterFromPanel(); }));
    connect(panel->comparisonCombo, &QComboBox::currentIndexChanged, this, guarded([this] { filterFromPanel(); }));
    connect(panel->conjunctionCombo, &QComboBox::currentIndexChanged, this, guarded([this] { filterFromPanel(); }));
    // Check marks changed by selectAll happen under a signal blocker. Any other tick refilters at
    // once.
    connect(panel->fieldList, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_panel->fieldList->signalsBlocked())
            RunGuarded([this] { filterFromPanel(); });
    });
    connect(panel->fieldList, &QListWidget::itemClicked, this, guarded([this] { fieldTicked(); }));
    const auto on = [&](const char* name, auto handler) {
        connect(commands.get(name), &QAction::triggered, this, guarded(handler));
    };
    // Filters and searches act on the whole result: while it is being fetched they wait for it.
    const auto onWhole = [&](const char* name, auto handler) {
        QAction* action = commands.get(name);
        // The deferred work is keyed by the action's object name and described by its caption
        // without the & mnemonic marks, so "&Find" reads "Find".
        connect(action, &QAction::triggered, this, guarded([this, handler, action] {
                    ResultWindow* frame = m_active();
                    if (frame && frame->isBusy())
                        frame->afterStatement(action->objectName(), action->text().remove(u'&'), handler);
                    else
                        handler();
                }));
    };
    on("FieldSelectAllBut", [this] { selectAll(true); });
    on("FieldCancelSelectAllBut", [this] { selectAll(false); });
    on("FieldCopyList1But", [this] { copyFieldNamesAsList(); });
    on("FieldCopyList2But", [this] { copyFieldNamesCommaSeparated(); });
    // Each command filters on the current cell with its operator. For example, FilterBut2 on a
    // cell showing 42 passes the cell's field, ">" and "42" to CommandFilterText.
    const std::pair<const char*, const char*> filters[] = {{"FilterBut1", "="},  {"FilterBut2", ">"},
                                                           {"FilterBut3", "<"},  {"FilterBut4", "<>"},
                                                           {"FilterBut5", "<="}, {"FilterBut6", ">="}};
    for (const auto& [name, op] : filters)
        onWhole(name, [this, op = QString::fromLatin1(op)] { filterByCommand(op); });
    onWhole("CancelFilterBut", [this] { cancelFilter(); });
    onWhole("FindLocalBut", [this] { findInResult(); });
}

void FieldListCommands::showCount(ResultWindow* frame)
{
    // The count goes to panel 2 of the status bar, after the caption for language text 1022.
    m_status->setPanelText(2, GetLanguageText(QStringLiteral("1022"), QStringLiteral("记录数:"))
                                  + QString::number(frame->result().recordCount()));
}

void FieldListCommands::filterFromPanel()
{
    ResultWindow* frame = m_active();
    if (frame && frame->isBusy()) {
        // The deferred call reads the panel again when it runs, so edits made in the meantime are
        // included.
        frame->afterStatement(QStringLiteral("panelFilter"), OwnText("the filter", "筛选"), [this] { filterFromPanel(); });
        return;
    }
    if (!frame || !frame->result().isOpen())
        return;
    const QString text = PanelFilterText(m_panel->tickedFields(), m_panel->comparisonCombo->currentIndex(),
                                         m_panel->conjunctionCombo->currentText(), m_panel->valueEdit->text());
    try {
        ApplyFilter(frame, text);
    } catch (...) {
        showCount(frame);
        throw;
    }
    showCount(frame);
}

void FieldListCommands::fieldTicked()
{
    ResultWindow* frame = m_active();
    const QListWidgetItem* item = m_panel->fieldList->currentItem();
    if (!frame || !item || !frame->result().isOpen())
        return;
    // The clicked name is looked up among the result's field names, and a name not found there
    // leaves the grid unchanged.
    const int column = frame->result().fieldNames().indexOf(item->text());
    if (column < 0)
        return;
    // With no current cell, row() is -1, so the jump goes to row 0 of the chosen column.
    const int row = std::max(0, frame->grid()->currentIndex().row());
    const QModelIndex target = frame->resultModel()->index(row, column);
    frame->grid()->setCurrentIndex(target);
    frame->grid()->scrollTo(target);
}

void FieldListCommands::selectAll(bool on)
{
    QListWidget* list = m_panel->fieldList;
    const QSignalBlocker quiet(list);   // only the marks change; the filter follows the next edit
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // Asks the list to repaint its visible area after the silent changes.
    list->viewport()->update();
}

void FieldListCommands::copyFieldNamesAsList()
{
    QGuiApplication::clipboard()->setText(FieldListLines(m_panel->tickedFields()));
}

void FieldListCommands::copyFieldNamesCommaSeparated()
{
    QGuiApplication::clipboard()->setText(FieldListCommas(m_panel->tickedFields()));
}

void FieldListCommands::filterByCommand(const QString& op)
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    const QModelIndex current = frame->grid()->currentIndex();
    if (!current.isValid())
        return;
    Dataset& d = frame->result();
    // The filter uses the column's field name and the cell's displayed text.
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

void FieldListCommands::cancelFilter()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    // Both the flag and the text are cleared here. ApplyFilter with an empty text only turns the
    // flag off and keeps the old text.
    frame->result().setFiltered(false);
    frame->result().setFilter(QString());
    frame->resultModel()->reset();
    showCount(frame);
}

void FieldListCommands::findInResult()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    Dataset& d = frame->result();
    const QModelIndex current = frame->grid()->currentIndex();
    const QString currentField = current.isValid() ? d.field(current.column()).column.name : QString();
    QString field, text;
    if (!askFind(d.fieldNames(), currentField, field, text))
        return;
    // An empty or unknown field name from the dialog propagates as an AppError instead of
    // returning quietly.
    const int index = d.fieldIndex(field);
    if (index < 0)
        throw AppError(OwnText("Choose the field to search in.", "请选择查找字段。"));
    if (!d.locate(index, text)) {
        ShowInfo(GetLanguageText(QStringLiteral("1021"), QStringLiteral("没找到！")));
        return;
    }
    // locate moves the current record. recNo counts from 1, so record 1 is grid row 0.
    const QModelIndex found = frame->resultModel()->index(int(d.recNo() - 1), index);
    frame->grid()->setCurrentIndex(found);
    frame->grid()->scrollTo(found);
}
