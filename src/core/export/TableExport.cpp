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
    return {};
}

QString WithExportExtension(const QString& fileName, ExportFormat format)
{
    const QString ext = ExportExtension(format);
    if (fileName.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + ext;
}

namespace {
// Rows of cells joined by `separator`, rows by CR LF, none after the last.
template <class Cell>
void WriteDelimited(QIODevice& out, const TableSource& t, char separator, Cell cell)
{
    if (t.columnCount() == 0)
        return;
    QByteArray line;
    for (int c = 0; c < t.columnCount(); ++c) {
        if (c)
            line += separator;
        line += cell(t.title(c));
    }
    out.write(line);
    for (int r = 0; r < t.rowCount(); ++r) {
        line = "\r\n";
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c)
                line += separator;
            line += cell(t.cell(r, c));
        }
        out.write(line);
    }
}

QByteArray Quoted(const QString& text)
{
    return '"' + QString(text).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

QByteArray HtmlEscaped(const QString& text)
{
    QString s = text.toHtmlEscaped();
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>")).replace(u'\r', QStringLiteral("<br>"));
    return s.toUtf8();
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
    out += "\\trowd\\trgaph108";
    for (int c = 0; c < t.columnCount(); ++c)
        out += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(2000 * (c + 1));
    out += "\r\n\\pard\\intbl ";
    for (int c = 0; c < t.columnCount(); ++c) {
        const QByteArray text = RtfEscaped(row < 0 ? t.title(c) : t.cell(row, c));
        out += bold ? "{\\b " + text + "}" : "{" + text + "}";
        out += "\\cell ";
    }
    out += "\\row\r\n";
}
}   // namespace

void WriteText(QIODevice& out, const TableSource& t)
{
    WriteDelimited(out, t, '\t', [](const QString& s) { return s.toUtf8(); });
}

void WriteCsv(QIODevice& out, const TableSource& t, bool byteOrderMark)
{
    if (t.columnCount() == 0)
        return;
    if (byteOrderMark)
        out.write("\xEF\xBB\xBF");
    WriteDelimited(out, t, ';', Quoted);
}

void WriteHtml(QIODevice& out, const TableSource& t)
{
    if (t.columnCount() == 0)
        return;
    out.write("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Kestrine CS</title></head><body>\r\n"
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n<tr>");
    for (int c = 0; c < t.columnCount(); ++c)
        out.write("<th>" + HtmlEscaped(t.title(c)) + "</th>");
    out.write("</tr>\r\n");
    QByteArray line;
    for (int r = 0; r < t.rowCount(); ++r) {
        line = "<tr>";
        for (int c = 0; c < t.columnCount(); ++c)
            line += "<td>" + HtmlEscaped(t.cell(r, c)) + "</td>";
        line += "</tr>\r\n";
        out.write(line);
    }
    out.write("</table>\r\n</body></html>\r\n");
}

void WriteRtf(QIODevice& out, const TableSource& t)
{
    if (t.columnCount() == 0)
        return;
    out.write("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
              "{\\f1\\fnil\\fcharset134 SimSun;}}\\f0\\fs20\r\n");
    QByteArray row;
    RtfRow(row, t, -1, true);
    out.write(row);
    for (int r = 0; r < t.rowCount(); ++r) {
        row.clear();
        RtfRow(row, t, r, false);
        out.write(row);
    }
    out.write("\\pard\\par}\r\n");
}

ExportReport SaveTable(const QString& path, ExportFormat format, const TableSource& table)
{
    if (format == ExportFormat::Xlsx && table.columnCount() > 0)
        return WriteXlsx(path, table);
    ExportReport report;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(CannotWriteText(path, file.errorString()));
    if (table.columnCount() > 0) {
        switch (format) {
        case ExportFormat::Text: WriteText(file, table); break;
        case ExportFormat::Csv: WriteCsv(file, table); break;
        case ExportFormat::Html: WriteHtml(file, table); break;
        case ExportFormat::Rtf: WriteRtf(file, table); break;
        case ExportFormat::Xls: {
            XlsResult xls = XlsWorkbook(table);
            file.write(xls.bytes);
            report = xls;
            break;
        }
        case ExportFormat::Xlsx: break;   // an empty selection: an empty file
        }
    }
    CommitAtomically(file, path);
    return report;
}

QString ExportReportText(const ExportReport& report)
{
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
    return QString::fromUtf8(buffer.data());
}

QByteArray TableCsv(const TableSource& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteDelimited(buffer, table, ';', Quoted);
    return buffer.data();
}

QByteArray TableRtf(const TableSource& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteRtf(buffer, table);
    return buffer.data();
}
