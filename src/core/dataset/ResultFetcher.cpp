/*
 * Reads an ODBC result set into per-field column stores. DescribeResult turns the statement's
 * column descriptions and attributes into FieldInfo. FetchResult and FetchResultProgressively then
 * create one ColumnValues per field, all sharing one BlockMemory, and run a Reader over the
 * statement. The Reader binds every column to a buffer sized by BindingFor and fetches rowsets of
 * ColumnValues::kBlockRows rows, or single rows when a long column cannot use SQLGetData inside a
 * block. It copies whole rowsets column by column when every row read cleanly, and row by row
 * otherwise, rereading overlong values with SQLGetData and widening buffers where overflows are
 * common. FetchOptionsFor derives the options from the driver's name and its SQLGetData
 * extensions.
 */
#include "dataset/ResultFetcher.h"

#include "db/DateTimeValue.h"
#include "db/odbc/OdbcError.h"
#include "db/odbc/OdbcHandles.h"

#include <bit>
#include <cstring>

namespace {
// A driver hands a year before the common era over as a negative year: -44 for 44 BC (there is
// no year 0 between 1 BC and AD 1), where the calendar arithmetic counts 1 BC as year 0.
int AstronomicalYear(SQLSMALLINT year)
{
    // Only negative years move; for example, -1 (1 BC) becomes 0 and -44 becomes -43. Year 0 and
    // positive years pass through unchanged.
    return year < 0 ? year + 1 : year;
}

// PostgreSQL's driver hands "-infinity" over as 9999-01-01 00:00:00 BC, millennia before the
// earliest timestamp the server holds (4713 BC); its "infinity" becomes 9999-12-31 23:59:59,
// which is also a real value, and stays one.
bool IsMinusInfinity(const SQL_TIMESTAMP_STRUCT& t)
{
    // Only this exact instant, down to a zero fraction, is taken for "-infinity". Any other BC
    // timestamp converts as an ordinary date.
    return t.year == -9999 && t.month == 1 && t.day == 1 && t.hour == 0 && t.minute == 0 && t.second == 0
           && t.fraction == 0;
}


// Reads a string attribute of a column, or returns empty when the call fails. The length passed is
// one character short of the array, so the zeroed last element always stays a terminator. The
// returned length is in bytes and is turned into characters and capped at 511; a 20-byte answer
// gives 10 characters.
QString ColumnAttributeText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!odbc::Succeeded(SQLColAttributeW(stmt, column, field, buffer, sizeof buffer - sizeof(SQLWCHAR), &length, nullptr)))
        return {};
    return odbc::FromSqlW(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
}

// A failed call reads as false, as does any value other than SQL_TRUE.
bool ColumnAttributeFlag(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLLEN value = 0;
    return odbc::Succeeded(SQLColAttributeW(stmt, column, field, nullptr, 0, nullptr, &value)) && value == SQL_TRUE;
}

// How one column is bound, and how its buffer turns into stored values.
enum class Kind { Integer, Real32, Real64, Date, Time, Stamp, DateText, StampText, Narrow, Wide, Binary };

// All rows of a rowset lie in one buffer per column, `width` bytes apart (column-wise binding),
// with one indicator per row. The indicator holds the value's length, SQL_NULL_DATA or
// SQL_NO_TOTAL.
struct Binding {
    Kind kind = Kind::Narrow;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;   // bytes per row
    std::vector<std::uint64_t> words;   // the bound buffer: 64-bit words, so 8-byte values read as such
    std::vector<SQLLEN> indicators;
    // Of the rows read since the buffer's width was last weighed: how many, how many of them
    // held a value longer than the buffer, and the longest such value.
    SQLULEN seen = 0;
    SQLULEN over = 0;
    SQLLEN longest = 0;
    [[nodiscard]] char* data() { return reinterpret_cast<char*>(words.data()); }
    [[nodiscard]] const char* data() const { return reinterpret_cast<const char*>(words.data()); }
    // Only these kinds can overflow their buffer, and only they are padded to whole words and
    // widened later.
    [[nodiscard]] bool variable() const { return kind == Kind::Narrow || kind == Kind::Wide || kind == Kind::Binary; }
    // Bytes a value may take and still be whole in its buffer (the terminator needs the rest).
    [[nodiscard]] SQLLEN room() const { return width - (kind == Kind::Narrow ? 1 : kind == Kind::Wide ? 2 : 0); }
};

