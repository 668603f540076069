#pragma once
// libxlsxwriter writes a number cell with 16 significant digits, which is not always the double
// it was given (0.30000000000000004 arrives as 0.3). This copies a finished workbook and gives
// each number cell of its worksheets the shortest text that reads back as the same double; every
// other part of the workbook is copied as it is, still compressed.
#include <QString>
#include <functional>
#include <optional>

// The exact value of the number cell at (sheet 0-based, row 1-based as in the sheet, column
// 0-based); nullopt leaves the cell as it was written.
using ExactNumberOf = std::function<std::optional<double>(int sheet, int row, int column)>;

// Reads the workbook at `from`, writes the copy to `to`. Throws AppError (naming `target`).
void RewriteExactNumbers(const QString& from, const QString& to, const QString& target, const ExactNumberOf& exact);

// True when the double needs more than the 16 significant digits libxlsxwriter writes.
[[nodiscard]] bool NeedsMoreThan16Digits(double value);

// The shortest text that reads back as the double ("0.30000000000000004", "1E+300").
[[nodiscard]] std::string ShortestNumberText(double value);
