/*
 * Writes a table source as tab-separated text, semicolon CSV, HTML or RTF, either to a file or
 * into a buffer for the clipboard. Each text format is a TableStream: begin() writes the titles,
 * rows() the records and end() the closing text. WriteWhole() calls them in that order and writes
 * nothing for a table without columns. The delimited and HTML streams collect UTF-8 in a
 * BufferedOut that writes about every megabyte, while RTF writes each row at once; any short write
 * throws ExportWriteFailed. SaveTable() writes through a QSaveFile and turns a cancel into a
 * report marked cancelled, leaving the named file as it was.
 */
#include "export/TableExport.h"

#include "config/ConfigDocument.h"
#include "lang/LanguageText.h"

#include "base/AppError.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

QString ExportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Html: return QStringLiteral("htm");
    case ExportFormat::Rtf: return QStringLiteral("rtf");
    case ExportFormat::Xls: return QStringLiteral("xls");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    }
    // Reached only for a value the switch does not list.
    return {};
}

QString WithExportExtension(const QString& fileName, ExportFormat format)
{
    const QString ext = ExportExtension(format);
    // Only the end of the name is compared, ignoring case. "Report.CSV" is kept as it is, and
    // "report" becomes "report.csv".
    if (fileName.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + ext;
}

namespace {
// A write that did not take every byte (a full disk, a file size limit, a closed pipe). Qt
// reports a short write of a large piece as success, so the count is checked here.
class ExportWriteFailed : public AppError {
public:
    ExportWriteFailed()
        : AppError(OwnText("not every byte could be written: the disk may be full", "未能写入全部数据：磁盘可能已满"))
    {
    }
};

// Bytes on their way to a device, written in large pieces. finish() writes the rest; what is
// left unfinished (an error, a cancel) is dropped.
class BufferedOut {
public:
    // Reserves a megabyte plus 64 KiB, so a row that crosses the flush threshold usually fits
    // without growing the buffer.
    explicit BufferedOut(QIODevice& out) : m_out(out) { m_buffer.reserve(kFlushAt + (64 << 10)); }
    BufferedOut(const BufferedOut&) = delete;
    BufferedOut& operator=(const BufferedOut&) = delete;

    std::string& buffer() { return m_buffer; }
    void rowDone()
    {
        // Runs after each row, so writes happen only at row ends. Every write except the last is
        // at least kFlushAt (1,048,576) bytes.
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void finish() { flush(); }

private:
    void flush()
    {
        // A write shorter than the buffer throws before the clear. The stream owning the buffer is
        // then abandoned, and its bytes with it.
        if (!m_buffer.empty() && m_out.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            throw ExportWriteFailed();
        m_buffer.clear();
    }

    static constexpr std::size_t kFlushAt = std::size_t(1) << 20;
    QIODevice& m_out;
    std::string m_buffer;
};

// Asks the progress callback every kExportProgressStep records; a cancel ends the writer.
void ReportRow(const ExportProgress& progress, int row, int rows)
{
    // Asks at row 0 and then every kExportProgressStep rows. A false answer throws
    // ExportCancelled, which SaveTable catches.
    if (progress && row % kExportProgressStep == 0 && !progress(row, rows))
        throw ExportCancelled();
}

void AddPlain(std::string& out, const std::string& cell)
{
    out += cell;
}

// In double quotes, a quote inside doubled.
void AddQuoted(std::string& out, const std::string& cell)
{
    out += '"';
    // A cell without quotes is copied in one step; otherwise each quote is written twice, so a"b
    // becomes "a""b".
    if (cell.find('"') == std::string::npos) {
        out += cell;
    } else {
        for (const char ch : cell) {
            if (ch == '"')
                out += '"';
            out += ch;
        }
    }
    out += '"';
}

// As QString::toHtmlEscaped, with line breaks as <br>.
void AddHtml(std::string& out, const std::string& cell)
{
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char ch = cell[i];
        switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\r':
            // A CR LF pair gives one <br>, not two; a lone CR or LF gives one as well.
            if (i + 1 < cell.size() && cell[i + 1] == '\n')
                ++i;
            out += "<br>";
            break;
        case '\n': out += "<br>"; break;
        default: out += ch; break;
        }
    }
}

QByteArray RtfEscaped(const QString& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\line ";
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // other control characters are dropped
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(u > 32767 ? int(u) - 65536 : int(u))) + '?';
        }
    }
    return out;
}