// Texts and bytes of unknown or large size start in buffers of this many bytes (a narrow buffer
// is cheaper to fill: some drivers pad every value to the buffer's length) ...
constexpr SQLLEN kBufferStart = 256;
// ... which grow up to this where longer values are common.
constexpr SQLLEN kBufferMost = 8192;

// Chooses the C type and per-row width of a field's buffer from its storage and the options. For
// text, the width is capped at kBufferStart. For a VARCHAR(10), narrow text gives min(16*4, 256)+1
// = 65 bytes, padded to 72. Wide text gives (min(16*2, 256)+1)*2 = 66, also padded to 72. A
// VARCHAR(200) gives 257 bytes padded to 264 when narrow, and 514 padded to 520 when wide.
Binding BindingFor(const FieldInfo& f, const FetchOptions& options)
{
    const SQLLEN limit = kBufferStart;
    // The described size is capped at 1 MiB, so huge or unknown declared sizes cannot blow up the
    // width arithmetic below.
    const SQLLEN size = SQLLEN(std::min<SQLULEN>(f.column.size, 1 << 20));
    Binding b;
    auto text = [&](SQLLEN chars) {
        if (options.narrowText) {
            b.kind = Kind::Narrow;
            b.cType = SQL_C_CHAR;
            b.width = std::min(std::max<SQLLEN>(chars, 16) * 4, limit) + 1;
        } else {
            b.kind = Kind::Wide;
            b.cType = SQL_C_WCHAR;
            b.width = (std::min(std::max<SQLLEN>(chars, 16) * 2, limit) + 1) * 2;
        }
    };
    switch (f.storage) {
    case Storage::Int64: b.kind = Kind::Integer; b.cType = SQL_C_SBIGINT; b.width = 8; break;
    case Storage::Double:
        // A 4-byte float binding is used only for SQL_REAL columns when realAsFloat is set; every
        // other Double binds as an 8-byte double.
        if (f.column.sqlType == SQL_REAL && options.realAsFloat) {
            b.kind = Kind::Real32; b.cType = SQL_C_FLOAT; b.width = sizeof(float);
        } else {
            b.kind = Kind::Real64; b.cType = SQL_C_DOUBLE; b.width = 8;
        }
        break;
    case Storage::Date:
        if (options.datesAsText) {
            b.kind = Kind::DateText; b.cType = SQL_C_CHAR; b.width = 40;
        } else {
            b.kind = Kind::Date; b.cType = SQL_C_TYPE_DATE; b.width = sizeof(SQL_DATE_STRUCT);
        }
        break;
    // Times as text: ODBC's time structure has no fraction and no room for MariaDB's hours.
    case Storage::Time: b.kind = Kind::Time; b.cType = SQL_C_CHAR; b.width = 40; break;
    case Storage::Timestamp:
        if (options.datesAsText) {
            b.kind = Kind::StampText; b.cType = SQL_C_CHAR; b.width = 64;
        } else {
            b.kind = Kind::Stamp; b.cType = SQL_C_TYPE_TIMESTAMP; b.width = sizeof(SQL_TIMESTAMP_STRUCT);
        }
        break;
    case Storage::Decimal:
        // Digits, sign and point are ASCII: the narrow form is exact for every driver.
        b.kind = Kind::Narrow; b.cType = SQL_C_CHAR; b.width = std::max<SQLLEN>(size + 4, 48);
        break;
    case Storage::Binary:
        // Binary buffers hold between 16 and kBufferStart bytes, whatever the declared size.
        b.kind = Kind::Binary; b.cType = SQL_C_BINARY; b.width = std::min(std::max<SQLLEN>(size, 16), limit);
        break;
    // GUID text is sized for 40 characters whatever the described size.
    case Storage::Text: text(f.type == FieldType::Guid ? 40 : size); break;
    }
    // Fixed-size values are laid out at their own size (drivers ignore the buffer length for
    // them); texts and bytes are padded to whole words.
    if (b.variable())
        b.width = (b.width + 7) & ~SQLLEN(7);
    return b;
}

