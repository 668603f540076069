/*
 * Binds each (field index, value) pair to the matching "?" marker of an ODBC statement. The C and
 * SQL types come from the field's storage, and the bytes go into per-parameter buffers held in the
 * caller's ParameterBuffers. The driver reads those buffers when the statement executes, so they
 * must outlive that execution. Dates and timestamps go as ODBC structures when a year from 1 to
 * 9999 holds them and as formatted text otherwise; times always go as text.
 */
#include "db/odbc/OdbcParameters.h"

#include "base/DatabaseError.h"
#include "db/odbc/OdbcHandles.h"
#include "dataset/DateTimeValue.h"

#include <algorithm>
#include <cstring>

namespace odbc {


void BindParameters(SQLHSTMT stmt, const std::vector<FieldInfo>& fields,
                    const std::vector<std::pair<int, CellValue>>& params, ParameterBuffers& buffers, bool narrowText)
{
    // Both vectors get their final length before any bind, so the indicator addresses passed to
    // the driver never move while later parameters are added.
    buffers.data.assign(params.size(), {});
    buffers.indicators.assign(params.size(), 0);
    for (std::size_t p = 0; p < params.size(); ++p) {
        // params[p].first indexes fields; parameter p binds to marker p + 1.
        const FieldInfo& f = fields[std::size_t(params[p].first)];
        const CellValue& v = params[p].second;
        std::vector<char>& data = buffers.data[p];
        SQLLEN& indicator = buffers.indicators[p];
        SQLSMALLINT cType = SQL_C_CHAR;
        // A field with no recorded SQL type (0) is described as VARCHAR, and a zero column size is
        // raised to 1.
        SQLSMALLINT sqlType = f.column.sqlType ? f.column.sqlType : SQL_VARCHAR;
        SQLULEN size = std::max<SQLULEN>(f.column.size, 1);
        SQLSMALLINT digits = f.column.decimals;
        // put copies n bytes and sets the length indicator to n. The buffer keeps at least one
        // byte, so data.data() points at storage even for an empty value: n = 0 gives a 1-byte
        // buffer with indicator 0.
        auto put = [&](const void* bytes, std::size_t n) {
            data.resize(std::max<std::size_t>(n, 1));
            std::memcpy(data.data(), bytes, n);
            indicator = SQLLEN(n);
        };
        // A null still binds a 1-byte buffer, with SQL_NULL_DATA as its indicator; the types
        // chosen from the field describe the marker.
        if (v.null) {
            data.resize(1);
            indicator = SQL_NULL_DATA;
        } else {
            switch (f.storage) {
            case Storage::Int64: {
                cType = SQL_C_SBIGINT;
                // Converted to int64 so the buffer is exactly the 8 bytes SQL_C_SBIGINT reads.
                const std::int64_t x = std::int64_t(v.word);
                put(&x, sizeof x);
                break;
            }
            case Storage::Double: {
                cType = SQL_C_DOUBLE;
                // The bytes of v.word are sent unchanged as a C double.
                put(&v.word, sizeof v.word);
                break;
            }
            case Storage::Date: {
                const std::int64_t days = std::int64_t(v.word);
                const bool infinite = datetime::IsSpecialDate(days);
                int y = 0;
                unsigned m = 0, d = 0;
                // The civil date is computed only for a finite day count; an infinite one keeps y
                // = 0 and takes the text path below.
                if (!infinite)
                    datetime::CivilFromDays(days, y, m, d);
                if (infinite || y < 1 || y > 9999) {
                    // Past what the structure holds (PostgreSQL): as the text the server reads,
                    // typed as text (psqlODBC parses a text bound as a date into its structure).
                    cType = SQL_C_CHAR;
                    sqlType = SQL_VARCHAR;
                    const QByteArray text = datetime::FormatDate(std::int64_t(v.word)).toLatin1();
                    put(text.constData(), std::size_t(text.size()));
                    // The declared size is the text length, never below 10.
                    size = SQLULEN(std::max<qsizetype>(text.size(), 10));
                    break;
                }
                cType = SQL_C_TYPE_DATE;
                SQL_DATE_STRUCT s{SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d)};
                put(&s, sizeof s);
                break;
            }
            case Storage::Time: {
                // As text: the time structure would drop the fraction (and MariaDB's long hours).
                cType = SQL_C_CHAR;
                const QByteArray text = datetime::FormatTime(std::int64_t(v.word)).toLatin1();
                sqlType = SQL_VARCHAR;   // MariaDB refuses a fraction in a text bound as SQL_TYPE_TIME
                put(text.constData(), std::size_t(text.size()));
                // The declared size is the text length, never below 8; 6 digits declare a fraction
                // of microseconds.
                size = std::max<SQLULEN>(SQLULEN(text.size()), 8);
                digits = 6;
                break;
            }
            case Storage::Timestamp: {
                std::int64_t micros = std::int64_t(v.word);
                // The range check runs on microseconds: the first instant of year 1 passes, the
                // first instant of year 10000 does not.
                if (datetime::IsSpecialDate(micros)
                    || micros < datetime::MakeTimestamp(datetime::DaysFromCivil(1, 1, 1), 0)
                    || micros >= datetime::MakeTimestamp(datetime::DaysFromCivil(10000, 1, 1), 0)) {
                    cType = SQL_C_CHAR;
                    sqlType = SQL_VARCHAR;
                    const QByteArray text = datetime::FormatTimestamp(micros).toLatin1();
                    put(text.constData(), std::size_t(text.size()));
                    size = SQLULEN(std::max<qsizetype>(text.size(), 26));
                    digits = 6;
                    break;
                }
                cType = SQL_C_TYPE_TIMESTAMP;
                std::int64_t days, rest;
                // Splits into a day and microseconds into it: rest = 3 723 500 000 gives secs
                // 3723, so 01:02:03, and a fraction of 500 000 × 1000 = 500 000 000, since the
                // structure counts the fraction in nanoseconds.
                datetime::SplitTimestamp(micros, days, rest);
                int y;
                unsigned m, d;
                datetime::CivilFromDays(days, y, m, d);
                const std::int64_t secs = rest / 1'000'000;
                SQL_TIMESTAMP_STRUCT s{SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d), SQLUSMALLINT(secs / 3600),
                                       SQLUSMALLINT((secs / 60) % 60), SQLUSMALLINT(secs % 60),
                                       SQLUINTEGER((rest % 1'000'000) * 1000)};
                put(&s, sizeof s);
                // Size 26 with 6 digits declares a timestamp carrying the microseconds sent.
                size = 26;
                digits = 6;
                break;
            }
            case Storage::Decimal:
                // The decimal goes as the characters in v.bytes, with the field's size and
                // decimals as precision and scale.
                cType = SQL_C_CHAR;
                put(v.bytes.data(), v.bytes.size());
                break;
            case Storage::Binary:
                cType = SQL_C_BINARY;
                put(v.bytes.data(), v.bytes.size());
                // A binary value's size is its byte count, not the field's declared size.
                size = std::max<SQLULEN>(v.bytes.size(), 1);
                break;
            case Storage::Text: {
                // The column size counts UTF-16 code units, not bytes, even on the UTF-8 path: "é"
                // is 2 bytes but size 1.
                const QString text = QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()));
                size = std::max<SQLULEN>(SQLULEN(text.size()), 1);
                if (narrowText) {
                    cType = SQL_C_CHAR;
                    put(v.bytes.data(), v.bytes.size());
                    break;
                }
                cType = SQL_C_WCHAR;
                // The indicator is in bytes: two per UTF-16 unit.
                put(text.utf16(), std::size_t(text.size()) * 2);
                break;
            }
            }
        }
        // Markers are numbered from 1; the buffer length is the buffer's size, while the indicator
        // holds the value's length or SQL_NULL_DATA.
        odbc::Check(SQLBindParameter(stmt, SQLUSMALLINT(p + 1), SQL_PARAM_INPUT, cType, sqlType, size, digits,
                                     data.data(), SQLLEN(data.size()), &indicator),
                    SQL_HANDLE_STMT, stmt);
    }
}

}   // namespace odbc
