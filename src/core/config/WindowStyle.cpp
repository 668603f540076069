/*
 * Keeps the four style names in one static list and maps any stored name outside it, matched
 * case-sensitively, to "Office".
 */
#include "config/WindowStyle.h"

const QStringList& WindowStyleNames()
{
    static const QStringList names{"Flat", "Xp", "Office", "Standard"};
    return names;
}

QString WindowStyleCommandName(const QString& storedName)
{
    return WindowStyleNames().contains(storedName) ? storedName : QStringLiteral("Office");
}
