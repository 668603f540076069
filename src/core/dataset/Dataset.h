#pragma once
// The static client cursor: the whole result of a statement, fetched once into columnar
// storage, browsed, filtered and searched on the client, and edited record by record with
// each change written back to the base table at once (post).
//
// Not thread-safe; one thread uses a Dataset at a time. The writer its rows are written back
// through (the session that read them) must outlive it.
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"
#include "dataset/FilterParser.h"
#include "dataset/RecordWriter.h"
#include "dataset/StatementCount.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// A write of one record on its way to the database: built by the dataset, run by the writer (on
// the session's own thread), its end applied by the dataset.
struct RecordWrite {
    enum class Kind { Update, Insert, Delete };
    Kind kind = Kind::Update;
    std::int64_t row = -1;   // the storage row
    std::shared_ptr<const WriteTarget> target;
    std::vector<FieldInfo> fields;
    BoundStatement statement;
    std::vector<std::pair<int, CellValue>> changes;    // update, insert: the values typed
    std::vector<std::pair<int, CellValue>> previous;   // update: what the changed fields held
};

struct RecordWriteResult {
    QString error;         // empty: written
    bool locked = false;   // another program holds a lock on the database
    std::optional<std::vector<CellValue>> stored;   // an insert's row as the database stored it
};

// Runs the write through the writer (and reads an inserted row back); on the writer's thread.
[[nodiscard]] RecordWriteResult RunRecordWrite(RowWriter& writer, const RecordWrite& write);

class Dataset {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using FilterRecordHandler = std::function<void()>;

    Dataset();
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // Holds the given texts (nullopt for NULL) as a read-only result of text fields, without a
    // statement: for lists the program assembles itself.
    void openRows(const QStringList& names, const QList<QList<std::optional<QString>>>& rows);
    void close();

    // --- filled while a statement runs (on this thread, or on a worker that hands its blocks over) ---
    // The rows are read-only until endFetch(); the grid may show those appended so far. Edits
    // are written back through `writer` by post() and deleteRecord() on the writer's own thread;
    // null where writes go another way (beginPost() and beginDelete(), handed to a session's
    // worker by its owner).
    void beginFetch(RowWriter* writer, const QString& sql, std::vector<FieldInfo> fields,
                    std::vector<StatementCount> statements);
    void appendBlocks(std::vector<ColumnValues::SealedBlocks>&& columns);
    // The fetch is over; `incompleteReason` says why rows are missing (empty: all are there).
    void endFetch(WriteDecision decision, const QString& incompleteReason);
    // The statement returned no rows: the dataset stays closed and tells what it changed.
    void setNoRows(const QString& sql, std::vector<StatementCount> statements);
    // What the statements of the text did, when more of them have reported since beginFetch().
    void setStatements(std::vector<StatementCount> statements) { m_statements = std::move(statements); }
    [[nodiscard]] bool fetching() const { return m_fetching; }
    [[nodiscard]] bool incomplete() const { return !m_incompleteReason.isEmpty(); }
    [[nodiscard]] const QString& incompleteReason() const { return m_incompleteReason; }

