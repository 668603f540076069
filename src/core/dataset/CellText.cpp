/*
 * Converts between stored cell values and text. Words (integers, booleans, doubles by bit pattern,
 * dates and times) and byte values (text, decimals, binary) are read from a ColumnValues row or a
 * CellValue and formatted for display. AppendCellDisplayUtf8 produces the same text as
 * CellDisplayText but appends UTF-8 directly where the stored form allows it. ParseCellText goes
 * the other way, checking typed text against the field's storage and returning nullopt on anything
 * that does not fit.
 */
#include "dataset/CellText.h"

#include "dataset/DateTimeValue.h"

#include <QRegularExpression>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {
// The shortest text that reads back to the same value at the column's own precision, as psql
// 12 and later show it: 0.1 for a REAL 0.1, 0.30000000000000004, -0.
std::string_view ApproximateNumberChars(double value, bool singlePrecision, char (&buffer)[64])
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // std::to_chars with no format or precision gives the shortest text that reads back exactly.
    // Casting to float first makes a REAL 0.1 come out as "0.1" instead of the double expansion of
    // the float. 64 bytes is more than either form needs.
    const auto written = singlePrecision ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                                         : std::to_chars(buffer, buffer + sizeof buffer, value);
    // The view points into the caller's buffer, which must outlive it.
    return {buffer, std::size_t(written.ptr - buffer)};
}

