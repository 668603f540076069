/*
 * Decides how each column of an ODBC result is bound, and turns the values a fetch leaves in the
 * bound buffers into stored values. BindingFor picks a column's kind, C type and byte width from
 * its storage and the fetch options. After each fetch, StoreWholeBlock tries to append a column's
 * whole rowset at once; when it returns false, StoreCell appends row by row. A text or byte value
 * longer than its buffer comes from the values the fetch read whole (searched by findWhole), or
 * else is read again in pieces by GetWhole. Dates become day counts, and times and timestamps
 * become microsecond counts, through the datetime helpers.
 */
#include "db/odbc/FetchBindings.h"

#include "dataset/DateTimeValue.h"
#include "base/DatabaseError.h"
#include "db/odbc/OdbcHandles.h"

#include <algorithm>
#include <bit>

namespace fetch {
namespace {

// A driver hands a year before the common era over as a negative year: -44 for 44 BC (there is
// no year 0 between 1 BC and AD 1), where the calendar arithmetic counts 1 BC as year 0.
int AstronomicalYear(SQLSMALLINT year)
{
    // Worked numbers: -44 becomes -43, 1 BC (-1) becomes 0, and years AD pass unchanged.
    return year < 0 ? year + 1 : year;
}

// PostgreSQL's driver hands "-infinity" over as 9999-01-01 00:00:00 BC, millennia before the
// earliest timestamp the server holds (4713 BC); its "infinity" becomes 9999-12-31 23:59:59,
// which is also a real value, and stays one.
bool IsMinusInfinity(const SQL_TIMESTAMP_STRUCT& t)
{
    return t.year == -9999 && t.month == 1 && t.day == 1 && t.hour == 0 && t.minute == 0 && t.second == 0
           && t.fraction == 0;
}

// A wide value holds UTF-16 code units as raw bytes, so its size in bytes halves to a count of
// units; an empty optional is NULL.
void AppendWhole(ColumnValues& out, Kind kind, const std::optional<std::string>& value)
{
    if (!value)
        out.appendNull();
    else if (kind == Kind::Wide)
        out.appendUtf16(reinterpret_cast<const char16_t*>(value->data()), value->size() / 2);
    else
        out.appendBytes(value->data(), value->size());
}

}   // namespace

Binding BindingFor(const FieldInfo& f, const FetchOptions& options)
{
    // Texts and bytes start at most kBufferStart bytes wide, however large their declared size;
    // WeighOverflow widens them later. The declared size is capped at 1 MiB so that the decimal
    // width stays bounded.
    const SQLLEN limit = kBufferStart;
    const SQLLEN size = SQLLEN(std::min<SQLULEN>(f.column.size, 1 << 20));
    Binding b;
    auto text = [&](SQLLEN chars) {
        if (options.narrowText) {
            b.kind = Kind::Narrow;
            b.cType = SQL_C_CHAR;
            // Four bytes per character, at least 16 characters, capped at limit, plus one for the
            // terminator. For a 10-character column: max(10,16)*4 = 64, min(64,64) = 64, +1 = 65,
            // which the padding below rounds up to 72.
            b.width = std::min(std::max<SQLLEN>(chars, 16) * 4, limit) + 1;
        } else {
            b.kind = Kind::Wide;
            b.cType = SQL_C_WCHAR;
            // For 10 characters: max(10,16)*2 = 32, min(32,64) = 32, +1 for the terminator = 33
            // code units, *2 = 66 bytes, padded to 72.
            b.width = (std::min(std::max<SQLLEN>(chars, 16) * 2, limit) + 1) * 2;
        }
    };
    switch (f.storage) {
    case Storage::Int64: b.kind = Kind::Integer; b.cType = SQL_C_SBIGINT; b.width = 8; break;
    case Storage::Double:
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
        b.kind = Kind::Binary; b.cType = SQL_C_BINARY; b.width = std::min(std::max<SQLLEN>(size, 16), limit);
        break;
    // A GUID's text takes 36 characters, so 40 is enough whatever size the driver declares.
    case Storage::Text: text(f.type == FieldType::Guid ? 40 : size); break;
    }
    // Fixed-size values are laid out at their own size (drivers ignore the buffer length for
    // them); texts and bytes are padded to whole words.
    if (b.variable())
        b.width = (b.width + 7) & ~SQLLEN(7);
    return b;
}

bool NeedsLongBuffer(const FieldInfo& f)
{
    return f.storage == Storage::Text || f.storage == Storage::Binary || f.storage == Storage::Decimal;
}

bool GetWhole(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out)
{
    out.clear();
    // Bytes of terminator that SQLGetData puts after each piece: one for narrow text, two for
    // wide, none for binary.
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0;
    // After each truncated piece the buffer grows fourfold while it is under 1 MiB: 8 KiB, 32 KiB,
    // 128 KiB, 512 KiB, then 2 MiB, where it stays.
    std::vector<char> buffer(8192);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer.data(), SQLLEN(buffer.size()), &indicator);
        // SQL_NO_DATA after a piece means the previous piece ended the value exactly.
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt);
        if (indicator == SQL_NULL_DATA)
            return false;
        // On a truncated piece the indicator holds what remains (or SQL_NO_TOTAL), so the buffer
        // minus its terminator was filled; a smaller indicator marks the last piece's own length.
        std::size_t got = buffer.size() - terminator;
        if (indicator != SQL_NO_TOTAL && std::size_t(indicator) < got)
            got = std::size_t(indicator);
        // An odd byte count would split a UTF-16 code unit, so it is rounded down to even.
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

