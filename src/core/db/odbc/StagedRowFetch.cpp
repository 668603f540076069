#include "db/odbc/StagedRowFetch.h"

#include "base/DatabaseError.h"
#include "db/odbc/OdbcHandles.h"

#include <bit>
#include <charconv>
#include <exception>

namespace fetch {

// One block of rows as the driver left them: row after row, each holding every column's value
// and length indicator at the offsets of `layout`.
namespace {
// Room for a number's text: 20 characters for a 64-bit integer, 22 for a double in the 15
// digits the driver writes (a longer text is converted by the driver). The driver pads the
// buffer to its full width, so it is no wider than that.
constexpr SQLLEN kNumberText = 24;

// A number as SQLite writes it (an integer, or a real in decimal or exponent form), else
// nothing: anything else is left to the driver's own conversion.
template <class Number>
std::optional<Number> ParseNumber(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char ch = text[i];
        const bool allowed = (ch >= '0' && ch <= '9') || ch == '-'
                             || (std::is_floating_point_v<Number> && (ch == '.' || ch == 'e' || ch == 'E' || ch == '+'));
        if (!allowed)
            return std::nullopt;
    }
    Number value{};
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error != std::errc() || end != text + length || length == 0)
        return std::nullopt;
    return value;
}

[[nodiscard]] inline bool IsDigit(char ch) { return unsigned(ch - '0') < 10U; }

// The common case quickly: up to 18 digits with an optional minus sign cannot overflow.
// Anything else goes the long way.
std::optional<std::int64_t> ParseInteger(const char* text, std::size_t length)
{
    const bool negative = length > 0 && text[0] == '-';
    const std::size_t from = negative ? 1 : 0;
    if (length == from || length - from > 18)
        return ParseNumber<std::int64_t>(text, length);
    std::int64_t value = 0;
    for (std::size_t i = from; i < length; ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A decimal whose digits fit 2^53 with a power of ten up to 10^22 is one exact number times or
// divided by another, which IEEE arithmetic rounds correctly; anything else goes the long way.
std::optional<double> ParseReal(const char* text, std::size_t length)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    const char* const end = text + length;
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    for (; p != end && IsDigit(*p); ++p, ++digits)
        mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    if (p != end && *p == '.') {
        for (++p; p != end && IsDigit(*p); ++p, ++digits, --exponent)
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    }
    if (digits == 0 || digits > 19)
        return ParseNumber<double>(text, length);
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        int written = 0;
        const char* const from = p;
        for (; p != end && IsDigit(*p) && p - from < 4; ++p)
            written = written * 10 + (*p - '0');
        if (p == from || p != end)
            return ParseNumber<double>(text, length);
        exponent += down ? -written : written;
    }
    if (p != end || mantissa > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22)
        return ParseNumber<double>(text, length);
    double value = double(mantissa);
    value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
    return negative ? -value : value;
}
}   // namespace

struct StagedRowFetch::Block {
    struct Place {
        Kind kind = Kind::Narrow;
        SQLSMALLINT cType = SQL_C_CHAR;   // as bound
        SQLLEN width = 0;                 // as bound
        bool asText = false;              // a number bound as text, its word worked out here
        std::size_t value = 0;            // offset of the value in a row (the word, for asText)
        std::size_t text = 0;             // offset of the bound buffer in a row
        std::size_t indicator = 0;        // offset of the length indicator in a row
    };
    std::vector<Place> layout;
    std::size_t rowSize = 0;
    std::vector<std::uint64_t> memory;   // kBlockRows rows; words keep every offset aligned
    std::vector<WholeValues> whole;      // per column
    int rows = 0;
    bool ended = false;     // the result has no more rows
    bool stopped = false;   // stopped on request before its end
    std::exception_ptr error;

    [[nodiscard]] char* base() { return reinterpret_cast<char*>(memory.data()); }
    [[nodiscard]] const char* base() const { return reinterpret_cast<const char*>(memory.data()); }

    // Lays the block out for the bindings' current widths.
    void layOut(const std::vector<Binding>& bindings, bool numbersAsText)
    {
        layout.resize(bindings.size());
        std::size_t at = 0;
        for (std::size_t c = 0; c < bindings.size(); ++c) {
            Place& s = layout[c];
            s.kind = bindings[c].kind;
            s.cType = bindings[c].cType;
            s.width = bindings[c].width;
            s.asText = numbersAsText && (s.kind == Kind::Integer || s.kind == Kind::Real64);
            s.value = at;
            if (s.asText) {
                at += sizeof(std::uint64_t);
                s.cType = SQL_C_CHAR;
                s.width = kNumberText;
            }
            s.text = at;
            at += (std::size_t(s.width) + 7) & ~std::size_t(7);
            s.indicator = at;
            at += sizeof(SQLLEN);
        }
        rowSize = at;
        memory.resize(rowSize * ColumnValues::kBlockRows / sizeof(std::uint64_t));
        whole.assign(bindings.size(), {});
        rows = 0;
        ended = stopped = false;
        error = nullptr;
    }

    [[nodiscard]] SQLLEN indicator(std::size_t column, std::size_t row) const
    {
        SQLLEN v;
        std::memcpy(&v, base() + row * rowSize + layout[column].indicator, sizeof v);
        return v;
    }
};

StagedRowFetch::StagedRowFetch(SQLHSTMT stmt, std::vector<Binding>& bindings, bool numbersAsText,
                               std::function<bool()> stopRequested)
    : m_stmt(stmt), m_bindings(bindings), m_numbersAsText(numbersAsText), m_stopRequested(std::move(stopRequested))
{
}

