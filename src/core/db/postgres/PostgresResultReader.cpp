/*
 * Turns the text values libpq returns into the dataset's column storage forms and drives the
 * reading of every result a query produces. PostgresReader loops over PQgetResult until libpq has
 * nothing left. The first row of each result describes its fields, and rows are appended column by
 * column and handed to the sink in blocks of ColumnValues::kBlockRows. Command counts, COPY
 * results and errors are dealt with in place. The stop flag is checked at each full block; once it
 * is set, or once a statement has failed, the remaining results are still read but dropped, so the
 * connection ends idle.
 */
#include "db/postgres/PostgresResultReader.h"

#include "dataset/DateTimeValue.h"
#include "db/postgres/PostgresColumnTypes.h"
#include "db/postgres/PostgresError.h"
#include "base/DatabaseError.h"
#include "dataset/BlockHandOver.h"
#include "lang/LanguageText.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include "db/postgres/PostgresResult.h"
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <string_view>

namespace {

// pg_type OIDs of the two types whose text needs handling of its own below.
constexpr Oid kMoneyType = 790;
constexpr Oid kUuidType = 2950;


// The server's text of a float ("NaN", "Infinity" and "-Infinity" included), or of money with
// its currency sign and group separators ("-$1,234.56").
std::optional<double> ParseDouble(const char* text, int size, bool money)
{
    // For money only digits, points and minus signs are kept, so "-$1,234.56" becomes "-1234.56";
    // the pointer and size then refer to that copy.
    std::string digits;
    if (money) {
        for (int i = 0; i < size; ++i)
            if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == '-')
                digits += text[i];
        text = digits.c_str();
        size = int(digits.size());
    }
    double value = 0;
    const char* begin = text;
    // std::from_chars takes a leading minus but not a plus, so one plus is skipped here; it
    // accepts nan, inf and infinity in any letter case, which covers NaN, Infinity and -Infinity.
    if (size > 0 && *begin == '+')
        ++begin;
    const auto r = std::from_chars(begin, text + size, value);
    // Trailing characters or an empty text make the value unreadable rather than partly read.
    if (r.ec != std::errc() || r.ptr != text + size)
        return std::nullopt;
    return value;
}

// Whether the first value of a date or time column is in the form it is read from.
bool ReadsAsIso(const PGresult* r, int c, SQLSMALLINT type)
{
    // Only the first row is tested; describe calls this only when that row exists and is not NULL.
    const char* text = PQgetvalue(r, 0, c);
    const int size = PQgetlength(r, 0, c);
    const auto value = type == SQL_TYPE_DATE   ? datetime::ParseDateAscii(text, std::size_t(size))
                       : type == SQL_TYPE_TIME ? datetime::ParseTimeAscii(text, std::size_t(size))
                                               : datetime::ParseTimestampAscii(text, std::size_t(size));
    return value.has_value();
}

}   // namespace

bool StorePostgresValue(const char* text, int size, unsigned typeOid, ColumnValues& out)
{
    // Each storage form takes its own path; a false return leaves out unchanged, so callers can
    // either throw or fall back to text.
    switch (out.storage()) {
    case Storage::Int64: {
        // Bools arrive as "t" or "f" and are stored as 1 or 0 in an Int64 column; any other text
        // must be a whole integer.
        if (size == 1 && (*text == 't' || *text == 'f')) {
            out.appendWord(*text == 't' ? 1 : 0);
            return true;
        }
        std::int64_t value = 0;
        const auto p = std::from_chars(text, text + size, value);
        // Overflow and trailing characters both fail, so 9223372036854775808 or "12abc" is refused
        // rather than cut short.
        if (p.ec != std::errc() || p.ptr != text + size)
            return false;
        out.appendWord(std::uint64_t(value));
        return true;
    }
    case Storage::Double: {
        const std::optional<double> value = ParseDouble(text, size, typeOid == kMoneyType);
        if (!value)
            return false;
        // The double's bits are kept unchanged in the 64-bit word.
        out.appendWord(std::bit_cast<std::uint64_t>(*value));
        return true;
    }
    case Storage::Text:
        // Only ASCII lower-case letters are raised; digits and hyphens pass as they are.
        if (typeOid == kUuidType) {
            // As the driver hands a GUID out: upper case.
            std::string upper(text, std::size_t(size));
            for (char& ch : upper)
                if (ch >= 'a' && ch <= 'z')
                    ch = char(ch - 'a' + 'A');
            out.appendBytes(upper.data(), upper.size());
            return true;
        }
        [[fallthrough]];
    // Decimals, and texts other than UUIDs, are stored as the server's own bytes.
    case Storage::Decimal:
        out.appendBytes(text, std::size_t(size));
        return true;
    case Storage::Binary: {
        std::size_t length = 0;
        // PQunescapeBytea decodes bytea's text form into a new buffer that must be released with
        // PQfreemem; it reads the text up to its NUL, which PQgetvalue supplies, and returns null
        // on failure.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        if (!bytes)
            return false;
        out.appendBytes(reinterpret_cast<const char*>(bytes), length);
        PQfreemem(bytes);
        return true;
    }
    case Storage::Date:
    case Storage::Time:
    case Storage::Timestamp: {
        // The storage form, not the OID, chooses the parser, so a date column described as text
        // never reaches here.
        const std::optional<std::int64_t> value =
            out.storage() == Storage::Date   ? datetime::ParseDateAscii(text, std::size_t(size))
            : out.storage() == Storage::Time ? datetime::ParseTimeAscii(text, std::size_t(size))
                                             : datetime::ParseTimestampAscii(text, std::size_t(size));
        if (!value)
            return false;
        out.appendWord(std::uint64_t(*value));
        return true;
    }
    }
    // A storage form not handled above appends nothing and reports failure.
    return false;
}

