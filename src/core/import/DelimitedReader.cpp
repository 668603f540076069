/*
 * Streams delimited records from a QIODevice. fill reads chunks, drops the text already consumed,
 * and decodes the new bytes onto m_text. next walks m_text from m_pos as a small state machine,
 * inside or outside quotes, and calls fill through its peek helper whenever it runs dry. appendRun
 * copies runs of ordinary characters in one append. m_line counts the line breaks consumed, so
 * each record carries the line it began on. Once an error string is set, every later next returns
 * false. GuessDelimiter stands apart and works on decoded text only.
 */
#include "import/DelimitedReader.h"

#include "lang/LanguageText.h"

#include <QHash>
#include <QStringList>

namespace {
// Each refill reads at most this many bytes, which bounds m_text to about one chunk plus a record
// still being read.
constexpr qint64 kReadChunk = 1 << 16;

// Maps the letter after a backslash to the character it stands for; any other character, a quote
// or a backslash among them, stands for itself.
QChar Unescaped(QChar c)
{
    switch (c.unicode()) {
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'0': return QChar(0);
    default: return c;
    }
}
}   // namespace

DelimitedReader::DelimitedReader(QIODevice& device, const QString& encoding, DelimitedFormat format, int skipBytes)
    : m_device(device), m_encoding(encoding), m_decoder(encoding.toLatin1().constData()), m_format(format), m_skip(skipBytes)
{
    // An unknown encoding is recorded at once, so the first next returns false and error() names
    // the encoding.
    if (!m_decoder.isValid())
        m_error = OwnText("The encoding \"%1\" is not known.", "不支持编码“%1”。").arg(encoding);
}

