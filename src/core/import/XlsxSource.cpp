/*
 * Reads one .xlsx worksheet through minizip. The constructor reads the workbook, its
 * relationships, the shared strings and the styles whole. It then finds the chosen sheet's XML
 * member and leaves it open. feed() pushes that member into m_xml in chunks. next() pulls XML
 * tokens until one row with values is complete, turning each cell through cellField(). cellField()
 * uses the shared-string list, the per-style date kinds from StyleOfFormat(), and SerialDateText()
 * for numeric dates. Every readWhole() call must come before the sheet is opened, because locating
 * a member moves minizip's single current file.
 */
#include "import/XlsxSource.h"

#include "base/AppError.h"
#include "lang/LanguageText.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTime>
#include <cmath>
#include <minizip/unzip.h>

namespace {
// Bytes read from the sheet per feed() call.
constexpr int kChunk = 1 << 16;
// Parts larger than this make readWhole() throw rather than allocate.
constexpr qint64 kLargestWholePart = qint64(1) << 30;   // a workbook part read whole (shared strings, styles)
// Bounds both ColumnOf() and the cells next() keeps; cells at or beyond it are dropped.
constexpr int kMaxColumns = 16384;

unzFile Zip(void* zip)
{
    return static_cast<unzFile>(zip);
}

// "C7" is column 2; -1 when the reference has no letters.
int ColumnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        // Letters count in base 26 with no zero: "AA" gives 1 × 26 + 1 = 27, index 26. Digits end
        // the loop, and the early -1 keeps long letter runs from overflowing.
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        if (column > kMaxColumns)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// The value of an attribute by its local name, whatever its prefix.
QString Attribute(const QXmlStreamAttributes& attributes, QLatin1StringView name)
{
    // Matching the local name lets "id" find an attribute written as "r:id".
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name)
            return a.value().toString();
    return {};
}

QString Attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return Attribute(xml.attributes(), name);
}

}   // namespace

XlsxSource::CellStyle StyleOfFormat(int builtInId, const QString& code)
{
    using S = XlsxSource::CellStyle;
    // These built-in format ids map straight to a kind. Custom formats arrive with id -1, so only
    // their code is scanned.
    if ((builtInId >= 14 && builtInId <= 17) || (builtInId >= 27 && builtInId <= 31) || builtInId == 36
        || (builtInId >= 50 && builtInId <= 58))
        return S::Date;
    if ((builtInId >= 18 && builtInId <= 21) || (builtInId >= 32 && builtInId <= 35) || (builtInId >= 45 && builtInId <= 47))
        return S::Time;
    if (builtInId == 22)
        return S::DateTime;
    bool date = false, time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        // Quoted literal text is skipped, so letters inside quotes never count.
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // [h], [mm] and [ss] are elapsed times; [Red] and [$-409] are not.
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                time = time || inside.count(inside[0]) == inside.size();
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    return date && time ? S::DateTime : date ? S::Date : time ? S::Time : S::Plain;
}

QString SerialDateText(double serial, XlsxSource::CellStyle style, bool date1904)
{
    // An empty result tells cellField() to keep the raw number instead.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)   // past 9999-12-31
        return {};
    qint64 days = qint64(std::floor(serial));
    // The fraction becomes milliseconds; a fraction that rounds up to a full day is carried, so a
    // serial just below 1 becomes day 1 at 00:00:00.
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    QDate date;
    // In the 1904 system day 0 is its first day. In the 1900 system, days before 60 count from the
    // day before serial 1. Day 60 is the date that system counts but the calendar lacks. Later
    // days count from one day earlier so that gap is skipped.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)   // 1 is 1900-01-01
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)   // the 1900-02-29 the 1900 system counts but the calendar has not
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 30).addDays(days);
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms));
    // Milliseconds are shown only when present: 0.75 gives 18:00:00.
    const QString time = t.toString(ms % 1000 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    const QString day = date.toString(Qt::ISODate);
    switch (style) {
    // Date style shows a time only when the fraction is not zero. Time style drops the day when
    // the whole part is 0, or 1 under the 1904 system. Plain gives no text.
    case XlsxSource::CellStyle::Date: return ms == 0 ? day : day + u' ' + time;
    case XlsxSource::CellStyle::Time: return days == 0 || (days == 1 && date1904) ? time : day + u' ' + time;
    case XlsxSource::CellStyle::DateTime: return day + u' ' + time;
    case XlsxSource::CellStyle::Plain: break;
    }
    return {};
}