// Whether the bytes are well-formed UTF-8 (what QString would read back unchanged).
bool IsUtf8(std::string_view b)
{
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        // ASCII bytes stand alone.
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs `more` bytes after the lead; one cut off by the end of the text is
        // refused.
        if (i + std::size_t(more) >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(b[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // This catches the overlongs and ranges the lead byte alone cannot. For example, ED A0 80
        // decodes to 0xD800, a surrogate, and is refused. F0 80 80 80 decodes below 0x10000 and is
        // refused as overlong.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += std::size_t(more) + 1;
    }
    return true;
}
}   // namespace

QString ApproximateNumberText(double value, bool singlePrecision)
{
    char buffer[64];
    const std::string_view text = ApproximateNumberChars(value, singlePrecision, buffer);
    // The text is plain ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

namespace {
QString WordText(const FieldInfo& field, std::uint64_t w)
{
    switch (field.storage) {
    case Storage::Int64:
        // Booleans are held as Int64 words; any nonzero word reads as True.
        if (field.type == FieldType::Boolean)
            return w ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(std::int64_t(w));
    // The word is the double's bit pattern. Only SQL_REAL columns are shown at single precision.
    case Storage::Double: return ApproximateNumberText(WordAsDouble(w), field.column.sqlType == SQL_REAL);
    case Storage::Date: return datetime::FormatDate(std::int64_t(w));
    case Storage::Time: return datetime::FormatTime(std::int64_t(w));
    case Storage::Timestamp: return datetime::FormatTimestamp(std::int64_t(w));
    // Byte storages reach this switch only through a wrong call and show as empty.
    default: return {};
    }
}

QString BytesText(const FieldInfo& field, std::string_view b)
{
    if (field.storage == Storage::Binary) {
        if (field.type == FieldType::Blob)
            return QStringLiteral("(BLOB)");
        // Non-BLOB binary is shown in uppercase hexadecimal, two digits a byte: bytes 0A FF show
        // as "0AFF".
        return QString::fromLatin1(QByteArray(b.data(), qsizetype(b.size())).toHex().toUpper());
    }
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}
}   // namespace

QString CellDisplayText(const FieldInfo& field, const ColumnValues& column, std::int64_t row)
{
    if (column.isNull(row))
        return {};
    // The column's own holdsBytes decides which accessor is read, and the field's storage and type
    // then choose the format.
    return column.holdsBytes() ? BytesText(field, column.bytes(row)) : WordText(field, column.word(row));
}

void AppendCellDisplayUtf8(const FieldInfo& field, const ColumnValues& column, std::int64_t row, std::string& out)
{
    if (column.isNull(row))
        return;
    switch (field.storage) {
    case Storage::Text:
    case Storage::Decimal: {
        const std::string_view b = column.bytes(row);
        // Valid UTF-8 is copied as it is. Invalid bytes fall through to the QString path below, so
        // the output matches CellDisplayText and stays valid UTF-8.
        if (IsUtf8(b)) {
            out.append(b);
            return;
        }
        break;
    }
    case Storage::Int64: {
        if (field.type == FieldType::Boolean) {
            out += column.word(row) ? "True" : "False";
            return;
        }
        // 24 bytes hold any int64 in decimal: at most 19 digits and a sign.
        char buffer[24];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::int64_t(column.word(row)));
        out.append(buffer, std::size_t(written.ptr - buffer));
        return;
    }
    case Storage::Double: {
        char buffer[64];
        out.append(ApproximateNumberChars(WordAsDouble(column.word(row)), field.column.sqlType == SQL_REAL, buffer));
        return;
    }
    case Storage::Date: datetime::AppendDate(std::int64_t(column.word(row)), out); return;
    case Storage::Time: datetime::AppendTime(std::int64_t(column.word(row)), out); return;
    case Storage::Timestamp: datetime::AppendTimestamp(std::int64_t(column.word(row)), out); return;
    default: break;
    }
    // Binary, and any storage not handled above, reuse the QString text so the two paths cannot
    // differ.
    const QByteArray text = CellDisplayText(field, column, row).toUtf8();
    out.append(text.constData(), std::size_t(text.size()));
}

QString CellDisplayText(const FieldInfo& field, const CellValue& value)
{
    if (value.null)
        return {};
    // The same three storages that ColumnValues keeps as bytes are read from value.bytes; the rest
    // are read from value.word.
    return field.storage == Storage::Text || field.storage == Storage::Binary || field.storage == Storage::Decimal
               ? BytesText(field, value.bytes)
               : WordText(field, value.word);
}

QString CellEditText(const FieldInfo& field, const CellValue& value)
{
    // A BLOB displays as "(BLOB)" but is edited as hexadecimal, so the edited text parses back to
    // the same bytes.
    if (field.storage == Storage::Binary && !value.null)
        return QString::fromLatin1(QByteArray(value.bytes.data(), qsizetype(value.bytes.size())).toHex().toUpper());
    // A null binary value edits as the empty text.
    return CellDisplayText(field, value);
}

std::optional<CellValue> ParseCellText(const FieldInfo& field, const QString& text)
{
    // Every storage but Text and Binary is parsed from the trimmed text. Text keeps its blanks,
    // and Binary removes only spaces itself.
    const QString t = text.trimmed();
    bool ok = false;
    switch (field.storage) {
    case Storage::Int64: {
        if (field.type == FieldType::Boolean) {
            const QString l = t.toLower();
            // The match is case-insensitive: "Yes", "TRUE" and "1" all give 1.
            if (l == u"true" || l == u"yes" || l == u"1")
                return CellValue::Word(1);
            if (l == u"false" || l == u"no" || l == u"0")
                return CellValue::Word(0);
            return std::nullopt;
        }
        const qlonglong v = t.toLongLong(&ok);
        // toLongLong fails on out-of-range numbers as well as on non-digits, so an overflowing
        // text is refused rather than wrapped.
        if (!ok)
            return std::nullopt;
        return CellValue::Word(std::uint64_t(v));
    }
    case Storage::Double: {
        const double v = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return CellValue::Word(DoubleAsWord(v));
    }
    case Storage::Decimal: {
        // This accepts "12", "12.", ".5", "-1.5e3" and "+7E-2". It refuses "1.2.3", "e5" and "."
        // alone. A match is stored as the trimmed text, not converted.
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        if (!number.match(t).hasMatch())
            return std::nullopt;
        return CellValue::Bytes(t.toStdString());
    }
    case Storage::Date: {
        const auto v = datetime::ParseDate(t);
        if (!v)
            return std::nullopt;
        return CellValue::Word(std::uint64_t(*v));
    }
    case Storage::Time: {
        auto v = datetime::ParseTime(t);
        if (!v) {
            // A date and time typed into a time field: keep its time of day.
            if (const auto ts = datetime::ParseTimestamp(t))
                v = ((*ts % datetime::kMicrosPerDay) + datetime::kMicrosPerDay) % datetime::kMicrosPerDay;
        }
        if (!v)
            return std::nullopt;
        return CellValue::Word(std::uint64_t(*v));
    }
    case Storage::Timestamp: {
        const auto v = datetime::ParseTimestamp(t);
        if (!v)
            return std::nullopt;
        return CellValue::Word(std::uint64_t(*v));
    }
    case Storage::Text: return CellValue::Bytes(text.toStdString());
    case Storage::Binary: {
        // Bytes are typed as they are shown: hexadecimal, two digits a byte ("0x" and blanks
        // allowed). Anything else is refused rather than stored as the characters' codes.
        QString hex = text;
        hex.remove(u' ');
        if (hex.startsWith(u"0x", Qt::CaseInsensitive))
            hex = hex.mid(2);
        // An odd digit count cannot make whole bytes, so it is refused.
        if (hex.size() % 2 != 0)
            return std::nullopt;
        for (const QChar c : hex)
            if (!isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
                return std::nullopt;
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        return CellValue::Bytes(std::string(bytes.constData(), std::size_t(bytes.size())));
    }
    }
    // Reached only by a storage the switch does not name.
    return std::nullopt;
}
