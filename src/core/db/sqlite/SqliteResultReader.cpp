#include "db/sqlite/SqliteResultReader.h"

#include "dataset/DateTimeValue.h"
#include "db/sqlite/SqliteColumnTypes.h"
#include "db/sqlite/SqliteError.h"
#include "base/DatabaseError.h"
#include "dataset/BlockHandOver.h"

#include <bit>
#include <charconv>
#include <sqlite3.h>

namespace {

// One value as SQLite hands it out; `text` points into SQLite's (or a staged copy's) memory.
struct Cell {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    const char* text = nullptr;
    int size = 0;
};

// Through the column's value object: one lookup of the column per cell instead of one per call
// (the statement is only ever used by the thread reading it).
Cell CellAt(sqlite3_stmt* s, int c)
{
    sqlite3_value* value = sqlite3_column_value(s, c);
    Cell v;
    v.type = sqlite3_value_type(value);
    switch (v.type) {
    case SQLITE_INTEGER: v.integer = sqlite3_value_int64(value); break;
    case SQLITE_FLOAT: v.real = sqlite3_value_double(value); break;
    case SQLITE_TEXT:
        v.text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        v.size = sqlite3_value_bytes(value);
        break;
    case SQLITE_BLOB:
        v.text = static_cast<const char*>(sqlite3_value_blob(value));
        v.size = sqlite3_value_bytes(value);
        break;
    default: break;
    }
    if (!v.text && v.size > 0)   // the text could not be made: out of memory
        throw DatabaseError(QStringLiteral("[SQLite]out of memory (7)"), QStringLiteral("HY001"), SQLITE_NOMEM);
    return v;
}

// A value kept while the fields are not yet known (or for a statement that has changed data,
// whose rows cannot be read twice).
struct StagedCell {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;

    explicit StagedCell(const Cell& v) : type(v.type), integer(v.integer), real(v.real)
    {
        if (v.text)
            bytes.assign(v.text, std::size_t(v.size));
    }
    [[nodiscard]] Cell view() const { return {type, integer, real, bytes.data(), int(bytes.size())}; }
};
using StagedRow = std::vector<StagedCell>;

// The text of a number held in a text column: integers exactly, doubles as the shortest text
// that reads back to the same value.
std::string_view NumberText(const Cell& v, char (&buffer)[32])
{
    const auto r = v.type == SQLITE_INTEGER ? std::to_chars(buffer, buffer + sizeof buffer, v.integer)
                                            : std::to_chars(buffer, buffer + sizeof buffer, v.real);
    return {buffer, std::size_t(r.ptr - buffer)};
}

constexpr std::int64_t kExactDoubleLimit = std::int64_t(1) << 53;

// Appends the value in the form the column holds; false (nothing appended) when that form
// cannot hold it.
bool Store(const Cell& v, ColumnValues& out)
{
    if (v.type == SQLITE_NULL) {
        out.appendNull();
        return true;
    }
    char buffer[32];
    switch (out.storage()) {
    case Storage::Int64:
        if (v.type != SQLITE_INTEGER)
            return false;
        out.appendWord(std::uint64_t(v.integer));
        return true;
    case Storage::Double:
        if (v.type == SQLITE_FLOAT) {
            out.appendWord(std::bit_cast<std::uint64_t>(v.real));
            return true;
        }
        if (v.type == SQLITE_INTEGER && v.integer <= kExactDoubleLimit && v.integer >= -kExactDoubleLimit) {
            out.appendWord(std::bit_cast<std::uint64_t>(double(v.integer)));
            return true;
        }
        return false;
    case Storage::Text:
    case Storage::Decimal:
        if (v.type == SQLITE_TEXT || (v.type == SQLITE_BLOB && out.storage() == Storage::Text)) {
            out.appendBytes(v.text, std::size_t(v.size));
            return true;
        }
        if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            const std::string_view t = NumberText(v, buffer);
            out.appendBytes(t.data(), t.size());
            return true;
        }
        return false;
    case Storage::Binary:
        if (v.type != SQLITE_BLOB && v.type != SQLITE_TEXT)
            return false;
        out.appendBytes(v.text, std::size_t(v.size));
        return true;
    case Storage::Date:
    case Storage::Time:
    case Storage::Timestamp: {
        if (v.type != SQLITE_TEXT)
            return false;
        std::optional<std::int64_t> parsed;
        if (out.storage() == Storage::Date) {
            parsed = datetime::ParseDateAscii(v.text, std::size_t(v.size));
        } else if (out.storage() == Storage::Timestamp) {
            parsed = datetime::ParseTimestampAscii(v.text, std::size_t(v.size));
        } else {
            parsed = datetime::ParseTimeAscii(v.text, std::size_t(v.size));
            if (!parsed)
                if (const auto stamp = datetime::ParseTimestampAscii(v.text, std::size_t(v.size)))
                    parsed = ((*stamp % datetime::kMicrosPerDay) + datetime::kMicrosPerDay) % datetime::kMicrosPerDay;
        }
        if (!parsed)
            return false;
        out.appendWord(std::uint64_t(*parsed));
        return true;
    }
    }
    return false;
}

class SqliteReader {
public:
    SqliteReader(sqlite3* db, sqlite3_stmt* stmt, ResultSink& sink, const std::atomic<bool>& stop, int busyTimeoutMs)
        : m_db(db), m_stmt(stmt), m_sink(sink), m_stop(stop), m_busyTimeoutMs(busyTimeoutMs),
          m_count(sqlite3_column_count(stmt)), m_classes(std::size_t(m_count), SQLITE_NULL),
          m_asText(std::size_t(m_count), false)
    {
        for (int c = 0; c < m_count; ++c)
            m_declared.push_back(sqlite3_column_decltype(stmt, c) != nullptr);
    }