XlsxSource::XlsxSource(const QString& path, const SourceOptions& options)
{
    if (!QFile::exists(path))
        throw AppError(OwnText("The file \"%1\" cannot be read: it does not exist.", "无法读取文件“%1”：文件不存在。").arg(path));
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip)
        throw AppError(OwnText("The file \"%1\" is not an .xlsx workbook: it cannot be opened as a zip archive (it may be "
                               "damaged or cut short).",
                               "文件“%1”不是 .xlsx 工作簿：无法作为 zip 压缩包打开（可能已损坏或不完整）。")
                           .arg(path));
    // Anything thrown below, from this constructor or from readWhole(), lands in the catch that
    // closes the archive, since the destructor will not run.
    try {
        const QByteArray workbook = readWhole(QStringLiteral("xl/workbook.xml"));
        if (workbook.isEmpty())
            throw AppError(OwnText("The file \"%1\" is a zip archive but not an .xlsx workbook (it has no xl/workbook.xml).",
                                   "文件“%1”是 zip 压缩包，但不是 .xlsx 工作簿（缺少 xl/workbook.xml）。")
                               .arg(path));
        QStringList relationIds;
        {
            QXmlStreamReader xml(workbook);
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                // Names and relation ids are appended in the same order, so the chosen index picks
                // the matching relation id.
                if (xml.name() == u"sheet") {
                    m_description.sheets << Attribute(xml, QLatin1StringView("name"));
                    relationIds << Attribute(xml, QLatin1StringView("id"));
                } else if (xml.name() == u"workbookPr") {
                    const QString v = Attribute(xml, QLatin1StringView("date1904"));
                    m_date1904 = v == u"1" || v == u"true";
                }
            }
        }
        const qsizetype chosen = ChooseSheet(m_description.sheets, options.sheet, path);
        m_description.type = ImportFileType::Xlsx;
        m_description.sheet = m_description.sheets[chosen];

        QString sheetPath;
        {
            QXmlStreamReader xml(readWhole(QStringLiteral("xl/_rels/workbook.xml.rels")));
            // The relationship whose Id matches the chosen sheet's id gives the sheet's Target
            // path.
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                    && Attribute(xml, QLatin1StringView("Id")) == relationIds[chosen])
                    sheetPath = Attribute(xml, QLatin1StringView("Target"));
        }
        // Without a matching relationship, the sheet's member name is built from its 1-based
        // position.
        if (sheetPath.isEmpty())
            sheetPath = QStringLiteral("worksheets/sheet%1.xml").arg(chosen + 1);
        // A Target is relative to xl/ unless it starts with '/', which makes it relative to the
        // archive root.
        sheetPath = sheetPath.startsWith(u'/') ? sheetPath.mid(1) : QStringLiteral("xl/") + sheetPath;

        // Each si item's text is the concatenation of all its t runs, so rich text comes out as
        // one string. Phonetic rPh runs are skipped. The list position equals the shared-string
        // index that cells refer to.
        if (const QByteArray strings = readWhole(QStringLiteral("xl/sharedStrings.xml")); !strings.isEmpty()) {
            QXmlStreamReader xml(strings);
            QString text;
            bool inText = false, inPhonetic = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == u"si")
                        text.clear();
                    else if (xml.name() == u"rPh")
                        inPhonetic = true;
                    else if (xml.name() == u"t")
                        inText = !inPhonetic;
                } else if (token == QXmlStreamReader::Characters && inText) {
                    text += xml.text();
                } else if (token == QXmlStreamReader::EndElement) {
                    if (xml.name() == u"si")
                        m_sharedStrings.push_back(text);
                    else if (xml.name() == u"rPh")
                        inPhonetic = false;
                    else if (xml.name() == u"t")
                        inText = false;
                }
            }
            if (xml.hasError())
                throw AppError(OwnText("The workbook's texts cannot be read: %1", "无法读取工作簿中的文本：%1").arg(xml.errorString()));
        }
        // Custom format codes come from numFmt. Only xf entries inside cellXfs are appended, so
        // m_styles[i] matches a cell's s="i". A custom code for an id overrides the built-in
        // meaning by passing -1.
        if (const QByteArray styles = readWhole(QStringLiteral("xl/styles.xml")); !styles.isEmpty()) {
            QXmlStreamReader xml(styles);
            QHash<int, QString> codes;
            bool inCellFormats = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == u"numFmt")
                        codes.insert(Attribute(xml, QLatin1StringView("numFmtId")).toInt(),
                                     Attribute(xml, QLatin1StringView("formatCode")));
                    else if (xml.name() == u"cellXfs")
                        inCellFormats = true;
                    else if (xml.name() == u"xf" && inCellFormats) {
                        const int id = Attribute(xml, QLatin1StringView("numFmtId")).toInt();
                        m_styles.push_back(StyleOfFormat(codes.contains(id) ? -1 : id, codes.value(id)));
                    }
                } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                    inCellFormats = false;
                }
            }
        }

        // The sheet is located only after every whole part has been read, because locating moves
        // minizip's current file; it stays open for feed().
        if (unzLocateFile(Zip(m_zip), sheetPath.toUtf8().constData(), 2) != UNZ_OK)
            throw AppError(OwnText("The workbook's sheet \"%1\" is missing from the file.", "文件中缺少工作簿的工作表“%1”。")
                               .arg(m_description.sheet));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(Zip(m_zip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(Zip(m_zip)) != UNZ_OK)
            throw AppError(OwnText("The workbook's sheet \"%1\" cannot be read: the file is damaged.",
                                   "无法读取工作簿的工作表“%1”：文件已损坏。")
                               .arg(m_description.sheet));
        // total() is the sheet's uncompressed size, and done() counts the uncompressed bytes fed,
        // so progress is measured in bytes.
        m_total = qint64(info.uncompressed_size);
        m_sheetOpen = true;
    } catch (...) {
        // Closing also releases any member still open.
        unzClose(Zip(m_zip));
        m_zip = nullptr;
        throw;
    }
}

