/*
 * Copies an xlsx archive to a new one, rewriting the values of plain number cells in each
 * worksheet as the shortest text that reads back as the exact double. Parts named
 * xl/worksheets/sheetN.xml are inflated in 64 KiB chunks and streamed through SheetRewriter.
 * SheetRewriter cuts the XML into cell elements, passes each to RewriteCell, and the result is
 * deflated again. Every other part is copied raw, with its compressed bytes and CRC unchanged. The
 * ExactNumberOf callback decides each value, asked with the sheet (N - 1), the row and the column.
 */
#include "export/XlsxExactNumbers.h"

#include "base/AppError.h"
#include "config/ConfigDocument.h"

#include <QFile>
#include <QRegularExpression>
#include <charconv>
#include <cstring>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <string_view>

namespace {
constexpr std::size_t kInflateChunk = 1 << 16;

// Cell reference "AB12" -> column 27 (0-based), row 12.
bool ParseReference(std::string_view ref, int& row, int& column)
{
    std::size_t i = 0;
    int col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z')
        col = col * 26 + (ref[i++] - 'A' + 1);
    if (i == 0 || i == ref.size())
        return false;
    int r = 0;
    const auto [end, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    if (ec != std::errc() || end != ref.data() + ref.size())
        return false;
    row = r;
    column = col - 1;
    return true;
}

// One cell element, "<c ...>...</c>": its number text replaced by the exact one when it is a
// plain number cell (no type, no style: dates and texts stay as they are).
void RewriteCell(std::string_view cell, int sheet, const ExactNumberOf& exact, std::string& out)
{
    // The cell is copied byte for byte when it has a t or s attribute, lacks a <v> value, or lacks
    // a parseable r reference; otherwise only the text between <v> and </v> changes.
    const std::size_t headerEnd = cell.find('>');
    const std::string_view header = cell.substr(0, headerEnd);
    const std::size_t valueStart = cell.find("<v>"), valueEnd = cell.find("</v>");
    const std::size_t refAt = header.find(" r=\"");
    if (header.find(" t=\"") != std::string_view::npos || header.find(" s=\"") != std::string_view::npos
        || valueStart == std::string_view::npos || valueEnd == std::string_view::npos || valueEnd < valueStart
        || refAt == std::string_view::npos) {
        out.append(cell);
        return;
    }
    const std::size_t refEnd = header.find('"', refAt + 4);
    int row = 0, column = 0;
    if (refEnd == std::string_view::npos || !ParseReference(header.substr(refAt + 4, refEnd - refAt - 4), row, column)) {
        out.append(cell);
        return;
    }
    // A nullopt from the callback also leaves the cell as written.
    const std::optional<double> value = exact(sheet, row, column);
    if (!value) {
        out.append(cell);
        return;
    }
    out.append(cell.substr(0, valueStart + 3));
    out.append(ShortestNumberText(*value));
    out.append(cell.substr(valueEnd));
}

// Streams a worksheet's XML through RewriteCell.
class SheetRewriter {
public:
    SheetRewriter(int sheet, const ExactNumberOf& exact) : m_sheet(sheet), m_exact(exact) {}

    // Appends what is ready to `out`; keeps an unfinished cell for the next piece.
    void feed(std::string_view piece, std::string& out)
    {
        // Appends the piece to the carried text and writes every complete element: text up to each
        // "<c ", self-closing cells unchanged, and full cells through RewriteCell. It stops at a
        // cell whose ">" or "</c>" has not yet arrived and keeps that cell. With no further "<c ",
        // the last two bytes are held back, since they could begin a "<c " split across pieces.
        m_carry.append(piece);
        std::string_view buf(m_carry);
        std::size_t pos = 0;
        for (;;) {
            const std::size_t at = buf.find("<c ", pos);
            if (at == std::string_view::npos) {
                const std::size_t keep = std::min<std::size_t>(2, buf.size() - pos);
                out.append(buf.substr(pos, buf.size() - pos - keep));
                pos = buf.size() - keep;
                break;
            }
            out.append(buf.substr(pos, at - pos));
            const std::size_t close = buf.find('>', at);
            if (close == std::string_view::npos) {
                pos = at;
                break;
            }
            // A self-closing cell has no value to rewrite.
            if (buf[close - 1] == '/') {
                out.append(buf.substr(at, close + 1 - at));
                pos = close + 1;
                continue;
            }
            const std::size_t end = buf.find("</c>", close);
            if (end == std::string_view::npos) {
                pos = at;
                break;
            }
            RewriteCell(buf.substr(at, end + 4 - at), m_sheet, m_exact, out);
            pos = end + 4;
        }
        // Only the unconsumed tail stays; every exit from the loop sets pos.
        m_carry.erase(0, pos);
    }

    // Called once after the last piece: whatever is carried is written as it stands, complete or
    // not.
    void finish(std::string& out)
    {
        out.append(m_carry);
        m_carry.clear();
    }

private:
    int m_sheet;
    // Held by reference, so the callback must outlive the rewriter.
    const ExactNumberOf& m_exact;
    std::string m_carry;
};

// Closes whichever archive is still open when RewriteExactNumbers leaves, including by a throw.
struct Archives {
    unzFile in = nullptr;
    zipFile out = nullptr;
    ~Archives()
    {
        if (in)
            unzClose(in);
        if (out)
            zipClose(out, nullptr);
    }
};
}   // namespace

// Counts the significant digits of the shortest round-trip text, skipping sign, point, exponent
// and leading zeros: "0.00123" counts 3, and "1001" counts 4. Returns false if to_chars fails.
bool NeedsMoreThan16Digits(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return false;
    int digits = 0;
    bool leading = true;
    for (const char* p = buffer; p < end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9')
            continue;
        if (leading && *p == '0')
            continue;
        leading = false;
        ++digits;
    }
    return digits > 16;
}

// The shortest round-trip text with the exponent letter in capitals, so "1e+20" becomes "1E+20";
// the result is an empty string if to_chars fails.
std::string ShortestNumberText(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

void RewriteExactNumbers(const QString& from, const QString& to, const QString& target, const ExactNumberOf& exact)
{
    // Every failure throws AppError naming the target, and Archives then closes whatever is open.
    const auto fail = [&](const char* what) {
        throw AppError(CannotWriteText(target, QStringLiteral("the workbook's numbers could not be made exact (%1)")
                                                   .arg(QLatin1String(what))));
    };
    Archives a;
    a.in = unzOpen64(QFile::encodeName(from).constData());
    a.out = zipOpen64(QFile::encodeName(to).constData(), APPEND_STATUS_CREATE);
    if (!a.in || !a.out)
        fail("open");
    static const QRegularExpression sheetName(QStringLiteral("^xl/worksheets/sheet(\\d+)\\.xml$"));
    std::vector<char> buffer(kInflateChunk);
    std::string rewritten;
    for (int rc = unzGoToFirstFile(a.in); rc == UNZ_OK; rc = unzGoToNextFile(a.in)) {
        unz_file_info64 info{};
        char name[512];
        if (unzGetCurrentFileInfo64(a.in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail("read");
        // Each entry keeps its timestamp and file attributes in the copy.
        zip_fileinfo zi{};
        zi.tmz_date.tm_sec = info.tmu_date.tm_sec;
        zi.tmz_date.tm_min = info.tmu_date.tm_min;
        zi.tmz_date.tm_hour = info.tmu_date.tm_hour;
        zi.tmz_date.tm_mday = info.tmu_date.tm_mday;
        zi.tmz_date.tm_mon = info.tmu_date.tm_mon;
        zi.tmz_date.tm_year = info.tmu_date.tm_year;
        zi.dosDate = info.dosDate;
        zi.internal_fa = info.internal_fa;
        zi.external_fa = info.external_fa;
        const QRegularExpressionMatch sheet = sheetName.match(QString::fromUtf8(name));
        // Entries of 0xF0000000 bytes or more uncompressed are written with ZIP64 headers.
        const int zip64 = info.uncompressed_size >= 0xF0000000u ? 1 : 0;
        if (sheet.hasMatch()) {
            if (unzOpenCurrentFile(a.in) != UNZ_OK
                || zipOpenNewFileInZip64(a.out, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, zip64)
                       != ZIP_OK)
                fail("sheet");
            // sheetN.xml is sheet N - 1 for the callback, so sheet1.xml asks about sheet 0.
            SheetRewriter rewriter(sheet.captured(1).toInt() - 1, exact);
            for (;;) {
                // Reads until 0, the end of the entry; that last round calls finish, so the
                // carried tail is written before the entry is closed.
                const int n = unzReadCurrentFile(a.in, buffer.data(), unsigned(buffer.size()));
                if (n < 0)
                    fail("read");
                rewritten.clear();
                if (n == 0)
                    rewriter.finish(rewritten);
                else
                    rewriter.feed(std::string_view(buffer.data(), std::size_t(n)), rewritten);
                if (!rewritten.empty()
                    && zipWriteInFileInZip(a.out, rewritten.data(), unsigned(rewritten.size())) != ZIP_OK)
                    fail("write");
                if (n == 0)
                    break;
            }
            if (unzCloseCurrentFile(a.in) != UNZ_OK || zipCloseFileInZip(a.out) != ZIP_OK)
                fail("sheet");
            continue;
        }
        // Everything else as it is: the compressed bytes copied over.
        int method = 0, level = 0;
        // Opened raw (last argument 1): the compressed bytes pass through without inflating, under
        // the original method and level. The closing call must therefore supply the uncompressed
        // size and CRC from the entry info.
        if (unzOpenCurrentFile2(a.in, &method, &level, 1) != UNZ_OK
            || zipOpenNewFileInZip2_64(a.out, name, &zi, nullptr, 0, nullptr, 0, nullptr, method, level, 1, zip64)
                   != ZIP_OK)
            fail("part");
        for (;;) {
            const int n = unzReadCurrentFile(a.in, buffer.data(), unsigned(buffer.size()));
            if (n < 0)
                fail("read");
            if (n == 0)
                break;
            if (zipWriteInFileInZip(a.out, buffer.data(), unsigned(n)) != ZIP_OK)
                fail("write");
        }
        if (unzCloseCurrentFile(a.in) != UNZ_OK || zipCloseFileInZipRaw64(a.out, info.uncompressed_size, info.crc) != ZIP_OK)
            fail("part");
    }
    // The result of closing the output archive is checked here, and out is cleared so Archives
    // does not close it a second time.
    const int closed = zipClose(a.out, nullptr);
    a.out = nullptr;
    if (closed != ZIP_OK)
        fail("write");
}
