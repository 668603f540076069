// An Office Open XML workbook through libxlsxwriter, in its constant-memory mode (rows go to
// temporary files as they are written), into an unnamed file in the target's folder that takes
// the target's name only when the whole workbook was written. Numbers that need more than the 16
// digits libxlsxwriter writes are made exact in a copy of the finished workbook.
#include "export/TableExport.h"

#include "base/AppError.h"
#include "config/ConfigDocument.h"
#include "dataset/DateTimeValue.h"
#include "export/UnnamedFile.h"
#include "export/XlsxExactNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <xlsxwriter.h>

namespace {
// An Excel sheet holds 1,048,576 rows and the first row of each sheet holds the titles, so each
// sheet takes 1,048,575 records.
constexpr int kXlsxRecordsPerSheet = 1048575;
// Excel's limit on the characters in one cell. The UTF-8 fast path compares it with a byte count,
// so any text that passes there also fits in characters; the QString path compares it with UTF-16
// units.
constexpr int kXlsxMaxCellCharacters = 32767;

// Splits the timestamp into a day number and microseconds into that day, then takes hours and
// minutes from the seconds and keeps the fraction in the seconds field. For example, rest =
// 3,723,500,000 gives 3723.5 s, which is hour 1, minute 2 and 3.5 seconds.
lxw_datetime DateTimeOf(std::int64_t micros)
{
    std::int64_t days, rest;
    datetime::SplitTimestamp(micros, days, rest);
    int y;
    unsigned m, d;
    datetime::CivilFromDays(days, y, m, d);
    const double seconds = double(rest) / 1e6;
    const int hour = int(seconds / 3600);
    const int minute = int(seconds / 60) % 60;
    return {y, int(m), int(d), hour, minute, seconds - hour * 3600 - minute * 60};
}

// The cell's value as an Excel date, when the text is one Excel can hold (1900 to 9999).
bool WriteDate(lxw_worksheet* sheet, int row, int column, const QString& text, TableSource::Kind kind,
               lxw_format* format)
{
    std::optional<std::int64_t> micros;
    // A time is written as a fraction of a day under the time format. 12:00:00 becomes 0.5; a
    // value below zero or of a whole day or more is refused and is written as text.
    if (kind == TableSource::Kind::Time) {
        const auto t = datetime::ParseTime(text);
        if (!t || *t < 0 || *t >= datetime::kMicrosPerDay)
            return false;
        const double fraction = double(*t) / double(datetime::kMicrosPerDay);
        return worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), fraction, format) == LXW_NO_ERROR;
    }
    micros = datetime::ParseTimestamp(text);
    if (!micros)
        return false;
    const lxw_datetime value = DateTimeOf(*micros);
    // A year outside what Excel can show makes the caller write the text instead.
    if (value.year < 1900 || value.year > 9999)
        return false;
    return worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column), const_cast<lxw_datetime*>(&value),
                                    format)
           == LXW_NO_ERROR;
}
// The number a numeric column's cell is written as; nullopt when it is written as text.
std::optional<double> CellNumber(const TableSource& t, int r, int c)
{
    // Takes the same steps as WriteXlsx for a numeric column: the source's number first, then the
    // cell text parsed. The rewrite callback therefore gets exactly the value that was written.
    // Empty text does not parse, so it yields nullopt.
    if (const std::optional<double> v = t.number(r, c); v && std::isfinite(*v))
        return v;
    bool isNumber = false;
    const double v = t.cell(r, c).toDouble(&isNumber);
    if (isNumber && std::isfinite(v))
        return v;
    return std::nullopt;
}
}   // namespace

