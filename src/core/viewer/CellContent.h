#pragma once
// What a cell's value holds, told from its content: JSON (a text starting with "{" or "["),
// XML, an image (by its signature: PNG, JPEG, GIF, BMP, WebP, SVG), other bytes, or text; and
// the forms a viewer shows it in (JSON and XML indented, bytes as a hex dump).
#include <QByteArray>
#include <QString>

enum class CellContentKind { Empty, Json, InvalidJson, Xml, Image, Bytes, Text };

struct CellContent {
    CellContentKind kind = CellContentKind::Empty;
    QString imageFormat;   // "png", "jpeg", "gif", "bmp", "webp", "svg" for an image
    QString formatted;     // JSON and XML indented (for values up to kLargeValue)
    QString error;         // invalid JSON: the parser's words, with line and column
    int errorOffset = -1;  // invalid JSON: the character where it stops
};

// Values above this size are shown in parts and never formatted whole.
inline constexpr qsizetype kLargeValue = 16 * 1024 * 1024;

// `bytesField`: the value comes from a field of bytes (so text is told from bytes by content
// only when it is valid UTF-8).
[[nodiscard]] CellContent InspectCell(const QByteArray& value, bool bytesField);

// The image format of the bytes by their signature; empty when none is known.
[[nodiscard]] QString ImageSignature(const QByteArray& bytes);

// Lines of 16 bytes from `offset`: "00000010  48 65 6c 6c 6f 20 ...  |Hello ...|", at most `length`
// bytes.
[[nodiscard]] QString HexDump(const QByteArray& bytes, qsizetype offset = 0, qsizetype length = -1);

// Whether the bytes are valid UTF-8.
[[nodiscard]] bool IsValidUtf8(const QByteArray& bytes);
