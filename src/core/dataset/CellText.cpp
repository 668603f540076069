#include "dataset/CellText.h"

#include "db/DateTimeValue.h"

#include <QRegularExpression>
#include <cctype>
#include <charconv>
#include <cmath>

QString ApproximateNumberText(double value, bool singlePrecision)
{
    // The shortest text that reads back to the same value at the column's own precision, as
    // psql 12 and later show it: 0.1 for a REAL 0.1, 0.30000000000000004, -0.
    char buffer[64];
    const auto written = singlePrecision && std::isfinite(value)
                             ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (text == u"inf")
        return QStringLiteral("Infinity");
    if (text == u"-inf")
        return QStringLiteral("-Infinity");
    if (text.contains(u"nan"))
        return QStringLiteral("NaN");
    return text;
}

namespace {
QString WordText(const FieldInfo& field, std::uint64_t w)
{
    switch (field.storage) {
    case Storage::Int64:
        if (field.type == FieldType::Boolean)
            return w ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(std::int64_t(w));
    case Storage::Double: return ApproximateNumberText(WordAsDouble(w), field.column.sqlType == SQL_REAL);
    case Storage::Date: return datetime::FormatDate(std::int64_t(w));
    case Storage::Time: return datetime::FormatTime(std::int64_t(w));
    case Storage::Timestamp: return datetime::FormatTimestamp(std::int64_t(w));
    default: return {};
    }
}

QString BytesText(const FieldInfo& field, std::string_view b)
{
    if (field.storage == Storage::Binary) {
        if (field.type == FieldType::Blob)
            return QStringLiteral("(BLOB)");
        return QString::fromLatin1(QByteArray(b.data(), qsizetype(b.size())).toHex().toUpper());
    }
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}
}   // namespace

QString CellDisplayText(const FieldInfo& field, const ColumnValues& column, std::int64_t row)
{
    if (column.isNull(row))
        return {};
    return column.holdsBytes() ? BytesText(field, column.bytes(row)) : WordText(field, column.word(row));
}

QString CellDisplayText(const FieldInfo& field, const CellValue& value)
{
    if (value.null)
        return {};
    return field.storage == Storage::Text || field.storage == Storage::Binary || field.storage == Storage::Decimal
               ? BytesText(field, value.bytes)
               : WordText(field, value.word);
}

QString CellEditText(const FieldInfo& field, const CellValue& value)
{
    if (field.storage == Storage::Binary && !value.null)
        return QString::fromLatin1(QByteArray(value.bytes.data(), qsizetype(value.bytes.size())).toHex().toUpper());
    return CellDisplayText(field, value);
}

std::optional<CellValue> ParseCellText(const FieldInfo& field, const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    switch (field.storage) {
    case Storage::Int64: {
        if (field.type == FieldType::Boolean) {
            const QString l = t.toLower();
            if (l == u"true" || l == u"yes" || l == u"1")
                return CellValue::Word(1);
            if (l == u"false" || l == u"no" || l == u"0")
                return CellValue::Word(0);
            return std::nullopt;
        }
        const qlonglong v = t.toLongLong(&ok);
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
        if (hex.size() % 2 != 0)
            return std::nullopt;
        for (const QChar c : hex)
            if (!isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
                return std::nullopt;
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        return CellValue::Bytes(std::string(bytes.constData(), std::size_t(bytes.size())));
    }
    }
    return std::nullopt;
}
