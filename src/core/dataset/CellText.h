#pragma once
// Stored values to and from the text the grid shows and the user types.
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"

#include <QString>
#include <bit>
#include <optional>

// The text of a stored value as the grid shows it: numbers in full precision (approximate
// numbers as the shortest text that reads back to the same value, see ApproximateNumberText), dates as yyyy-MM-dd, times as hh:mm:ss, booleans as
// True/False, BLOBs as "(BLOB)", other bytes in hexadecimal. NULL is the empty text.
[[nodiscard]] QString CellDisplayText(const FieldInfo& field, const ColumnValues& column, std::int64_t row);
[[nodiscard]] QString CellDisplayText(const FieldInfo& field, const CellValue& value);
// The same text appended as UTF-8, for writers of large files: texts and numbers go straight
// from the stored column, without a QString on the way.
void AppendCellDisplayUtf8(const FieldInfo& field, const ColumnValues& column, std::int64_t row, std::string& out);
// The text a value is edited as: the display text, except that bytes are always written out
// in hexadecimal (a BLOB too), so the text reads back to the same bytes.
[[nodiscard]] QString CellEditText(const FieldInfo& field, const CellValue& value);

// The shortest text that reads back to the same value: at single precision for REAL columns
// (0.1, not 0.100000001490116), double otherwise (0.30000000000000004); -0 keeps its sign;
// infinities and NaN as "Infinity", "-Infinity", "NaN".
[[nodiscard]] QString ApproximateNumberText(double value, bool singlePrecision);

// The value a text stands for in a field of the given type; nullopt when it does not fit. Bytes
// are read from hexadecimal only.
[[nodiscard]] std::optional<CellValue> ParseCellText(const FieldInfo& field, const QString& text);

[[nodiscard]] inline double WordAsDouble(std::uint64_t w) { return std::bit_cast<double>(w); }
[[nodiscard]] inline std::uint64_t DoubleAsWord(double d) { return std::bit_cast<std::uint64_t>(d); }