const std::optional<std::string>* CellSource::findWhole(int row) const
{
    // Binary search: the whole values are kept in row order. Returns nullptr when this row was not
    // read whole.
    const auto at = std::lower_bound(whole->begin(), whole->end(), row,
                                     [](const auto& entry, int r) { return entry.first < r; });
    return at != whole->end() && at->first == row ? &at->second : nullptr;
}

void StoreCell(ColumnValues& out, const CellSource& source, SQLULEN i, SQLHSTMT stmt, SQLULEN rowset,
               SQLUSMALLINT column, SQLSMALLINT cType, std::string& scratch)
{
    const SQLLEN ind = source.indicator(i);
    if (ind == SQL_NULL_DATA) {
        out.appendNull();
        return;
    }
    const char* p = source.value(i);
    switch (source.kind) {
    case Kind::Integer: {
        std::int64_t v;
        std::memcpy(&v, p, 8);
        // The signed value is kept as its 64-bit two's-complement word.
        out.appendWord(std::uint64_t(v));
        break;
    }
    case Kind::Real32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        // A float is widened to double and stored as the double's bit pattern.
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
        // The indicator may report more than the buffer held, so the text is cut at room.
        const QLatin1StringView text(p, qsizetype(std::min<SQLLEN>(ind, source.room)));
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
        const QString text = QLatin1StringView(p, qsizetype(std::min<SQLLEN>(ind, source.room)));
        const auto v = source.kind == Kind::DateText ? datetime::ParseDate(text) : datetime::ParseTimestamp(text);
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
        // ODBC's fraction counts nanoseconds; dividing by 1000 gives microseconds.
        const std::int64_t time = datetime::MakeTime(t.hour, t.minute, t.second, t.fraction / 1000);
        out.appendWord(std::uint64_t(datetime::MakeTimestamp(days, time)));
        break;
    }
    case Kind::Narrow:
    case Kind::Wide:
    case Kind::Binary:
        if (const std::optional<std::string>* whole = source.wholeValue(int(i))) {
            AppendWhole(out, source.kind, *whole);
        } else if (source.fits(ind)) {
            if (source.kind == Kind::Wide)
                out.appendUtf16(reinterpret_cast<const char16_t*>(p), std::size_t(ind) / 2);
            else
                out.appendBytes(p, std::size_t(ind));
        } else {
            // Longer than the buffer: read it whole.
            if (rowset > 1)
                odbc::Check(SQLSetPos(stmt, SQLSETPOSIROW(i + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
                            stmt);
            std::optional<std::string> value;
            if (GetWhole(stmt, column, cType, scratch))
                value = std::move(scratch);
            AppendWhole(out, source.kind, value);
            // Moving from scratch leaves it in an unspecified state, so it is cleared for the next
            // call.
            scratch.clear();
        }
        break;
    }
}

bool StoreWholeBlock(ColumnValues& out, const CellSource& source, SQLULEN rows)
{
    // Integers and doubles are 8-byte words copied as they are, with a NULL flagged by its
    // indicator.
    if (source.kind == Kind::Integer || source.kind == Kind::Real64) {
        out.appendWordsAt(
            int(rows),
            [&source](int i) {
                std::uint64_t w;
                std::memcpy(&w, source.value(std::size_t(i)), 8);
                return w;
            },
            [&source](int i) { return source.indicator(std::size_t(i)) == SQL_NULL_DATA; });
        return true;
    }
    // Wide text needs conversion from UTF-16, and dates and times need parsing, so they go cell by
    // cell.
    if (source.kind != Kind::Narrow && source.kind != Kind::Binary)
        return false;
    // Every value must be at hand: whole in its buffer, or read whole after its fetch (as
    // every longer one is where the fetch does that).
    for (SQLULEN i = 0; !source.whole && i < rows; ++i) {
        const SQLLEN ind = source.indicator(i);
        if (ind != SQL_NULL_DATA && !source.fits(ind) && !source.wholeValue(int(i)))
            return false;
    }
    return out.appendByteBlock(int(rows), [&source](int i) -> std::string_view {
        const SQLLEN ind = source.indicator(std::size_t(i));
        if (ind == SQL_NULL_DATA)
            return {};
        if (const std::optional<std::string>* whole = source.wholeValue(i))
            return *whole ? std::string_view(**whole) : std::string_view();
        return {source.value(std::size_t(i)), std::size_t(ind)};
    });
}

}   // namespace fetch