void RtfRow(QByteArray& out, const TableSource& t, int row, bool bold)
{
    // Each row repeats its own cell definitions: four-sided borders and right edges at 2000 twips
    // per column, so three columns end at 2000, 4000 and 6000.
    out += "\\trowd\\trgaph108";
    for (int c = 0; c < t.columnCount(); ++c)
        out += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(2000 * (c + 1));
    out += "\r\n\\pard\\intbl ";
    for (int c = 0; c < t.columnCount(); ++c) {
        // A negative row writes the titles instead of record cells.
        const QByteArray text = RtfEscaped(row < 0 ? t.title(c) : t.cell(row, c));
        out += bold ? "{\\b " + text + "}" : "{" + text + "}";
        out += "\\cell ";
    }
    out += "\\row\r\n";
}
}   // namespace

namespace {
// Rows of cells joined by `separator`, rows by CR LF, none after the last. `add` appends one
// cell's text (given as UTF-8) to the output in its written form.
template <class Add>
class DelimitedStream final : public TableStream {
public:
    // `preamble` is written once, before the titles, and is only pointed to, so it must outlive
    // the stream. The callers pass a literal or null.
    DelimitedStream(QIODevice& device, char separator, Add add, const char* preamble = nullptr)
        : m_out(device), m_separator(separator), m_add(add), m_preamble(preamble)
    {
    }
    void begin(const TableSource& t) override
    {
        m_columns = t.columnCount();
        // A table without columns writes nothing, not even the preamble; rows() checks the same
        // saved count.
        if (m_columns == 0)
            return;
        // The reference stays valid across rowDone(), which writes the buffer out and clears it
        // but keeps the same string.
        std::string& line = m_out.buffer();
        if (m_preamble)
            line += m_preamble;
        for (int c = 0; c < m_columns; ++c) {
            if (c)
                line += m_separator;
            const QByteArray title = t.title(c).toUtf8();
            // m_cell is reused for every title and cell, so its storage is kept from one to the
            // next.
            m_cell.assign(title.constData(), std::size_t(title.size()));
            m_add(line, m_cell);
        }
        m_out.rowDone();
    }
    void rows(const TableSource& t, const ExportProgress& progress) override
    {
        if (m_columns == 0)
            return;
        std::string& line = m_out.buffer();
        const int rows = t.rowCount();
        for (int r = 0; r < rows; ++r) {
            ReportRow(progress, r, rows);
            // The line break comes before each row, so the titles are followed by one and the last
            // row is not.
            line += "\r\n";
            for (int c = 0; c < m_columns; ++c) {
                if (c)
                    line += m_separator;
                m_cell.clear();
                t.appendCellUtf8(r, c, m_cell);
                m_add(line, m_cell);
            }
            m_out.rowDone();
        }
    }
    void end() override { m_out.finish(); }

private:
    BufferedOut m_out;
    char m_separator;
    Add m_add;
    const char* m_preamble;
    int m_columns = 0;
    std::string m_cell;
};

class HtmlStream final : public TableStream {
public:
    explicit HtmlStream(QIODevice& device) : m_out(device) {}
    void begin(const TableSource& t) override
    {
        m_columns = t.columnCount();
        if (m_columns == 0)
            return;
        std::string& line = m_out.buffer();
        line += "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Kestrine CS</title></head><body>\r\n"
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n<tr>";
        for (int c = 0; c < m_columns; ++c) {
            const QByteArray title = t.title(c).toUtf8();
            m_cell.assign(title.constData(), std::size_t(title.size()));
            line += "<th>";
            AddHtml(line, m_cell);
            line += "</th>";
        }
        line += "</tr>\r\n";
        m_out.rowDone();
    }
    void rows(const TableSource& t, const ExportProgress& progress) override
    {
        if (m_columns == 0)
            return;
        std::string& line = m_out.buffer();
        const int rows = t.rowCount();
        for (int r = 0; r < rows; ++r) {
            ReportRow(progress, r, rows);
            line += "<tr>";
            for (int c = 0; c < m_columns; ++c) {
                m_cell.clear();
                t.appendCellUtf8(r, c, m_cell);
                line += "<td>";
                AddHtml(line, m_cell);
                line += "</td>";
            }
            line += "</tr>\r\n";
            m_out.rowDone();
        }
    }
    void end() override
    {
        // The closing tags are written only when begin() wrote the opening ones.
        if (m_columns > 0)
            m_out.buffer() += "</table>\r\n</body></html>\r\n";
        m_out.finish();
    }

private:
    BufferedOut m_out;
    int m_columns = 0;
    std::string m_cell;
};

class RtfStream final : public TableStream {
public:
    explicit RtfStream(QIODevice& device) : m_device(device) {}
    void begin(const TableSource& t) override
    {
        m_columns = t.columnCount();
        if (m_columns == 0)
            return;
        write("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
              "{\\f1\\fnil\\fcharset134 SimSun;}}\\f0\\fs20\r\n");
        QByteArray row;
        RtfRow(row, t, -1, true);
        write(row);
    }
    void rows(const TableSource& t, const ExportProgress& progress) override
    {
        if (m_columns == 0)
            return;
        // One buffer serves every row, and each row goes to the device as soon as it is built, so
        // RTF keeps no more than a row in memory.
        QByteArray row;
        for (int r = 0; r < t.rowCount(); ++r) {
            ReportRow(progress, r, t.rowCount());
            row.clear();
            RtfRow(row, t, r, false);
            write(row);
        }
    }
    void end() override
    {
        // Nothing is buffered here, so end() only closes the document that begin() opened.
        if (m_columns > 0)
            write("\\pard\\par}\r\n");
    }

private:
    void write(const QByteArray& bytes)
    {
        if (m_device.write(bytes) != bytes.size())
            throw ExportWriteFailed();
    }
    QIODevice& m_device;
    int m_columns = 0;
};

// Writes nothing at all for a table without columns, so an empty selection leaves the output
// empty.
void WriteWhole(TableStream& stream, const TableSource& t, const ExportProgress& progress)
{
    if (t.columnCount() == 0)
        return;
    stream.begin(t);
    stream.rows(t, progress);
    stream.end();
}
}   // namespace