    [[nodiscard]] bool isOpen() const { return m_state != State::Inactive; }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] qint64 affectedRows() const { return m_affected; }
    // What each statement of the text did, in order (the last one that returned rows is the one
    // shown).
    [[nodiscard]] const std::vector<StatementCount>& statements() const { return m_statements; }
    [[nodiscard]] const QString& commandText() const { return m_sql; }

    // --- fields ---
    [[nodiscard]] int fieldCount() const { return int(m_fields.size()); }
    [[nodiscard]] const FieldInfo& field(int index) const { return m_fields[std::size_t(index)]; }
    [[nodiscard]] QStringList fieldNames() const;
    [[nodiscard]] int fieldIndex(const QString& name) const;   // ignoring case; -1 when unknown

    // --- navigation over the visible records (all records, or those passing the filter) ---
    [[nodiscard]] qint64 recordCount() const;
    [[nodiscard]] qint64 recNo() const { return recordCount() == 0 ? 0 : m_current + 1; }   // 1-based
    [[nodiscard]] bool eof() const { return m_eof; }
    [[nodiscard]] bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(qint64 recordIndex);   // 0-based among the visible records

    // --- values; `record` is 0-based among the visible records ---
    [[nodiscard]] bool isNull(qint64 record, int field) const;
    [[nodiscard]] QString displayText(qint64 record, int field) const;
    // The same text appended as UTF-8 (for exports).
    void appendDisplayUtf8(qint64 record, int field, std::string& out) const;
    // A number field's value where a double holds it exactly (integers up to 2^53); nullopt for
    // NULL, other fields and larger integers.
    [[nodiscard]] std::optional<double> numberValue(qint64 record, int field) const;
    [[nodiscard]] QString text(int field) const;   // of the current record
    [[nodiscard]] QString editText(int field) const;   // of the current record, bytes in full hexadecimal
    [[nodiscard]] QString editText(qint64 record, int field) const;
    [[nodiscard]] CellValue value(qint64 record, int field) const;
    // Typed access for readers that walk many values (exporters, the grid).
    [[nodiscard]] const ColumnValues& column(int field) const { return m_columns[std::size_t(field)]; }
    [[nodiscard]] std::int64_t storageRow(qint64 record) const;

    // --- filter ---
    // The filter text is parsed when filtering is on; a text that cannot be parsed or compared
    // throws FilterError and leaves the previous state (text and filtering) as it was.
    void setFilter(const QString& text);
    [[nodiscard]] const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    [[nodiscard]] bool filtered() const { return m_filtered; }
    // Called once for each record the filter examines.
    void setFilterRecordHandler(FilterRecordHandler handler) { m_onFilterRecord = std::move(handler); }

    // Makes current the first visible record whose `field` equals `text` exactly (case and
    // whole value). Throws FilterError when the text cannot be compared with the field.
    bool locate(int field, const QString& text);

    // --- edits ---
    [[nodiscard]] bool canModify() const { return m_readOnlyReason.isEmpty(); }
    [[nodiscard]] const QString& readOnlyReason() const { return m_readOnlyReason; }
    void edit();
    void setFieldValue(int field, const CellValue& value);
    void setFieldText(int field, const QString& text);   // throws when the text does not fit the field
    [[nodiscard]] bool modified() const { return !m_pending.empty(); }
    // Writes the pending values to the record they were given for, through the writer given to
    // beginFetch() (AppError without one). A new record is read back as the database stored it
    // (generated key, defaults); one that cannot be found again stays read-only until the result
    // is opened again, and the user is told.
    void post();
    void cancel();
    void append();
    void deleteRecord();

    // --- the same writes in two steps, for a writer on another thread ---
    // The pending change as a write to run; nullopt when nothing changed (the record is then
    // browsed again). The record shows its new values meanwhile and counts as being saved.
    [[nodiscard]] std::optional<RecordWrite> beginPost();
    // The current record's delete; nullopt when it was a new record never written (it is gone).
    [[nodiscard]] std::optional<RecordWrite> beginDelete();
    // How the write ended: kept (an inserted record takes the row as stored), or refused: the
    // record gets its old values back and is in edit state again with the values typed (when no
    // other record is being edited), or stays (a delete). The error is the caller's to show.
    void finishWrite(const RecordWrite& write, const RecordWriteResult& result);
    [[nodiscard]] bool isSaving(qint64 record) const;
    [[nodiscard]] bool saving() const { return !m_saving.empty(); }
    // The storage row whose change is pending (edit or insert state), or -1.
    [[nodiscard]] std::int64_t editRow() const { return m_state == State::Edit || m_state == State::Insert ? m_editRow : -1; }
    // The visible record of a storage row, or -1 when it is not visible.
    [[nodiscard]] qint64 recordOfRow(std::int64_t row) const;
    // A pending change taken out of edit state (the record is browsed meanwhile) and put back.
    struct SuspendedEdit {
        std::int64_t row = -1;
        bool inserting = false;
        std::vector<std::pair<int, CellValue>> values;
    };
    [[nodiscard]] std::optional<SuspendedEdit> suspendEdit();
    // Only while browsing; the record becomes current.
    void resumeEdit(const SuspendedEdit& edit);

private:
    [[nodiscard]] std::int64_t totalRows() const { return m_fetchedRows + m_appendedRows; }
    void materializeLive();
    void applyFilter(const QString& text);
    void setCurrent(qint64 index);
    void requireModifiable() const;
    [[nodiscard]] std::vector<CellValue> originalRow(std::int64_t row) const;
    [[nodiscard]] bool isEditRecord(qint64 record) const;
    void requireIdentified(std::int64_t row) const;
    void requireNotSaving(std::int64_t row) const;
    void removeStorageRow(std::int64_t row);
    void requireWriter();
    void moveToStorageRow(std::int64_t row);

    RowWriter* m_writer = nullptr;
    State m_state = State::Inactive;
    QString m_sql;
    qint64 m_affected = -1;
    std::vector<StatementCount> m_statements;
    std::vector<FieldInfo> m_fields;
    std::vector<ColumnValues> m_columns;
    std::int64_t m_fetchedRows = 0;
    std::int64_t m_appendedRows = 0;

    // Records in order: storage rows, unless every row is present in order (identity).
    bool m_liveIsIdentity = true;
    std::vector<std::uint32_t> m_live;
    bool m_filtered = false;
    QString m_filterText;
    std::vector<std::uint32_t> m_visible;   // when filtered
    FilterRecordHandler m_onFilterRecord;

    qint64 m_current = 0;
    bool m_eof = true;
    bool m_bof = true;

    QString m_readOnlyReason;
    bool m_fetching = false;
    QString m_incompleteReason;
    std::unique_ptr<WriteTarget> m_target;
    std::vector<std::pair<int, CellValue>> m_pending;   // field, new value
    std::int64_t m_editRow = -1;                         // the storage row the pending values belong to
    std::set<std::int64_t> m_unidentified;               // inserted rows that could not be read back
    std::set<std::int64_t> m_saving;                     // rows whose write is on its way
};
