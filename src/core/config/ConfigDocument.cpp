/*
 * Reads, caches and writes the XML configuration document. ParsedDocument keeps the latest parse
 * of up to four files, keyed by path and by a stat-based FileVersion, under one mutex. load()
 * hands out that shared parse read only, while loadCopy() and loadForChange() deep-clone it so
 * changes stay private. save() goes through WriteFileAtomically and CommitAtomically, which write
 * a temporary save file, flush it and commit it. DescribeConfigProblem reuses the same cache to
 * report a parse error.
 */
#include "config/ConfigDocument.h"

#include "config/Settings.h"

#include "base/AppError.h"
#include "base/WorkFolder.h"
#include "config/XmlReading.h"
#include "config/XmlWriter.h"
#include "lang/LanguageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace {
// The language lookups read the chosen language from the configuration (set up before main).
[[maybe_unused]] const bool g_languageReaderSet = (SetLanguageReader(&GetLanguage), true);

// What tells one version of a file from another.
struct FileVersion {
    // Stays false when the path is empty or stat fails. Every missing file then has the same
    // default version, so the cached empty result is reused until the file appears.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // Seconds and nanoseconds are both compared, so a rewrite within the same second is noticed
    // wherever the file system keeps sub-second times.
    timespec modified{};

    bool operator==(const FileVersion& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Returns the default, non-existing version for an empty path or a failed stat. In that case the
// file is not read.
FileVersion VersionOf(const QString& path)
{
    struct stat st {};
    // QFile::encodeName gives the 8-bit local file name that the POSIX stat call expects.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The last parse of each configuration file, while the file stays that version.
struct Parsed {
    QString path;
    FileVersion version;
    QDomDocument doc;
    // Empty when the parse succeeded, and also when the file was missing or could not be opened.
    QString error;   // why the file cannot be parsed
};
std::mutex g_parsedLock;
// Oldest first, with at most one entry per path and never more than four entries.
QList<Parsed> g_parsed;
// Incremented only when file content is actually read and parsed, so a cache hit leaves it
// unchanged.
std::atomic<int> g_parseCount{0};

// The document (without root when the file is missing or cannot be parsed; `error` then says
// why it could not be parsed).
QDomDocument ParsedDocument(const QString& path, QString* error = nullptr)
{
    // The version is taken before locking and before reading. If the file changes during the read,
    // the next call sees a newer version and parses again.
    const FileVersion version = VersionOf(path);
    {
        const std::lock_guard lock(g_parsedLock);
        for (const Parsed& p : g_parsed)
            if (p.path == path && p.version == version) {
                if (error)
                    *error = p.error;
                // QDom classes are explicitly shared, so every caller that hits the cache gets the
                // same node tree. This is why load() is read only and loadCopy() clones.
                return p.doc;
            }
    }
    Parsed parsed{path, version, {}, {}};
    QFile file(path);
    // A missing or unopenable file is not parsed. It is cached as an empty document with no error.
    if (version.exists && file.open(QIODevice::ReadOnly)) {
        ++g_parseCount;
        // On failure the document is cleared so that it has no root, and parsed.error keeps the
        // parser's message.
        if (!ParseXml(file.readAll(), parsed.doc, &parsed.error))
            parsed.doc.clear();
    }
    if (error)
        *error = parsed.error;
    const std::lock_guard lock(g_parsedLock);
    // Drops the entry for this path's older version, so the list never holds two entries for one
    // path.
    g_parsed.removeIf([&](const Parsed& p) { return p.path == path; });
    g_parsed.append(parsed);
    // A fifth distinct path evicts the one cached first.
    while (g_parsed.size() > 4)
        g_parsed.removeFirst();
    return parsed.doc;
}
}   // namespace

ConfigDocument ConfigDocument::load()
{
    return load(OptionFilePath());
}

ConfigDocument ConfigDocument::load(const QString& path)
{
    ConfigDocument d;
    d.m_path = path;
    // m_doc shares its nodes with the cache, so save() refuses to write this document.
    d.m_readOnly = true;
    d.m_doc = ParsedDocument(path);
    return d;
}

ConfigDocument ConfigDocument::loadCopy()
{
    ConfigDocument d;
    d.m_path = OptionFilePath();
    const QDomDocument shared = ParsedDocument(d.m_path);
    // A document without a root is left empty rather than cloned, and hasRoot() then reports
    // false.
    if (!shared.documentElement().isNull())
        d.m_doc = shared.cloneNode(true).toDocument();
    return d;
}

int ConfigDocument::parseCount()
{
    return g_parseCount;
}

ConfigDocument ConfigDocument::loadForChange()
{
    ConfigDocument d = loadCopy();
    // Only a document whose root is Project is accepted for a change.
    if (d.hasRoot() && d.root().tagName() == u"Project")
        return d;
    const QString path = OptionFilePath();
    QString why = DescribeConfigProblem(path);
    // Used when DescribeConfigProblem finds nothing, for example when the file does not exist.
    if (why.isEmpty())
        why = OwnText("%1 cannot be read", "无法读取 %1").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    // For an existing file that cannot be opened, the system's message replaces the reason found
    // so far.
    if (QFileInfo(path).exists() && !file.open(QIODevice::ReadOnly))
        why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    // The throw happens before anything is written, so the file on disk keeps its content.
    throw AppError(why + u'\n' + OwnText("Nothing was changed.", "没有做任何修改。"));
}

ConfigDocument ConfigDocument::fromText(const QByteArray& text)
{
    ConfigDocument d;
    d.m_path = OptionFilePath();
    QString error;
    // A malformed text throws with the parser's message. A document built from valid text is not
    // read only and saves to OptionFilePath().
    if (!ParseXml(text, d.m_doc, &error))
        throw AppError(error);
    return d;
}

QDomElement ConfigDocument::select(const ConfigPath& path) const
{
    // With no root, root() is a null element, so every path selects a null element.
    return SelectElement(root(), path);
}

void ConfigDocument::save() const
{
    if (m_readOnly)
        throw AppError(QStringLiteral("the configuration was loaded read only; nothing was written to %1").arg(m_path));
    WriteFileAtomically(m_path, SerializeXml(m_doc));
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        throw AppError(QStringLiteral("no file name to write to"));
    QSaveFile file(path);
    // fchmod on the save file's open handle sets owner-only read and write before any byte is
    // written. The mode then carries over when the file replaces the old one.
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        // The reason is read before cancelWriting, so the message describes the step that failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(CannotWriteText(path, reason));
    }
    // A short write counts as a failure just like an error.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(CannotWriteText(path, reason));
    }
    CommitAtomically(file, path);
}

