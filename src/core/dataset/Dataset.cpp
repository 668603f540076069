/*
 * Holds one query result as a ColumnValues per field and lets a cursor walk, filter, search and
 * edit its records. Rows come from a fetch (beginFetch, then appendBlocks for each batch of sealed
 * blocks, then endFetch), from openRows for a plain list of strings, or not at all (setNoRows). A
 * record number maps to a storage row through m_visible when a filter is on, otherwise through
 * m_live, which is explicit only once a row has been removed. Edits follow a Browse, Edit, Insert
 * state: values typed wait in m_pending until beginPost, RunRecordWrite and finishWrite write them
 * in that order, and m_saving holds each row whose write has begun but not finished.
 */
#include "dataset/Dataset.h"

#include "base/DatabaseError.h"
#include "dataset/CellText.h"
#include "dataset/FilterEvaluator.h"

#include <sqlext.h>
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <charconv>

namespace {
// SQLite's "database is locked" (SQLITE_BUSY, SQLITE_LOCKED) after its busy timeout.
bool IsLockedError(const DatabaseError& e)
{
    // Either native code or the message text counts, so a lock reported only in the message still
    // matches.
    return e.nativeError() == 5 || e.nativeError() == 6 || e.message().contains(QLatin1String("database is locked"));
}
}   // namespace

Dataset::Dataset() = default;
Dataset::~Dataset() = default;

void Dataset::beginFetch(RowWriter* writer, const QString& sql, std::vector<FieldInfo> fields,
                         std::vector<StatementCount> statements)
{
    // The old result is cleared first, so the columns built below are the only ones and match
    // m_fields one to one.
    close();
    m_writer = writer;
    m_sql = sql;
    m_statements = std::move(statements);
    m_affected = -1;
    m_fields = std::move(fields);
    m_columns.reserve(m_fields.size());
    // Each column starts empty with its field's storage; appendBlocks later adopts blocks of that
    // same storage.
    for (const FieldInfo& f : m_fields)
        m_columns.emplace_back(f.storage);
    m_fetching = true;
    m_readOnlyReason = OwnText("The rows are still being fetched; the result can be edited when the fetch has ended.",
                               "仍在读取记录；读取结束后才能编辑结果。");
    m_state = State::Browse;
    // With no rows yet, first() leaves both bof and eof set.
    first();
}

void Dataset::appendBlocks(std::vector<ColumnValues::SealedBlocks>&& columns)
{
    // A batch whose column count differs is dropped whole, so the columns never end up with
    // different row counts.
    if (columns.size() != m_columns.size() || columns.empty())
        return;
    // Every column's batch is taken to hold the same rows, so the first one's count stands for
    // all.
    const std::int64_t rows = columns.front().rows;
    const bool wasEmpty = recordCount() == 0;
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_columns[c].adoptBlocks(std::move(columns[c]));
    m_fetchedRows += rows;
    // When the first rows arrive the cursor is put on record 0 again, clearing the eof that an
    // empty result had.
    if (wasEmpty)
        first();
}

void Dataset::endFetch(WriteDecision decision, const QString& incompleteReason)
{
    m_fetching = false;
    m_incompleteReason = incompleteReason;
    m_target = std::move(decision.target);
    // A field from the decision replaces the fetched one only where its storage is the same, so
    // each column keeps a field that reads its values the way they were stored.
    if (decision.fields.size() == m_fields.size())
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (decision.fields[i].storage == m_fields[i].storage)
                m_fields[i] = std::move(decision.fields[i]);
    m_readOnlyReason = decision.readOnlyReason;
    if (!m_target && m_readOnlyReason.isEmpty())
        m_readOnlyReason = OwnText("This result is read-only.", "此结果是只读的。");
    // A cursor still on record 0 gets its bof and eof worked out again from the final count.
    if (m_current == 0)
        first();
}

