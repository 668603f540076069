// Reading a file to import: its encoding, its delimiter, its records (quotes, escapes, line
// breaks split across the reader's chunks) and the types their values fit. The first byte
// chooses the reader's options; the rest is the file.
#include "FuzzSupport.h"
#include "import/DelimitedReader.h"
#include "import/EncodingDetection.h"
#include "import/TypeGuess.h"

#include <QBuffer>
#include <QStringDecoder>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const QByteArray bytes = FuzzBytes(data + 1, size - 1);
    const DetectedEncoding encoding = DetectEncoding(bytes);
    QStringDecoder decoder(encoding.name.toLatin1().constData());
    const QString whole = decoder.decode(bytes.mid(encoding.byteOrderMark));
    DelimitedFormat format;
    format.delimiter = (options & 1) ? GuessDelimiter(whole) : QChar(u",;\t|"[options >> 1 & 3]);
    format.backslashEscapes = options & 8;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    DelimitedReader reader(buffer, encoding.name, format, encoding.byteOrderMark);
    DelimitedRecord record;
    qsizetype characters = 0;
    qint64 lastLine = 0;
    std::vector<ColumnTypeGuesser> guessers;
    GuessOptions guess;
    guess.decimalComma = options & 16;
    guess.dateFormat = (options & 32) ? QStringLiteral("dd.MM.yyyy") : QString();
    while (reader.next(record)) {
        // Records come in file order, and hold no more characters than the file decodes to.
        if (record.line < lastLine || record.line < 1)
            __builtin_trap();
        lastLine = record.line;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            characters += record.fields[i].text.size();
            if (guessers.size() <= i)
                guessers.emplace_back(guess);
            guessers[i].add(record.fields[i].text, record.fields[i].quoted);
        }
        if (characters > whole.size())
            __builtin_trap();
    }
    for (const ColumnTypeGuesser& g : guessers)
        (void)g.guess();
    return 0;
}
