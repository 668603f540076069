#pragma once
// The four window styles and their stored names.
#include <QString>
#include <QStringList>

// "Flat", "Xp", "Office", "Standard".
[[nodiscard]] const QStringList& WindowStyleNames();

// The stored name a style command stores for a value read from the configuration: the value
// itself when it is exactly one of the four names, otherwise "Office".
[[nodiscard]] QString WindowStyleCommandName(const QString& storedName);