// Fields whose values may outgrow their buffer and then need SQLGetData. run uses this to decide
// whether it can fetch block-wise.
bool NeedsLongBuffer(const FieldInfo& f)
{
    return f.storage == Storage::Text || f.storage == Storage::Binary || f.storage == Storage::Decimal;
}

// Reads a whole value with SQLGetData in pieces: bytes for narrow text and binary data,
// UTF-16 code units for wide text. Returns false for NULL.
bool GetWhole(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out)
{
    // The driver's terminator is never counted as data: each call yields at most the buffer size
    // minus 1 byte (narrow) or 2 bytes (wide). SQL_SUCCESS marks the last piece. Any other success
    // means more may follow, and the buffer grows fourfold while below 1 MiB: 8192, 32768, 131072,
    // 524288, then 2 MiB. SQL_NO_DATA after earlier pieces ends the value and returns true with
    // what was read.
    out.clear();
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0;
    std::vector<char> buffer(8192);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer.data(), SQLLEN(buffer.size()), &indicator);
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt);
        if (indicator == SQL_NULL_DATA)
            return false;
        std::size_t got = buffer.size() - terminator;
        // A known indicator smaller than the buffer is the true length of this last piece.
        // SQL_NO_TOTAL keeps the full buffer.
        if (indicator != SQL_NO_TOTAL && std::size_t(indicator) < got)
            got = std::size_t(indicator);
        if (cType == SQL_C_WCHAR)
            got &= ~std::size_t(1);
        out.append(buffer.data(), got);
        if (rc == SQL_SUCCESS)
            break;
        if (buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 4);
    }
    return true;
}

class Reader {
public:
    Reader(SQLHSTMT stmt, FetchedResult& result, const FetchOptions& options, const FetchProgress* progress = nullptr)
        : m_stmt(stmt), m_result(result), m_options(options), m_progress(progress)
    {
    }

    // False when stopped on request.
    bool run()
    {
        const auto& fields = m_result.fields;
        bool anyLong = false;
        for (const FieldInfo& f : fields)
            anyLong = anyLong || NeedsLongBuffer(f);
        // Block fetching is used when no column can overflow, or when the driver allows SQLGetData
        // inside a rowset (needed to reread an overlong value). Otherwise one row is fetched at a
        // time. If the driver refuses the array size, it falls back to single rows, and the size
        // is then set to 1 explicitly.
        SQLULEN rowset = (!anyLong || m_options.blockGetData) ? ColumnValues::kBlockRows : 1;
        if (rowset > 1
            && !odbc::Succeeded(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                               reinterpret_cast<SQLPOINTER>(rowset), 0)))
            rowset = 1;
        if (rowset == 1)
            SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        m_rowset = rowset;