bool DelimitedReader::fill()
{
    // Once at the end or failed, no more bytes are read from the device.
    if (m_atEnd || !m_error.isEmpty())
        return false;
    QByteArray bytes = m_device.read(kReadChunk);
    if (bytes.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    // m_bytes counts every byte read, mark included, so bytesRead and the error's byte offset are
    // offsets in the file.
    m_bytes += bytes.size();
    // Whatever part of the mark this chunk does not cover is cut from the next one.
    if (m_skip > 0) {
        const int cut = int(std::min<qsizetype>(m_skip, bytes.size()));
        bytes.remove(0, cut);
        m_skip -= cut;
    }
    // What is left unread moves to the front; a sequence cut at the chunk's end waits in the decoder.
    m_text.remove(0, m_pos);
    m_pos = 0;
    const QString decoded = m_decoder.decode(bytes);
    if (m_decoder.hasError()) {
        // Bytes that are no text in the file's encoding: the import stops there, never storing
        // a replacement character in their place.
        const qsizetype bad = std::max<qsizetype>(0, decoded.indexOf(QChar::ReplacementCharacter));
        // The line is the lines already consumed, plus the breaks still unread in m_text, plus
        // those decoded before the bad spot; bad is 0 when no replacement character shows.
        const qint64 line = m_line + m_text.count(u'\n') + QStringView(decoded).left(bad).count(u'\n');
        QStringEncoder encoder(m_encoding.toLatin1().constData());
        // The good part of this chunk is encoded again to count its bytes: 65,536 bytes read
        // before a chunk whose first 10 decoded characters are single-byte gives 65,546, shown as
        // byte 65,547.
        const qint64 offset = m_bytes - bytes.size() + (encoder.isValid() ? QByteArray(encoder.encode(QStringView(decoded).left(bad))).size() : 0);
        m_error = OwnText("Line %1 (byte %2 of the file): bytes that are not %3 text; choose the file's encoding, or mend "
                          "the file.",
                          "第 %1 行（文件第 %2 字节）：不是 %3 文本的字节；请选择文件的编码，或修正文件。")
                      .arg(line)
                      .arg(offset + 1)
                      .arg(m_encoding);
        return false;
    }
    m_text += decoded;
    return true;
}

template <typename Stop>
void DelimitedReader::appendRun(QString& text, Stop stop)
{
    // The character just read and the ordinary ones after it in the decoded chunk, in one append.
    const QChar* data = m_text.constData();
    // from is m_pos - 1 because next has already stepped past the character. The run ends at the
    // first stop character or at the end of the decoded text, and a run cut there goes on after
    // the next refill.
    const qsizetype from = m_pos - 1;
    qsizetype to = m_pos;
    while (to < m_text.size() && !stop(data[to]))
        ++to;
    text.append(data + from, to - from);
    m_pos = to;
}

bool DelimitedReader::next(DelimitedRecord& record)
{
    record.fields.clear();
    if (!m_error.isEmpty())
        return false;
    const QChar delimiter = m_format.delimiter;
    const QChar quote = m_format.quote;
    const bool escapes = m_format.backslashEscapes;
    DelimitedField field;
    bool inQuotes = false;
    bool fieldStarted = false;   // anything of the current record seen
    // startLine moves past empty lines, so a record's line is the one its first character is on.
    qint64 startLine = m_line;
    // Reads the next character, refilling as needed; false at the end of the file.
    auto peek = [&](QChar& c) {
        // A refill can add no text, for example a chunk that is only the mark or only part of a
        // sequence held in the decoder, so refilling repeats until there is text or none is left.
        while (m_pos >= m_text.size())
            if (!fill())
                return false;
        c = m_text.at(m_pos);
        return true;
    };
    auto endField = [&] {
        record.fields.push_back(std::move(field));
        field = DelimitedField();
    };
    QChar c;
    for (;;) {
        // At the end of the file a record without a closing line break still counts, while a quote
        // still open is an error naming the record's first line.
        if (!peek(c)) {
            if (!m_error.isEmpty())
                return false;
            if (inQuotes) {
                m_error = OwnText("Line %1: a quoted field is not closed before the end of the file.",
                                  "第 %1 行：引号中的字段直到文件结束都没有闭合。")
                              .arg(startLine);
                return false;
            }
            if (!fieldStarted)
                return false;
            endField();
            record.line = startLine;
            return true;
        }
        ++m_pos;
        if (inQuotes) {
            // Inside quotes a backslash takes the next character through Unescaped, counting an
            // escaped line break as a line; a backslash as the file's last character stays as it
            // is.
            if (escapes && c == u'\\') {
                QChar n;
                if (peek(n)) {
                    ++m_pos;
                    if (n == u'\n')
                        ++m_line;
                    field.text += Unescaped(n);
                } else {
                    field.text += c;
                }
            } else if (c == quote) {
                QChar n;
                // A doubled quote inside quotes is one quote; anything else ends the quoted part,
                // and characters after it up to the delimiter are appended to the same field.
                if (peek(n) && n == quote) {
                    ++m_pos;
                    field.text += quote;
                } else {
                    inQuotes = false;
                }
            } else if (c == u'\n') {
                ++m_line;
                field.text += c;
            } else {
                appendRun(field.text, [&](QChar d) { return d == quote || d == u'\n' || (escapes && d == u'\\'); });
            }
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            // CR LF, a lone CR and a lone LF each end a record and count one line.
            if (c == u'\r') {
                QChar n;
                if (peek(n) && n == u'\n')
                    ++m_pos;
            }
            ++m_line;
            if (!fieldStarted) {   // an empty line
                startLine = m_line;
                continue;
            }
            endField();
            record.line = startLine;
            return true;
        }
        // Any character other than a line break starts the record, so a line holding only a
        // delimiter gives two empty fields.
        fieldStarted = true;
        if (c == delimiter) {
            endField();
        } else if (c == quote && field.text.isEmpty() && !field.quoted) {
            field.quoted = true;
            inQuotes = true;
        } else if (escapes && c == u'\\') {
            QChar n;
            // A backslash before a line break or at the end of the file is kept as a backslash,
            // and the break still ends the record.
            if (peek(n) && n != u'\r' && n != u'\n') {
                ++m_pos;
                // Only \N at a field's start is kept as it is; later in a field Unescaped turns \N
                // into a plain N.
                if (n == u'N' && field.text.isEmpty())
                    field.text += QStringLiteral("\\N");
                else
                    field.text += Unescaped(n);
            } else {
                field.text += c;
            }
        } else {
            appendRun(field.text, [&](QChar d) {
                return d == delimiter || d == u'\n' || d == u'\r' || (escapes && d == u'\\');
            });
        }
    }
}

// Counts each candidate per line outside quotes, a quote toggling that state. For lines a;b,c and
// d;e;f, the semicolon counts 1 then 2 and the comma 1 then 0, so neither is steady; the largest
// total wins, the semicolon with 3.
QChar GuessDelimiter(const QString& firstLines, QChar quote)
{
    const QChar candidates[] = {u',', u';', u'\t', u'|'};
    QList<QHash<QChar, int>> perLine;
    QHash<QChar, int> line;
    bool inQuotes = false;
    for (const QChar c : firstLines) {
        if (c == quote) {
            inQuotes = !inQuotes;
        } else if (!inQuotes && (c == u'\n' || c == u'\r')) {
            // A CR closes a line that has counts and the LF after it adds an empty map; lines with
            // no candidate add empty maps too, and the scoring passes over them.
            if (!line.isEmpty() || c == u'\n')
                perLine << line;
            line.clear();
        } else if (!inQuotes) {
            for (const QChar d : candidates)
                if (c == d)
                    ++line[d];
        }
    }
    // A last line without a break still counts.
    if (!line.isEmpty())
        perLine << line;
    QChar best = u',';
    int bestSteady = 0;
    int bestTotal = 0;
    for (const QChar d : candidates) {
        int total = 0;
        // With no lines, steady starts false for every candidate and every total is 0, so the
        // comma stays.
        bool steady = !perLine.isEmpty();
        int first = -1;
        for (const auto& counts : perLine) {
            const int n = counts.value(d);
            total += n;
            if (counts.isEmpty())
                continue;   // an empty line says nothing
            if (first < 0)
                first = n;
            steady = steady && n == first && n > 0;
        }
        const int steadyCount = steady ? first : 0;
        // Candidates are tried as comma, semicolon, tab, pipe, and a tie keeps the earlier one.
        if (steadyCount > bestSteady || (bestSteady == 0 && steadyCount == 0 && total > bestTotal)) {
            best = d;
            bestSteady = steadyCount;
            bestTotal = total;
        }
    }
    return best;
}