void StagedRowFetch::getAside(Block& block, std::size_t c, const std::function<void()>& read)
{
    // The SQLite3 driver writes what is left of a value read in pieces to the column's bound
    // indicator without the bind offset, i.e. over the block's first row: that row's value and
    // indicator are put back afterwards.
    const Block::Place& s = block.layout[c];
    char* first = block.base() + s.value;
    m_firstRow.assign(first, first + (s.indicator - s.value) + sizeof(SQLLEN));
    read();
    std::memcpy(first, m_firstRow.data(), m_firstRow.size());
}

void StagedRowFetch::workOutNumber(Block& block, std::size_t c, int row)
{
    const Block::Place& s = block.layout[c];
    char* at = block.base() + std::size_t(row) * block.rowSize;
    SQLLEN ind;
    std::memcpy(&ind, at + s.indicator, sizeof ind);
    if (ind == SQL_NULL_DATA)
        return;
    std::uint64_t word = 0;
    bool done = false;
    if (ind >= 0 && ind < kNumberText) {
        if (s.kind == Kind::Integer) {
            if (const auto v = ParseInteger(at + s.text, std::size_t(ind))) {
                word = std::uint64_t(*v);
                done = true;
            }
        } else if (const auto v = ParseReal(at + s.text, std::size_t(ind))) {
            word = std::bit_cast<std::uint64_t>(*v);
            done = true;
        }
    }
    if (!done) {
        // Not a plain number: the driver converts it, as it would have bound as a number.
        getAside(block, c, [&] {
            SQLLEN got = 0;
            odbc::Check(SQLGetData(m_stmt, SQLUSMALLINT(c + 1), m_bindings[c].cType, &word, sizeof word, &got),
                        SQL_HANDLE_STMT, m_stmt);
            ind = got;
        });
        std::memcpy(at + s.indicator, &ind, sizeof ind);
    }
    std::memcpy(at + s.value, &word, sizeof word);
}

bool StagedRowFetch::prepare()
{
    return odbc::Succeeded(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0))
           && odbc::Succeeded(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, &m_offset, 0));
}

void StagedRowFetch::fetchBlock(Block& block)
{
    block.layOut(m_bindings, m_numbersAsText);
    try {
        if (block.rowSize != m_boundRowSize) {
            odbc::Check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(block.rowSize), 0),
                        SQL_HANDLE_STMT, m_stmt);
            m_boundRowSize = block.rowSize;
        }
        char* base = block.base();
        m_numberColumns.clear();
        m_textColumns.clear();
        for (std::size_t c = 0; c < block.layout.size(); ++c) {
            const Block::Place& s = block.layout[c];
            if (s.asText)
                m_numberColumns.push_back(c);
            else if (m_bindings[c].variable())
                m_textColumns.push_back(c);
            odbc::Check(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), s.cType, base + s.text, s.width,
                                   reinterpret_cast<SQLLEN*>(base + s.indicator)),
                        SQL_HANDLE_STMT, m_stmt);
        }
        for (int i = 0; i < ColumnValues::kBlockRows; ++i) {
            if (m_stopRequested && m_stopRequested()) {
                block.stopped = true;
                break;
            }
            m_offset = SQLLEN(std::size_t(i) * block.rowSize);
            const SQLRETURN rc = SQLFetch(m_stmt);
            if (rc == SQL_NO_DATA) {
                block.ended = true;
                break;
            }
            odbc::Check(rc, SQL_HANDLE_STMT, m_stmt);
            // Numbers bound as text are worked out, values longer than their buffer read whole,
            // while their row is the current one.
            for (const std::size_t c : m_numberColumns)
                workOutNumber(block, c, i);
            for (const std::size_t c : m_textColumns) {
                const Block::Place& s = block.layout[c];
                const SQLLEN ind = block.indicator(c, std::size_t(i));
                if (ind == SQL_NULL_DATA || (ind >= 0 && ind <= Binding::RoomIn(s.kind, s.width)))
                    continue;
                std::optional<std::string> value;
                getAside(block, c, [&] {
                    if (GetWhole(m_stmt, SQLUSMALLINT(c + 1), s.cType, m_scratch))
                        value = std::move(m_scratch);
                    m_scratch.clear();
                });
                block.whole[c].emplace_back(i, std::move(value));
            }
            ++block.rows;
        }
    } catch (...) {
        block.error = std::current_exception();
    }
    // Columns where longer values are common get wider buffers from the next block on.
    for (std::size_t c = 0; c < m_bindings.size(); ++c)
        if (!block.layout[c].asText)
            WeighOverflow(m_bindings[c], SQLULEN(block.rows), [&](SQLULEN i) { return block.indicator(c, i); });
}

void StagedRowFetch::storeBlock(const Block& block, const Store& store) const
{
    if (block.rows == 0)
        return;
    std::vector<CellSource> sources(block.layout.size());
    for (std::size_t c = 0; c < block.layout.size(); ++c) {
        const Block::Place& s = block.layout[c];
        CellSource& source = sources[c];
        source.kind = s.kind;
        source.room = Binding::RoomIn(s.kind, s.width);
        source.values = block.base() + (s.asText ? s.value : s.text);
        source.valueStride = block.rowSize;
        source.indicators = block.base() + s.indicator;
        source.indicatorStride = block.rowSize;
        source.whole = &block.whole[c];
    }
    store(sources, block.rows);
}

bool StagedRowFetch::run(const Store& store)
{
    Block block;
    for (;;) {
        fetchBlock(block);
        storeBlock(block, store);
        if (block.error)
            std::rethrow_exception(block.error);
        if (block.ended || block.stopped)
            return !block.stopped;
    }
}

}   // namespace fetch
