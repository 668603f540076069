/*
 * Adapts a dataset to the exporters' table interface by forwarding each call. Counts, field names,
 * display texts, numbers and kinds come from the dataset and its fields' storage types. A closed
 * dataset reports no rows and no columns.
 */
#include "export/DatasetTable.h"

#include "dataset/Dataset.h"

#include <algorithm>
#include <limits>

int DatasetTable::rowCount() const
{
    // A record count beyond the int range is clamped to the largest int, so no more rows than that
    // are exported.
    return m_dataset.isOpen() ? int(std::min<qint64>(m_dataset.recordCount(), std::numeric_limits<int>::max())) : 0;
}

int DatasetTable::columnCount() const
{
    return m_dataset.isOpen() ? m_dataset.fieldCount() : 0;
}

QString DatasetTable::title(int column) const
{
    return m_dataset.field(column).column.name;
}

QString DatasetTable::cell(int row, int column) const
{
    return m_dataset.displayText(row, column);
}

void DatasetTable::appendCellUtf8(int row, int column, std::string& out) const
{
    m_dataset.appendDisplayUtf8(row, column, out);
}

std::optional<double> DatasetTable::number(int row, int column) const
{
    return m_dataset.numberValue(row, column);
}

bool DatasetTable::isNumeric(int column) const
{
    return IsNumeric(m_dataset.field(column).storage);
}

TableSource::Kind DatasetTable::kind(int column) const
{
    return ExportKindOf(m_dataset.field(column).storage);
}

TableSource::Kind ExportKindOf(Storage storage)
{
    switch (storage) {
    case Storage::Date: return TableSource::Kind::Date;
    case Storage::Time: return TableSource::Kind::Time;
    case Storage::Timestamp: return TableSource::Kind::DateTime;
    // Every storage type other than date, time and timestamp exports as Other.
    default: return TableSource::Kind::Other;
    }
}