std::unique_ptr<TableStream> TableStream::Create(QIODevice& out, ExportFormat format, bool byteOrderMark)
{
    switch (format) {
    // The stream keeps a reference to `out`, which must outlive it. The CSV stream quotes every
    // title and cell and separates them with semicolons.
    case ExportFormat::Text: return std::make_unique<DelimitedStream<decltype(&AddPlain)>>(out, '\t', &AddPlain);
    case ExportFormat::Csv:
        return std::make_unique<DelimitedStream<decltype(&AddQuoted)>>(out, ';', &AddQuoted,
                                                                       byteOrderMark ? "\xEF\xBB\xBF" : nullptr);
    case ExportFormat::Html: return std::make_unique<HtmlStream>(out);
    case ExportFormat::Rtf: return std::make_unique<RtfStream>(out);
    case ExportFormat::Xls:
    case ExportFormat::Xlsx: break;
    }
    // Workbook formats reach this throw; they go through SaveTable instead.
    throw AppError(OwnText("Workbooks are written whole, not as their rows come.", "工作簿只能整体写入，不能边读边写。"));
}

void WriteText(QIODevice& out, const TableSource& t, const ExportProgress& progress)
{
    DelimitedStream stream(out, '\t', &AddPlain);
    WriteWhole(stream, t, progress);
}

