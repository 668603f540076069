/*
 * A Qt table model that lets a grid view show and edit a Dataset. Its rows and columns are the
 * dataset's records and fields; NULL cells are grey italics and numeric fields are right-aligned.
 * The vertical header marks the current, new and saving records. A cell edit passes mayEdit, moves
 * the dataset to its row, sets the field and posts. Posting, edit checks, deleting and cancelling
 * go through the callbacks in m_writes, and without a post callback nothing is written. Rows added
 * by a fetch are announced either by appendRecords with a grow callback or by a
 * beginAppendRecords/endAppendRecords pair.
 */
#include "workspace/ResultModel.h"

#include "lang/ErrorHandler.h"
#include "dataset/Dataset.h"
#include "lang/Prompts.h"

#include <QBrush>
#include <QColor>
#include <QFont>

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

// A full reset makes views drop every index into the old dataset; a null pointer leaves the model
// empty.
void ResultModel::setDataset(Dataset* dataset)
{
    beginResetModel();
    m_dataset = dataset;
    endResetModel();
}

// For dataset changes that are not announced row by row, such as a delete or a new record the
// database refused.
void ResultModel::reset()
{
    beginResetModel();
    endResetModel();
}

// Rows out of range, and a model with no columns, are ignored.
void ResultModel::refreshRow(int row)
{
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ResultModel::setHeaderTitles(const QStringList& titles)
{
    // The titles are kept even while there are no columns; past the end of the list, headerData
    // falls back to the field names.
    m_titles = titles;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ResultModel::appendRecords(qint64 count, const std::function<void()>& grow)
{
    // The row count is capped at int max, so rows beyond it are never announced: before =
    // 2147483640 and count = 100 give after = 2147483647, which inserts rows
    // 2147483640..2147483646. When nothing would be added (no open dataset, or count 0), grow
    // still runs, just without insert signals.
    const int before = rowCount();
    const qint64 after = std::min<qint64>(before + count, std::numeric_limits<int>::max());
    if (!m_dataset || !m_dataset->isOpen() || after <= before) {
        grow();
        return;
    }
    beginInsertRows(QModelIndex(), before, int(after - 1));
    grow();
    endInsertRows();
}

void ResultModel::beginAppendRecords(qint64 count)
{
    const int before = rowCount();
    const qint64 after = std::min<qint64>(before + count, std::numeric_limits<int>::max());
    // m_appending records whether beginInsertRows was called, so endAppendRecords closes only an
    // insert that actually began; the two calls must pair.
    m_appending = m_dataset && m_dataset->isOpen() && after > before;
    if (m_appending)
        beginInsertRows(QModelIndex(), before, int(after - 1));
}

void ResultModel::endAppendRecords()
{
    // std::exchange clears the flag, so a second end call does nothing.
    if (std::exchange(m_appending, false))
        endInsertRows();
}

void ResultModel::post()
{
    // Writes go through the window's queue to its session's worker; without one the model
    // writes nothing.
    if (m_writes.post)
        m_writes.post();
}

bool ResultModel::mayEdit(int row)
{
    QString why;
    // The controller's reason is shown to the user and the edit is refused.
    if (m_writes.canEdit && !m_writes.canEdit(row, &why)) {
        ShowInfo(why);
        return false;
    }
    // A change pending on another record (a new record being filled) is written first, the
    // controller's way, so that the dataset does not write it on this thread.
    if (m_writes.post && m_dataset->editRow() >= 0 && m_dataset->editRow() != m_dataset->storageRow(row))
        m_writes.post();
    return true;
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no rows; the count is capped at int max, as appends
    // are.
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return int(std::min<qint64>(m_dataset->recordCount(), std::numeric_limits<int>::max()));
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->fieldCount();
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset || !m_dataset->isOpen() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Display shows the word NULL, while kPlainTextRole returns the dataset's display text
        // unchanged.
        if (m_dataset->isNull(index.row(), index.column()))
            return QStringLiteral("NULL");
        return m_dataset->displayText(index.row(), index.column());
    case kPlainTextRole: return m_dataset->displayText(index.row(), index.column());
    case Qt::EditRole: return m_dataset->editText(index.row(), index.column());
    case Qt::ForegroundRole:
        if (m_dataset->isNull(index.row(), index.column()))
            return QBrush(QColor(150, 150, 150));
        return {};
    case Qt::FontRole:
        if (m_dataset->isNull(index.row(), index.column())) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::TextAlignmentRole: {
        // Int64, Double and Decimal fields align right and all others left, every cell vertically
        // centred.
        const Storage s = m_dataset->field(index.column()).storage;
        const bool number = s == Storage::Int64 || s == Storage::Double || s == Storage::Decimal;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            if (section < m_titles.size())
                return m_titles[section];
            return m_dataset && m_dataset->isOpen() && section < m_dataset->fieldCount()
                       ? m_dataset->field(section).column.name
                       : QVariant();
        }
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(0, 0, 200));
        return {};
    }
    if (role == Qt::DisplayRole && m_dataset && m_dataset->isOpen()) {
        // A record on its way to the database, and one that waits for it.
        if (m_writes.isSaving && m_writes.isSaving(section))
            return QStringLiteral("\u2026");
        // recNo is 1-based. A saving record shows an ellipsis before any other mark; otherwise the
        // current record shows "*" while being inserted, or a triangle.
        const bool current = section == m_dataset->recNo() - 1;
        if (m_dataset->state() == Dataset::State::Insert && current)
            return QStringLiteral("*");
        return current ? QStringLiteral("\u25B6") : QString();
    }
    return {};
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Cells are editable only while the model is not read-only and the dataset is not fetching.
    if (!m_readOnly && !(m_dataset && m_dataset->fetching()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_dataset || !index.isValid())
        return false;
    // Unchanged text returns false without calling mayEdit or touching the dataset.
    if (value.toString() == m_dataset->editText(index.row(), index.column()))
        return false;
    if (!mayEdit(index.row()))
        return false;
    const bool done = RunGuarded([&] {
        // The value goes to the record it was typed in: the dataset writes a change still
        // pending on another record to that record first.
        if (m_dataset->recNo() - 1 != index.row() || m_dataset->state() == Dataset::State::Browse)
            m_dataset->moveTo(index.row());
        m_dataset->setFieldText(index.column(), value.toString());
        // Only an edit of an existing record is posted at once; a new record in Insert state stays
        // pending until leaveRecord posts it.
        if (m_dataset->state() == Dataset::State::Edit)
            post();
    });
    // Emitted whether or not the guarded work succeeded, so after a failure the row repaints with
    // the dataset's current values.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return done;
}

bool ResultModel::setNull(const QModelIndex& index)
{
    // A read-only model, and a cell that is already NULL, are left alone.
    if (!m_dataset || !index.isValid() || m_readOnly || m_dataset->isNull(index.row(), index.column()))
        return false;
    if (!mayEdit(index.row()))
        return false;
    const bool done = RunGuarded([&] {
        if (m_dataset->recNo() - 1 != index.row() || m_dataset->state() == Dataset::State::Browse)
            m_dataset->moveTo(index.row());
        m_dataset->setFieldValue(index.column(), CellValue::Null());
        if (m_dataset->state() == Dataset::State::Edit)
            post();
    });
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return done;
}

void ResultModel::appendRecord()
{
    if (!m_dataset || !m_dataset->isOpen())
        return;
    const int row = rowCount();
    RunGuarded([&] {
        beginInsertRows({}, row, row);
        try {
            m_dataset->append();
        } catch (...) {
            endInsertRows();
            throw;
        }
        endInsertRows();
    });
}

void ResultModel::leaveRecord(int left)
{
    // Only acts when the row being left is the record currently being inserted.
    if (!m_dataset || m_dataset->state() != Dataset::State::Insert)
        return;
    const int row = int(m_dataset->recNo() - 1);
    if (row != left)
        return;
    if (m_dataset->modified()) {
        // Refused by the database: the dataset has dropped the record already.
        if (!RunGuarded([this] { post(); }))
            reset();
        return;
    }
    // Left empty: the new record goes.
    beginRemoveRows({}, row, row);
    if (m_writes.cancel)
        m_writes.cancel();
    else
        m_dataset->cancel();
    endRemoveRows();
}

void ResultModel::deleteRecord(int row)
{
    if (!m_dataset || row < 0 || row >= rowCount())
        return;
    if (!mayEdit(row))
        return;
    RunGuarded([&] {
        m_dataset->moveTo(row);
        if (m_writes.deleteCurrent)
            m_writes.deleteCurrent();
    });
    // Reset whether or not the delete went through, since the record count may have changed.
    reset();
}
