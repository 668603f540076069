#pragma once
// Dates and times as plain integers: days since 1970-01-01, microseconds since midnight, and
// microseconds since 1970-01-01 00:00:00 (proleptic Gregorian calendar, no time zone).
#include <QString>
#include <cstdint>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>

namespace datetime {

[[nodiscard]] std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day);

inline constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
// PostgreSQL's "infinity" and "-infinity", for dates (days) and timestamps (microseconds).
inline constexpr std::int64_t kInfinity = INT64_MAX;
inline constexpr std::int64_t kMinusInfinity = INT64_MIN;
// MariaDB's zero date ("0000-00-00", and "0000-00-00 00:00:00" as a timestamp): a value of its
// own, kept and written back as it is.
inline constexpr std::int64_t kZeroDate = INT64_MIN + 1;
// Whether a date or timestamp is one of the values above rather than a day of the calendar.
[[nodiscard]] inline constexpr bool IsSpecialDate(std::int64_t value)
{
    return value == kInfinity || value == kMinusInfinity || value == kZeroDate;
}

[[nodiscard]] std::int64_t MakeTime(unsigned hour, unsigned minute, unsigned second, std::uint32_t micros);
[[nodiscard]] std::int64_t MakeTimestamp(std::int64_t days, std::int64_t timeMicros);
// A timestamp's day and its time of day (0 <= timeMicros < kMicrosPerDay), before 1970 too.
void SplitTimestamp(std::int64_t micros, std::int64_t& days, std::int64_t& timeMicros);

// "yyyy-MM-dd", "hh:mm:ss" (with ".ffffff" only when there is a fraction), both joined by a blank;
// as psql shows them past the common range: years before 1 as "yyyy-MM-dd BC" (year 0 is 1 BC),
// years past 9999 with all their digits, "infinity" and "-infinity"; the zero date as
// "0000-00-00" (with " 00:00:00" as a timestamp).
[[nodiscard]] QString FormatDate(std::int64_t days);
[[nodiscard]] QString FormatTime(std::int64_t micros);
[[nodiscard]] QString FormatTimestamp(std::int64_t micros);
// The same texts appended as ASCII bytes.
void AppendDate(std::int64_t days, std::string& out);
void AppendTime(std::int64_t micros, std::string& out);
void AppendTimestamp(std::int64_t micros, std::string& out);

// Reads "yyyy-M-d" or "yyyy/M/d" (optionally followed by a time, after a blank or "T", a time
// zone offset, which is left out, and " BC"), "infinity", "-infinity", the zero date
// "0000-00-00" (at midnight as a timestamp), and "[-]hh:mm[:ss[.f]]"
// for times. nullopt when the text is not one of these.
[[nodiscard]] std::optional<std::int64_t> ParseDate(QStringView text);
[[nodiscard]] std::optional<std::int64_t> ParseTime(QStringView text);
[[nodiscard]] std::optional<std::int64_t> ParseTimestamp(QStringView text);
// The same parsers over ASCII bytes as drivers and servers hand such values out (nullopt for
// anything longer than a date and time can be, or not ASCII).
[[nodiscard]] std::optional<std::int64_t> ParseDateAscii(const char* text, std::size_t size);
[[nodiscard]] std::optional<std::int64_t> ParseTimeAscii(const char* text, std::size_t size);
[[nodiscard]] std::optional<std::int64_t> ParseTimestampAscii(const char* text, std::size_t size);

}   // namespace datetime
