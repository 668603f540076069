#pragma once
// What the exporters write: a table of cell texts with a title row, read cell by cell so that
// a selection of a million records is never copied whole.
#include <QString>
#include <optional>
#include <string>

class TableSource {
public:
    virtual ~TableSource() = default;
    [[nodiscard]] virtual int rowCount() const = 0;
    [[nodiscard]] virtual int columnCount() const = 0;
    [[nodiscard]] virtual QString title(int column) const = 0;
    [[nodiscard]] virtual QString cell(int row, int column) const = 0;
    // The cell's text appended as UTF-8. Sources over stored columns write it straight from
    // them; the exporters of large files read cells this way.
    virtual void appendCellUtf8(int row, int column, std::string& out) const
    {
        const QByteArray text = cell(row, column).toUtf8();
        out.append(text.constData(), std::size_t(text.size()));
    }
    // True when the column holds numbers (the workbook stores them as numbers).
    [[nodiscard]] virtual bool isNumeric(int column) const = 0;
    // A number cell's value as the source holds it, when a double holds it exactly (workbooks
    // take it from here instead of reading the text back); nullopt otherwise.
    [[nodiscard]] virtual std::optional<double> number(int /*row*/, int /*column*/) const { return std::nullopt; }
    // What the column's texts are, for workbooks that store dates and times as such.
    enum class Kind { Other, Date, Time, DateTime };
    [[nodiscard]] virtual Kind kind(int column) const { return Kind::Other; }
};

enum class ExportFormat { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5, Xlsx = 6 };
inline constexpr int kExportFormatCount = 6;

// The extension of a format as the save dialog lists it ("txt", "csv", "htm", "rtf", "xls", "xlsx").
[[nodiscard]] QString ExportExtension(ExportFormat format);
// The file name with ".ext" appended unless it already ends in the extension (in any letter
// case; the last three characters, four for "xlsx").
[[nodiscard]] QString WithExportExtension(const QString& fileName, ExportFormat format);