namespace {

// Serves one call of ReadPostgresResults. m_reading is true between a result's describe and its
// end, and m_stopped, once set, has every later result dropped.
class PostgresReader {
public:
    PostgresReader(PGconn* connection, ResultSink& sink, const std::atomic<bool>& stop,
           const std::function<void()>& requestCancel)
        : m_conn(connection), m_sink(sink), m_stop(stop), m_requestCancel(requestCancel)
    {
    }

    PostgresReadEnd run()
    {
        PostgresResult failure;
        // Each result is cleared when result goes out of scope at the end of its iteration, used
        // or not; the loop ends only when libpq has no more results, which leaves the connection
        // ready for the next query.
        while (PostgresResult result{PQgetResult(m_conn)}) {
            // After a failure or a stop nothing more is stored, including the error a server-side
            // cancel produces.
            if (failure || m_stopped)
                continue;   // the rest of the query, read and let go
            switch (PQresultStatus(result.get())) {
            case PGRES_SINGLE_TUPLE:
                // In single-row mode each row is a result of its own; only the first row of a
                // result set describes the fields.
                if (!m_reading)
                    describe(result.get());
                storeRows(result.get());
                break;
            case PGRES_TUPLES_OK:
                // The end of a result read row by row (no rows of its own), or a whole result.
                if (!m_reading)
                    describe(result.get());
                // Storing a whole result's rows may itself meet the stop, in which case its last
                // block has already been handed over.
                storeRows(result.get());
                if (!m_stopped)
                    handOver(true);
                m_reading = false;
                break;
            case PGRES_COMMAND_OK: {
                // PQcmdTuples gives an empty text for commands that report no count; that is
                // counted as 0.
                const char* count = PQcmdTuples(result.get());
                m_sink.statementCounted(count && *count ? std::strtoll(count, nullptr, 10) : 0);
                break;
            }
            case PGRES_COPY_OUT: {
                char* data = nullptr;
                // A COPY TO STDOUT's rows are read with a blocking call and freed unseen; after
                // the last, the next PQgetResult gives the COPY's own end.
                while (PQgetCopyData(m_conn, &data, 0) > 0)
                    PQfreemem(data);
                break;
            }
            case PGRES_COPY_IN:
            case PGRES_COPY_BOTH:
                // Ending the COPY with an error message makes the server fail it, so nothing is
                // loaded and the failure comes as a later result.
                PQputCopyEnd(m_conn, "COPY FROM STDIN cannot be fed from this program");
                break;
            case PGRES_EMPTY_QUERY:
                break;
            default:
                // Only the first failure is kept; reading goes on so the connection ends idle, and
                // it is thrown after the loop.
                failure = std::move(result);
                if (m_reading)
                    handOver(true);   // what arrived before stays
                m_reading = false;
                break;
            }
        }
        // A stop wins over a failure: once stopped, the end is Stopped even if a statement failed.
        if (m_stopped)
            return {RunEnd::Stopped, std::move(m_origins)};
        if (failure)
            ThrowPostgresError(m_conn, failure.get());
        return {RunEnd::Completed, std::move(m_origins)};
    }

private:
    void describe(const PGresult* r)
    {
        const int count = PQnfields(r);
        // Dates are read from the ISO form, the one the driver sets at login; a connection switched
        // to another has them kept as the server's text. A switch by an earlier statement of the
        // same script is reported only when the script ends: the first value tells then.
        const char* dateStyle = PQparameterStatus(m_conn, "DateStyle");
        // A missing DateStyle, or one not starting with ISO, has every date and time column read
        // as text.
        const bool datesAsText = !dateStyle || std::string_view(dateStyle).substr(0, 3) != "ISO";
        const bool firstRow = PQntuples(r) > 0;
        std::vector<FieldInfo> fields;
        fields.reserve(std::size_t(count));
        // Origins and OIDs are replaced per result, so after the loop they belong to the last
        // result described.
        m_origins.assign(std::size_t(count), {});
        m_types.assign(std::size_t(count), 0);
        for (int c = 0; c < count; ++c) {
            const Oid type = PQftype(r, c);
            FieldInfo f;
            f.column = PostgresColumn(type, PQfmod(r, c));
            const bool dated = f.column.sqlType == SQL_TYPE_DATE || f.column.sqlType == SQL_TYPE_TIME
                               || f.column.sqlType == SQL_TYPE_TIMESTAMP;
            // With no first row (an empty whole result) only the DateStyle decides; otherwise an
            // unparsable first value also sends the column to text.
            if (dated && (datesAsText || (firstRow && !PQgetisnull(r, 0, c) && !ReadsAsIso(r, c, f.column.sqlType))))
                f.column = PostgresTextColumn();
            f.column.name = QString::fromUtf8(PQfname(r, c));
            f.baseColumn = f.column.name;   // as the driver names an expression; a table's column is looked up later
            f.type = FieldTypeOf(f.column);
            f.storage = StorageOf(f.type);
            f.dataSize = FieldDataSize(f.type, f.column);
            m_origins[std::size_t(c)] = {PQftable(r, c), PQftablecol(r, c)};
            m_types[std::size_t(c)] = type;
            fields.push_back(std::move(f));
        }
        m_sink.resultDescribed(fields, false);
        m_columns.clear();
        m_columns.reserve(fields.size());
        // All columns of one result share one BlockMemory.
        const auto memory = std::make_shared<BlockMemory>();
        for (const FieldInfo& f : fields)
            m_columns.emplace_back(f.storage, memory);
        m_names.clear();
        for (const FieldInfo& f : fields)
            m_names.push_back(f.column.name);
        // The count toward the next block starts at zero for each new result.
        m_rowsInBlock = 0;
        m_reading = true;
    }

