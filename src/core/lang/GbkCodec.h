#pragma once
// GBK (code page 936) to Unicode, through iconv. Bytes that are not valid GBK become U+FFFD.
#include <QByteArray>
#include <QString>

[[nodiscard]] QString DecodeGbk(const QByteArray& bytes);
// Unicode to GBK; characters GBK cannot hold become "?".
[[nodiscard]] QByteArray EncodeGbk(const QString& text);