void CommitAtomically(QSaveFile& file, const QString& path)
{
    // Every byte must have reached the file before it replaces the old one: write() only fills
    // a buffer, and a full disk shows when the buffer is flushed.
    const bool ok = file.flush() && file.error() == QFileDevice::NoError && file.commit();
    if (!ok) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(CannotWriteText(path, reason));
    }
}

QString CannotWriteText(const QString& path, const QString& reason)
{
    return OwnText("%1 could not be written (%2); the file was left as it was.", "无法写入 %1（%2）；该文件保持原样。")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString DescribeConfigProblem(const QString& path)
{
    QFile file(path);
    // A missing file is reported as no problem. It loads as a document without a root, and readers
    // use their defaults.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    // Opening only checks readability; the parse itself goes through the shared cache.
    file.close();
    QString error;
    const QDomDocument doc = ParsedDocument(path, &error);
    if (!error.isEmpty())
        return QStringLiteral("%1: %2").arg(path, error);
    const QDomElement root = doc.documentElement();
    // Reached only after a clean parse, so the root's tag decides alone.
    if (root.tagName() != QLatin1String("Project"))
        return QStringLiteral("%1: the root element is not <Project>").arg(path);
    // Every one of these sections must be a direct child of Project.
    static const char* const sections[] = {"ConnectionTemplate", "ConnectionInfo", "LogContents",
                                           "WindowStyle", "Languages"};
    QStringList missing;
    // Collects all absent sections in this order, for example "missing section(s) LogContents,
    // Languages".
    for (const char* s : sections)
        if (root.firstChildElement(QLatin1String(s)).isNull())
            missing << QLatin1String(s);
    if (!missing.isEmpty())
        return QStringLiteral("%1: missing section(s) %2").arg(path, missing.join(QStringLiteral(", ")));
    return {};
}
