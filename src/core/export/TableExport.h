#pragma once
// The five file formats of a saved grid area. Text and CSV are UTF-8 (CSV with a byte order
// mark, so spreadsheet programs read Chinese correctly); HTML is UTF-8 and says so; RTF is
// 7-bit with \uN escapes; XLS is a BIFF8 workbook in a compound file.
#include "export/TableSource.h"

#include <QByteArray>
#include <QIODevice>

void WriteText(QIODevice& out, const TableSource& table);
// The byte order mark is left out only where the text goes on (a pipe, another program).
void WriteCsv(QIODevice& out, const TableSource& table, bool byteOrderMark = true);
void WriteHtml(QIODevice& out, const TableSource& table);
void WriteRtf(QIODevice& out, const TableSource& table);
// Throws AppError when the table does not fit a worksheet (65,535 records, 256 columns).
[[nodiscard]] QByteArray XlsWorkbook(const TableSource& table);

// Writes the table to a file in the format, replacing it at once (nothing half-written stays).
// An empty source (no selection) creates an empty file. Throws AppError naming the file.
void SaveTable(const QString& path, ExportFormat format, const TableSource& table);

// The table as text for the clipboard (format 1) and as CSV and RTF.
[[nodiscard]] QString TableText(const TableSource& table);
[[nodiscard]] QByteArray TableCsv(const TableSource& table);
[[nodiscard]] QByteArray TableRtf(const TableSource& table);
