#include "lang/GbkCodec.h"

#include <QList>
#include <cerrno>
#include <iconv.h>

namespace {
// Runs iconv over the input; on a byte sequence it cannot convert, emits `replacement`
// and skips one input unit (`skip` bytes).
QByteArray convert(const char* to, const char* from, const QByteArray& input,
                   const QByteArray& replacement, size_t skip)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, qsizetype(sizeof buffer - oLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append(replacement);
            const size_t n = std::min(skip, inLeft);
            in += n;
            inLeft -= n;
        }
    }
    iconv_close(cd);
    return out;
}
}

QString DecodeGbk(const QByteArray& bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, QByteArray("\xEF\xBF\xBD"), 1));
}

QByteArray EncodeGbk(const QString& text)
{
    // One UTF-32 unit per character keeps the skip on a character boundary.
    QByteArray utf32;
    const QList<uint> codes = text.toUcs4();
    utf32.resize(codes.size() * 4);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const uint c = codes[i];
        utf32[i * 4 + 0] = char(c & 0xff);
        utf32[i * 4 + 1] = char((c >> 8) & 0xff);
        utf32[i * 4 + 2] = char((c >> 16) & 0xff);
        utf32[i * 4 + 3] = char((c >> 24) & 0xff);
    }
    return convert("GBK", "UTF-32LE", utf32, QByteArray("?"), 4);
}
