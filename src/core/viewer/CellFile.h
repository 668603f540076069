#pragma once
// A cell's value to and from a file, byte for byte.
#include <QByteArray>
#include <QString>

// The file's bytes; throws AppError when it cannot be read or is larger than `maxBytes`.
[[nodiscard]] QByteArray ReadCellFile(const QString& path, qint64 maxBytes);
// Writes the bytes whole or not at all; throws AppError when it cannot.
void WriteCellFile(const QString& path, const QByteArray& bytes);
