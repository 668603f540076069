/*
 * Resolves the current language name and its table, caching both under one recursive mutex and
 * comparing file stamps on every call so that changed files are reread. CurrentLanguage prefers
 * the choice made by UseLocaleLanguage; otherwise it asks the installed reader again whenever the
 * option file's stamp changes. LanguageTableFor loads English.ini or Chinese.ini from the working
 * folder, and falls back to the built-in resource copy only in locale mode. GetLanguageText,
 * EnglishInterface and OwnText are built on these.
 */
#include "lang/LanguageText.h"

#include <QLocale>

#include "base/WorkFolder.h"

#include <QFile>
#include <atomic>
#include <QMutex>
#include <QMutexLocker>
#include <sys/stat.h>

namespace {
// Identifies one version of a file: a rewrite by rename changes the inode, an in-place
// rewrite the modification time or size.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // Resource paths get no stat data, so their stamps differ only in whether the resource exists.
    static FileStamp of(const QString& path)
    {
        FileStamp s;
        // The program's own copies (":/...") never change.
        if (path.startsWith(u':')) {
            s.exists = QFile::exists(path);
            return s;
        }
        struct stat st {};
        // A failed stat leaves every field zero and exists false, so a file that was deleted
        // compares unequal to the stamp it had.
        if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
            s.exists = true;
            s.device = st.st_dev;
            s.inode = st.st_ino;
            s.size = st.st_size;
            s.modified = st.st_mtim;
        }
        return s;
    }
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct CachedTable {
    QString path;
    FileStamp stamp;
    LanguageTablePtr table;
};

struct Cache {
    QString optionPath;
    FileStamp optionStamp;
    QString language;
    bool languageValid = false;
    CachedTable tables[2];   // English, Chinese
} g_cache;

// Stored and loaded atomically, so SetLanguageReader writes it without taking the cache lock.
std::atomic<QString (*)()> g_reader{nullptr};
QString g_localeLanguage;   // set by UseLocaleLanguage(), under g_cacheLock

// Texts are also looked up off the interface thread (a connection opened by a background load
// words its errors); the cache is shared.
QRecursiveMutex g_cacheLock;

// Reuses the slot's table only when both path and stamp match. Otherwise the slot is cleared
// first, so a missing or unreadable file leaves null and is tried again on the next call.
LanguageTablePtr cachedTable(int slot, const QString& path)
{
    CachedTable& c = g_cache.tables[slot];
    const FileStamp stamp = FileStamp::of(path);
    if (c.table && c.path == path && c.stamp == stamp)
        return c.table;
    c = CachedTable{};
    if (!stamp.exists)
        return nullptr;
    if (auto loaded = IniTable::loadFile(path)) {
        c.path = path;
        c.stamp = stamp;
        c.table = std::make_shared<const IniTable>(std::move(*loaded));
    }
    return c.table;
}
}

QString CurrentLanguage()
{
    const QMutexLocker lock(&g_cacheLock);
    if (!g_localeLanguage.isEmpty())
        return g_localeLanguage;
    const QString path = OptionFilePath();
    const FileStamp stamp = FileStamp::of(path);
    // The reader is called again only on first use, after InvalidateLanguageCache, or when the
    // option file's path or stamp has changed.
    if (!g_cache.languageValid || g_cache.optionPath != path || !(g_cache.optionStamp == stamp)) {
        const auto reader = g_reader.load();
        // With no reader installed, the language is Simplified Chinese.
        g_cache.language = reader ? reader() : QString::fromLatin1(kLanguageChinese);
        g_cache.optionPath = path;
        g_cache.optionStamp = stamp;
        g_cache.languageValid = true;
    }
    return g_cache.language;
}

LanguageTablePtr LanguageTableFor(const QString& languageName)
{
    const QMutexLocker lock(&g_cacheLock);
    const bool english = languageName == QLatin1String(kLanguageEnglish);
    if (!english && languageName != QLatin1String(kLanguageChinese))
        return nullptr;
    const int slot = english ? 0 : 1;
    const QString file = english ? QStringLiteral("English.ini") : QStringLiteral("Chinese.ini");
    // The working folder's file wins. When it is absent or unreadable, the resource copy is used
    // only in locale mode; otherwise the result is null.
    if (!WorkFolderPrefix().isEmpty())
        if (LanguageTablePtr table = cachedTable(slot, WorkFolderPrefix() + file))
            return table;
    // The program's own copy, where the language follows the locale.
    if (!g_localeLanguage.isEmpty())
        return cachedTable(slot, english ? QStringLiteral(":/INITYPE/ENGLISH") : QStringLiteral(":/INITYPE/CHINESE"));
    return nullptr;
}

LanguageTablePtr CurrentLanguageTable()
{
    // With neither a working folder nor locale mode there is nowhere to load a table from, so
    // callers get their fallback texts.
    if (WorkFolderPrefix().isEmpty() && g_localeLanguage.isEmpty())
        return nullptr;
    return LanguageTableFor(CurrentLanguage());
}

void UseLocaleLanguage()
{
    const QMutexLocker lock(&g_cacheLock);
    g_localeLanguage = QString::fromLatin1(QLocale::system().language() == QLocale::Chinese ? kLanguageChinese
                                                                                           : kLanguageEnglish);
}

QString TableText(const IniTable& table, const QString& key)
{
    return table.value(QStringLiteral("option"), key);
}

QString GetLanguageText(const QString& key, const QString& fallback)
{
    const LanguageTablePtr table = CurrentLanguageTable();
    return table ? TableText(*table, key) : fallback;
}

bool EnglishInterface()
{
    {
        const QMutexLocker lock(&g_cacheLock);
        if (!g_localeLanguage.isEmpty())
            return g_localeLanguage == QLatin1String(kLanguageEnglish);
    }
    // Outside locale mode, a missing option path means Chinese without calling the reader.
    return !OptionFilePath().isEmpty() && CurrentLanguage() == QLatin1String(kLanguageEnglish);
}

QString OwnText(const char* english, const char* chinese)
{
    return QString::fromUtf8(EnglishInterface() ? english : chinese);
}

void SetLanguageReader(QString (*reader)())
{
    g_reader = reader;
}

void InvalidateLanguageCache()
{
    const QMutexLocker lock(&g_cacheLock);
    // Clears the language and both table slots, so the next lookup rereads the option file and the
    // tables.
    g_cache = Cache{};
}