        m_bindings.reserve(fields.size());
        for (std::size_t c = 0; c < fields.size(); ++c) {
            Binding b = BindingFor(fields[c], m_options);
            // The buffer holds width*rowset bytes rounded up to whole words; column numbers handed
            // to ODBC start at 1.
            b.words.resize((std::size_t(b.width) * rowset + 7) / 8);
            b.indicators.resize(rowset);
            odbc::Check(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), b.cType, b.data(), b.width, b.indicators.data()),
                        SQL_HANDLE_STMT, m_stmt);
            m_bindings.push_back(std::move(b));
        }
        std::vector<SQLUSMALLINT> status(rowset, SQL_ROW_SUCCESS);
        SQLULEN fetched = 0;
        // The driver writes into these locals on every fetch. Every exit from run passes through
        // unbind, which clears the pointers before the locals go out of scope.
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);

        bool stopped = false;
        try {
            for (;;) {
                // Stopping is checked before each fetch. A stopped read still finishes the
                // columns, reports and sets `rows`, but returns false.
                if (m_progress && m_progress->stopRequested && m_progress->stopRequested()) {
                    stopped = true;
                    break;
                }
                fetched = 0;   // some drivers leave it untouched at the end
                const SQLRETURN rc = SQLFetch(m_stmt);
                if (rc == SQL_NO_DATA)
                    break;
                odbc::Check(rc, SQL_HANDLE_STMT, m_stmt);
                // With single-row fetches, a driver that leaves the count at zero still delivered
                // one row.
                if (rowset == 1 && fetched == 0)
                    fetched = 1;
                // The count is kept here because the fast path below zeroes `fetched`, while the
                // widening check needs every row of this fetch.
                const SQLULEN rows = fetched;
                // Fast path: the whole rowset goes in column by column. Zeroing `fetched` then
                // makes the row loop below do nothing.
                if (allRowsRead(status, fetched)) {
                    // Column by column: numbers go from the bound arrays to the block at once.
                    for (std::size_t c = 0; c < m_bindings.size(); ++c)
                        storeColumn(c, fetched);
                    m_stored += std::int64_t(fetched);
                    fetched = 0;
                }
                // Slow path: rows the driver did not fill are skipped. A row in error aborts the
                // read, naming it by its 1-based position among the stored rows when the driver
                // gives no diagnostic.
                for (SQLULEN i = 0; i < fetched; ++i) {
                    if (status[i] == SQL_ROW_NOROW)
                        continue;
                    if (status[i] == SQL_ROW_ERROR) {
                        QString why = odbc::DiagnosticText(SQL_HANDLE_STMT, m_stmt);
                        if (why.isEmpty())
                            why = QStringLiteral("The driver could not read row %1 of the result.")
                                      .arg(m_stored + 1);
                        throw OdbcError(why, QString(), 0);
                    }
                    storeRow(i);
                    ++m_stored;
                }
                // Runs only after this rowset is stored, because widening replaces the bound
                // buffers. The new width applies from the next fetch onward.
                widenWhereValuesOverflow(rows);
                if (m_progress && !m_result.columns.empty() && m_result.columns.front().blockCount() > 0)
                    m_progress->blocksReady(m_result);
            }
        } catch (...) {
            // Unbinds before rethrowing so the statement no longer points at the freed buffers and
            // locals.
            unbind();
            throw;
        }
        unbind();
        // Each column is finished before the final progress report, and `rows` is set only at the
        // end of the fetch.
        for (ColumnValues& c : m_result.columns)
            c.finishFetch();
        if (m_progress && !m_result.columns.empty() && m_result.columns.front().blockCount() > 0)
            m_progress->blocksReady(m_result);
        m_result.rows = m_stored;
        return !stopped;
    }

