/*
 * Guesses a column's type by keeping a bitmask of candidate types that starts full and is
 * intersected, for each non-NULL value, with the bits that value fits (from fits()). typeOf() then
 * reports the narrowest type left, using a fixed priority. guess() adds the date format the
 * surviving bits allow. DatabaseForm() uses the same format strings and slash-date rules to
 * rewrite values as ISO dates or dot decimals. ImportTypeText() names a type in the interface
 * language.
 */
#include "import/TypeGuess.h"

#include "lang/LanguageText.h"

#include <QDate>
#include <QTime>

namespace {
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits from `at`; how many.
int Digits(const QString& s, qsizetype& at)
{
    // Moves `at` past ASCII digits only and returns how many it passed; 0 leaves `at` where it
    // was.
    const qsizetype from = at;
    while (at < s.size() && IsDigit(s[at]))
        ++at;
    return int(at - from);
}

// [+-]digits, no leading zero but "0"; the number of digits, or -1.
int IntegerPart(const QString& s, qsizetype& at)
{
    // A lone sign such as "-" passes this step but then has zero digits and yields -1; `at` stays
    // advanced even on failure.
    if (at < s.size() && (s[at] == u'+' || s[at] == u'-'))
        ++at;
    const qsizetype from = at;
    const int n = Digits(s, at);
    // Leading zeros are refused: "007" has n = 3 and starts with '0', so -1; "0" and "-0" give 1.
    if (n == 0 || (n > 1 && s[from] == u'0'))
        return -1;
    return n;
}

bool FitsInt64(const QString& s)
{
    bool ok = false;
    // toLongLong reports failure on overflow, so "9223372036854775808" is no Integer, though
    // fits() still gives it Decimal and Double.
    s.toLongLong(&ok);
    return ok;
}

// H:mm[:ss[.f...]] with hours 0-23 (the whole text).
bool IsTime(QStringView s)
{
    qsizetype at = 0;
    const QString text = s.toString();
    const int h = Digits(text, at);
    // One or two hour digits and then a colon: "9:05" passes, "123:00" and "12" fail, and "24:00"
    // fails at the next check.
    if (h < 1 || h > 2 || at >= text.size() || text[at] != u':')
        return false;
    if (text.left(h).toInt() > 23)
        return false;
    ++at;
    // Minutes need exactly two digits: "12:5" fails. A text that ends here, such as "12:30", is a
    // time.
    if (Digits(text, at) != 2 || text.mid(h + 1, 2).toInt() > 59)
        return false;
    if (at == text.size())
        return true;
    if (text[at] != u':')
        return false;
    ++at;
    const qsizetype secondsAt = at;
    if (Digits(text, at) != 2 || text.mid(secondsAt, 2).toInt() > 59)
        return false;
    if (at == text.size())
        return true;
    if (text[at] != u'.')
        return false;
    ++at;
    // After a dot at least one digit must follow and end the text: "12:30:15.250" passes,
    // "12:30:15." fails.
    return Digits(text, at) >= 1 && at == text.size();
}

bool IsDate(QStringView s, const QString& format)
{
    if (format.isEmpty())
        return false;
    return QDate::fromString(s.toString(), format).isValid();
}

// These three strings are used for parsing, are handed out as ColumnGuess::dateFormat, and are
// compared by value in DatabaseForm to choose the slash-date path.
const QString kIso = QStringLiteral("yyyy-MM-dd");
const QString kDmy = QStringLiteral("dd/MM/yyyy");
const QString kMdy = QStringLiteral("MM/dd/yyyy");

// Qt's "dd" and "MM" want two digits; "d" and "M" take one or two.
bool IsSlashDate(QStringView s, bool dayFirst)
{
    const QList<QStringView> parts = s.split(u'/');
    // The year must be exactly four digits and each part plain digits, so signs and spaces fail
    // even though toInt would accept some of them.
    if (parts.size() != 3 || parts[2].size() != 4)
        return false;
    for (const QStringView p : parts)
        for (const QChar c : p)
            if (!IsDigit(c))
                return false;
    if (parts[0].isEmpty() || parts[0].size() > 2 || parts[1].isEmpty() || parts[1].size() > 2)
        return false;
    const int a = parts[0].toInt(), b = parts[1].toInt(), y = parts[2].toInt();
    // QDate validates the numbers, so a first part of 13 fits only day-first, while 05/06/yyyy
    // fits both orders.
    return dayFirst ? QDate(y, b, a).isValid() : QDate(y, a, b).isValid();
}
}   // namespace

