#pragma once
// How the columns of a result are bound for a fetch, and how the values a fetch left in the
// bound buffers become stored values.
#include "dataset/ColumnValues.h"
#include "db/odbc/ResultFetcher.h"

#include <sql.h>
#include <sqlext.h>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fetch {

// How one column is bound, and how its buffer turns into stored values.
enum class Kind { Integer, Real32, Real64, Date, Time, Stamp, DateText, StampText, Narrow, Wide, Binary };

// Texts and bytes of unknown or large size start in buffers of this many bytes (a narrow buffer
// is cheaper to fill: some drivers pad every value to the buffer's length) ...
constexpr SQLLEN kBufferStart = 64;
// ... which grow up to this where longer values are common.
constexpr SQLLEN kBufferMost = 8192;

struct Binding {
    Kind kind = Kind::Narrow;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;   // bytes per row
    // Of the rows read since the buffer's width was last weighed: how many, how many of them
    // held a value longer than the buffer, and the longest such value.
    SQLULEN seen = 0;
    SQLULEN over = 0;
    SQLLEN longest = 0;
    [[nodiscard]] bool variable() const { return kind == Kind::Narrow || kind == Kind::Wide || kind == Kind::Binary; }
    // Bytes a value may take and still be whole in its buffer (the terminator needs the rest).
    [[nodiscard]] SQLLEN room() const { return RoomIn(kind, width); }
    [[nodiscard]] static SQLLEN RoomIn(Kind kind, SQLLEN width)
    {
        switch (kind) {
        case Kind::Narrow:
        case Kind::Time:
        case Kind::DateText:
        case Kind::StampText: return width - 1;
        case Kind::Wide: return width - 2;
        default: return width;
        }
    }
};

[[nodiscard]] Binding BindingFor(const FieldInfo& field, const FetchOptions& options);
// Texts, bytes and exact numbers: values that may be longer than a bound buffer.
[[nodiscard]] bool NeedsLongBuffer(const FieldInfo& field);

// Counts the values of `rows` rows that did not fit the column's buffer; once a block's worth of
// rows has been weighed, and more than one value in 64 was longer, widens the binding (within
// kBufferMost) to hold the longest seen and returns true: the column is to be bound again.
template <class Indicator>
bool WeighOverflow(Binding& b, SQLULEN rows, Indicator indicator)
{
    if (!b.variable() || b.width >= kBufferMost)
        return false;
    const SQLLEN room = b.room();
    for (SQLULEN i = 0; i < rows; ++i) {
        const SQLLEN ind = indicator(i);
        if (ind == SQL_NULL_DATA || (ind >= 0 && ind <= room))
            continue;
        ++b.over;
        b.longest = std::max(b.longest, ind == SQL_NO_TOTAL ? 2 * b.width : ind);
    }
    b.seen += rows;
    if (b.seen < SQLULEN(ColumnValues::kBlockRows))
        return false;
    const bool widen = b.over * 64 > b.seen;
    const SQLLEN longest = b.longest;
    b.seen = b.over = 0;
    b.longest = 0;
    if (!widen)
        return false;
    SQLLEN width = b.width;
    while (width - (b.width - room) < longest && width < kBufferMost)
        width *= 2;
    b.width = std::min(width, kBufferMost);
    return true;
}

// Reads a whole value with SQLGetData in pieces: bytes for narrow text and binary data,
// UTF-16 code units for wide text. Returns false for NULL.
bool GetWhole(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out);

// Values longer than their buffer, read whole right after their row was fetched: (row, value),
// in row order; no value for a NULL.
using WholeValues = std::vector<std::pair<int, std::optional<std::string>>>;

// Where the values of one column of a fetched rowset are: each row's value `valueStride` bytes
// after the previous one, its length indicator likewise (column-wise binding: the column's own
// arrays; row-wise: rows one after another, each holding every column).
struct CellSource {
    Kind kind = Kind::Narrow;
    SQLLEN room = 0;   // what a value may take and be whole
    const char* values = nullptr;
    std::size_t valueStride = 0;
    const char* indicators = nullptr;
    std::size_t indicatorStride = sizeof(SQLLEN);
    const WholeValues* whole = nullptr;   // values read whole, where the fetch did that

    [[nodiscard]] const char* value(std::size_t row) const { return values + row * valueStride; }
    [[nodiscard]] SQLLEN indicator(std::size_t row) const
    {
        SQLLEN v;
        std::memcpy(&v, indicators + row * indicatorStride, sizeof v);
        return v;
    }
    [[nodiscard]] bool fits(SQLLEN ind) const { return ind != SQL_NO_TOTAL && ind >= 0 && ind <= room; }
    // The value read whole for `row` (which did not fit its buffer).
    [[nodiscard]] const std::optional<std::string>* wholeValue(int row) const
    {
        return whole && !whole->empty() ? findWhole(row) : nullptr;
    }

private:
    [[nodiscard]] const std::optional<std::string>* findWhole(int row) const;
};

// Appends row `row` of `source` to `out`. A value longer than its buffer comes from
// source.whole, or else is read again with SQLGetData on `stmt` (after SQLSetPos when the
// rowset holds more than one row).
void StoreCell(ColumnValues& out, const CellSource& source, SQLULEN row, SQLHSTMT stmt, SQLULEN rowset,
               SQLUSMALLINT column, SQLSMALLINT cType, std::string& scratch);

// Appends the `rows` rows of `source` as whole blocks where that can be done without going
// back to the driver (numbers; texts and bytes that fit or were read whole). Returns false,
// having appended nothing, where the rows are to be stored cell by cell.
bool StoreWholeBlock(ColumnValues& out, const CellSource& source, SQLULEN rows);

}   // namespace fetch
