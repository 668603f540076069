/*
 * Decides a text encoding from a file's first bytes, in a fixed order: a byte-order mark, then a
 * strict UTF-8 check, then libuchardet, then Latin-1. IsValidUtf8 accepts a sequence cut off at
 * the buffer's end, since the head is only a slice of the file. Names from libuchardet are mapped
 * to names QStringDecoder is asked for and kept only when it accepts them.
 */
#include "import/EncodingDetection.h"

#include <QStringDecoder>
#include <uchardet/uchardet.h>

namespace {
// The name QStringDecoder is asked for, for what libuchardet reports; Chinese encodings become
// GB18030, which contains GB2312 and GBK.
QString DecoderName(const QString& detected)
{
    const QString upper = detected.toUpper();
    if (upper == u"GB2312" || upper == u"GBK" || upper == u"GB18030" || upper == u"HZ-GB-2312")
        return QStringLiteral("GB18030");
    // Plain ASCII is a subset of UTF-8 and is read as UTF-8.
    if (upper == u"ASCII")
        return QStringLiteral("UTF-8");
    return upper;
}
}   // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned value = 0;
        // Lead bytes C0, C1 and those above F4 are refused outright; min then catches overlong
        // forms, e.g. E0 80 80 decodes to 0, below 0x800.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            min = 0x80;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            min = 0x800;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            min = 0x10000;
            value = c & 0x07;
        } else {
            return false;
        }
        // When a sequence would run past the end, such as E2 82 as the last two bytes, the bytes
        // present need only be continuation bytes and the buffer is accepted.
        if (i + more >= n) {
            // Cut off at the end: what is there must still be continuation bytes.
            for (qsizetype k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80)
                    return false;
            return true;
        }
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        // Values beyond U+10FFFF and UTF-16 surrogate values are not valid in UTF-8.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

DetectedEncoding DetectEncoding(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("UTF-8"), 3, QStringLiteral("BOM")};
    if (head.startsWith("\xFF\xFE"))
        return {QStringLiteral("UTF-16LE"), 2, QStringLiteral("BOM")};
    if (head.startsWith("\xFE\xFF"))
        return {QStringLiteral("UTF-16BE"), 2, QStringLiteral("BOM")};
    if (IsValidUtf8(head))
        return {QStringLiteral("UTF-8"), 0, QStringLiteral("UTF-8")};
    uchardet_t detector = uchardet_new();
    QString found;
    // The whole head goes to the detector in one call; on a nonzero result no charset is read and
    // detection falls through to Latin-1.
    if (uchardet_handle_data(detector, head.data(), size_t(head.size())) == 0) {
        uchardet_data_end(detector);
        found = QString::fromLatin1(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    if (!found.isEmpty()) {
        const QString name = DecoderName(found);
        if (QStringDecoder(name.toLatin1().constData()).isValid())
            return {name, 0, QStringLiteral("uchardet")};
    }
    // Latin-1 maps every byte to a character, so this last choice always decodes.
    return {QStringLiteral("ISO-8859-1"), 0, QStringLiteral("default")};
}
