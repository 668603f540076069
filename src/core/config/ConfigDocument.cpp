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
#include <sys/stat.h>

namespace {
// The language lookups read the chosen language from the configuration (set up before main).
[[maybe_unused]] const bool g_languageReaderSet = (SetLanguageReader(&GetLanguage), true);
}   // namespace

ConfigDocument ConfigDocument::load()
{
    return load(OptionFilePath());
}

ConfigDocument ConfigDocument::load(const QString& path)
{
    ConfigDocument d;
    d.m_path = path;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        if (!ParseXml(file.readAll(), d.m_doc))
            d.m_doc.clear();
    return d;
}

ConfigDocument ConfigDocument::loadForChange()
{
    ConfigDocument d = load();
    if (d.hasRoot() && d.root().tagName() == u"Project")
        return d;
    const QString path = OptionFilePath();
    QString why = DescribeConfigProblem(path);
    if (why.isEmpty())
        why = OwnText("%1 cannot be read", "无法读取 %1").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (QFileInfo(path).exists() && !file.open(QIODevice::ReadOnly))
        why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    throw AppError(why + u'\n' + OwnText("Nothing was changed.", "没有做任何修改。"));
}

ConfigDocument ConfigDocument::fromText(const QByteArray& text)
{
    ConfigDocument d;
    d.m_path = OptionFilePath();
    QString error;
    if (!ParseXml(text, d.m_doc, &error))
        throw AppError(error);
    return d;
}

QDomElement ConfigDocument::select(const ConfigPath& path) const
{
    return SelectElement(root(), path);
}

void ConfigDocument::save() const
{
    WriteFileAtomically(m_path, SerializeXml(m_doc));
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        throw AppError(QStringLiteral("no file name to write to"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(CannotWriteText(path, reason));
    }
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
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    QDomDocument doc;
    QString error;
    if (!ParseXml(file.readAll(), doc, &error))
        return QStringLiteral("%1: %2").arg(path, error);
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Project"))
        return QStringLiteral("%1: the root element is not <Project>").arg(path);
    static const char* const sections[] = {"ConnectionTemplate", "ConnectionInfo", "LogContents",
                                           "WindowStyle", "Languages"};
    QStringList missing;
    for (const char* s : sections)
        if (root.firstChildElement(QLatin1String(s)).isNull())
            missing << QLatin1String(s);
    if (!missing.isEmpty())
        return QStringLiteral("%1: missing section(s) %2").arg(path, missing.join(QStringLiteral(", ")));
    return {};
}