private:
    void unbind()
    {
        // Removes all column bindings; the next two calls detach the row count and status array.
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }

    // Every row of the rowset was read (none missing, none in error).
    static bool allRowsRead(const std::vector<SQLUSMALLINT>& status, SQLULEN fetched)
    {
        // A rowset with zero rows counts as fully read.
        for (SQLULEN i = 0; i < fetched; ++i)
            if (status[i] != SQL_ROW_SUCCESS && status[i] != SQL_ROW_SUCCESS_WITH_INFO)
                return false;
        return true;
    }

    // Integers and doubles are already 8-byte words and go in as one array with a null test per
    // row. Narrow text and binary go in as one byte block when every value fits, unless
    // appendByteBlock declines. Every other case, including wide text, Real32 and dates, is stored
    // cell by cell.
    void storeColumn(std::size_t c, SQLULEN rows)
    {
        const Binding& b = m_bindings[c];
        if (b.kind == Kind::Integer || b.kind == Kind::Real64) {
            m_result.columns[c].appendWords(b.words.data(), int(rows),
                                            [&b](int i) { return b.indicators[std::size_t(i)] == SQL_NULL_DATA; });
            return;
        }
        if ((b.kind == Kind::Narrow || b.kind == Kind::Binary) && allFit(b, rows)
            && m_result.columns[c].appendByteBlock(int(rows), [&b](int i) -> std::string_view {
                   const SQLLEN ind = b.indicators[std::size_t(i)];
                   if (ind == SQL_NULL_DATA)
                       return {};
                   return {b.data() + std::size_t(b.width) * std::size_t(i), std::size_t(ind)};
               }))
            return;
        for (SQLULEN i = 0; i < rows; ++i)
            storeCell(c, i);
    }

    // Every value of the rowset is NULL or whole in its buffer.
    static bool allFit(const Binding& b, SQLULEN rows)
    {
        // A negative indicator other than NULL (SQL_NO_TOTAL) or a length above room() means the
        // buffer holds a truncated value.
        const SQLLEN room = b.room();
        for (SQLULEN i = 0; i < rows; ++i) {
            const SQLLEN ind = b.indicators[i];
            if (ind != SQL_NULL_DATA && (ind < 0 || ind > room))
                return false;
        }
        return true;
    }

    // A value longer than its buffer is read again on its own. Where that happened to more than
    // one value in 64 of the last 1024 rows, the column's buffers grow to hold the longest value
    // seen (within kBufferMost) for the rows that follow.
    void widenWhereValuesOverflow(SQLULEN rows)
    {
        // Example: a narrow buffer of 72 bytes (room 71) overflowed in 20 of 1024 rows, and 20*64
        // = 1280 > 1024, so it widens. If the longest value was 300 bytes, the width doubles from
        // 72 to 144, 288 and 576, stopping once width minus the terminator reaches 300.
        // SQL_NO_TOTAL counts as twice the current width. Counters restart every kBlockRows rows,
        // whether or not the buffer widened.
        for (std::size_t c = 0; c < m_bindings.size(); ++c) {
            Binding& b = m_bindings[c];
            if (!b.variable() || b.width >= kBufferMost)
                continue;
            const SQLLEN room = b.room();
            for (SQLULEN i = 0; i < rows; ++i) {
                const SQLLEN ind = b.indicators[i];
                if (ind == SQL_NULL_DATA || (ind >= 0 && ind <= room))
                    continue;
                ++b.over;
                b.longest = std::max(b.longest, ind == SQL_NO_TOTAL ? 2 * b.width : ind);
            }
            b.seen += rows;
            if (b.seen < SQLULEN(ColumnValues::kBlockRows))
                continue;
            const bool widen = b.over * 64 > b.seen;
            const SQLLEN longest = b.longest;
            b.seen = b.over = 0;
            b.longest = 0;
            if (!widen)
                continue;
            SQLLEN width = b.width;
            while (width - (b.width - room) < longest && width < kBufferMost)
                width *= 2;
            b.width = std::min(width, kBufferMost);
            // The new buffer is zeroed and rebound; the indicator array keeps its size, since the
            // rowset is unchanged.
            b.words.assign((std::size_t(b.width) * m_rowset + 7) / 8, 0);
            odbc::Check(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), b.cType, b.data(), b.width, b.indicators.data()),
                        SQL_HANDLE_STMT, m_stmt);
        }
    }

    void storeRow(SQLULEN i)
    {
        for (std::size_t c = 0; c < m_bindings.size(); ++c)
            storeCell(c, i);
    }

    // A row's value lies at width*i bytes into its column's buffer.
    void storeCell(std::size_t c, SQLULEN i)
    {
        const Binding& b = m_bindings[c];
        ColumnValues& out = m_result.columns[c];
        const SQLLEN ind = b.indicators[i];
        if (ind == SQL_NULL_DATA) {
            out.appendNull();
            return;
        }
        const char* p = b.data() + std::size_t(b.width) * i;
        switch (b.kind) {
        case Kind::Integer: {
            std::int64_t v;
            std::memcpy(&v, p, 8);
            out.appendWord(std::uint64_t(v));
            break;
        }
        case Kind::Real32: {
            float v;
            std::memcpy(&v, p, sizeof v);
            out.appendWord(std::bit_cast<std::uint64_t>(double(v)));
            break;
        }
        case Kind::Real64: {
            double v;
            std::memcpy(&v, p, 8);
            out.appendWord(std::bit_cast<std::uint64_t>(v));
            break;
        }
        case Kind::Date: {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, p, sizeof d);
            out.appendWord(std::uint64_t(datetime::DaysFromCivil(AstronomicalYear(d.year), d.month, d.day)));
            break;
        }
        case Kind::Time: {
            // The text length is capped at width-1 bytes, leaving out the terminator. When the
            // value is not a time, a full timestamp is reduced to its time of day. Adding
            // kMicrosPerDay before the second modulo keeps times before 1970 positive; one
            // microsecond before midnight of day 0 gives kMicrosPerDay-1.
            const QLatin1StringView text(p, qsizetype(std::min<SQLLEN>(ind, b.width - 1)));
            if (const auto t = datetime::ParseTime(QString(text)))
                out.appendWord(std::uint64_t(*t));
            else if (const auto ts = datetime::ParseTimestamp(QString(text)))
                out.appendWord(std::uint64_t(((*ts % datetime::kMicrosPerDay) + datetime::kMicrosPerDay)
                                             % datetime::kMicrosPerDay));
            else
                out.appendNull();   // not a time at all (a SQLite cell can hold anything)
            break;
        }
        case Kind::DateText:
        case Kind::StampText: {
            // A text that is not a date or timestamp is stored as NULL rather than failing the
            // read.
            const QString text = QLatin1StringView(p, qsizetype(std::min<SQLLEN>(ind, b.width - 1)));
            const auto v = b.kind == Kind::DateText ? datetime::ParseDate(text) : datetime::ParseTimestamp(text);
            if (v)
                out.appendWord(std::uint64_t(*v));
            else
                out.appendNull();
            break;
        }
        case Kind::Stamp: {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, p, sizeof t);
            if (IsMinusInfinity(t)) {
                out.appendWord(std::uint64_t(datetime::kMinusInfinity));
                break;
            }
            const std::int64_t days = datetime::DaysFromCivil(AstronomicalYear(t.year), t.month, t.day);
            // ODBC gives the fraction in nanoseconds; dividing by 1000 gives microseconds.
            const std::int64_t time = datetime::MakeTime(t.hour, t.minute, t.second, t.fraction / 1000);
            out.appendWord(std::uint64_t(datetime::MakeTimestamp(days, time)));
            break;
        }
        case Kind::Narrow:
        case Kind::Wide:
        case Kind::Binary: storeVariable(c, i, b, p, ind, out); break;
        }
    }

    // A value with a known length within room() is copied from the buffer, and wide lengths are
    // halved into UTF-16 units. Otherwise, in block mode the cursor is first positioned on row i
    // (1-based in SQLSetPos) so SQLGetData reads that row. m_scratch is reused for every such
    // value.
    void storeVariable(std::size_t c, SQLULEN i, const Binding& b, const char* p, SQLLEN ind, ColumnValues& out)
    {
        if (ind != SQL_NO_TOTAL && ind <= b.room()) {
            if (b.kind == Kind::Wide)
                out.appendUtf16(reinterpret_cast<const char16_t*>(p), std::size_t(ind) / 2);
            else
                out.appendBytes(p, std::size_t(ind));
            return;
        }
        // Longer than the buffer: read it whole.
        if (m_rowset > 1)
            odbc::Check(SQLSetPos(m_stmt, SQLSETPOSIROW(i + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
                        m_stmt);
        if (!GetWhole(m_stmt, SQLUSMALLINT(c + 1), b.cType, m_scratch)) {
            out.appendNull();
            return;
        }
        if (b.kind == Kind::Wide)
            out.appendUtf16(reinterpret_cast<const char16_t*>(m_scratch.data()), m_scratch.size() / 2);
        else
            out.appendBytes(m_scratch.data(), m_scratch.size());
    }

    // The result and options are held by reference and must outlive the Reader; m_stored counts
    // rows stored so far and becomes result.rows.
    SQLHSTMT m_stmt;
    FetchedResult& m_result;
    const FetchOptions& m_options;
    const FetchProgress* m_progress;
    std::int64_t m_stored = 0;
    SQLULEN m_rowset = 1;
    std::vector<Binding> m_bindings;
    std::string m_scratch;
};

}   // namespace

