/*
 * Sorts a cell's bytes into a kind for a viewer and prepares what it shows: indented JSON or XML,
 * an image format name, or a hex dump. InspectCell tries the kinds in a fixed order, and the first
 * test that matches ends the search: empty, image signature, invalid UTF-8, JSON, XML, then plain
 * text. The helpers in the anonymous namespace serve only InspectCell.
 */
#include "viewer/CellContent.h"

#include "lang/LanguageText.h"

#include <QJsonDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
// The first character that is not white space.
QChar FirstCharacter(const QByteArray& bytes)
{
    // Only the first 4096 bytes are looked at, and a value that is blank that far gives a null
    // QChar, which matches no kind. A non-ASCII first byte becomes its Latin-1 character, so it
    // never passes for "{" or "<".
    for (const char c : bytes.left(4096)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return QChar(uchar(c));
    }
    return QChar();
}

QString LineAndColumn(const QByteArray& text, qsizetype offset)
{
    const QByteArray before = text.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
    return OwnText("line %1, column %2", "第 %1 行第 %2 列").arg(line).arg(column);
}

// The XML indented; empty when it is not well-formed.
QString IndentedXml(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isWhitespace())
            continue;
        // (a declaration only where the value has one)
        if (reader.isStartDocument() && reader.documentVersion().isEmpty())
            continue;
        if (reader.tokenType() == QXmlStreamReader::Characters && reader.text().trimmed().isEmpty())
            continue;
        // Copying each remaining token lets the writer's auto-formatting add the two-space
        // indentation. Blank text between elements was skipped above, so it does not reach the
        // output.
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QString() : out;
}
}   // namespace

bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned int code = 0, least = 0;
        if ((c & 0xe0) == 0xc0) {
            // For C3 A9, code starts at 3 and becomes 0xE9 after one continuation byte, which is
            // above 0x80. C0 80 decodes to 0 and is refused as overlong.
            more = 1, code = c & 0x1f, least = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            more = 2, code = c & 0x0f, least = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead byte and all its continuation bytes must lie within the buffer: with more == 2,
        // at least three bytes must remain.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (code < least || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return false;
        p += more + 1;
    }
    return true;
}

QString ImageSignature(const QByteArray& b)
{
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (b.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpeg");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return QStringLiteral("gif");
    // A "BM" prefix counts only with more than 14 bytes, so a short value starting with "BM" is
    // not a bitmap.
    if (b.startsWith("BM") && b.size() > 14)
        return QStringLiteral("bmp");
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    const QByteArray head = b.left(1024).trimmed();
    if ((head.startsWith("<svg") || head.startsWith("<?xml")) && head.contains("<svg"))
        return QStringLiteral("svg");
    return QString();
}

CellContent InspectCell(const QByteArray& value, bool bytesField)
{
    CellContent content;
    if (value.isEmpty())
        return content;
    const QString image = ImageSignature(value);
    // In a field that is not of bytes, only SVG counts as an image; other signatures there fall
    // through to the UTF-8 test.
    if (!image.isEmpty() && (bytesField || image == u"svg")) {
        content.kind = CellContentKind::Image;
        content.imageFormat = image;
        return content;
    }
    // Only the first kLargeValue bytes are checked, so a larger value that is valid UTF-8 that far
    // is taken as text.
    if (!IsValidUtf8(value.left(kLargeValue))) {
        content.kind = CellContentKind::Bytes;
        return content;
    }
    const QChar first = FirstCharacter(value);
    // Values over kLargeValue are never parsed. A value within the limit that starts with "{" or
    // "[" returns here as Json or InvalidJson, never as plain text.
    if ((first == u'{' || first == u'[') && value.size() <= kLargeValue) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(value, &error);
        if (error.error == QJsonParseError::NoError) {
            content.kind = CellContentKind::Json;
            content.formatted = QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed();
        } else {
            content.kind = CellContentKind::InvalidJson;
            // The parser's offset counts bytes; decoding the prefix turns it into a character
            // position.
            content.errorOffset = int(QString::fromUtf8(value.left(error.offset)).size());
            content.error = OwnText("Not valid JSON: %1 at %2", "不是有效的 JSON：%2 处%1")
                                .arg(error.errorString(), LineAndColumn(value, error.offset));
        }
        return content;
    }
    if (first == u'<' && value.size() <= kLargeValue) {
        const QString xml = IndentedXml(value);
        // Text starting with "<" that is not well-formed XML falls through to Text.
        if (!xml.isEmpty()) {
            content.kind = CellContentKind::Xml;
            content.formatted = xml.trimmed();
            return content;
        }
    }
    content.kind = CellContentKind::Text;
    return content;
}

QString HexDump(const QByteArray& bytes, qsizetype offset, qsizetype length)
{
    const qsizetype end = length < 0 ? bytes.size() : std::min(bytes.size(), offset + length);
    QString out;
    out.reserve(int((end - offset) / 16 + 1) * 78);
    static const char digits[] = "0123456789abcdef";
    for (qsizetype line = offset; line < end; line += 16) {
        // Each line begins with its offset as eight hex digits, so offset 16 gives "00000010  ".
        // An extra space follows the eighth byte, and a short last line is padded with three
        // spaces per missing byte so the text column lines up.
        out += QStringLiteral("%1  ").arg(quint64(line), 8, 16, QLatin1Char('0'));
        QString text;
        for (qsizetype i = line; i < line + 16; ++i) {
            if (i < end) {
                const uchar c = uchar(bytes[i]);
                out += QLatin1Char(digits[c >> 4]);
                out += QLatin1Char(digits[c & 15]);
                out += u' ';
                text += c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'.');
            } else {
                out += QStringLiteral("   ");
            }
            if (i == line + 7)
                out += u' ';
        }
        out += u' ' + (u'|' + text + u'|') + u'\n';
    }
    return out;
}
