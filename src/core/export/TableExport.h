#pragma once
// The file formats of a saved grid area. Text and CSV are UTF-8 (CSV with a byte order
// mark, so spreadsheet programs read Chinese correctly); HTML is UTF-8 and says so; RTF is
// 7-bit with \uN escapes; XLS is a BIFF8 workbook in a compound file.
#include "export/TableSource.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QIODevice>
#include <functional>
#include <memory>

// Told how many of the records a save has written, every so many; returns false to cancel it.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;
// How often a save reports, in records.
inline constexpr int kExportProgressStep = 4096;

// Text, CSV and HTML are written through a buffer, cell texts taken as UTF-8 straight from the
// source (TableSource::appendCellUtf8). A cancel stops the writer with ExportCancelled.
void WriteText(QIODevice& out, const TableSource& table, const ExportProgress& progress = {});
// The byte order mark is left out only where the text goes on (a pipe, another program).
void WriteCsv(QIODevice& out, const TableSource& table, bool byteOrderMark = true, const ExportProgress& progress = {});
void WriteHtml(QIODevice& out, const TableSource& table, const ExportProgress& progress = {});
void WriteRtf(QIODevice& out, const TableSource& table, const ExportProgress& progress = {});
// A text format (Text, CSV, HTML, RTF) written as its rows come, in the same bytes as the
// writers above give for the whole table: the title row, batches of rows, the end. Nothing is
// written for a table without columns.
class TableStream {
public:
    // Throws AppError for a workbook format.
    [[nodiscard]] static std::unique_ptr<TableStream> Create(QIODevice& out, ExportFormat format, bool byteOrderMark = true);
    virtual ~TableStream() = default;
    virtual void begin(const TableSource& titles) = 0;
    // Every row of `batch` (whose columns are those of the titles).
    virtual void rows(const TableSource& batch, const ExportProgress& progress = {}) = 0;
    virtual void end() = 0;
};

// Thrown by a writer whose progress asked to cancel.
struct ExportCancelled {};
// What a save had to change to fit the format: workbook cells cut to 32,767 characters.
struct ExportReport {
    bool cancelled = false;   // nothing was written under the name
    int cutCells = 0;
    QList<QPair<QString, int>> firstCut;   // (field, record number from 1), the first few
};
// The user's message about a report, in the interface language; empty when nothing was cut.
[[nodiscard]] QString ExportReportText(const ExportReport& report);

struct XlsResult : ExportReport {
    QByteArray bytes;
};
// Records past 65,535 continue on further sheets, each with the titles; cells longer than a
// workbook cell holds are cut (and reported). Throws AppError for more than 256 columns.
[[nodiscard]] XlsResult XlsWorkbook(const TableSource& table, const ExportProgress& progress = {});
// An Office Open XML workbook written to `path` by libxlsxwriter in its constant-memory mode:
// numbers as numbers, dates and times as dates with a number format, the title row frozen,
// 1,048,575 records a sheet. Throws AppError.
[[nodiscard]] ExportReport WriteXlsx(const QString& path, const TableSource& table, const ExportProgress& progress = {});

// Writes the table to a file in the format, replacing it at once (nothing half-written stays).
// An empty source (no selection) creates an empty file. Throws AppError naming the file. A save
// cancelled through `progress` leaves the file as it was (or absent) and says so in the report.
ExportReport SaveTable(const QString& path, ExportFormat format, const TableSource& table,
                       const ExportProgress& progress = {});

// The table as text for the clipboard (format 1) and as CSV and RTF.
[[nodiscard]] QString TableText(const TableSource& table);
[[nodiscard]] QByteArray TableCsv(const TableSource& table);
[[nodiscard]] QByteArray TableRtf(const TableSource& table);