// Describes each result column from 1 to the column count. Nullability counts as known-not-null
// only for SQL_NO_NULLS, so an unknown column is nullable. The base table falls back to
// SQL_DESC_TABLE_NAME when the base name is empty. Failed attribute reads leave names empty, but a
// failed SQLDescribeColW throws.
std::vector<FieldInfo> DescribeResult(SQLHSTMT stmt)
{
    SQLSMALLINT count = 0;
    odbc::Check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
    std::vector<FieldInfo> fields;
    fields.reserve(std::size_t(count));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        FieldInfo f;
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        odbc::Check(SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &decimals,
                                    &nullable),
                    SQL_HANDLE_STMT, stmt);
        f.column.name = odbc::FromSqlW(name, std::min<qsizetype>(nameLength, 511));
        f.column.sqlType = type;
        f.column.size = size;
        f.column.decimals = decimals;
        f.column.nullable = nullable != SQL_NO_NULLS;
        f.column.autoIncrement = ColumnAttributeFlag(stmt, c, SQL_DESC_AUTO_UNIQUE_VALUE);
        f.type = FieldTypeOf(f.column);
        f.storage = StorageOf(f.type);
        f.dataSize = FieldDataSize(f.type, f.column);
        f.baseCatalog = ColumnAttributeText(stmt, c, SQL_DESC_CATALOG_NAME);
        f.baseSchema = ColumnAttributeText(stmt, c, SQL_DESC_SCHEMA_NAME);
        f.baseTable = ColumnAttributeText(stmt, c, SQL_DESC_BASE_TABLE_NAME);
        if (f.baseTable.isEmpty())
            f.baseTable = ColumnAttributeText(stmt, c, SQL_DESC_TABLE_NAME);
        f.baseColumn = ColumnAttributeText(stmt, c, SQL_DESC_BASE_COLUMN_NAME);
        fields.push_back(std::move(f));
    }
    return fields;
}