void Dataset::setNoRows(const QString& sql, std::vector<StatementCount> statements)
{
    close();
    m_sql = sql;
    // The count is taken before the vector is moved into m_statements; after the move it would be
    // read from a moved-from vector.
    m_affected = ChangedRows(statements);
    m_statements = std::move(statements);
}

void Dataset::openRows(const QStringList& names, const QList<QList<std::optional<QString>>>& rows)
{
    close();
    m_writer = nullptr;
    m_sql.clear();
    for (qsizetype f = 0; f < names.size(); ++f) {
        FieldInfo field;
        field.column.name = names[f];
        field.column.sqlType = SQL_WVARCHAR;
        field.type = FieldType::WideString;
        field.storage = Storage::Text;
        ColumnValues column(Storage::Text);
        for (const QList<std::optional<QString>>& row : rows) {
            // A row shorter than the names gives NULL for its missing cells.
            const std::optional<QString> value = f < row.size() ? row[f] : std::nullopt;
            if (!value) {
                column.appendNull();
                continue;
            }
            column.appendUtf16(reinterpret_cast<const char16_t*>(value->utf16()), std::size_t(value->size()));
            // The size is the longest value in UTF-16 units: values "abc" and "hello" give 5, and
            // a dataSize of 10 two lines on.
            field.column.size = std::max<SQLULEN>(field.column.size, SQLULEN(value->size()));
        }
        column.finishFetch();
        field.dataSize = int(field.column.size) * 2;
        m_fields.push_back(std::move(field));
        m_columns.push_back(std::move(column));
    }
    // These rows go straight into blocks, not through appendBlocks, so the count is set here.
    m_fetchedRows = rows.size();
    m_affected = -1;
    m_state = State::Browse;
    m_readOnlyReason = OwnText("This list is read-only.", "此列表是只读的。");
    first();
}

void Dataset::close()
{
    m_state = State::Inactive;
    m_fields.clear();
    m_columns.clear();
    m_fetchedRows = m_appendedRows = 0;
    m_liveIsIdentity = true;
    m_live.clear();
    // shrink_to_fit gives back the index memory, four bytes per row, which clear() alone would
    // keep.
    m_live.shrink_to_fit();
    m_filtered = false;
    m_filterText.clear();
    m_visible.clear();
    m_visible.shrink_to_fit();
    m_current = 0;
    m_eof = m_bof = true;
    m_readOnlyReason.clear();
    m_fetching = false;
    m_incompleteReason.clear();
    m_statements.clear();
    m_target.reset();
    m_pending.clear();
    m_unidentified.clear();
    // With m_saving empty, finishWrite ignores any write begun before the close.
    m_saving.clear();
    m_editRow = -1;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const FieldInfo& f : m_fields)
        names << f.column.name;
    return names;
}

