/*
 * Turns the main window's actions into operations on the active result window: the constructor
 * connects each named QAction to one member through a table, and the actions that need the whole
 * result wait for a running fetch to end. Each handler asks m_active for the current window and
 * does nothing when there is none. Record edits and deletions go through the window's controller,
 * which writes them on the session's worker. emptyTable runs on a SessionWorker of its own,
 * tracked by m_clearing. Printing shares one QPrinter created on first use, so a page setup
 * carries over to preview and print.
 */
#include "workspace/ResultCommands.h"

#include "db/OpenConnection.h"

#include <QSet>

#include "lang/ErrorHandler.h"
#include "common/MainCommands.h"
#include "config/SavedConnections.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerPanel.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "db/ClearTable.h"
#include "db/Placeholders.h"
#include "db/Session.h"
#include "execution/SessionWorker.h"
#include "history/AutoLog.h"
#include "workspace/ResultWindow.h"
#include "workspace/FrozenTableView.h"
#include "workspace/GridPrinter.h"
#include "workspace/ExportWithProgress.h"
#include "workspace/GridSelection.h"
#include "workspace/ResultModel.h"
#include "export/CellClipboard.h"
#include "export/TableExport.h"
#include "dataset/CellText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
// The Save As file types, in the order of the export formats (English, Chinese).
const char* const kSaveFilters[][2] = {{"Text files (*.txt)", "文本文件 (*.txt)"},
                                       {"Comma separated values (*.csv)", "逗号分隔值 (*.csv)"},
                                       {"HTML file (*.htm)", "HTML 文件 (*.htm)"},
                                       {"Rich Text Format (*.rtf)", "RTF 格式 (*.rtf)"},
                                       {"Microsoft Excel Workbook (*.xls)", "Excel 工作簿 (*.xls)"},
                                       {"Excel Workbook (*.xlsx)", "Excel 工作簿 (*.xlsx)"}};


// Printing a very large result takes long and many pages: the user decides first.
bool ConfirmLargePrint(const ResultWindow* frame)
{
    // Only results above 10,000 rows ask first, and the page count assumes 50 rows a page: 12,345
    // rows gives 12345 / 50 + 1 = 247 pages in the question.
    const int rows = frame->resultModel()->rowCount();
    if (rows <= 10'000)
        return true;
    return AskConfirm(OwnText("The result has %1 records, about %2 pages. Print all of them?",
                              "结果共有 %1 条记录，约 %2 页。要全部打印吗？")
                          .arg(rows)
                          .arg(rows / 50 + 1));
}

// A null widget is never within. Any descendant counts, so the focus inside a cell editor still
// belongs to its grid.
bool Within(const QWidget* ancestor, const QWidget* w)
{
    return w && (w == ancestor || ancestor->isAncestorOf(w));
}

// "3 records x 2 fields" / "3 条记录 × 2 个字段".
QString ScopeSize(const GridSelection& cells)
{
    // Example: a selection of 1 row and 3 columns gives "1 record x 3 fields", the singular chosen
    // only for exactly one.
    const int rows = cells.rowCount(), columns = cells.columnCount();
    const QString records = rows == 1 ? OwnText("1 record", "1 条记录") : OwnText("%1 records", "%1 条记录").arg(rows);
    const QString fields = columns == 1 ? OwnText("1 field", "1 个字段") : OwnText("%1 fields", "%1 个字段").arg(columns);
    return records + OwnText(" x ", " × ") + fields;
}
}   // namespace

