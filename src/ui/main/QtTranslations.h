#pragma once
// Qt's own texts (standard buttons, file and print dialogs, context menus of text fields) in the
// interface language: Qt's Chinese translation (qtbase_zh_CN.qm, Debian package
// qt6-translations-l10n) is installed for "Simplified Chinese" and removed for any other
// language. Widgets already shown are told through Qt's LanguageChange event.
#include <QString>

// False when the Chinese translation is wanted but not installed on this machine.
bool ApplyQtTranslations(const QString& languageName);