ColumnTypeGuesser::ColumnTypeGuesser(GuessOptions options) : m_options(std::move(options))
{
    // Every candidate starts set; a value can only clear bits, never add them back.
    m_candidates = Integer | Decimal | Double | Time | Bytes | DateIso | DateDmy | DateMdy | StampIso | StampDmy
                   | StampMdy;
    // The user's date kinds are candidates only when a format was given, so typeOf never reports
    // them otherwise.
    if (!m_options.dateFormat.isEmpty())
        m_candidates |= DateUser | StampUser;
}

bool ColumnTypeGuesser::isNull(const QString& text) const
{
    // An empty nullText never matches, so only the empty value is NULL then.
    return text.isEmpty() || (!m_options.nullText.isEmpty() && text == m_options.nullText);
}

unsigned ColumnTypeGuesser::fits(const QString& s) const
{
    unsigned out = 0;
    // With decimalComma, "3.5" has no separator and ends up with no number bits.
    const QChar separator = m_options.decimalComma ? u',' : u'.';
    // Numbers.
    {
        qsizetype at = 0;
        // whole is -1 for a malformed integer part, so ".5" and "007.5" get no number bits.
        const int whole = IntegerPart(s, at);
        if (whole > 0) {
            if (at == s.size()) {
                // A plain integer fits Decimal and Double too, which is what lets a later "1.5"
                // narrow the column to Decimal instead of emptying it.
                out |= Decimal | Double;
                if (FitsInt64(s))
                    out |= Integer;
            } else {
                qsizetype rest = at;
                bool decimal = true;
                if (s[rest] == separator) {
                    ++rest;
                    // "1." has a separator with no digits after it, so it is neither decimal nor
                    // double.
                    if (Digits(s, rest) == 0)
                        decimal = false;
                }
                if (decimal && rest == s.size())
                    out |= Decimal | Double;
                else if (decimal && rest < s.size() && (s[rest] == u'e' || s[rest] == u'E')) {
                    ++rest;
                    if (rest < s.size() && (s[rest] == u'+' || s[rest] == u'-'))
                        ++rest;
                    if (Digits(s, rest) > 0 && rest == s.size())
                        out |= Double;
                }
            }
        }
    }
    if (IsTime(s))
        out |= Time;
    if (s.size() > 2 && (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X")))) {
        // Besides the two-character prefix, an even total length means whole bytes: "0x0a" fits,
        // "0xA" does not.
        bool hex = (s.size() % 2) == 0;
        for (qsizetype i = 2; hex && i < s.size(); ++i)
            hex = s[i].isDigit() || (s[i].toLower() >= u'a' && s[i].toLower() <= u'f');
        if (hex)
            out |= Bytes;
    }
    // Dates, and timestamps: a date, a space or T, a time.
    auto dateBits = [&](QStringView d, unsigned iso, unsigned dmy, unsigned mdy, unsigned user) {
        unsigned bits = 0;
        // Only ten-character text is tried against yyyy-MM-dd. One value can set both the dmy and
        // mdy bits when day and month are both 12 or less.
        if (d.size() == 10 && IsDate(d, kIso))
            bits |= iso;
        if (IsSlashDate(d, true))
            bits |= dmy;
        if (IsSlashDate(d, false))
            bits |= mdy;
        if (!m_options.dateFormat.isEmpty() && IsDate(d, m_options.dateFormat))
            bits |= user;
        return bits;
    };
    // Date and timestamp kinds use separate bits, so a column mixing plain dates and timestamps
    // intersects to neither and falls to another type or text.
    out |= dateBits(s, DateIso, DateDmy, DateMdy, DateUser);
    qsizetype split = s.indexOf(u' ');
    if (split < 0)
        split = s.indexOf(u'T');
    // The split is at the first space, else the first 'T', and must leave a non-empty date; the
    // rest must be a whole time for IsTime.
    if (split > 0 && IsTime(QStringView(s).mid(split + 1)))
        out |= dateBits(QStringView(s).left(split), StampIso, StampDmy, StampMdy, StampUser);
    return out;
}

ImportType ColumnTypeGuesser::typeOf(unsigned c) const
{
    // The checks run from narrowest to widest, so a column whose values all fit Integer also
    // reports Integer even though Decimal and Double are still set.
    if (c & Integer)
        return ImportType::Integer;
    if (c & Decimal)
        return ImportType::Decimal;
    if (c & Double)
        return ImportType::Double;
    if (c & (DateIso | DateDmy | DateMdy | DateUser))
        return ImportType::Date;
    if (c & Time)
        return ImportType::Time;
    if (c & (StampIso | StampDmy | StampMdy | StampUser))
        return ImportType::Timestamp;
    if (c & Bytes)
        return ImportType::Bytes;
    return ImportType::Text;
}

void ColumnTypeGuesser::add(const QString& text, bool quoted)
{
    // longest counts NULL values too, so an all-NULL column still reports its widest empty text.
    m_guess.longest = std::max(m_guess.longest, int(text.size()));
    Q_UNUSED(quoted);
    if (isNull(text)) {
        // "" is an empty text for a text column and NULL for any other: it rules nothing out.
        ++m_guess.nulls;
        return;
    }
    ++m_guess.values;
    // Once no candidate is left, fits() is skipped, since intersecting with zero changes nothing.
    if (m_candidates != 0)
        m_candidates &= fits(text);
    const ImportType now = typeOf(m_candidates);
    // decidedBy is overwritten at the first non-NULL value and again at each value that changes
    // the reported type, so it holds the value that forced the final type.
    if (!m_any || now != m_best) {
        m_best = now;
        m_guess.decidedBy = text;
        m_any = true;
    }
    if (m_candidates & Decimal) {
        const QChar separator = m_options.decimalComma ? u',' : u'.';
        const qsizetype at = text.indexOf(separator);
        const QStringView whole = QStringView(text).left(at < 0 ? text.size() : at);
        // A sign is not a digit: "-12.345" counts 2 integer digits and scale 3; "12" updates
        // integerDigits only.
        const int digits = int(whole.size()) - ((whole.startsWith(u'-') || whole.startsWith(u'+')) ? 1 : 0);
        m_guess.integerDigits = std::max(m_guess.integerDigits, digits);
        if (at >= 0)
            m_guess.scale = std::max(m_guess.scale, int(text.size() - at - 1));
    }
}

ColumnGuess ColumnTypeGuesser::guess() const
{
    ColumnGuess g = m_guess;
    // With no non-NULL value the type is text, whatever bits remain.
    g.type = m_any ? m_best : ImportType::Text;
    if (g.type == ImportType::Date || g.type == ImportType::Timestamp) {
        const bool stamp = g.type == ImportType::Timestamp;
        const unsigned iso = stamp ? StampIso : DateIso, dmy = stamp ? StampDmy : DateDmy,
                       mdy = stamp ? StampMdy : DateMdy, user = stamp ? StampUser : DateUser;
        // Preference order: ISO, then the user's format, then day-first or month-first. When both
        // slash orders survive, dateFormat stays empty and the ambiguity is reported instead.
        if (m_candidates & iso)
            g.dateFormat = kIso;
        else if (m_candidates & user)
            g.dateFormat = m_options.dateFormat;
        else if ((m_candidates & dmy) && (m_candidates & mdy))
            g.dayMonthAmbiguous = true;
        else
            g.dateFormat = (m_candidates & dmy) ? kDmy : kMdy;
    }
    return g;
}

QString DatabaseForm(const QString& text, const QString& dateFormat, bool decimalComma)
{
    if (decimalComma) {
        // Only a single comma with no dot is rewritten: "3,5" becomes "3.5", while "1,234,5" is
        // returned as it is. This branch returns before any date rewriting.
        if (text.count(u',') == 1 && !text.contains(u'.'))
            return QString(text).replace(u',', u'.');
        return text;
    }
    if (dateFormat.isEmpty() || dateFormat == kIso)
        return text;
    qsizetype split = text.indexOf(u' ');
    if (split < 0)
        split = text.indexOf(u'T');
    // A timestamp's date part ends at the first space, else the first 'T'; without either the
    // whole text is taken as a date.
    const QStringView day = split < 0 ? QStringView(text) : QStringView(text).left(split);
    QDate date;
    if (dateFormat == kDmy || dateFormat == kMdy) {
        const bool dayFirst = dateFormat == kDmy;
        // Slash formats go through IsSlashDate rather than QDate::fromString so one-digit days and
        // months are read.
        if (IsSlashDate(day, dayFirst)) {
            const QList<QStringView> parts = day.split(u'/');
            const int a = parts[0].toInt(), b = parts[1].toInt(), y = parts[2].toInt();
            date = dayFirst ? QDate(y, b, a) : QDate(y, a, b);
        }
    } else {
        date = QDate::fromString(day.toString(), dateFormat);
    }
    if (!date.isValid())
        return text;
    // The time part is kept as written after a space, so a 'T' separator becomes a space.
    return date.toString(kIso) + (split < 0 ? QString() : u' ' + text.mid(split + 1));
}

QString ImportTypeText(ImportType type)
{
    switch (type) {
    case ImportType::Integer: return OwnText("integer", "整数");
    case ImportType::Decimal: return OwnText("decimal", "定点小数");
    case ImportType::Double: return OwnText("double", "浮点数");
    case ImportType::Date: return OwnText("date", "日期");
    case ImportType::Time: return OwnText("time", "时间");
    case ImportType::Timestamp: return OwnText("timestamp", "日期时间");
    case ImportType::Bytes: return OwnText("bytes", "字节");
    // Text breaks to the shared fallback below, which also covers any value outside the
    // enumerators.
    case ImportType::Text: break;
    }
    return OwnText("text", "文本");
}