    void storeRows(const PGresult* r)
    {
        const int rows = PQntuples(r);
        const int count = int(m_columns.size());
        for (int row = 0; row < rows && !m_stopped; ++row) {
            for (int c = 0; c < count; ++c)
                store(r, row, c);
            // A full block is handed over as not last; the stop flag is looked at only here, so a
            // stop takes effect at a block boundary.
            if (++m_rowsInBlock == ColumnValues::kBlockRows) {
                m_rowsInBlock = 0;
                handOver(false);
                if (m_stop.load(std::memory_order_relaxed)) {
                    // On a stop the server is asked to cancel, the rows already stored end the
                    // result as its last block, and the loop condition ends the row loop.
                    m_stopped = true;
                    m_requestCancel();
                    handOver(true);
                }
            }
        }
    }

    void store(const PGresult* r, int row, int c)
    {
        ColumnValues& out = m_columns[std::size_t(c)];
        if (PQgetisnull(r, row, c)) {
            out.appendNull();
            return;
        }
        const char* text = PQgetvalue(r, row, c);
        const int size = PQgetlength(r, row, c);
        // A value that does not fit its column's storage ends the whole read with an error rather
        // than being stored differently.
        if (!StorePostgresValue(text, size, m_types[std::size_t(c)], out))
            misfit(text, size, c);
    }

    // A value the server sent in a form its type never takes: said so, never stored as
    // something else.
    [[noreturn]] void misfit(const char* text, int size, int c)
    {
        // The connection must be left idle: the rest of the query is read and let go.
        m_requestCancel();
        // Draining here is needed because the throw leaves run() and its own draining loop.
        while (PostgresResult rest{PQgetResult(m_conn)}) {
        }
        // At most 100 bytes of the value are quoted in the message, with the column's name.
        throw DatabaseError(OwnText("The value \"%1\" of column %2 cannot be read as its type.",
                                "列 %2 的值“%1”无法按其类型读取。")
                            .arg(QString::fromUtf8(text, qMin(size, 100)), m_names[std::size_t(c)]),
                        QStringLiteral("HY000"), 0);
    }

    // last marks the final block of the current result.
    void handOver(bool last) { HandOverBlocks(m_columns, m_sink, last); }

    PGconn* m_conn;
    ResultSink& m_sink;
    const std::atomic<bool>& m_stop;
    // Held by reference: the function passed to ReadPostgresResults must outlive the reader, which
    // lives only for that call.
    const std::function<void()>& m_requestCancel;
    bool m_reading = false;
    bool m_stopped = false;
    std::vector<ColumnValues> m_columns;
    std::vector<QString> m_names;
    std::vector<unsigned> m_types;
    std::vector<PostgresFieldOrigin> m_origins;
    // Rows appended since the last hand-over, between 0 and ColumnValues::kBlockRows - 1 after
    // each row.
    int m_rowsInBlock = 0;
};

}   // namespace

PostgresReadEnd ReadPostgresResults(pg_conn* connection, ResultSink& sink, const std::atomic<bool>& stop,
                                    const std::function<void()>& requestCancel)
{
    // A fresh reader per call, so no state of one query carries into the next.
    return PostgresReader(connection, sink, stop, requestCancel).run();
}
