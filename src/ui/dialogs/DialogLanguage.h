#pragma once
// How a dialog takes the current language: with a table, each keyed text becomes the table's
// entry (empty when missing); without one, the designed texts stay.
#include "lang/LanguageText.h"

#include <functional>

// Calls `apply` with a lookup into the current table; does nothing when there is no table.
inline void ApplyDialogLanguage(const std::function<void(const std::function<QString(const char*)>&)>& apply)
{
    const LanguageTablePtr table = CurrentLanguageTable();
    if (!table)
        return;
    apply([&](const char* key) { return TableText(*table, QString::fromLatin1(key)); });
}
