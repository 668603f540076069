#pragma once
// The plain settings of the configuration document and its creation.
#include "lang/LanguageText.h"

#include <QString>

// A setting stored in the Name attribute of a one-step element, with its default.
struct NameSetting {
    const char* element;
    const char* fallback;
};
inline constexpr NameSetting kLanguageSetting{"Languages", "Simplified Chinese"};
inline constexpr NameSetting kWindowStyleSetting{"WindowStyle", "Office"};


// The root's version attribute; "0" when the document has no root or the root no version.
[[nodiscard]] QString GetConfigVersion();

[[nodiscard]] QString GetLanguage();
void SetLanguage(const QString& name);
[[nodiscard]] QString GetWindowStyle();
void SetWindowStyle(const QString& name);

[[nodiscard]] QString ReadNameSetting(const NameSetting& setting);
// Changes the attribute in place; writes nothing when the element does not exist.
void WriteNameSetting(const NameSetting& setting, const QString& value);

// Recreate: delete an existing file first. Then, when no file exists, write the skeleton
// (all twelve database types empty, no templates, no version attribute).
void EnsureConfigFile(bool recreate);

// The twelve database types, in document order.
[[nodiscard]] const QStringList& DatabaseTypeNames();