ResultCommands::ResultCommands(QMainWindow* window, ExplorerPanel* explorer, const MainCommands& commands,
                               std::function<ResultWindow*()> activeFrame, QObject* parent)
    : QObject(parent), m_window(window), m_explorer(explorer), m_active(std::move(activeFrame))
{
    // The non-native dialog exposes its own layout, which is what lets the scope label and the
    // whole-result box be added below the file fields.
    askSaveFile = [this](SaveRequest& request) {
        // The program's own file dialog, which can say under its fields what will be saved.
        QFileDialog dialog(m_window);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog does not ask before an existing file is replaced.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        QStringList filters;
        for (const auto& f : kSaveFilters)
            filters << OwnText(f[0], f[1]);
        dialog.setNameFilters(filters);
        // request.type is 1-based and clamped before indexing, so 0 selects the first file type
        // and 9 selects the sixth.
        dialog.selectNameFilter(filters[std::clamp(request.type, 1, kExportFormatCount) - 1]);
        dialog.selectFile(QStringLiteral("file1"));
        auto* scope = new QLabel(request.scopeText, &dialog);
        scope->setObjectName(QStringLiteral("SaveScopeLabel"));
        QCheckBox* whole = nullptr;
        // The label and the box go only into a QGridLayout. With any other layout neither is
        // shown, and request.whole stays false because whole is still null.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            const int row = grid->rowCount();
            // The new rows are added below all existing rows and span every column.
            grid->addWidget(scope, row, 0, 1, grid->columnCount());
            if (!request.wholeText.isEmpty()) {
                whole = new QCheckBox(request.wholeText, &dialog);
                whole->setObjectName(QStringLiteral("SaveWholeResultBox"));
                grid->addWidget(whole, row + 1, 0, 1, grid->columnCount());
            }
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.fileName = dialog.selectedFiles().front();
        // The chosen filter is read back as a 1-based type. A filter text not in the list gives
        // indexOf -1, so type 0, which saveArea clamps to 1.
        request.type = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        request.whole = whole && whole->isChecked();
        return true;
    };
    // Each entry pairs a QAction's name in MainCommands with the member it runs. UpdateDataBut and
    // ToGotoBut both refresh.
    const std::pair<const char*, void (ResultCommands::*)()> handlers[] = {
        {"FirstRecordBut", &ResultCommands::goToFirstRecord},   {"LastRecordBut", &ResultCommands::goToLastRecord},
        {"DelRecordBut", &ResultCommands::deleteCurrentRecord},       {"ClearRecordBut", &ResultCommands::emptyTable},
        {"UpdateDataBut", &ResultCommands::refreshResult},     {"ToGotoBut", &ResultCommands::refreshResult},
        {"AreaCutBut", &ResultCommands::cutArea},           {"AreaCopyBut", &ResultCommands::copyArea},
        {"AreaPasteBut", &ResultCommands::pasteArea},       {"AreaDelBut", &ResultCommands::deleteArea},
        {"AreaSelBut", &ResultCommands::selectArea},           {"AreaSaveToBut", &ResultCommands::saveArea},
        {"PrintSetupBut", &ResultCommands::printSetup},     {"PrintPreviewBut", &ResultCommands::printPreview},
        {"PrintBut", &ResultCommands::printResult},               {"QhViewBut", &ResultCommands::switchViewOfActive},
        {"FieldCopyNameBut", &ResultCommands::copyFieldName}};
    // Commands that need the whole result wait for a running fetch to end (the status bar says so).
    const QSet<QString> waitForRows = {QStringLiteral("LastRecordBut"), QStringLiteral("AreaSaveToBut"),
                                       QStringLiteral("PrintPreviewBut"), QStringLiteral("PrintBut")};
    for (const auto& [name, handler] : handlers) {
        QAction* action = commands.get(name);
        const bool waits = waitForRows.contains(QLatin1String(name));
        // The handler is copied into the lambda, because a structured binding cannot be captured
        // by name. The action pointer is kept for its name and text.
        connect(action, &QAction::triggered, this, [this, handler = handler, waits, action] {
            RunGuarded([this, handler, waits, action] {
                ResultWindow* frame = m_active();
                // While the window is busy, a waiting command is handed to the window keyed by the
                // action's object name. The action's text, with its '&' accelerator marks removed,
                // names the command in the status bar.
                if (waits && frame && frame->isBusy()) {
                    frame->afterStatement(action->objectName(), action->text().remove(u'&'),
                                          [this, handler] { (this->*handler)(); });
                    return;
                }
                (this->*handler)();
            });
        });
    }
}

ResultCommands::~ResultCommands() = default;

QTableView* ResultCommands::focusedGrid(ResultWindow* frame) const
{
    // The data grid is tried before the structure grid. When the focus is anywhere else, the area
    // commands that use this do nothing.
    const QWidget* focus = m_window->focusWidget();
    if (Within(frame->grid(), focus))
        return frame->grid();
    if (Within(frame->structureGrid(), focus))
        return frame->structureGrid();
    return nullptr;
}

void ResultCommands::goToFirstRecord()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    // The dataset's cursor moves, then the grid goes to row 0. With no current cell the column is
    // -1 and becomes 0, so the cursor lands on the first column.
    frame->result().first();
    if (frame->resultModel()->rowCount() > 0)
        frame->grid()->setCurrentIndex(frame->resultModel()->index(0, std::max(0, frame->grid()->currentIndex().column())));
}