// All columns share one BlockMemory. Without progress there is no stop request, so the whole
// result is read and run's return value carries nothing.
FetchedResult FetchResult(SQLHSTMT statement, std::vector<FieldInfo> fields, const FetchOptions& options)
{
    FetchedResult result;
    result.fields = std::move(fields);
    result.columns.reserve(result.fields.size());
    const auto memory = std::make_shared<BlockMemory>();
    for (const FieldInfo& f : result.fields)
        result.columns.emplace_back(f.storage, memory);
    Reader(statement, result, options).run();
    return result;
}

// The caller must set `result.fields` first. Any columns already in `result` are discarded and
// rebuilt from those fields. Returns false when stopped on request.
bool FetchResultProgressively(SQLHSTMT statement, FetchedResult& result, const FetchOptions& options,
                              const FetchProgress& progress)
{
    result.columns.clear();
    result.columns.reserve(result.fields.size());
    const auto memory = std::make_shared<BlockMemory>();
    for (const FieldInfo& f : result.fields)
        result.columns.emplace_back(f.storage, memory);
    return Reader(statement, result, options, &progress).run();
}

// Drivers are told apart by a case-insensitive substring of their name.
bool IsMariaDbDriver(const QString& driverName)
{
    return driverName.contains(QLatin1String("maodbc"), Qt::CaseInsensitive);
}

bool IsPostgresDriver(const QString& driverName)
{
    return driverName.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

bool IsSqliteDriver(const QString& driverName)
{
    return driverName.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

// Narrow text is used for SQLite and MariaDB drivers. Block SQLGetData is used only when the
// driver reports SQL_GD_BLOCK and is not MariaDB; a failed query leaves it off. Float binding of
// REAL applies to drivers whose name contains "mdb".
FetchOptions FetchOptionsFor(SQLHDBC dbc, const QString& driverName)
{
    FetchOptions options;
    options.narrowText = IsSqliteDriver(driverName) || IsMariaDbDriver(driverName);
    SQLUINTEGER extensions = 0;
    options.blockGetData = odbc::Succeeded(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))
                           && (extensions & SQL_GD_BLOCK) && !IsMariaDbDriver(driverName);
    options.realAsFloat = driverName.contains(QLatin1String("mdb"), Qt::CaseInsensitive);
    return options;
}
