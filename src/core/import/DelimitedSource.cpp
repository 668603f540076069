/*
 * Opens a file as a DelimitedSource. The constructor settles the encoding, detected or given, and
 * refuses binary-looking files when the encoding was detected. It guesses a missing delimiter from
 * the file's head, fills the description, and hands the open file to a DelimitedReader that the
 * record overrides forward to. placeOf turns a line and a zero-based field into the place text
 * used in messages.
 */
#include "import/DelimitedSource.h"

#include "base/AppError.h"
#include "import/EncodingDetection.h"
#include "lang/LanguageText.h"

#include <QStringDecoder>

namespace {
// Text files hold no NUL bytes outside UTF-16 and UTF-32, which are read only with their
// byte-order mark: a file with them and no mark is binary.
bool LooksBinary(QByteArrayView head, const DetectedEncoding& encoding)
{
    return encoding.byteOrderMark == 0 && head.contains('\0');
}
}   // namespace

DelimitedSource::DelimitedSource(const QString& path, const SourceOptions& options) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw AppError(OwnText("The file \"%1\" cannot be read: %2", "无法读取文件“%1”：%2").arg(path, m_file.errorString()));
    const QByteArray head = m_file.peek(1 << 16);
    DetectedEncoding encoding = DetectEncoding(head);
    if (!options.encoding.isEmpty())
        encoding = {options.encoding, encoding.name == options.encoding ? encoding.byteOrderMark : 0, QStringLiteral("user")};
    // The binary test runs only when the encoding was detected; an encoding chosen by the user is
    // read as asked.
    if (options.encoding.isEmpty() && LooksBinary(head, encoding))
        throw AppError(OwnText("The file \"%1\" is not text (it holds binary bytes); choose a workbook type or another file.",
                               "文件“%1”不是文本（含有二进制字节）；请选择工作簿类型或其他文件。")
                           .arg(path));
    DelimitedFormat format = options.format;
    if (format.delimiter.isNull()) {
        QStringDecoder decoder(encoding.name.toLatin1().constData());
        const QString text = decoder.isValid() ? decoder.decode(head.mid(encoding.byteOrderMark)) : QString();
        format.delimiter = GuessDelimiter(text, format.quote);
    }
    m_description.type = ImportFileType::Delimited;
    m_description.encoding = encoding.name;
    m_description.encodingHow = encoding.how;
    m_description.delimiter = format.delimiter;
    m_reader = std::make_unique<DelimitedReader>(m_file, encoding.name, format, encoding.byteOrderMark);
}

QString DelimitedSource::placeOf(qint64 line, int field) const
{
    if (field < 0)
        return OwnText("Line %1", "第 %1 行").arg(line);
    // Fields are counted from 1 in the text, so field 0 reads as field 1.
    return OwnText("Line %1, field %2", "第 %1 行第 %2 个字段").arg(line).arg(field + 1);
}