void ResultCommands::goToLastRecord()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    // The last row is usually out of view, so unlike going to the first record the grid also
    // scrolls to it. An empty result gives last = -1 and leaves the grid as it is.
    frame->result().last();
    const int last = frame->resultModel()->rowCount() - 1;
    if (last >= 0) {
        const QModelIndex target = frame->resultModel()->index(last, std::max(0, frame->grid()->currentIndex().column()));
        frame->grid()->setCurrentIndex(target);
        frame->grid()->scrollTo(target);
    }
}

void ResultCommands::deleteCurrentRecord()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen() || frame->result().recordCount() == 0)
        return;
    if (!AskConfirm(Lang("1017", "确定删除当前记录吗？")))
        return;
    // On the session's worker: the record goes from the grid when the database has deleted it.
    frame->controller().deleteCurrentRecord();
}

void ResultCommands::emptyTable()
{
    // Only an item that is both current and selected counts. The schema object and the saved
    // connection both come from the item's data roles.
    const QListWidgetItem* item = m_explorer->objectList->currentItem();
    if (!item || !item->isSelected())
        return;
    // The statement shown is the one that runs: the name quoted as the driver reads it.
    const SchemaObject table = item->data(kSchemaObjectRole).value<SchemaObject>();
    const SavedConnectionPtr info = item->data(Qt::UserRole).value<SavedConnectionPtr>();
    if (!info)
        return;
    // A read-only connection is refused before the user is asked anything.
    if (info->settings.readOnly)
        throw AppError(OwnText("\"%1\" is a read-only connection: its tables cannot be emptied.",
                               "“%1”是只读连接：不能清空其中的表。")
                           .arg(info->name));
    if (!AskConfirm(Lang("1018", "确定要清空数据吗？") + QStringLiteral("\r\r") + Lang("1019", "将执行以下命令：")
                    + ClearTableStatement(table)))
        return;
    // On a session of its own, on its worker; the interface goes on meanwhile.
    const QString statement = ClearTableStatement(table);
    // The worker is parented to this object. If another clearing starts, m_clearing is
    // overwritten, and isClearing then tracks only the newest one.
    auto* run = new SessionWorker(this);
    m_clearing = run;
    run->loginAndRun(
        ProfileOf(*info), [statement](Session* session) { session->execute(statement); },
        [this, run, statement](const QString& error) {
            // The worker is released through the event loop. m_clearing is cleared only if it
            // still points to this run, so an end of an older clearing does not hide a newer one.
            run->deleteLater();
            if (m_clearing == run)
                m_clearing = nullptr;
            RunGuarded([&] {
                if (!error.isEmpty()) {
                    ShowWarning(JoinMessage(Lang("1012", "由于以下原因，连接数据库失败！"), error));
                    return;
                }
                // A non-empty notice from the log is shown as a warning, and the table is still
                // reported as emptied.
                if (const QString notice = AppendAutoLog(statement, QDateTime::currentDateTime()); !notice.isEmpty())
                    ShowWarning(notice);
                ShowInfo(Lang("1020", "清空完毕！"));
                // Only a window that shows rows is refreshed; for any other window refreshResult
                // would only explain that it refuses.
                if (ResultWindow* frame = m_active(); frame && frame->returnedRows())
                    refreshResult();
            });
        });
}

bool ResultCommands::isClearing() const
{
    return m_clearing != nullptr;
}

void ResultCommands::refreshResult()
{
    ResultWindow* frame = m_active();
    if (!frame)
        return;
    // Only a query is run again: an INSERT, UPDATE or DELETE would be done a second time.
    if (!frame->returnedRows()) {
        ShowInfo(OwnText("There is nothing to refresh: the statement of this window returned no rows, and running "
                         "it again would change the data again.",
                         "没有可刷新的内容：本窗口的语句没有返回记录，再次执行会再次修改数据。"));
        return;
    }
    // A script runs again only when every statement of it was a query.
    if (!OnlyQueries(frame->result().statements())) {
        ShowInfo(OwnText("There is nothing safe to refresh: besides the query shown, the text of this window changed "
                         "data, and running it again would change the data again.",
                         "没有可以安全刷新的内容：除了显示的查询，本窗口的文本还修改了数据，再次执行会再次修改数据。"));
        return;
    }
    // The window's whole command text runs again, replacing the rows shown.
    frame->openResult(frame->commandText());
}