void WriteCsv(QIODevice& out, const TableSource& t, bool byteOrderMark, const ExportProgress& progress)
{
    DelimitedStream stream(out, ';', &AddQuoted, byteOrderMark ? "\xEF\xBB\xBF" : nullptr);
    WriteWhole(stream, t, progress);
}

void WriteHtml(QIODevice& device, const TableSource& t, const ExportProgress& progress)
{
    HtmlStream stream(device);
    WriteWhole(stream, t, progress);
}

void WriteRtf(QIODevice& out, const TableSource& t, const ExportProgress& progress)
{
    RtfStream stream(out);
    WriteWhole(stream, t, progress);
}

ExportReport SaveTable(const QString& path, ExportFormat format, const TableSource& table, const ExportProgress& progress)
{
    // An XLSX with columns is written by WriteXlsx directly to the path, without the QSaveFile
    // below. An XLSX without columns falls through and commits an empty file.
    if (format == ExportFormat::Xlsx && table.columnCount() > 0)
        return WriteXlsx(path, table, progress);
    ExportReport report;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(CannotWriteText(path, file.errorString()));
    try {
        if (table.columnCount() > 0) {
            switch (format) {
            case ExportFormat::Text: WriteText(file, table, progress); break;
            case ExportFormat::Csv: WriteCsv(file, table, true, progress); break;
            case ExportFormat::Html: WriteHtml(file, table, progress); break;
            case ExportFormat::Rtf: WriteRtf(file, table, progress); break;
            case ExportFormat::Xls: {
                // The XLS workbook is built whole in memory and written in one call. Its report
                // carries the counts of cut cells.
                XlsResult xls = XlsWorkbook(table, progress);
                file.write(xls.bytes);
                report = xls;
                break;
            }
            case ExportFormat::Xlsx: break;   // an empty selection: an empty file
            }
        }
    } catch (const ExportCancelled&) {
        file.cancelWriting();   // the temporary file goes; the named one stays as it was
        // A fresh report with only the cancelled flag set, so counts from a partial XLS are not
        // returned.
        report = ExportReport();
        report.cancelled = true;
        return report;
    } catch (const ExportWriteFailed& e) {
        file.cancelWriting();
        // The temporary file is discarded first, then the short write is reported as an AppError
        // naming the path.
        throw AppError(CannotWriteText(path, e.message()));
    }
    // Reached only when writing completed; the named file is replaced only here.
    CommitAtomically(file, path);
    return report;
}

QString ExportReportText(const ExportReport& report)
{
    // An empty text when no cell was cut, which leaves the caller nothing to show.
    if (report.cutCells == 0)
        return {};
    QStringList where;
    for (const auto& [field, record] : report.firstCut)
        where << OwnText("field \"%1\", record %2", "字段“%1”，第 %2 条记录").arg(field).arg(record);
    return OwnText("The file was saved. %1 cells were longer than a workbook cell holds (32,767 characters) and were "
                   "cut to that length: %2%3.",
                   "文件已保存。有 %1 个单元格超过工作簿单元格的容量（32,767 个字符），已截断为该长度：%2%3。")
        .arg(report.cutCells)
        .arg(where.join(OwnText("; ", "；")), report.cutCells > report.firstCut.size() ? OwnText(", ...", "……") : QString());
}

QString TableText(const TableSource& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteText(buffer, table);
    // The stream wrote UTF-8, so the buffer is decoded as UTF-8 into the text.
    return QString::fromUtf8(buffer.data());
}

QByteArray TableCsv(const TableSource& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The clipboard CSV is written without the preamble that SaveTable always asks for.
    WriteCsv(buffer, table, false);
    return buffer.data();
}

QByteArray TableRtf(const TableSource& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Returns the raw RTF bytes, a whole document from header to closing brace.
    WriteRtf(buffer, table);
    return buffer.data();
}