    bool run()
    {
        // A statement that changed data (INSERT ... RETURNING) is read once, whole, before its
        // fields are described; others only until every expression column showed a value.
        const bool readOnly = sqlite3_stmt_readonly(m_stmt) != 0;
        bool done = false;
        while (!readOnly || (undescribed() && m_staged.size() < std::size_t(ColumnValues::kBlockRows))) {
            if ((m_staged.size() & (ColumnValues::kBlockRows - 1)) == 0 && m_stop.load(std::memory_order_relaxed))
                return false;
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_DONE) {
                done = true;
                break;
            }
            if (rc != SQLITE_ROW)
                return failed(rc);
            StagedRow row;
            row.reserve(std::size_t(m_count));
            for (int c = 0; c < m_count; ++c) {
                row.emplace_back(CellAt(m_stmt, c));
                if (m_classes[std::size_t(c)] == SQLITE_NULL)
                    m_classes[std::size_t(c)] = row.back().type;
            }
            m_staged.push_back(std::move(row));
        }

        bool again = false;
        for (;;) {
            const std::vector<FieldInfo> fields = describe();
            m_sink.resultDescribed(fields, again);
            m_columns.clear();
            m_columns.reserve(fields.size());
            const auto memory = std::make_shared<BlockMemory>();
            for (const FieldInfo& f : fields)
                m_columns.emplace_back(f.storage, memory);
            m_rowsInBlock = 0;

            int misfit = -1;
            for (const StagedRow& row : m_staged) {
                misfit = storeRow([&row](int c) { return row[std::size_t(c)].view(); });
                if (misfit >= 0)
                    break;
                if (!rowStored())
                    return false;
            }
            while (misfit < 0 && !done) {
                const int rc = sqlite3_step(m_stmt);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_ROW)
                    return failed(rc);
                misfit = storeRow([this](int c) { return CellAt(m_stmt, c); });
                if (misfit < 0 && !rowStored())
                    return false;
            }
            if (misfit < 0)
                break;
            // A value its column's type cannot hold: that column is read as text, from the start.
            m_asText[std::size_t(misfit)] = true;
            again = true;
            if (readOnly) {
                sqlite3_reset(m_stmt);
                m_staged.clear();
                done = false;
            }
        }
        handOver(true);
        return true;
    }

private:
    [[nodiscard]] bool undescribed() const
    {
        for (int c = 0; c < m_count; ++c)
            if (!m_declared[std::size_t(c)] && m_classes[std::size_t(c)] == SQLITE_NULL)
                return true;
        return false;
    }

    [[nodiscard]] std::vector<FieldInfo> describe() const
    {
        std::vector<FieldInfo> fields;
        fields.reserve(std::size_t(m_count));
        for (int c = 0; c < m_count; ++c) {
            FieldInfo f;
            const char* declared = sqlite3_column_decltype(m_stmt, c);
            f.column = m_asText[std::size_t(c)] ? SqliteTextColumn()
                       : declared              ? SqliteDeclaredColumn(declared)
                                               : SqliteValueColumn(m_classes[std::size_t(c)]);
            f.column.name = QString::fromUtf8(sqlite3_column_name(m_stmt, c));
            f.type = FieldTypeOf(f.column);
            f.storage = StorageOf(f.type);
            f.dataSize = FieldDataSize(f.type, f.column);
            if (const char* table = sqlite3_column_table_name(m_stmt, c))
                f.baseTable = QString::fromUtf8(table);
            if (const char* origin = sqlite3_column_origin_name(m_stmt, c))
                f.baseColumn = QString::fromUtf8(origin);
            fields.push_back(std::move(f));
        }
        return fields;
    }

    // Stores one row; the column whose value did not fit, or -1.
    template <typename CellOf>
    int storeRow(CellOf cellOf)
    {
        for (int c = 0; c < m_count; ++c)
            if (!Store(cellOf(c), m_columns[std::size_t(c)]))
                return c;
        return -1;
    }

    // After each stored row: whole blocks go to the sink, and the stop flag is looked at.
    bool rowStored()
    {
        if (++m_rowsInBlock < ColumnValues::kBlockRows)
            return true;
        m_rowsInBlock = 0;
        handOver(false);
        return !m_stop.load(std::memory_order_relaxed);
    }

    void handOver(bool last) { HandOverBlocks(m_columns, m_sink, last); }

    // A step that did not give a row: stopped on request (the whole rows read so far are
    // handed over), or an error.
    bool failed(int rc)
    {
        if (m_stop.load()) {
            handOver(true);
            return false;
        }
        ThrowSqliteError(m_db, rc, m_busyTimeoutMs);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    ResultSink& m_sink;
    const std::atomic<bool>& m_stop;
    int m_busyTimeoutMs;
    int m_count;
    std::vector<int> m_classes;     // the first storage class other than NULL, per column
    std::vector<bool> m_declared;
    std::vector<bool> m_asText;
    std::vector<StagedRow> m_staged;
    std::vector<ColumnValues> m_columns;
    int m_rowsInBlock = 0;
};

}   // namespace

bool StoreSqliteCell(sqlite3_stmt* statement, int column, ColumnValues& out)
{
    return Store(CellAt(statement, column), out);
}

bool ReadSqliteResult(sqlite3* db, sqlite3_stmt* statement, ResultSink& sink, const std::atomic<bool>& stop,
                      int busyTimeoutMs)
{
    return SqliteReader(db, statement, sink, stop, busyTimeoutMs).run();
}