void ResultCommands::copy(QTableView* grid)
{
    // One QMimeData carries plain text, CSV and RTF of the same selection, so other programs take
    // whichever form they read.
    const GridSelection selection(grid);
    auto* mime = new QMimeData;
    mime->setText(TableText(selection));
    mime->setData(QStringLiteral("text/csv"), TableCsv(selection));
    mime->setData(QStringLiteral("text/rtf"), TableRtf(selection));
    // Our own form beside them: titles apart, NULL apart from the empty text, bytes as bytes.
    const auto* model = qobject_cast<const ResultModel*>(grid->model());
    // The own form is added only for a ResultModel over an open dataset. selection.rows() and
    // columns() give dataset rows and fields, while the titles are taken by position.
    if (const Dataset* d = model ? model->dataset() : nullptr; d && d->isOpen()) {
        ClipboardTable table;
        for (int c = 0; c < selection.columnCount(); ++c)
            table.titles << selection.title(c);
        for (const int row : selection.rows()) {
            QList<ClipboardCell> cells;
            for (const int field : selection.columns()) {
                const CellValue v = d->value(row, field);
                // A NULL stays distinct from an empty string, and a binary field keeps its raw
                // bytes. Every other value is copied as the text the grid displays.
                if (v.null)
                    cells << ClipboardCell::null();
                else if (d->field(field).storage == Storage::Binary)
                    cells << ClipboardCell::bytes(QByteArray(v.bytes.data(), qsizetype(v.bytes.size())));
                else
                    cells << ClipboardCell::text(d->displayText(row, field));
            }
            table.rows << cells;
        }
        mime->setData(QString::fromLatin1(kCellClipboardMimeType), EncodeClipboardTable(table));
    }
    // The clipboard takes ownership of the QMimeData, so mime is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void ResultCommands::copyArea()
{
    ResultWindow* frame = m_active();
    if (!frame)
        return;
    if (QTableView* grid = focusedGrid(frame))
        copy(grid);
}

// Returns false when nothing was open or selected, or when the user declined. A read-only result
// throws its own reason instead.
bool ResultCommands::deleteArea(ResultWindow* frame)
{
    Dataset& d = frame->result();
    const GridSelection selection(frame->grid());
    if (!d.isOpen() || selection.rowCount() == 0)
        return false;
    if (!d.canModify())
        throw AppError(d.readOnlyReason());
    // Whole records are deleted. Anything less only sets the selected cells to NULL and posts each
    // row.
    if (selection.wholeRecords()) {
        // Every deletion is confirmed, also of everything at once: records are gone for good.
        const QString question = selection.rowCount() == 1 ? OwnText("Delete record?", "删除记录吗？")
                                                            : OwnText("Delete all selected records?", "删除选中的全部记录吗？");
        if (!AskConfirm(question))
            return false;
        // Queued on the session's worker, each record gone when the database has deleted it.
        for (const int row : selection.rows()) {
            // The cursor must be on the row before each deletion, because deleteCurrentRecord acts
            // on the current record.
            d.moveTo(row);
            frame->controller().deleteCurrentRecord();
        }
        // This branch returns without resetting the model; only the cell-clearing branch below
        // resets it.
        return true;
    } else {
        if (!AskConfirm(OwnText("Clear selected cells?", "清除选中的单元格吗？")))
            return false;
        for (const int row : selection.rows()) {
            d.moveTo(row);
            // Every selected column of the row is set to NULL before one post writes the row.
            for (const int column : selection.columns())
                d.setFieldValue(column, CellValue::Null());
            frame->controller().post();
        }
    }
    frame->resultModel()->reset();
    return true;
}

void ResultCommands::deleteArea()
{
    if (ResultWindow* frame = m_active())
        deleteArea(frame);
}

void ResultCommands::cutArea()
{
    ResultWindow* frame = m_active();
    if (!frame)
        return;
    // The data grid is copied whatever has the focus. If the user then declines the deletion, the
    // copy still stays on the clipboard.
    copy(frame->grid());
    deleteArea(frame);
}

void ResultCommands::pasteArea()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    Dataset& d = frame->result();
    if (!d.canModify())
        throw AppError(d.readOnlyReason());
    // The clipboard's cells: our own form when a grid of this program copied them, else text.
    QList<QList<ClipboardCell>> rows;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const QString ownType = QString::fromLatin1(kCellClipboardMimeType);
    // Decoding that yields nothing falls back to the clipboard's plain text, split into rows and
    // cells.
    if (const auto own = mime && mime->hasFormat(ownType) ? DecodeClipboardTable(mime->data(ownType)) : std::nullopt) {
        rows = own->rows;
    } else {
        for (const QStringList& line : PastedTextRows(QApplication::clipboard()->text(), d.fieldNames())) {
            QList<ClipboardCell> cells;
            for (const QString& text : line)
                cells << ClipboardCell::text(text);
            rows << cells;
        }
    }
    if (rows.isEmpty())
        return;
    // A change left pending elsewhere is written (or refused) before anything is pasted.
    if (d.state() != Dataset::State::Browse)
        frame->controller().post();
    const QModelIndex current = frame->grid()->currentIndex();
    // Pasting starts at the current cell. With no current cell both indexes are -1 and become 0.
    const int firstRow = std::max(0, current.row()), firstColumn = std::max(0, current.column());
    int written = 0;
    // Rows past the grid's end and cells past the last field are dropped. Example: 5 copied rows
    // pasted at row 8 of 10 write only rows 8 and 9.
    for (int i = 0; i < rows.size() && firstRow + i < frame->resultModel()->rowCount(); ++i) {
        const int row = firstRow + i;
        int field = firstColumn;
        try {
            d.moveTo(row);
            for (int k = 0; k < rows[i].size() && firstColumn + k < d.fieldCount(); ++k) {
                field = firstColumn + k;
                const ClipboardCell& cell = rows[i][k];
                const FieldInfo& target = d.field(field);
                // A NULL stays NULL, and bytes go raw only into a binary field. Bytes pasted into
                // any other field become uppercase hex text. Text equal to the cell's displayed
                // text is skipped.
                if (cell.kind == ClipboardCell::Kind::Null)
                    d.setFieldValue(field, CellValue::Null());
                else if (cell.kind == ClipboardCell::Kind::Bytes && target.storage == Storage::Binary)
                    d.setFieldValue(field, CellValue::Bytes(std::string(cell.data.constData(), std::size_t(cell.data.size()))));
                else if (cell.kind == ClipboardCell::Kind::Bytes)
                    d.setFieldText(field, QString::fromLatin1(cell.data.toHex().toUpper()));
                else if (const QString text = QString::fromUtf8(cell.data); text != d.displayText(row, field))
                    d.setFieldText(field, text);   // a text equal to what is shown changes nothing
            }
            // Each record is posted as soon as its cells are set, so a refusal stops the paste
            // after the records already written.
            frame->controller().post();
            ++written;
        } catch (const std::exception& error) {
            // Nothing of this record stays pending: the next edit goes where it is typed.
            frame->controller().cancelEdit();
            frame->resultModel()->reset();
            // Continuing the example, a failure on the second row reports 1 of min(5, 10 - 8) = 2
            // records and record 10. The field is the last one tried, or the first column when
            // moveTo failed.
            throw AppError(OwnText("%1 of %2 records were pasted. Record %3 was not (field \"%4\"), and pasting "
                                   "stopped there:\n%5",
                                   "已粘贴 %2 条记录中的 %1 条。第 %3 条记录未粘贴（字段“%4”），粘贴在此停止：\n%5")
                               .arg(written)
                               .arg(std::min<qsizetype>(rows.size(), frame->resultModel()->rowCount() - firstRow))
                               .arg(row + 1)
                               .arg(d.field(field).column.name, ErrorMessage(error)));
        }
        // Only a record that was posted without error reaches this refresh.
        frame->resultModel()->refreshRow(row);
    }
}

