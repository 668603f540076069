// A BIFF8 workbook (as many worksheets as the records need), in an OLE2 compound file written by libgsf:
// the record set that both common readers and Excel's documentation accept, strings in one
// shared string table (split into CONTINUE records by the BIFF rules), numbers as NUMBER
// records when their displayed text reads back as the same double.
#include "export/TableExport.h"

#include "base/AppError.h"
#include "dataset/CellText.h"
#include "lang/LanguageText.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <QtEndian>
#include <cstring>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-utils.h>
#include <vector>

namespace {

// The largest record body StringTable builds; anything beyond it goes on in CONTINUE records.
constexpr int kMaxRecord = 8224;
// Records per worksheet; with the title row, a sheet uses row indices 0 to 65,535, which fit the
// 16-bit row fields.
constexpr int kXlsRecordsPerSheet = 65535;
// Longest cell text kept, in UTF-16 units; longer texts are cut by cellText and counted in the
// report.
constexpr int kXlsMaxCellCharacters = 32767;
// The XF index every cell record points to: the last of the 16 XF records Globals writes, the only
// one not written as a style XF.
constexpr int kCellXf = 15;

// Little-endian byte builder: every wider value goes out low byte first through u8, so u16(0x1234)
// appends 0x34 then 0x12.
struct Bytes {
    QByteArray data;
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    // The double's bits copied unchanged, low 32 bits first, giving the little-endian order of the
    // 64-bit value.
    void f64(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
};

// Frames a record as a 16-bit id, a 16-bit body length, then the body; the length field only holds
// bodies under 65,536 bytes.
void Record(QByteArray& stream, int id, const QByteArray& body)
{
    Bytes header;
    header.u16(id);
    header.u16(int(body.size()));
    stream += header.data;
    stream += body;
}

// True when every UTF-16 unit is at most 0xFF, so the string can be stored one byte per unit
// (flags byte 0); an empty string counts as compressible.
bool Compressible(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// ShortXLUnicodeString (8-bit length) or XLUnicodeString (16-bit length).
QByteArray UnicodeString(const QString& s, bool shortLength)
{
    // The length counts UTF-16 units, not bytes; then comes a flags byte (0 for one byte per unit,
    // 1 for two), then the units.
    Bytes b;
    if (shortLength)
        b.u8(int(s.size()));
    else
        b.u16(int(s.size()));
    const bool compressed = Compressible(s);
    b.u8(compressed ? 0 : 1);
    for (const QChar c : s) {
        if (compressed)
            b.u8(c.unicode());
        else
            b.u16(c.unicode());
    }
    return b.data;
}

// The shared string table as SST + CONTINUE records, and EXTSST; `start` is where the SST
// record begins in the stream.
QByteArray StringTable(const std::vector<QString>& strings, quint32 total, qint64 start)
{
    // records[0] opens with the SST head: the total of label cells (every reference, repeats
    // included), then the count of distinct strings.
    std::vector<QByteArray> records(1);
    Bytes head;
    head.u32(total);
    head.u32(quint32(strings.size()));
    records[0] = head.data;
    qint64 recordStart = start;   // stream offset of the current record's header
    // Strings per EXTSST bucket: at least 8, and enough to keep to about 128 buckets. For 5,000
    // strings this is (5000 + 127) / 128 = 40, giving 125 buckets.
    const int perBucket = std::max(8, int((strings.size() + 127) / 128));
    Bytes ext;
    ext.u16(perBucket);
    // Moves recordStart past the finished record's 4-byte header and body before opening a
    // CONTINUE record, so later EXTSST offsets stay absolute.
    auto newRecord = [&] {
        recordStart += 4 + records.back().size();
        records.emplace_back();
    };
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        const bool compressed = Compressible(s);
        const int charSize = compressed ? 1 : 2;
        // A string's 3-byte header and at least its first character must share a record; otherwise
        // the string starts in a new CONTINUE record.
        if (records.back().size() + 3 + charSize > kMaxRecord)
            newRecord();
        // The first string of each bucket gets an EXTSST entry: its absolute stream offset, its
        // offset inside the current record counted from the record header, then a zero.
        if (i % std::size_t(perBucket) == 0) {
            ext.u32(quint32(recordStart + 4 + records.back().size()));
            ext.u16(int(4 + records.back().size()));
            ext.u16(0);
        }
        Bytes h;
        h.u16(int(s.size()));
        h.u8(compressed ? 0 : 1);
        records.back() += h.data;
        qsizetype done = 0;
        while (done < s.size()) {
            // How many characters fit in what is left of the record. The rest of the string goes
            // on in a new CONTINUE record, which begins with the flags byte again.
            const qsizetype room = (kMaxRecord - records.back().size()) / charSize;
            qsizetype n = std::min(room, s.size() - done);
            // Keep a surrogate pair together.
            if (n < s.size() - done && n > 0 && s[done + n - 1].isHighSurrogate())
                --n;
            Bytes chars;
            for (qsizetype k = 0; k < n; ++k) {
                if (compressed)
                    chars.u8(s[done + k].unicode());
                else
                    chars.u16(s[done + k].unicode());
            }
            records.back() += chars.data;
            done += n;
            if (done < s.size()) {
                newRecord();
                records.back().append(char(compressed ? 0 : 1));   // the repeated flags byte
            }
        }
    }
    // The first record is written as SST and every later one as CONTINUE, then the EXTSST bucket
    // table follows.
    QByteArray out;
    for (std::size_t r = 0; r < records.size(); ++r)
        Record(out, r == 0 ? 0x00FC : 0x003C, records[r]);
    Record(out, 0x00FF, ext.data);
    return out;
}

// Body of the opening record of the globals and of each worksheet: version 0x0600, the type passed
// in, then fixed values.
QByteArray Bof(int type)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(type);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(6);
    return b.data;
}

// Builds the globals in order: opening record, codepage, window, five fonts, sixteen XF records, a
// style record, one sheet entry per worksheet, the string table, then an empty record.
// boundSheetOffsets receives, per sheet, where the 32-bit placeholder for that sheet's stream
// offset lies.
QByteArray Globals(const std::vector<QString>& strings, quint32 totalLabels, int sheets,
                   std::vector<qsizetype>& boundSheetOffsets)
{
    QByteArray g;
    Record(g, 0x0809, Bof(0x0005));
    Bytes codepage;
    codepage.u16(1200);
    Record(g, 0x0042, codepage.data);
    Bytes window1;
    for (int v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 600})
        window1.u16(v);
    Record(g, 0x003D, window1.data);
    for (int i = 0; i < 5; ++i) {
        Bytes font;
        for (int v : {200, 0, 0x7FFF, 400, 0})
            font.u16(v);
        font.u8(0);
        font.u8(0);
        font.u8(0);
        font.u8(0);
        font.data += UnicodeString(QStringLiteral("Arial"), true);
        Record(g, 0x0031, font.data);
    }
    // XF records 0 to 14 are written as style XFs and 15 as a cell XF. kCellXf names that last
    // one, so changing the count moves it.
    for (int i = 0; i < 16; ++i) {
        Bytes xf;
        const bool style = i < 15;
        xf.u16(0);
        xf.u16(0);
        xf.u16(style ? 0xFFF5 : 0x0001);
        xf.u8(0x20);
        xf.u8(0);
        xf.u8(0);
        xf.u8(style && i > 0 ? 0xF4 : 0x00);
        xf.u32(0);
        xf.u32(0);
        xf.u16(0x20C0);
        Record(g, 0x00E0, xf.data);
    }
    Bytes styleRecord;
    styleRecord.u16(0x8000);
    styleRecord.u8(0);
    styleRecord.u8(0xFF);
    Record(g, 0x0293, styleRecord.data);
    for (int n = 1; n <= sheets; ++n) {
        // The +4 skips the record header, so the saved position is the body's first field, the
        // placeholder written next.
        boundSheetOffsets.push_back(g.size() + 4);
        Bytes sheet;
        sheet.u32(0);   // patched with the sheet's offset
        sheet.u8(0);
        sheet.u8(0);
        sheet.data += UnicodeString(QStringLiteral("Sheet%1").arg(n), true);
        Record(g, 0x0085, sheet.data);
    }
    // The globals begin the stream, so g.size() is the absolute offset of the SST record that the
    // EXTSST entries need.
    g += StringTable(strings, totalLabels, g.size());
    Record(g, 0x000A, {});
    return g;
}

}   // namespace

