#pragma once
// Files the program carries inside itself: the default option.xml (XMLTYPE/OPTION) and the
// two language tables (INITYPE/ENGLISH, INITYPE/CHINESE), stored byte-exact.
#include <QByteArray>
#include <QString>
#include <optional>

// Bytes of the resource; type and name are matched without regard to letter case.
[[nodiscard]] std::optional<QByteArray> ReadResource(const QString& resType, const QString& resName);

// Writes the resource to `path`, creating or replacing the file. False when the resource is
// missing or the file cannot be written; it reports nothing.
bool ExtractResource(const QString& resType, const QString& resName, const QString& path);
