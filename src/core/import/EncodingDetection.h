#pragma once
// Which encoding a text file is in, from its first bytes: a byte-order mark, else valid UTF-8,
// else what libuchardet makes of it, else Latin-1. The user can always choose another.
#include <QByteArrayView>
#include <QString>

struct DetectedEncoding {
    QString name;          // a name QStringDecoder knows: "UTF-8", "UTF-16LE", "GB18030", "ISO-8859-1", ...
    int byteOrderMark = 0; // bytes of the mark at the start, skipped when reading
    QString how;           // "BOM", "UTF-8", "uchardet" or "default": what decided it
};

// `head` is the start of the file (64 KiB is plenty); a sequence cut at its end does not count
// against UTF-8.
[[nodiscard]] DetectedEncoding DetectEncoding(QByteArrayView head);

// Whether the bytes are valid UTF-8, a sequence cut off at the very end allowed.
[[nodiscard]] bool IsValidUtf8(QByteArrayView bytes);