XlsxSource::~XlsxSource()
{
    // The open sheet member is closed before the archive that holds it.
    if (m_sheetOpen)
        unzCloseCurrentFile(Zip(m_zip));
    if (m_zip)
        unzClose(Zip(m_zip));
}

QByteArray XlsxSource::readWhole(const QString& member)
{
    // A missing member gives an empty array, as does an empty member; callers treat both as
    // absent.
    if (unzLocateFile(Zip(m_zip), member.toUtf8().constData(), 2) != UNZ_OK)
        return {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(Zip(m_zip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || qint64(info.uncompressed_size) > kLargestWholePart || unzOpenCurrentFile(Zip(m_zip)) != UNZ_OK)
        throw AppError(OwnText("The workbook's part %1 cannot be read: the file is damaged or too large.",
                               "无法读取工作簿的部分 %1：文件已损坏或过大。")
                           .arg(member));
    QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
    // The whole member must come back in one read and close without error; otherwise this throws.
    const int n = bytes.isEmpty() ? 0 : unzReadCurrentFile(Zip(m_zip), bytes.data(), unsigned(bytes.size()));
    const int closed = unzCloseCurrentFile(Zip(m_zip));
    if (n != bytes.size() || closed != UNZ_OK)
        throw AppError(OwnText("The workbook's part %1 cannot be read: the file is damaged.", "无法读取工作簿的部分 %1：文件已损坏。")
                           .arg(member));
    return bytes;
}

bool XlsxSource::feed()
{
    if (!m_sheetOpen)
        return false;
    // A positive count appends that many bytes to m_xml and returns true. Zero means the member is
    // exhausted: it is closed, which is when minizip checks the checksum, and false is returned.
    // Callers tell the end from a failure by m_error.
    QByteArray chunk(kChunk, Qt::Uninitialized);
    const int n = unzReadCurrentFile(Zip(m_zip), chunk.data(), unsigned(chunk.size()));
    if (n < 0)
        return fail(OwnText("The sheet cannot be read further: the file is damaged.", "无法继续读取工作表：文件已损坏。"));
    if (n == 0) {
        m_sheetOpen = false;
        if (unzCloseCurrentFile(Zip(m_zip)) != UNZ_OK)
            return fail(OwnText("The sheet's data is damaged (its checksum does not match).", "工作表的数据已损坏（校验和不符）。"));
        return false;
    }
    chunk.truncate(n);
    m_done += n;
    m_xml.addData(chunk);
    return true;
}

bool XlsxSource::fail(const QString& why)
{
    // Only the first error is kept. Returning false lets callers write return fail(...).
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

QString XlsxSource::placeOf(qint64 line, int field) const
{
    return WorkbookPlace(m_description.sheet, line, field);
}

bool XlsxSource::next(DelimitedRecord& record)
{
    record.fields.clear();
    // After an error or the end of the sheet, every call returns false at once.
    if (!m_error.isEmpty() || m_sheetEnded)
        return false;
    // This state lives only for one call. Each call returns at the end of a row, so between calls
    // only m_xml's position carries over.
    qint64 row = 0;
    int nextColumn = 0;
    int column = -1;
    int style = 0;
    QString type;
    QString value;
    bool hasValue = false, inValue = false, inInline = false, inPhonetic = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::Invalid:
            // A premature end means the parser needs more bytes; after feed() adds them,
            // QXmlStreamReader resumes where it stopped.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (feed())
                    continue;
                if (!m_error.isEmpty())
                    return false;
                // The member ran out with no error from feed() while the XML was still open.
                return fail(OwnText("The sheet ends short: the file is cut off.", "工作表提前结束：文件不完整。"));
            }
            return fail(OwnText("The sheet cannot be read: %1", "无法读取工作表：%1").arg(m_xml.errorString()));
        case QXmlStreamReader::EndDocument:
            m_sheetEnded = true;
            return false;
        case QXmlStreamReader::StartElement: {
            const QStringView name = m_xml.name();
            if (name == u"row") {
                bool ok = false;
                // Rows carry a 1-based r. Without it the row follows record.line, which holds the
                // previous row only when the caller passes the same record again.
                row = m_xml.attributes().value(QLatin1StringView("r")).toLongLong(&ok);
                if (!ok)
                    row = record.line + 1;
                nextColumn = 0;
                record.fields.clear();
            } else if (name == u"c") {
                // Cells carry r, t and s without a prefix; the attributes are looked at once.
                const QXmlStreamAttributes attributes = m_xml.attributes();
                const QStringView reference = attributes.value(QLatin1StringView("r"));
                // A cell without a reference takes the column after the previous cell; a malformed
                // one gives -1 and is dropped.
                column = reference.isEmpty() ? nextColumn : ColumnOf(reference);
                type = attributes.value(QLatin1StringView("t")).toString();
                style = attributes.value(QLatin1StringView("s")).toInt();
                value.clear();
                hasValue = false;
            } else if (name == u"v") {
                // A v element holds a cell's value. For inline strings, only t inside is (and
                // outside rPh) counts.
                inValue = hasValue = true;
            } else if (name == u"is") {
                inInline = true;
            } else if (name == u"rPh") {
                inPhonetic = true;
            } else if (name == u"t" && inInline && !inPhonetic) {
                inValue = hasValue = true;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inValue)
                value += m_xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = m_xml.name();
            if (name == u"v" || name == u"t") {
                inValue = false;
            } else if (name == u"is") {
                inInline = false;
            } else if (name == u"rPh") {
                inPhonetic = false;
            } else if (name == u"c") {
                // Cells without a value, such as styled empty cells, add nothing. Skipped columns
                // become absent fields: a cell in C after one in A resizes the fields to 2,
                // leaving index 1 absent.
                if (hasValue && column >= 0 && column < kMaxColumns) {
                    if (record.fields.size() < std::size_t(column))
                        record.fields.resize(std::size_t(column), DelimitedField{QString(), false, true});
                    if (record.fields.size() == std::size_t(column))
                        record.fields.push_back(cellField(type, style, value));
                    else
                        record.fields[std::size_t(column)] = cellField(type, style, value);
                }
                // The next unreferenced cell follows this one even when this one was dropped.
                nextColumn = column + 1;
                column = -1;
            } else if (name == u"row") {
                record.line = row;
                // A row without values returns nothing; the loop goes on to the next row.
                if (!record.fields.empty())
                    return true;
            }
            break;
        }
        default:
            break;
        }
    }
}