ExportReport WriteXlsx(const QString& path, const TableSource& t, const ExportProgress& progress)
{
    ExportReport report;
    const QString folder = QFileInfo(path).absolutePath();
    UnnamedFile written(folder, path);
    const QByteArray file = QFile::encodeName(written.path());
    lxw_workbook_options options = {};
    // In constant-memory mode rows must be written in rising order. The loop below keeps that
    // order: the title row 0 first, then each record's row once.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    // `tmpdir` stays alive until the function returns, which is as long as the workbook needs the
    // pointer.
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        throw AppError(CannotWriteText(path, QStringLiteral("the workbook could not be started")));

    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* timeFormat = workbook_add_format(book);
    format_set_num_format(timeFormat, "hh:mm:ss");
    lxw_format* stampFormat = workbook_add_format(book);
    format_set_num_format(stampFormat, "yyyy-mm-dd hh:mm:ss");

    const int records = t.rowCount(), columns = t.columnCount();
    // Kinds and the numeric flag are read once per column rather than once per cell.
    std::vector<TableSource::Kind> kinds(static_cast<std::size_t>(columns));
    std::vector<bool> numeric(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        kinds[std::size_t(c)] = t.kind(c);
        numeric[std::size_t(c)] = t.isNumeric(c);
    }
    // At least one sheet, so an empty table still gets its title row. For 2,000,000 records:
    // (2,000,000 + 1,048,574) / 1,048,575 = 2 sheets.
    const int sheets = std::max(1, (records + kXlsxRecordsPerSheet - 1) / kXlsxRecordsPerSheet);
    bool ok = true;
    bool inexact = false;   // a number needs more digits than libxlsxwriter writes
    std::string utf8;
    for (int s = 0; s < sheets && ok; ++s) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, QStringLiteral("Sheet%1").arg(s + 1).toUtf8().constData());
        if (!sheet) {
            ok = false;
            break;
        }
        worksheet_freeze_panes(sheet, 1, 0);
        for (int c = 0; c < columns; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), t.title(c).toUtf8().constData(), bold);
        // The last sheet takes the rest. With 2,000,000 records, sheet 2 starts at record
        // 1,048,575 and holds 951,425.
        const int first = s * kXlsxRecordsPerSheet, count = std::min(kXlsxRecordsPerSheet, records - first);
        for (int i = 0; i < count && ok; ++i) {
            const int r = first + i;
            // Progress is asked every kExportProgressStep records. A false answer closes the
            // workbook and returns a report marked only as cancelled, without publishing anything
            // or throwing.
            if (progress && r % kExportProgressStep == 0 && !progress(r, records)) {
                workbook_close(book);
                report = ExportReport();
                report.cancelled = true;
                return report;
            }
            // Records start one row down, below the titles.
            const lxw_row_t row = lxw_row_t(i + 1);
            for (int c = 0; c < columns; ++c) {
                const TableSource::Kind kind = kinds[std::size_t(c)];
                if (numeric[std::size_t(c)]) {
                    // A number straight from the source where it holds one.
                    if (const std::optional<double> v = t.number(r, c); v && std::isfinite(*v)) {
                        // One number that needs more digits is enough to make the whole workbook
                        // go through the exact rewrite after it is closed.
                        inexact = inexact || NeedsMoreThan16Digits(*v);
                        ok = worksheet_write_number(sheet, row, lxw_col_t(c), *v, nullptr) == LXW_NO_ERROR;
                        continue;
                    }
                }
                if (kind == TableSource::Kind::Other) {
                    // Texts as UTF-8 straight from the source; only one that may be too long for a
                    // cell goes the way of a QString to be cut at a character.
                    utf8.clear();
                    t.appendCellUtf8(r, c, utf8);
                    // Empty text leaves the cell blank.
                    if (utf8.empty())
                        continue;
                    // Numeric columns whose source held no number fall through here so that their
                    // text can be parsed as a number.
                    if (utf8.size() <= std::size_t(kXlsxMaxCellCharacters) && !numeric[std::size_t(c)]) {
                        ok = worksheet_write_string(sheet, row, lxw_col_t(c), utf8.c_str(), nullptr) == LXW_NO_ERROR;
                        continue;
                    }
                }
                QString text = t.cell(r, c);
                if (text.isEmpty())
                    continue;
                if (numeric[std::size_t(c)]) {
                    bool isNumber = false;
                    const double v = text.toDouble(&isNumber);
                    if (isNumber && std::isfinite(v)) {
                        inexact = inexact || NeedsMoreThan16Digits(v);
                        ok = worksheet_write_number(sheet, row, lxw_col_t(c), v, nullptr) == LXW_NO_ERROR;
                        continue;
                    }
                }
                // Date, time and timestamp columns try an Excel date first; text that doesn't
                // parse, or a year out of range, is written as a string.
                if (kind != TableSource::Kind::Other
                    && WriteDate(sheet, int(row), c, text, kind,
                                 kind == TableSource::Kind::Date   ? dateFormat
                                 : kind == TableSource::Kind::Time ? timeFormat
                                                                   : stampFormat))
                    continue;
                // A cut is counted, and only the first five cuts are kept with their 1-based
                // record number.
                if (text.size() > kXlsxMaxCellCharacters) {
                    ++report.cutCells;
                    if (report.firstCut.size() < 5)
                        report.firstCut.append({t.title(c), r + 1});
                    qsizetype keep = kXlsxMaxCellCharacters;
                    // Dropping a high surrogate at the cut keeps a surrogate pair whole: if unit
                    // 32,767 is a high surrogate, 32,766 units are kept.
                    if (text[keep - 1].isHighSurrogate())
                        --keep;
                    text.truncate(keep);
                }
                ok = worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr) == LXW_NO_ERROR;
            }
        }
    }
    // The workbook is closed even after a failed write, so its temporary files are finished before
    // the error is thrown.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR)
        throw AppError(CannotWriteText(path, QString::fromUtf8(lxw_strerror(closed))));
    // The finished workbook replaces the old file in one step.
    if (inexact) {
        UnnamedFile exact(folder, path);
        RewriteExactNumbers(written.path(), exact.path(), path, [&](int sheet, int row, int column) {
            // Maps a sheet row back to a record. Row 1 holds the titles, so sheet 1 row 2 gives 1
            // × 1,048,575 + 2 − 2 = record 1,048,575. The count uses long long so the product
            // cannot overflow int.
            const long long r = (long long)sheet * kXlsxRecordsPerSheet + row - 2;
            // Title rows, columns outside the table, rows past the last record and non-numeric
            // columns return nullopt and stay as written.
            if (row < 2 || column < 0 || column >= columns || r >= records || !numeric[std::size_t(column)])
                return std::optional<double>();
            return CellNumber(t, int(r), column);
        });
        // Only the rewritten copy is published; the first file stays unnamed.
        exact.publishAs(path);
    } else {
        written.publishAs(path);
    }
    // After publishing, the file is set to owner read/write and read for group and others.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                               | QFileDevice::ReadOther);
    return report;
}