void ResultCommands::selectArea()
{
    ResultWindow* frame = m_active();
    if (!frame)
        return;
    if (QTableView* grid = focusedGrid(frame))
        grid->selectAll();
}

void ResultCommands::saveArea()
{
    ResultWindow* frame = m_active();
    if (!frame)
        return;
    // Example: "Selection: 2 records x 3 fields". The box offering the whole result appears only
    // when the selection and the whole differ in rows or columns; matching counts count as whole.
    QTableView* grid = focusedGrid(frame);   // before the dialog takes the focus
    if (!grid)
        return;
    const GridSelection selected(grid);
    const GridSelection everything(grid, true);
    SaveRequest request;
    request.type = m_lastType;
    const bool selectionIsWhole = selected.rowCount() == everything.rowCount()
                                  && selected.columnCount() == everything.columnCount();
    request.scopeText = (selectionIsWhole ? OwnText("Whole result: ", "全部结果：") : OwnText("Selection: ", "所选区域："))
                        + ScopeSize(selected);
    if (!selectionIsWhole)
        request.wholeText = OwnText("Save the whole result instead (%1)", "改为保存全部结果（%1）").arg(ScopeSize(everything));
    if (!askSaveFile(request))
        return;
    // The chosen type, clamped to 1..kExportFormatCount, is remembered and preselected at the next
    // save.
    m_lastType = std::clamp(request.type, 1, kExportFormatCount);
    const auto format = ExportFormat(m_lastType);
    const QString fileName = WithExportExtension(request.fileName, format);
    const GridSelection& selection = request.whole ? everything : selected;
    // A large save is written on a thread of its own: the rows must stay as they are meanwhile.
    if (frame->isBusy() && selection.rowCount() > kExportProgressFrom)
        throw AppError(OwnText("The rows are still being fetched: save them when the fetch has ended, or stop it (Esc).",
                               "仍在读取记录：请在读取结束后再保存，或先停止读取（Esc）。"));
    // Cells a workbook could not hold whole were cut: the user is told which, after saving.
    const ExportReport report = SaveTableShowingProgress(grid, fileName, format, selection);
    const QString cut = ExportReportText(report);
    if (!cut.isEmpty())
        ShowInfo(cut);
}

