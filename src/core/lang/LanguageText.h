#pragma once
// Text lookup in the language table of the current language.
//
// The table is chosen by the language name: "English" uses English.ini and "Simplified Chinese"
// uses Chinese.ini, each only if the file exists in the working folder; any other name, or a
// missing file, means no table (there is no fallback from one file to the other).
//
// Tables and the language setting are cached, but every lookup checks that option.xml and the
// table file are the ones that were read, so a language change or a newly written table is
// seen by the very next lookup.
#include "lang/IniTable.h"

#include <QString>
#include <memory>

using LanguageTablePtr = std::shared_ptr<const IniTable>;

inline constexpr char kLanguageChinese[] = "Simplified Chinese";
inline constexpr char kLanguageEnglish[] = "English";

// Where the chosen language name is read from (the configuration installs its reader); until one
// is set, the language is Simplified Chinese.
void SetLanguageReader(QString (*reader)());

// The table for a language name, or null.
[[nodiscard]] LanguageTablePtr LanguageTableFor(const QString& languageName);
// The table for the chosen language, or null.
[[nodiscard]] LanguageTablePtr CurrentLanguageTable();

// The text of `key` in the current table; `fallback` only when there is no table.
// A key the table lacks gives the empty text.
[[nodiscard]] QString GetLanguageText(const QString& key, const QString& fallback);
// The same for a key and a fallback written in the source (the fallback in UTF-8).
[[nodiscard]] inline QString Lang(const char* key, const char* fallback)
{
    return GetLanguageText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The entry of the table's "option" section (empty when missing).
[[nodiscard]] QString TableText(const IniTable& table, const QString& key);

// The current language name, through the same cache as the lookups.
[[nodiscard]] QString CurrentLanguage();

// Our own texts that the tables do not carry: English when the language is "English",
// Chinese otherwise.
[[nodiscard]] QString OwnText(const char* english, const char* chinese);
// Whether OwnText gives English.
[[nodiscard]] bool EnglishInterface();

// The command line: the language of the user's locale (Chinese for a Chinese locale, English
// otherwise) whatever the working folder chose, its texts from the working folder's table or,
// without one, the program's own copy.
void UseLocaleLanguage();

// Drops the cache; called after this program writes option.xml or a table.
void InvalidateLanguageCache();
