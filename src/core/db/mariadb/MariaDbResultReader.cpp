/*
 * Turns rows that MariaDB sends as text into typed column values and streams them to a result sink
 * in blocks. ReadMariaDbResult describes each column once through DescribeMariaDbField. It then
 * passes every non-null value to StoreMariaDbValue with that column's kind, and hands filled
 * blocks to the sink every kBlockRows rows. Failures reported by the connector become
 * DatabaseError through ThrowMariaDbError.
 */
#include "db/mariadb/MariaDbResultReader.h"

#include "base/DatabaseError.h"
#include "dataset/BlockHandOver.h"
#include "dataset/DateTimeValue.h"
#include "lang/LanguageText.h"

#include <bit>
#include <charconv>

void ThrowMariaDbError(MYSQL* connection)
{
    const char* state = mysql_sqlstate(connection);
    // An empty or missing SQLSTATE falls back to HY000.
    throw DatabaseError(QString::fromUtf8(mysql_error(connection)).trimmed(),
                        QString::fromLatin1(state && *state ? state : "HY000"), int(mysql_errno(connection)));
}

bool StoreMariaDbValue(const char* text, unsigned long size, MariaDbValueKind kind, ColumnValues& out)
{
    const char* end = text + size;
    switch (kind) {
    case MariaDbValueKind::Integer: {
        std::int64_t value = 0;
        // The whole text must parse: "12" stores 12, but "12.0" or "12 " fail and nothing is
        // appended.
        const auto r = std::from_chars(text, end, value);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
        // A negative value is kept as the two's-complement bits of the 64-bit word.
        out.appendWord(std::uint64_t(value));
        return true;
    }
    case MariaDbValueKind::Real: {
        float value = 0;
        // The text is parsed as a float first so the value matches the float the server holds. For
        // example, "0.1" becomes the double nearest that float, 0.100000001490116..., not the
        // double nearest 0.1.
        const auto r = std::from_chars(text, end, value);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
        out.appendWord(std::bit_cast<std::uint64_t>(double(value)));
        return true;
    }
    case MariaDbValueKind::Double: {
        double value = 0;
        const auto r = std::from_chars(text, end, value);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
        out.appendWord(std::bit_cast<std::uint64_t>(value));
        return true;
    }
    case MariaDbValueKind::Date:
    case MariaDbValueKind::Time:
    case MariaDbValueKind::Timestamp: {
        const std::optional<std::int64_t> value =
            kind == MariaDbValueKind::Date   ? datetime::ParseDateAscii(text, size)
            : kind == MariaDbValueKind::Time ? datetime::ParseTimeAscii(text, size)
                                             : datetime::ParseTimestampAscii(text, size);
        if (!value)
            return false;
        out.appendWord(std::uint64_t(*value));
        return true;
    }
    case MariaDbValueKind::Unsigned:
    case MariaDbValueKind::Decimal:
    case MariaDbValueKind::Text:
    case MariaDbValueKind::Bytes:
        out.appendBytes(text, size);
        return true;
    }
    // Reached only for a kind outside the enum's named values.
    return false;
}

bool ReadMariaDbResult(MYSQL* connection, MYSQL_RES* result, ResultSink& sink, const std::atomic<bool>& stop,
                       const std::function<void()>& stopQuery)
{
    const unsigned count = mysql_num_fields(result);
    const MYSQL_FIELD* described = mysql_fetch_fields(result);
    std::vector<FieldInfo> fields;
    std::vector<MariaDbValueKind> kinds;
    for (unsigned c = 0; c < count; ++c) {
        MariaDbColumn column = DescribeMariaDbField(described[c]);
        kinds.push_back(column.kind);
        fields.push_back(std::move(column.field));
    }
    sink.resultDescribed(fields, false);
    std::vector<ColumnValues> columns;
    columns.reserve(count);
    // All columns allocate their blocks from this one shared BlockMemory.
    const auto memory = std::make_shared<BlockMemory>();
    for (const FieldInfo& f : fields)
        columns.emplace_back(f.storage, memory);

    int rowsInBlock = 0;
    for (;;) {
        const MYSQL_ROW row = mysql_fetch_row(result);
        if (!row)
            break;
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned c = 0; c < count; ++c) {
            ColumnValues& out = columns[c];
            // A null pointer in the row is SQL NULL; any other value, even an empty one, goes
            // through StoreMariaDbValue.
            if (!row[c]) {
                out.appendNull();
            } else if (!StoreMariaDbValue(row[c], lengths[c], kinds[c], out)) {
                // Rows read so far reach the sink and the query is ended on the server before the
                // throw. The message shows at most 100 bytes of the value.
                HandOverBlocks(columns, sink, true);
                stopQuery();
                throw DatabaseError(OwnText("The value \"%1\" of column %2 cannot be read as its type.",
                                            "列 %2 的值“%1”无法按其类型读取。")
                                        .arg(QString::fromUtf8(row[c], int(std::min(lengths[c], 100UL))),
                                             fields[c].column.name),
                                    QStringLiteral("HY000"), 0);
            }
        }
        // stop is checked only at block boundaries, so a raised stop takes effect after at most
        // kBlockRows more rows.
        if (++rowsInBlock == ColumnValues::kBlockRows) {
            rowsInBlock = 0;
            HandOverBlocks(columns, sink, false);
            if (stop.load(std::memory_order_relaxed)) {
                HandOverBlocks(columns, sink, true);
                stopQuery();
                return false;
            }
        }
    }
    HandOverBlocks(columns, sink, true);
    // mysql_fetch_row returns null both at the end and on a failure, and only the error code tells
    // them apart. After a raised stop, the error is taken to be the killed query's.
    if (mysql_errno(connection) != 0) {
        if (stop.load())
            return false;
        ThrowMariaDbError(connection);
    }
    return true;
}
