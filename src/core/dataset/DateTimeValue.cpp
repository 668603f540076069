/*
 * Converts between calendar dates and times and the plain integers that hold them: day counts,
 * microseconds since midnight and microseconds since the epoch. The two civil-date functions are
 * the base that the formatting and parsing functions build on. Formatting appends ASCII to a
 * std::string, and the Format* wrappers turn that into a QString. Parsing goes through regular
 * expressions over QStringView. The *Ascii entry points first try a fixed-layout fast path on raw
 * bytes, then widen the bytes and fall back to the general parsers.
 */
#include "dataset/DateTimeValue.h"

#include <QRegularExpression>

namespace datetime {

// Howard Hinnant's civil-date algorithms.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d)
{
    // Counts the year from March, so the leap day falls last in it. For 1970-01-01: y=1969, era=4,
    // yoe=369, doy=306, doe=135080, and 4*146097+135080-719468=0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, unsigned& month, unsigned& day)
{
    z += 719468;
    // Floors the division for negative day counts, so each era holds 146097 days and doe stays in
    // 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // Adds the year back for January and February, which the March-based count placed in the
    // previous year.
    year = int(y + (month <= 2));
}

std::int64_t MakeTime(unsigned hour, unsigned minute, unsigned second, std::uint32_t micros)
{
    return ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1'000'000 + micros;
}

std::int64_t MakeTimestamp(std::int64_t days, std::int64_t timeMicros)
{
    return days * kMicrosPerDay + timeMicros;
}

void SplitTimestamp(std::int64_t micros, std::int64_t& days, std::int64_t& timeMicros)
{
    // Division truncates toward zero, so a negative remainder is borrowed from the day. For -1:
    // days=0 and timeMicros=-1 become days=-1 and timeMicros=kMicrosPerDay-1.
    days = micros / kMicrosPerDay;
    timeMicros = micros % kMicrosPerDay;
    if (timeMicros < 0) {
        timeMicros += kMicrosPerDay;
        --days;
    }
}

namespace {
// Writes the digits in reverse into the buffer, then left-pads with zeros to `width`. Wider values
// are never cut, so 7 with width 2 gives "07", and year 12345 with width 4 keeps all five digits.
void AppendDigits(std::string& out, std::uint64_t value, int width)
{
    char buffer[24];
    int n = 0;
    do {
        buffer[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += buffer[--n];
}

// "yyyy-MM-dd" of the day; `bc` tells a year before the common era (shown as its BC year).
void AppendDatePart(std::int64_t days, std::string& out, bool& bc)
{
    int y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    bc = y < 1;
    // Astronomical year 0 becomes "0001 ... BC" and year -1 becomes "0002 ... BC".
    if (bc)
        y = 1 - y;   // astronomical year 0 is 1 BC
    AppendDigits(out, std::uint64_t(y), 4);
    out += '-';
    AppendDigits(out, m, 2);
    out += '-';
    AppendDigits(out, d, 2);
}

bool AppendSpecial(std::int64_t value, std::string& out, bool timestamp)
{
    // The zero date keeps its own text because its value, INT64_MIN+1, would otherwise format as a
    // far-off day.
    if (value == kInfinity)
        out += "infinity";
    else if (value == kMinusInfinity)
        out += "-infinity";
    else if (value == kZeroDate)
        out += timestamp ? "0000-00-00 00:00:00" : "0000-00-00";
    else
        return false;
    return true;
}
}   // namespace

void AppendDate(std::int64_t days, std::string& out)
{
    if (AppendSpecial(days, out, false))
        return;
    bool bc = false;
    AppendDatePart(days, out, bc);
    if (bc)
        out += " BC";
}

void AppendTime(std::int64_t micros, std::string& out)
{
    // A time of day, or a duration as MariaDB's TIME holds it (negative, past 24 hours).
    if (micros < 0) {
        out += '-';
        micros = -micros;
    }
    // Hours are not taken modulo 24, so a duration of 838 hours prints as "838:..".
    const std::int64_t seconds = micros / 1'000'000;
    int fraction = int(micros % 1'000'000);
    AppendDigits(out, std::uint64_t(seconds / 3600), 2);
    out += ':';
    AppendDigits(out, std::uint64_t((seconds / 60) % 60), 2);
    out += ':';
    AppendDigits(out, std::uint64_t(seconds % 60), 2);
    if (fraction == 0)
        return;
    // Drops trailing zeros but keeps leading ones. 500000 prints as ".5", and 120 becomes 12 with
    // 5 digits, which prints as ".00012".
    int digits = 6;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out += '.';
    AppendDigits(out, std::uint64_t(fraction), digits);
}

void AppendTimestamp(std::int64_t micros, std::string& out)
{
    if (AppendSpecial(micros, out, true))
        return;
    std::int64_t days, rest;
    // SplitTimestamp leaves rest non-negative, so AppendTime never writes a sign inside a
    // timestamp.
    SplitTimestamp(micros, days, rest);
    bool bc = false;
    AppendDatePart(days, out, bc);
    out += ' ';
    AppendTime(rest, out);
    if (bc)
        out += " BC";
}

QString FormatDate(std::int64_t days)
{
    std::string out;
    AppendDate(days, out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString FormatTime(std::int64_t micros)
{
    std::string out;
    AppendTime(micros, out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString FormatTimestamp(std::int64_t micros)
{
    std::string out;
    AppendTimestamp(micros, out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {
bool validDate(int y, unsigned m, unsigned d)
{
    if (m < 1 || m > 12 || d < 1)
        return false;
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule. It also holds for astronomical years before 1, where year 0 (1 BC)
    // counts as leap.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::optional<std::int64_t> timeOf(const QRegularExpressionMatch& m, int first)
{
    // A date without a time part reads as midnight.
    if (m.captured(first).isEmpty())
        return 0;
    const unsigned h = m.captured(first).toUInt(), mi = m.captured(first + 1).toUInt(),
                   s = m.captured(first + 2).isEmpty() ? 0 : m.captured(first + 2).toUInt();
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    QString fraction = m.captured(first + 3);
    // Pads or cuts the fraction to six digits: "5" gives 500000, and nine digits lose the last
    // three.
    fraction = (fraction + QStringLiteral("000000")).left(6);
    return MakeTime(h, mi, s, fraction.toUInt());
}
}

namespace {
// A day and a time of day read from a date or timestamp text, or one of the infinities (whose
// day is kInfinity or kMinusInfinity).
struct CivilMoment {
    std::int64_t days = 0;
    std::int64_t timeMicros = 0;
};

std::optional<CivilMoment> parseMoment(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    if (trimmed.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return CivilMoment{kInfinity, 0};
    if (trimmed.compare(u"-infinity", Qt::CaseInsensitive) == 0)
        return CivilMoment{kMinusInfinity, 0};
    // Groups 1-3 are the date, 4-7 the time, and 8 is " BC". The time zone offset is a
    // non-capturing group, so it is matched and dropped.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4,7})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?"
        "(?:[+-]\\d{2}(?::?\\d{2}(?::?\\d{2})?)?)?( BC)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    int y = m.captured(1).toInt();
    const unsigned mo = m.captured(2).toUInt(), d = m.captured(3).toUInt();
    // The zero date is only accepted without BC and at midnight. Any other time makes the whole
    // text invalid rather than a calendar day.
    if (y == 0 && mo == 0 && d == 0 && m.captured(8).isEmpty()) {
        const auto t = timeOf(m, 4);
        if (!t || *t != 0)
            return std::nullopt;
        return CivilMoment{kZeroDate, 0};
    }
    if (!m.captured(8).isEmpty()) {
        // A BC year must be at least 1, so "0000-... BC" is refused.
        if (y < 1)
            return std::nullopt;
        y = 1 - y;   // 1 BC is the astronomical year 0
    }
    if (!validDate(y, mo, d))
        return std::nullopt;
    const auto t = timeOf(m, 4);
    if (!t)
        return std::nullopt;
    return CivilMoment{DaysFromCivil(y, mo, d), *t};
}
}   // namespace

std::optional<std::int64_t> ParseTimestamp(QStringView text)
{
    const auto moment = parseMoment(text);
    if (!moment)
        return std::nullopt;
    // The infinities and the zero date pass through as they are, never scaled by kMicrosPerDay.
    if (IsSpecialDate(moment->days))
        return moment->days;
    // Microseconds since 1970 run out some 292,000 years either side; a later or earlier date
    // is no timestamp (nor may one land on the infinities).
    std::int64_t micros;
    // Refuses days whose microseconds overflow int64, and any sum that would collide with a
    // special value.
    if (__builtin_mul_overflow(moment->days, kMicrosPerDay, &micros)
        || __builtin_add_overflow(micros, moment->timeMicros, &micros) || IsSpecialDate(micros))
        return std::nullopt;
    return micros;
}

std::optional<std::int64_t> ParseDate(QStringView text)
{
    const auto moment = parseMoment(text);
    if (!moment)
        return std::nullopt;
    // Any time part that was parsed is dropped here, and no timestamp range applies to a date.
    return moment->days;
}

std::optional<std::int64_t> ParseTime(QStringView text)
{
    // hh:mm[:ss[.ffffff]]; MariaDB's TIME also runs from -838:59:59 to 838:59:59.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(-)?(\\d{1,3}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const unsigned h = m.captured(2).toUInt(), mi = m.captured(3).toUInt(),
                   sec = m.captured(4).isEmpty() ? 0 : m.captured(4).toUInt();
    // Up to 838 hours, unlike timeOf's 23, because a TIME value can be a duration.
    if (h > 838 || mi > 59 || sec > 59)
        return std::nullopt;
    const std::uint32_t micros = (m.captured(5) + QStringLiteral("000000")).left(6).toUInt();
    const std::int64_t value = std::int64_t(h) * 3'600'000'000LL + std::int64_t(mi) * 60'000'000LL
                               + std::int64_t(sec) * 1'000'000LL + micros;
    // The sign applies to the whole value, so "-00:30" is -1,800,000,000.
    return m.captured(1).isEmpty() ? value : -value;
}

namespace {
template <typename Parse>
std::optional<std::int64_t> ParseAscii(const char* text, std::size_t size, Parse parse)
{
    // Texts longer than 64 bytes or containing a byte above 127 are refused. The rest are widened
    // byte for byte into this stack buffer.
    char16_t wide[64];
    if (size == 0 || size > std::size(wide))
        return std::nullopt;
    for (std::size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch > 127)
            return std::nullopt;
        wide[i] = ch;
    }
    return parse(QStringView(wide, qsizetype(size)));
}
}   // namespace

namespace {
// Digits at text[at, at + n) as a number; -1 when one is not a digit.
int Digits(const char* text, std::size_t at, std::size_t n)
{
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        // Characters below '0' wrap around in the unsigned subtraction, so the single d > 9 test
        // catches them too.
        const unsigned d = unsigned(text[i]) - '0';
        if (d > 9)
            return -1;
        value = value * 10 + int(d);
    }
    return value;
}

// "hh:mm:ss" and ".f" up to six digits at text[at, size): microseconds, or nullopt.
std::optional<std::int64_t> PlainTime(const char* text, std::size_t at, std::size_t size)
{
    // Expects exactly "hh:mm:ss" at `at`. Callers guarantee size >= at + 8 before text[at + 5] is
    // read.
    if (size - at < 8 || text[at + 2] != ':' || text[at + 5] != ':')
        return std::nullopt;
    const int h = Digits(text, at, 2), m = Digits(text, at + 3, 2), s = Digits(text, at + 6, 2);
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59)
        return std::nullopt;
    std::int64_t micros = 0;
    const std::size_t fraction = at + 8;
    if (fraction < size) {
        // Counts the digits after the dot. For "12:34:56.25", n=2, f=25 and micros=250000. A bare
        // trailing "." or more than six digits is refused.
        const std::size_t n = size - fraction - 1;
        if (text[fraction] != '.' || n == 0 || n > 6)
            return std::nullopt;
        const int f = Digits(text, fraction + 1, n);
        if (f < 0)
            return std::nullopt;
        micros = f;
        for (std::size_t i = n; i < 6; ++i)
            micros *= 10;
    }
    return MakeTime(unsigned(h), unsigned(m), unsigned(s), std::uint32_t(micros));
}

// "yyyy-MM-dd" at the start: days, or nullopt (the zero date and years past 9999 included).
std::optional<std::int64_t> PlainDate(const char* text)
{
    // Callers pass at least 10 bytes. y < 1 rejects "0000-00-00", which is left to the general
    // parser.
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 1 || m < 0 || d < 0 || !validDate(y, unsigned(m), unsigned(d)))
        return std::nullopt;
    return DaysFromCivil(y, unsigned(m), unsigned(d));
}
}   // namespace

// The forms servers write most (ISO, years 1 to 9999) are read straight; any other the general way.
std::optional<std::int64_t> ParseDateAscii(const char* text, std::size_t size)
{
    // Only exactly "yyyy-MM-dd" takes the fast path. Years up to 9999 cannot overflow, so no range
    // check is needed there.
    if (size == 10)
        if (const auto days = PlainDate(text))
            return days;
    return ParseAscii(text, size, ParseDate);
}

std::optional<std::int64_t> ParseTimeAscii(const char* text, std::size_t size)
{
    // Lengths 8 to 15 cover "hh:mm:ss" through a six-digit fraction. A sign or more hour digits
    // falls back to ParseTime.
    if (size >= 8 && size <= 15)
        if (const auto micros = PlainTime(text, 0, size))
            return micros;
    return ParseAscii(text, size, ParseTime);
}

std::optional<std::int64_t> ParseTimestampAscii(const char* text, std::size_t size)
{
    // Lengths 19 to 26 span "yyyy-MM-dd hh:mm:ss" up to ".ffffff". Four-digit years keep
    // MakeTimestamp far from overflow and from the special values.
    if (size >= 19 && size <= 26 && (text[10] == ' ' || text[10] == 'T'))
        if (const auto days = PlainDate(text))
            if (const auto time = PlainTime(text, 11, size))
                return MakeTimestamp(*days, *time);
    return ParseAscii(text, size, ParseTimestamp);
}

}   // namespace datetime
