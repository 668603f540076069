#pragma once
// The grid's model over a Dataset: reads the stored columns directly for the visible cells,
// copies nothing, and writes edits back through the dataset (post when a record is left).
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

class Dataset;

// Where the grid's writes go: the window's controller, which runs them on the session's worker.
// Without one, the dataset's own writes run where they are called (a read-only grid needs none).
struct RecordWriteQueue {
    std::function<void()> post;            // the current record's pending change
    std::function<void()> deleteCurrent;   // the current record
    std::function<void()> cancel;          // the current record's pending change given up
    std::function<bool(qint64 record, QString* why)> canEdit;
    std::function<bool(qint64 record)> isSaving;
};

// The cell's text as copies, exports and printing write it: NULL is the empty text there, while
// the grid shows it as a greyed "NULL".
inline constexpr int kPlainTextRole = Qt::UserRole + 1;

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr);

    // The dataset shown (null: nothing). Call reset() after it opened, closed or was filtered.
    void setDataset(Dataset* dataset);
    [[nodiscard]] Dataset* dataset() const { return m_dataset; }
    void reset();
    // `grow` appends `count` records at the end of the dataset; the views are told.
    void appendRecords(qint64 count, const std::function<void()>& grow);
    // The same in two steps, around the dataset's growth.
    void beginAppendRecords(qint64 count);
    void endAppendRecords();
    void setWriteQueue(RecordWriteQueue queue) { m_writes = std::move(queue); }
    // Tells the views that the values of one row changed.
    void refreshRow(int row);
    // Titles that replace the field names, by column (the structure grid).
    void setHeaderTitles(const QStringList& titles);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Sets the cell to NULL (written back like any edit); false when refused (said why).
    bool setNull(const QModelIndex& index);

    // A new empty record at the end; it is dropped when left without a value.
    void appendRecord();
    // Called when the grid's current row leaves `row`: posts or drops the new record there.
    void leaveRecord(int row);
    // Deletes the record of the row (after the caller asked).
    void deleteRecord(int row);

private:
    void post();
    [[nodiscard]] bool mayEdit(int row);

    Dataset* m_dataset = nullptr;
    RecordWriteQueue m_writes;
    bool m_appending = false;
    QStringList m_titles;
    bool m_readOnly = false;
};