XlsResult XlsWorkbook(const TableSource& t, const ExportProgress& progress)
{
    const int records = t.rowCount();
    // Two passes over the records: each counts for half of the way.
    const auto reportPass = [&](int pass, int r) {
        // Each pass counts for half. With 10,000 records, record 4,096 reports 2,048 in the first
        // pass and (10,000 + 4,096) / 2 = 7,048 in the second. Progress is checked only every
        // kExportProgressStep records, and a false answer throws ExportCancelled.
        if (progress && r % kExportProgressStep == 0 && !progress((qint64(pass) * records + r) / 2, records))
            throw ExportCancelled();
    };
    const int columns = t.columnCount();
    if (columns > 256)
        throw AppError(OwnText("An Excel worksheet holds at most 256 columns; the selection has %1. Save it as text "
                               "or CSV instead.",
                               "Excel 工作表最多容纳 256 列，所选内容有 %1 列。请另存为文本或 CSV。")
                           .arg(columns));
    // Records past a sheet's 65,535 continue on further sheets, each with the titles again.
    const int sheets = std::max(1, (records + kXlsRecordsPerSheet - 1) / kXlsRecordsPerSheet);
    // Carries the count of cut cells and the first five cuts; its bytes are set only after the
    // compound file is built.
    XlsResult result;

    // One pass for the strings (the table sits before the sheets), one for the cells. Row r of
    // the workbook is the titles (r = -1) or record r.
    QHash<QString, quint32> index;
    // Strings keep first-seen order, and that position is the index a cell refers to; labels
    // counts every string cell, repeats included, for the SST total.
    std::vector<QString> strings;
    quint32 labels = 0;
    // Titles pass unchanged. A record text longer than 32,767 units is cut there, one unit shorter
    // when the cut would split a surrogate pair. Both passes use this, so the second pass finds
    // the same text in index.
    auto cellText = [&](int r, int c) {
        if (r < 0)
            return t.title(c);
        QString text = t.cell(r, c);
        if (text.size() > kXlsMaxCellCharacters) {
            qsizetype keep = kXlsMaxCellCharacters;
            if (text[keep - 1].isHighSurrogate())
                --keep;
            text.truncate(keep);
        }
        return text;
    };
    auto asNumber = [&](int r, int c, const QString& text, double& value) {
        if (r < 0 || !t.isNumeric(c) || text.isEmpty())
            return false;
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return false;
        // A number only when the double holds the shown value: plain decimal notation with at
        // most 15 significant digits ("99.50" is 99.5), or what the grid shows for doubles.
        if (QString::number(value, 'g', 15) == text || ApproximateNumberText(value, false) == text)
            return true;
        // Texts neither formatting reproduces still count as numbers when they are plain decimals
        // with at most 15 significant digits. "-007.250" loses the sign, the trailing zero, the
        // point and the leading zeros, leaving "725": three digits, so it counts.
        static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        if (!plain.match(text).hasMatch())
            return false;
        QString digits = text;
        digits.remove(u'-');
        if (digits.contains(u'.'))
            while (digits.endsWith(u'0'))
                digits.chop(1);
        digits.remove(u'.');
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        return digits.size() <= 15;
    };
    // Every call counts toward labels; only a text not seen before gets a new index.
    auto addString = [&](const QString& text) {
        ++labels;
        if (!index.contains(text)) {
            index.insert(text, quint32(strings.size()));
            strings.push_back(text);
        }
    };
    // Titles are counted once per sheet because every sheet repeats them; empty titles get no
    // cell.
    for (int sheet = 0; sheet < sheets; ++sheet)
        for (int c = 0; c < columns; ++c)
            if (!t.title(c).isEmpty())
                addString(t.title(c));
    // First pass: counts cuts on the full text, then adds each non-empty text that asNumber
    // rejects, with the same tests the second pass makes.
    for (int r = 0; r < records; ++r) {
        reportPass(0, r);
        for (int c = 0; c < columns; ++c) {
            const QString full = t.cell(r, c);
            if (full.size() > kXlsMaxCellCharacters) {
                ++result.cutCells;
                if (result.firstCut.size() < 5)
                    result.firstCut.append({t.title(c), r + 1});
            }
            const QString text = cellText(r, c);
            double v;
            if (text.isEmpty() || asNumber(r, c, text, v))
                continue;
            addString(text);
        }
    }

    std::vector<qsizetype> boundSheets;
    QByteArray stream = Globals(strings, labels, sheets, boundSheets);

    for (int sheet = 0; sheet < sheets; ++sheet) {
        // The sheet's opening record starts at the current end of the stream; that offset goes
        // into the sheet's placeholder in the globals before the sheet is appended.
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + boundSheets[std::size_t(sheet)]);
        const int first = sheet * kXlsRecordsPerSheet;
        // The last sheet takes the remainder: 70,000 records give sheets of 65,535 and 4,465. With
        // no records, count is 0 and one sheet holding only the titles is written.
        const int count = std::min(kXlsRecordsPerSheet, records - first);
        Record(stream, 0x0809, Bof(0x0010));
        Bytes wsbool;
        wsbool.u16(0x04C1);
        Record(stream, 0x0081, wsbool.data);
        Bytes dims;
        dims.u32(0);
        // Rows run from 0 to count, with the title row included, and columns from 0; each upper
        // value is one past the last.
        dims.u32(quint32(count + 1));
        dims.u16(0);
        dims.u16(columns);
        dims.u16(0);
        Record(stream, 0x0200, dims.data);
        // Row 0 of every sheet holds the titles (r = -1); sheet row n holds record first + n - 1.
        for (int row = 0; row <= count; ++row) {
            const int r = row == 0 ? -1 : first + row - 1;
            if (r >= 0)
                reportPass(1, r);
            Bytes rowRecord;
            rowRecord.u16(row);
            rowRecord.u16(0);
            rowRecord.u16(columns);
            rowRecord.u16(0x00FF);
            rowRecord.u16(0);
            rowRecord.u16(0);
            rowRecord.u32(0x000F0100);
            Record(stream, 0x0208, rowRecord.data);
            // Empty texts write no cell. Numbers go as NUMBER records holding the double asNumber
            // parsed; other texts refer to their index in the shared string table the first pass
            // filled.
            for (int c = 0; c < columns; ++c) {
                const QString text = cellText(r, c);
                if (text.isEmpty())
                    continue;
                Bytes cell;
                cell.u16(row);
                cell.u16(c);
                cell.u16(kCellXf);
                double v;
                if (asNumber(r, c, text, v)) {
                    cell.f64(v);
                    Record(stream, 0x0203, cell.data);
                } else {
                    cell.u32(index.value(text));
                    Record(stream, 0x00FD, cell.data);
                }
            }
        }
        // Only the first sheet is the selected, shown one.
        Bytes window2;
        for (int v : {sheet == 0 ? 0x06B6 : 0x00B6, 0, 0, 64, 0, 0, 0, 0, 0})
            window2.u16(v);
        Record(stream, 0x023E, window2.data);
        Record(stream, 0x000A, {});
    }

    // The compound file, built in memory.
    gsf_init();
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    // Each write and close result is folded into ok. The bytes are copied out of the memory sink
    // only when every step succeeded, and the sink is released before the error is thrown.
    bool ok = gsf_output_write(workbook, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    ok = gsf_output_close(workbook) && ok;
    g_object_unref(workbook);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QByteArray file;
    if (ok) {
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        file = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(gsf_output_size(sink)));
    }
    g_object_unref(sink);
    if (!ok)
        throw AppError(OwnText("The workbook could not be assembled.", "无法生成工作簿。"));
    result.bytes = file;
    return result;
}