QPrinter* ResultCommands::printer()
{
    // One printer object serves page setup, preview and print, so settings made in one are used by
    // the others.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}

ResultWindow* ResultCommands::frameToPrint()
{
    ResultWindow* frame = m_active();
    return frame && ConfirmLargePrint(frame) ? frame : nullptr;
}

void ResultCommands::printSetup()
{
    // The setup dialog opens only while a result window is active.
    if (!m_active())
        return;
    QPageSetupDialog dialog(printer(), m_window);
    dialog.exec();
}

void ResultCommands::printPreview()
{
    ResultWindow* frame = frameToPrint();
    if (!frame)
        return;
    QPrintPreviewDialog preview(printer(), m_window);
    // The preview may request its pages more than once, and each request prints the grid again.
    // The captured frame pointer is used only while the modal preview runs.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [frame](QPrinter* target) { PrintGrid(target, frame->grid()); });
    preview.exec();
}

void ResultCommands::printResult()
{
    ResultWindow* frame = frameToPrint();
    if (!frame)
        return;
    QPrintDialog dialog(printer(), m_window);
    if (dialog.exec() == QDialog::Accepted)
        PrintGrid(printer(), frame->grid());
}

void ResultCommands::switchViewOfActive()
{
    ResultWindow* frame = m_active();
    if (!frame)
        return;
    // When leaving the data view, the name of the current column's field is kept so the structure
    // view can open on that field's row.
    if (frame->showsData()) {
        const QModelIndex current = frame->grid()->currentIndex();
        const QString field = current.isValid() && frame->result().isOpen()
                                  ? frame->result().field(current.column()).column.name
                                  : QString();
        frame->switchView();
        frame->structureGrid()->setFocus();
        Dataset& structure = frame->structure();
        // Searches the structure's FieldName column, or column 0 when there is none. recNo is
        // 1-based, so record 3 selects model row 2.
        if (structure.isOpen() && structure.fieldCount() > 0 && !field.isEmpty()
            && structure.locate(structure.fieldIndex(QStringLiteral("FieldName")) >= 0
                                    ? structure.fieldIndex(QStringLiteral("FieldName"))
                                    : 0,
                                field))
            frame->structureGrid()->setCurrentIndex(frame->structureModel()->index(int(structure.recNo() - 1), 0));
    } else {
        frame->switchView();
        frame->grid()->setFocus();
    }
}

void ResultCommands::copyFieldName()
{
    ResultWindow* frame = m_active();
    if (!frame || !frame->result().isOpen())
        return;
    const QModelIndex current = frame->grid()->currentIndex();
    // Nothing is copied when there is no current cell.
    if (current.isValid())
        QApplication::clipboard()->setText(frame->result().field(current.column()).column.name);
}
