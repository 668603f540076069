/*
 * The constructor turns the view's selection, or with whole every record, into sorted distinct
 * rows and visible columns. It also decides whether the selection is whole records or whole
 * columns, and keeps the Dataset behind a ResultModel when its field count matches the model's
 * columns. The accessors map table indices through m_rows and m_columns to model positions. Cells
 * come from the dataset when it is kept, else from the model.
 */
#include "workspace/GridSelection.h"

#include "dataset/Dataset.h"
#include "export/DatasetTable.h"
#include "workspace/ResultModel.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <set>

GridSelection::GridSelection(const QTableView* view, bool whole) : m_view(view)
{
    const QAbstractItemModel* model = view->model();
    const QItemSelectionModel* selection = view->selectionModel();
    if (!model || !selection)
        return;
    const int rowTotal = model->rowCount(), columnTotal = model->columnCount();
    std::set<int> columns;
    std::vector<std::pair<int, int>> spans;
    bool allRecords = true, allColumns = true;
    // With whole, one span covers every row and the loop runs over an empty selection, so both
    // flags stay true.
    if (whole && rowTotal > 0 && columnTotal > 0)
        spans.emplace_back(0, rowTotal - 1);
    for (const QItemSelectionRange& range : whole ? QItemSelection() : selection->selection()) {
        if (!range.isValid())
            continue;
        spans.emplace_back(range.top(), range.bottom());
        for (int c = range.left(); c <= range.right(); ++c)
            columns.insert(c);
        // All ranges must run from column 0 to the last one for the selection to count as whole
        // records; rows are checked the same way.
        allColumns = allColumns && range.left() == 0 && range.right() == columnTotal - 1;
        allRecords = allRecords && range.top() == 0 && range.bottom() == rowTotal - 1;
    }
    if (spans.empty())
        return;
    // The flags cross: ranges spanning every column make whole records, and ranges spanning every
    // row make whole columns.
    m_wholeRecords = allColumns;
    m_wholeColumns = allRecords;
    // After sorting, next is one past the last row taken, so overlapping spans add no row twice.
    // For example, (2,5) and (4,8) give rows 2 to 8 once.
    std::sort(spans.begin(), spans.end());
    int next = -1;
    for (const auto& [top, bottom] : spans)
        for (int r = std::max(top, next); r <= bottom; ++r) {
            m_rows << r;
            next = r + 1;
        }
    // Whole records take every visible column; otherwise only selected, visible columns are kept,
    // in model order.
    for (int c = 0; c < columnTotal; ++c)
        if ((m_wholeRecords || columns.count(c)) && !view->isColumnHidden(c))
            m_columns << c;
    const auto* results = qobject_cast<const ResultModel*>(model);
    // The dataset is kept only when it is open and its field count equals the column count, so a
    // model column is a dataset field.
    if (const Dataset* d = results ? results->dataset() : nullptr; d && d->isOpen() && columnTotal == d->fieldCount())
        m_dataset = d;
}

QString GridSelection::title(int column) const
{
    return m_view->model()->headerData(m_columns[column], Qt::Horizontal, Qt::DisplayRole).toString();
}

QString GridSelection::cell(int row, int column) const
{
    const QModelIndex index = m_view->model()->index(m_rows[row], m_columns[column]);
    const QVariant plain = index.data(kPlainTextRole);
    return plain.isValid() ? plain.toString() : index.data(Qt::DisplayRole).toString();
}

void GridSelection::appendCellUtf8(int row, int column, std::string& out) const
{
    if (m_dataset)
        m_dataset->appendDisplayUtf8(m_rows[row], m_columns[column], out);
    else
        TableSource::appendCellUtf8(row, column, out);
}

std::optional<double> GridSelection::number(int row, int column) const
{
    if (!m_dataset)
        return std::nullopt;
    return m_dataset->numberValue(m_rows[row], m_columns[column]);
}

bool GridSelection::isNumeric(int column) const
{
    const QAbstractItemModel* model = m_view->model();
    // A column counts as numeric when its first row is right-aligned; an empty model gives false.
    if (model->rowCount() == 0)
        return false;
    const QVariant align = model->index(0, m_columns[column]).data(Qt::TextAlignmentRole);
    return align.isValid() && (align.value<Qt::Alignment>() & Qt::AlignRight);
}

TableSource::Kind GridSelection::kind(int column) const
{
    const auto* model = qobject_cast<const ResultModel*>(m_view->model());
    const Dataset* d = model ? model->dataset() : nullptr;
    // Gives Kind::Other without an open dataset or for a column past its fields.
    if (!d || !d->isOpen() || m_columns[column] >= d->fieldCount())
        return Kind::Other;
    return ExportKindOf(d->field(m_columns[column]).storage);
}
