#pragma once
// Dates and times as plain integers: days since 1970-01-01, microseconds since midnight, and
// microseconds since 1970-01-01 00:00:00 (proleptic Gregorian calendar, no time zone).
#include <QString>
#include <cstdint>
#include <optional>

namespace datetime {

[[nodiscard]] std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day);

inline constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

[[nodiscard]] std::int64_t MakeTime(unsigned hour, unsigned minute, unsigned second, std::uint32_t micros);
[[nodiscard]] std::int64_t MakeTimestamp(std::int64_t days, std::int64_t timeMicros);

// "yyyy-MM-dd", "hh:mm:ss" (with ".ffffff" only when there is a fraction), both joined by a blank.
[[nodiscard]] QString FormatDate(std::int64_t days);
[[nodiscard]] QString FormatTime(std::int64_t micros);
[[nodiscard]] QString FormatTimestamp(std::int64_t micros);

// Reads "yyyy-M-d" or "yyyy/M/d" (optionally followed by a time, after a blank or "T"),
// "hh:mm[:ss[.f]]" for times. nullopt when the text is not one of these.
[[nodiscard]] std::optional<std::int64_t> ParseDate(QStringView text);
[[nodiscard]] std::optional<std::int64_t> ParseTime(QStringView text);
[[nodiscard]] std::optional<std::int64_t> ParseTimestamp(QStringView text);

}   // namespace datetime
