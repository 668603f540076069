#pragma once
// Reads delimited text (CSV, tab-separated, ...) record by record as it streams from a device,
// decoding it from the file's encoding. Quoted fields may hold the delimiter, line breaks and
// doubled quotes; with backslash escapes, \" \\ \n \r \t \0 inside or outside quotes stand for
// their characters (an unquoted field that is exactly \N is kept as the text \N, a NULL mark).
// Lines that are entirely empty are skipped. Memory does not grow with the file. Bytes that are
// not text in the encoding stop the reading with an error naming their line and byte.
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <vector>

struct DelimitedFormat {
    QChar delimiter = u',';
    QChar quote = u'"';
    bool backslashEscapes = false;
};

struct DelimitedField {
    QString text;
    bool quoted = false;   // written in quotes ("" is an empty text, an unquoted empty field is none)
    bool absent = false;   // a workbook cell with nothing in it: always NULL
};

struct DelimitedRecord {
    std::vector<DelimitedField> fields;
    qint64 line = 0;   // the file line the record starts on (a workbook's row number), from 1
};

class DelimitedReader {
public:
    // `encoding` is a name QStringDecoder knows; `skipBytes` leading bytes (a byte-order mark)
    // are passed over. The device must be open for reading.
    DelimitedReader(QIODevice& device, const QString& encoding, DelimitedFormat format, int skipBytes = 0);

    // The next record; false at the end of the file or on an error (error() says which).
    bool next(DelimitedRecord& record);
    // Why reading stopped short; empty at a clean end.
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] qint64 bytesRead() const { return m_bytes; }

private:
    bool fill();   // decodes the next chunk into m_text; false at the end
    // Appends the character just read and those after it in the chunk until `stop` says no.
    template <typename Stop>
    void appendRun(QString& text, Stop stop);
    QIODevice& m_device;
    QString m_encoding;
    QStringDecoder m_decoder;
    DelimitedFormat m_format;
    QString m_text;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_bytes = 0;
    int m_skip = 0;
    bool m_atEnd = false;
    QString m_error;
};

// The delimiter the first lines of a text most likely use: of comma, semicolon, tab and pipe,
// the one found outside quotes on every line the same number of times (the most such), else
// the most frequent; comma when none occurs.
[[nodiscard]] QChar GuessDelimiter(const QString& firstLines, QChar quote = u'"');
