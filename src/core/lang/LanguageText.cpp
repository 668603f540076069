#include "lang/LanguageText.h"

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

    static FileStamp of(const QString& path)
    {
        FileStamp s;
        struct stat st {};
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

std::atomic<QString (*)()> g_reader{nullptr};

// Texts are also looked up off the interface thread (a connection opened by a background load
// words its errors); the cache is shared.
QRecursiveMutex g_cacheLock;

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
    const QString path = OptionFilePath();
    const FileStamp stamp = FileStamp::of(path);
    if (!g_cache.languageValid || g_cache.optionPath != path || !(g_cache.optionStamp == stamp)) {
        const auto reader = g_reader.load();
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
    if (WorkFolderPrefix().isEmpty())
        return nullptr;
    if (languageName == QLatin1String(kLanguageEnglish))
        return cachedTable(0, WorkFolderPrefix() + "English.ini");
    if (languageName == QLatin1String(kLanguageChinese))
        return cachedTable(1, WorkFolderPrefix() + "Chinese.ini");
    return nullptr;
}

LanguageTablePtr CurrentLanguageTable()
{
    if (WorkFolderPrefix().isEmpty())
        return nullptr;
    return LanguageTableFor(CurrentLanguage());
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
    g_cache = Cache{};
}