DelimitedField XlsxSource::cellField(const QString& type, int style, const QString& value) const
{
    // Shared strings are looked up by index; a bad or out-of-range index gives an absent field.
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = value.toLongLong(&ok);
        if (ok && index >= 0 && std::size_t(index) < m_sharedStrings.size())
            return {m_sharedStrings[std::size_t(index)], true, false};
        return {QString(), false, true};
    }
    if (type == u"inlineStr" || type == u"str")
        return {value, true, false};
    // Booleans become "1" or "0"; any other text counts as false.
    if (type == u"b")
        return {value == u"1" || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                                               : QStringLiteral("0"),
                false, false};
    // ISO date-times become "date time" with no trailing Z, the same shape SerialDateText()
    // writes.
    if (type == u"d") {   // an ISO 8601 date and time
        QString text = value;
        text.replace(u'T', u' ');
        if (text.endsWith(u'Z'))
            text.chop(1);
        return {text, false, false};
    }
    // An empty value for any other type is absent rather than empty text.
    if (value.isEmpty())
        return {QString(), false, true};
    if (type.isEmpty() || type == u"n") {
        // An unknown style index counts as Plain, so its number is passed through.
        const CellStyle s = style >= 0 && std::size_t(style) < m_styles.size() ? m_styles[std::size_t(style)] : CellStyle::Plain;
        if (s != CellStyle::Plain) {
            bool ok = false;
            const double serial = value.toDouble(&ok);
            // A number under a date or time style becomes text, unless SerialDateText() returns
            // empty; then the raw number is kept.
            if (const QString text = ok ? SerialDateText(serial, s, m_date1904) : QString(); !text.isEmpty())
                return {text, false, false};
        }
    }
    return {value, false, false};   // a number as the workbook stores it, or an error such as #N/A
}