int Dataset::fieldIndex(const QString& name) const
{
    // The match ignores case; with duplicate names the first field wins.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].column.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// --- navigation ---

qint64 Dataset::recordCount() const
{
    // Three cases: a filter counts m_visible, an explicit live list counts m_live, otherwise every
    // stored row counts.
    if (m_state == State::Inactive)
        return 0;
    if (m_filtered)
        return qint64(m_visible.size());
    return m_liveIsIdentity ? totalRows() : qint64(m_live.size());
}

// The record must lie in 0 to recordCount()-1; the vectors are indexed without a check.
std::int64_t Dataset::storageRow(qint64 record) const
{
    if (m_filtered)
        return m_visible[std::size_t(record)];
    return m_liveIsIdentity ? record : m_live[std::size_t(record)];
}

void Dataset::setCurrent(qint64 index)
{
    const qint64 count = recordCount();
    // With 10 records, 12 becomes 9 and -1 becomes 0; with none the cursor is 0.
    m_current = count == 0 ? 0 : std::clamp<qint64>(index, 0, count - 1);
}

void Dataset::first()
{
    setCurrent(0);
    m_bof = true;
    m_eof = recordCount() == 0;
}

void Dataset::last()
{
    // With no records, setCurrent(-1) still yields 0.
    setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
}

void Dataset::next()
{
    // At the last record next() only sets eof; bof stays set only when there are no records.
    if (m_current + 1 < recordCount()) {
        setCurrent(m_current + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
    m_bof = recordCount() == 0;
}

void Dataset::prior()
{
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
    m_eof = recordCount() == 0;
}

void Dataset::moveTo(qint64 recordIndex)
{
    setCurrent(recordIndex);
    // A direct move clears both flags unless there is nothing to stand on.
    m_bof = m_eof = recordCount() == 0;
}

// --- values ---

bool Dataset::isEditRecord(qint64 record) const
{
    // Only the row under edit or insertion shows pending values, compared by storage row.
    return m_state != State::Browse && m_state != State::Inactive && storageRow(record) == m_editRow;
}

CellValue Dataset::value(qint64 record, int field) const
{
    // A field not yet typed falls back to the column, which already holds earlier posted changes
    // as overrides.
    if (isEditRecord(record))
        for (const auto& [f, v] : m_pending)
            if (f == field)
                return v;
    return m_columns[std::size_t(field)].cell(storageRow(record));
}

bool Dataset::isNull(qint64 record, int field) const
{
    // Goes through value() so a NULL typed but not yet posted shows as NULL.
    if (isEditRecord(record))
        return value(record, field).null;
    return m_columns[std::size_t(field)].isNull(storageRow(record));
}

QString Dataset::displayText(qint64 record, int field) const
{
    if (isEditRecord(record))
        return CellDisplayText(m_fields[std::size_t(field)], value(record, field));
    return CellDisplayText(m_fields[std::size_t(field)], m_columns[std::size_t(field)], storageRow(record));
}

void Dataset::appendDisplayUtf8(qint64 record, int field, std::string& out) const
{
    // Only the edit record takes the QString round trip; other rows are appended straight from the
    // column.
    if (isEditRecord(record)) {
        const QByteArray text = displayText(record, field).toUtf8();
        out.append(text.constData(), std::size_t(text.size()));
        return;
    }
    AppendCellDisplayUtf8(m_fields[std::size_t(field)], m_columns[std::size_t(field)], storageRow(record), out);
}

std::optional<double> Dataset::numberValue(qint64 record, int field) const
{
    const FieldInfo& f = m_fields[std::size_t(field)];
    if (f.storage != Storage::Int64 && f.storage != Storage::Double)
        return std::nullopt;
    // Booleans are stored as integers yet give no number.
    if (f.type == FieldType::Boolean)
        return std::nullopt;
    std::uint64_t word = 0;
    if (isEditRecord(record)) {
        const CellValue v = value(record, field);
        if (v.null)
            return std::nullopt;
        word = v.word;
    } else {
        const ColumnValues& column = m_columns[std::size_t(field)];
        const std::int64_t row = storageRow(record);
        if (column.isNull(row))
            return std::nullopt;
        word = column.word(row);
    }
    if (f.storage == Storage::Double)
        return WordAsDouble(word);
    // A double holds every integer only up to 2^53: 2^53 itself passes, 2^53+1 gives nullopt.
    constexpr std::int64_t exact = std::int64_t(1) << 53;
    const auto v = std::int64_t(word);
    if (v > exact || v < -exact)
        return std::nullopt;
    return double(v);
}

QString Dataset::text(int field) const
{
    if (recordCount() == 0)
        return {};
    return displayText(m_current, field);
}

QString Dataset::editText(int field) const
{
    if (recordCount() == 0)
        return {};
    return editText(m_current, field);
}

QString Dataset::editText(qint64 record, int field) const
{
    const FieldInfo& f = m_fields[std::size_t(field)];
    // Binary values get CellEditText's form; every other field edits as it displays.
    return f.storage == Storage::Binary ? CellEditText(f, value(record, field)) : displayText(record, field);
}

// --- filter ---

void Dataset::materializeLive()
{
    if (!m_liveIsIdentity)
        return;
    // Row numbers are kept as 32-bit; append() keeps the row count under 0xFFFFFFFF.
    m_live.resize(std::size_t(totalRows()));
    for (std::size_t i = 0; i < m_live.size(); ++i)
        m_live[i] = std::uint32_t(i);
    m_liveIsIdentity = false;
}

void Dataset::applyFilter(const QString& text)
{
    std::vector<std::uint32_t> visible;
    if (!text.trimmed().isEmpty()) {
        // EvaluateFilter gives one bit per storage row over all rows; the walk below follows the
        // live order, so removed rows stay out and the order of records is kept.
        const auto tree = ParseFilter(text, [this](const QString& name) { return fieldIndex(name); });
        const RowBits bits = EvaluateFilter(*tree, m_fields, m_columns, totalRows());
        const qint64 live = m_liveIsIdentity ? totalRows() : qint64(m_live.size());
        for (qint64 i = 0; i < live; ++i) {
            const std::int64_t row = m_liveIsIdentity ? i : m_live[std::size_t(i)];
            // The callback runs once per live row, whether or not it matches.
            if (m_onFilterRecord)
                m_onFilterRecord();
            if (bits.test(row))
                visible.push_back(std::uint32_t(row));
        }
    } else {
        // A blank filter shows every live row, yet filtering counts as on.
        const qint64 live = m_liveIsIdentity ? totalRows() : qint64(m_live.size());
        visible.reserve(std::size_t(live));
        for (qint64 i = 0; i < live; ++i)
            visible.push_back(m_liveIsIdentity ? std::uint32_t(i) : m_live[std::size_t(i)]);
    }
    m_visible = std::move(visible);
    m_filterText = text;
    m_filtered = true;
    first();
}

void Dataset::setFilter(const QString& text)
{
    // While filtering is off the text is only kept for a later setFiltered(true); a pending edit
    // is posted first because records move when the filter is applied.
    if (m_filtered && m_state != State::Inactive) {
        if (m_state != State::Browse)
            post();
        applyFilter(text);
    } else {
        m_filterText = text;
    }
}

void Dataset::setFiltered(bool on)
{
    if (m_state == State::Inactive) {
        m_filtered = false;
        return;
    }
    // If post() throws, the filter is left as it was.
    if (m_state != State::Browse)
        post();
    if (on) {
        applyFilter(m_filterText);
    } else if (m_filtered) {
        m_filtered = false;
        m_visible.clear();
        m_visible.shrink_to_fit();
        first();
    }
}

// --- locate ---

bool Dataset::locate(int field, const QString& text)
{
    if (m_state == State::Inactive || field < 0 || field >= fieldCount())
        return false;
    if (m_state != State::Browse)
        post();
    const FieldInfo& f = m_fields[std::size_t(field)];
    const ColumnValues& col = m_columns[std::size_t(field)];
    const qint64 count = recordCount();
    std::function<bool(std::int64_t)> equals;
    const QByteArray utf8 = text.toUtf8();
    const std::string_view wanted(utf8.data(), std::size_t(utf8.size()));
    if (f.storage == Storage::Text || f.storage == Storage::Binary) {
        // Texts and bytes are compared byte for byte with the UTF-8 of the text; the lambda holds
        // col and wanted by reference, both alive until the search ends.
        equals = [&](std::int64_t row) { return !col.isNull(row) && col.bytes(row) == wanted; };
    } else {
        const auto parsed = ParseCellText(f, text);
        if (!parsed)
            throw FilterError(QStringLiteral("The text '%1' cannot be compared with field \"%2\" (%3).")
                                  .arg(text, f.column.name, FieldTypeName(int(f.type))));
        if (f.storage == Storage::Decimal) {
            const double v = QString::fromStdString(parsed->bytes).toDouble();
            equals = [&col, v](std::int64_t row) {
                if (col.isNull(row))
                    return false;
                const std::string_view s = col.bytes(row);
                double d = 0;
                // from_chars takes no leading '+', so it is skipped: "+1.50" reads as 1.5 and
                // equals a search for "1.5". A value that does not parse compares as 0.
                std::from_chars(s.data() + (!s.empty() && s[0] == '+'), s.data() + s.size(), d);
                return d == v;
            };
        } else if (f.storage == Storage::Double) {
            // Compared as doubles, so 0.0 equals -0.0 and NaN equals nothing.
            const double v = WordAsDouble(parsed->word);
            equals = [&col, v](std::int64_t row) { return !col.isNull(row) && WordAsDouble(col.word(row)) == v; };
        } else {
            const std::uint64_t v = parsed->word;
            // Integers, dates and times compare their words bit for bit.
            equals = [&col, v](std::int64_t row) { return !col.isNull(row) && col.word(row) == v; };
        }
    }
    // The first match in record order wins, so a filter or removed rows change which record is
    // found.
    for (qint64 i = 0; i < count; ++i)
        if (equals(storageRow(i))) {
            moveTo(i);
            return true;
        }
    return false;
}

// --- edits ---

void Dataset::requireModifiable() const
{
    // A closed result is reported before any read-only reason, which is the message canModify()
    // failing shows.
    if (m_state == State::Inactive)
        throw AppError(OwnText("The result is closed.", "结果已关闭。"));
    if (!canModify())
        throw AppError(m_readOnlyReason);
}

std::vector<CellValue> Dataset::originalRow(std::int64_t row) const
{
    std::vector<CellValue> values;
    values.reserve(m_columns.size());
    for (const ColumnValues& c : m_columns)
        values.push_back(c.cell(row));
    return values;
}

void Dataset::edit()
{
    requireModifiable();
    // Already in Edit or Insert, edit() changes nothing.
    if (m_state != State::Browse)
        return;
    if (recordCount() == 0)
        throw AppError(OwnText("There is no record to change.", "没有可修改的记录。"));
    // Both checks come before the state changes, so a throw leaves the result in Browse.
    requireIdentified(storageRow(m_current));
    requireNotSaving(storageRow(m_current));
    m_state = State::Edit;
    m_editRow = storageRow(m_current);
    m_pending.clear();
}

void Dataset::setFieldValue(int field, const CellValue& value)
{
    requireModifiable();
    if (field < 0 || field >= fieldCount())
        throw AppError(OwnText("No field number %1.", "没有第 %1 个字段。").arg(field));
    // A change still pending on another record is written to that record first, as leaving it
    // would: a value always goes to the record it was given for.
    if (m_state != State::Browse && storageRow(m_current) != m_editRow) {
        if (m_state == State::Insert && m_pending.empty())
            cancel();   // a new record left empty goes
        else
            post();
    }
    // edit() may throw, leaving nothing pending for this value.
    if (m_state == State::Browse)
        edit();
    // Setting a field twice keeps one entry holding the last value.
    for (auto& [f, v] : m_pending)
        if (f == field) {
            v = value;
            return;
        }
    m_pending.emplace_back(field, value);
}

void Dataset::setFieldText(int field, const QString& text)
{
    requireModifiable();
    const FieldInfo& f = m_fields.at(std::size_t(field));
    // Empty text means NULL except for text fields, where it stays an empty string.
    if (text.isEmpty() && f.storage != Storage::Text) {
        setFieldValue(field, CellValue::Null());
        return;
    }
    const auto parsed = ParseCellText(f, text);
    if (!parsed)
        throw AppError((f.storage == Storage::Binary
                            ? OwnText("'%1' is not a value for field \"%2\" (%3): type the bytes in hexadecimal, two "
                                      "digits each.",
                                      "“%1”不是字段“%2”（%3）的值：请用十六进制输入字节，每字节两位。")
                            : OwnText("'%1' is not a valid value for field \"%2\" (%3).", "“%1”不是字段“%2”（%3）的有效值。"))
                           .arg(text.left(200), f.column.name, FieldTypeName(int(f.type))));
    setFieldValue(field, *parsed);
}

namespace {
bool IsLocked(const DatabaseError& e)
{
    return IsLockedError(e);
}
}   // namespace

RecordWriteResult RunRecordWrite(RowWriter& writer, const RecordWrite& write)
{
    RecordWriteResult result;
    try {
        // Only DatabaseError and AppError become a result error; any other exception reaches the
        // caller.
        writer.writeRow(*write.target, write.fields, write.statement, write.kind == RecordWrite::Kind::Insert);
    } catch (const DatabaseError& e) {
        result.error = e.message();
        result.locked = IsLocked(e);
        return result;
    } catch (const AppError& e) {
        result.error = e.message();
        return result;
    }
    if (write.kind == RecordWrite::Kind::Insert) {
        // The database may have filled in a generated key and defaults: the record takes the
        // row as stored, so it can be edited and deleted at once.
        try {
            // If the row cannot be read back, stored stays empty and finishWrite marks the row
            // unidentified.
            result.stored = writer.readBackInserted(*write.target, write.fields, write.changes);
        } catch (const AppError&) {
            // Not found again: the record stays read-only until the result is read again.
        }
    }
    return result;
}

std::optional<RecordWrite> Dataset::beginPost()
{
    // Nothing is being edited, so there is nothing to write.
    if (m_state == State::Browse || m_state == State::Inactive)
        return std::nullopt;
    const std::int64_t row = m_editRow;
    const bool inserting = m_state == State::Insert;
    std::vector<std::pair<int, CellValue>> changes;
    for (const auto& [f, v] : m_pending)
        if (inserting ? !v.null : !(v == m_columns[std::size_t(f)].cell(row)))
            changes.emplace_back(f, v);
    // An update with no real change goes back to Browse without a write; an insert is written even
    // when empty.
    if (!inserting && changes.empty()) {
        m_pending.clear();
        m_state = State::Browse;
        return std::nullopt;
    }
    RecordWrite write;
    write.kind = inserting ? RecordWrite::Kind::Insert : RecordWrite::Kind::Update;
    write.row = row;
    // The write carries its own copy of the target and fields, so it stays whole if the result is
    // closed or read again before it finishes.
    write.target = std::make_shared<const WriteTarget>(*m_target);
    write.fields = m_fields;
    write.statement = inserting ? BuildInsert(*m_target, m_fields, changes)
                                : BuildUpdate(*m_target, m_fields, originalRow(row), changes);
    write.changes = changes;
    // The record shows its new values while they are on their way; the old ones come back if
    // the database refuses them.
    for (const auto& [f, v] : changes) {
        write.previous.emplace_back(f, m_columns[std::size_t(f)].cell(row));
        m_columns[std::size_t(f)].setCell(row, v);
    }
    m_pending.clear();
    m_state = State::Browse;
    // Until finishWrite the row refuses edit and delete through requireNotSaving.
    m_saving.insert(row);
    return write;
}

std::optional<RecordWrite> Dataset::beginDelete()
{
    requireModifiable();
    // An unsaved new record is just dropped; nothing goes to the database.
    if (m_state == State::Insert) {
        cancel();
        return std::nullopt;
    }
    // Pending changes on the current record are given up before deleting it.
    if (m_state == State::Edit)
        cancel();
    if (recordCount() == 0)
        throw AppError(OwnText("There is no record to delete.", "没有可删除的记录。"));
    const std::int64_t row = storageRow(m_current);
    requireIdentified(row);
    requireNotSaving(row);
    RecordWrite write;
    write.kind = RecordWrite::Kind::Delete;
    write.row = row;
    write.target = std::make_shared<const WriteTarget>(*m_target);
    write.fields = m_fields;
    write.statement = BuildDelete(*m_target, m_fields, originalRow(row));
    m_saving.insert(row);
    return write;
}

void Dataset::finishWrite(const RecordWrite& write, const RecordWriteResult& result)
{
    if (!isOpen() || !m_saving.count(write.row))
        return;   // the result was closed or read again meanwhile
    m_saving.erase(write.row);
    const std::int64_t row = write.row;
    if (write.kind == RecordWrite::Kind::Delete) {
        // A refused delete leaves the record in place; the caller reports the error.
        if (!result.error.isEmpty())
            return;
        removeStorageRow(row);
        return;
    }
    if (!result.error.isEmpty()) {
        // Nothing was written: the record gets its old values back and is in edit state again
        // with the values typed, so they can be fixed or given up.
        for (const auto& [f, v] : write.previous)
            m_columns[std::size_t(f)].setCell(row, v);
        // A new row had no values of its own before, so its overrides are dropped instead of kept
        // as restored values.
        if (write.kind == RecordWrite::Kind::Insert)
            for (const auto& [f, v] : write.changes)
                m_columns[std::size_t(f)].dropOverride(row);
        // Only when no other record is being edited does the failed record reopen for editing,
        // with the cursor moved onto it; a failed update otherwise just keeps its old values.
        if (m_state == State::Browse) {
            m_state = write.kind == RecordWrite::Kind::Insert ? State::Insert : State::Edit;
            m_editRow = row;
            m_pending = write.changes;
            moveToStorageRow(row);
        } else if (write.kind == RecordWrite::Kind::Insert) {
            removeStorageRow(row);   // another record is being edited: the new one cannot wait in edit state
        }
        return;
    }
    if (write.kind != RecordWrite::Kind::Insert)
        return;
    if (result.stored) {
        // The row as read back replaces every cell, so generated keys and defaults show.
        for (std::size_t f = 0; f < m_fields.size(); ++f)
            m_columns[f].setCell(row, (*result.stored)[f]);
        return;
    }
    // requireIdentified blocks edit and delete of this row until the result is read again.
    m_unidentified.insert(row);
    ShowInfo(OwnText("The new record was saved in %1, but it cannot be told apart from other rows there, so it stays "
                     "read-only until you refresh the result.",
                     "新记录已保存到 %1，但无法与其中其他行区分，因此在刷新结果之前保持只读。")
                 .arg(write.target->displayTable));
}

bool Dataset::isSaving(qint64 record) const
{
    // The range check keeps storageRow from reading outside its vectors.
    return !m_saving.empty() && record >= 0 && record < recordCount() && m_saving.count(storageRow(record));
}

void Dataset::post()
{
    // Runs the whole write at once: beginPost, the write, then finishWrite.
    std::optional<RecordWrite> write = beginPost();
    if (!write)
        return;
    requireWriter();
    const RecordWriteResult result = RunRecordWrite(*m_writer, *write);
    finishWrite(*write, result);
    if (result.error.isEmpty())
        return;
    // finishWrite has put the record back into edit with the typed values, so leaving it or
    // changing it again retries the write.
    if (result.locked) {
        // Another program holds the database: nothing was written, and the record keeps the
        // change so it can be written again once the lock is gone.
        throw AppError(OwnText("The database is locked by another program, so the change was not written yet. "
                               "It is kept: change or leave the record again to retry.",
                               "数据库被其他程序锁定，修改尚未写入。修改已保留：请再次修改或离开该记录以重试。")
                       + u'\n' + result.error);
    }
    // Any other error ends the reopened edit; a new record is removed by cancel().
    cancel();   // nothing was written: the record keeps the values it had
    throw AppError(result.error);
}

void Dataset::requireWriter()
{
    if (m_writer)
        return;
    // Without a writer the edit is given up before the error is thrown.
    cancel();
    throw AppError(OwnText("This result is not written back from here.", "此结果不能在此处写回。"));
}

void Dataset::requireIdentified(std::int64_t row) const
{
    if (m_unidentified.count(row))
        throw AppError(OwnText("This new record cannot be told apart from other rows of %1: refresh the result to "
                               "change or delete it.",
                               "此新记录无法与 %1 中的其他行区分：请刷新结果后再修改或删除它。")
                           .arg(m_target ? m_target->displayTable : QString()));
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        // The new record is always the last storage row, as append() made it, so it comes off the
        // tail of m_live and m_visible.
        const std::int64_t row = totalRows() - 1;
        for (ColumnValues& c : m_columns)
            c.dropOverride(row);
        if (!m_liveIsIdentity)
            m_live.pop_back();
        if (m_filtered && !m_visible.empty() && m_visible.back() == std::uint32_t(row))
            m_visible.pop_back();
        --m_appendedRows;
        // Clamps the cursor again now that there is one record fewer.
        setCurrent(m_current);
    }
    if (m_state != State::Inactive)
        m_state = State::Browse;
    m_pending.clear();
}

void Dataset::append()
{
    requireModifiable();
    if (m_state != State::Browse)
        post();
    // Row numbers must fit 32 bits for m_live and m_visible.
    if (totalRows() >= 0xFFFFFFFFLL)
        throw AppError(OwnText("The result is full.", "结果已满。"));
    const std::int64_t row = totalRows();
    ++m_appendedRows;
    // The new row joins the live and visible lists, so it shows as the last record even when it
    // does not match the filter.
    if (!m_liveIsIdentity)
        m_live.push_back(std::uint32_t(row));
    if (m_filtered)
        m_visible.push_back(std::uint32_t(row));
    setCurrent(recordCount() - 1);
    // Neither flag is set, as the cursor now stands on a real record.
    m_bof = m_eof = false;
    m_state = State::Insert;
    m_editRow = row;
    m_pending.clear();
}

void Dataset::deleteRecord()
{
    std::optional<RecordWrite> write = beginDelete();
    if (!write)
        return;
    requireWriter();
    const RecordWriteResult result = RunRecordWrite(*m_writer, *write);
    finishWrite(*write, result);
    if (!result.error.isEmpty())
        throw AppError(result.error);
}

void Dataset::removeStorageRow(std::int64_t row)
{
    // A row is taken out of the mapping only, never out of the columns, so other rows keep their
    // storage numbers; the search is linear.
    materializeLive();
    const auto live = std::find(m_live.begin(), m_live.end(), std::uint32_t(row));
    if (live == m_live.end())
        return;
    m_live.erase(live);
    if (m_filtered) {
        const auto visible = std::find(m_visible.begin(), m_visible.end(), std::uint32_t(row));
        if (visible != m_visible.end())
            m_visible.erase(visible);
    }
    setCurrent(m_current);
    // Only eof is set here, and only when no records are left.
    m_eof = recordCount() == 0;
}

qint64 Dataset::recordOfRow(std::int64_t row) const
{
    // Without a mapping a record is its row; otherwise a linear scan, giving -1 for a row filtered
    // out or removed.
    if (m_liveIsIdentity && !m_filtered)
        return row < totalRows() ? row : -1;
    for (qint64 r = 0; r < recordCount(); ++r)
        if (storageRow(r) == row)
            return r;
    return -1;
}

void Dataset::moveToStorageRow(std::int64_t row)
{
    if (const qint64 record = recordOfRow(row); record >= 0)
        setCurrent(record);
}

// Takes the edit out without writing anything, leaving Browse; resumeEdit puts it back.
std::optional<Dataset::SuspendedEdit> Dataset::suspendEdit()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return std::nullopt;
    SuspendedEdit edit{m_editRow, m_state == State::Insert, m_pending};
    m_pending.clear();
    m_state = State::Browse;
    return edit;
}

void Dataset::resumeEdit(const SuspendedEdit& edit)
{
    // The edit is dropped if something else is being edited, or if its row is no longer a record
    // because it was removed or filtered out.
    if (m_state != State::Browse || recordOfRow(edit.row) < 0)
        return;
    m_state = edit.inserting ? State::Insert : State::Edit;
    m_editRow = edit.row;
    m_pending = edit.values;
    moveToStorageRow(edit.row);
}

void Dataset::requireNotSaving(std::int64_t row) const
{
    if (m_saving.count(row))
        throw AppError(OwnText("This record is still being saved; it can be changed again when that is done.",
                               "此记录仍在保存中；保存完成后才能再次修改。"));
}
