/*
 * Prepares the working folder at start-up and keeps the SQL editor's scratch text in it.
 * PrepareWorkFolder creates the folder and WriteEmbeddedFiles fills it from resources. The scratch
 * functions read and write the text through EncodeScratchLines and DecodeScratchLines, which give
 * back any text whose lines end in LF.
 */
#include "config/StartupFiles.h"

#include "base/AppError.h"
#include "config/EmbeddedResource.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "lang/LanguageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

QString PrepareWorkFolder()
{
    const QString folder = WorkFolder();
    if (QFileInfo(folder).isDir())
        return {};
    const QString parent = QFileInfo(folder).absolutePath();
    // The parent (~/.local/share) may itself be missing on a fresh account.
    if (!QDir().mkpath(parent))
        return QStringLiteral("%1: cannot create the folder").arg(parent);
    // The mode S_IRWXU gives the folder to its owner alone; a failed mkdir is still accepted when
    // the folder exists by then.
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && !QFileInfo(folder).isDir())
        return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

void WriteEmbeddedFiles()
{
    const QString folder = WorkFolder();
    // An existing option.xml holds the user's connections and is kept, while the language tables
    // are replaced on every start.
    if (!QFile::exists(folder + "/option.xml"))
        ExtractResource(QStringLiteral("xmltype"), QStringLiteral("option"), folder + "/option.xml");
    ExtractResource(QStringLiteral("initype"), QStringLiteral("English"), folder + "/English.ini");
    ExtractResource(QStringLiteral("initype"), QStringLiteral("Chinese"), folder + "/Chinese.ini");
    InvalidateLanguageCache();
}

QString ScratchFilePath()
{
    return WorkFolder() + "/Log_Qorvane.txt";
}

bool ScratchFileExists()
{
    return QFileInfo::exists(ScratchFilePath());
}

QString LoadScratchText()
{
    QFile file(ScratchFilePath());
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    return DecodeScratchLines(bytes);
}

void SaveScratchText(const QString& editorText)
{
    WriteFileAtomically(ScratchFilePath(), EncodeScratchLines(editorText));
}

QByteArray EncodeScratchLines(const QString& editorText)
{
    // Empty text gives an empty file rather than a lone CR LF.
    if (editorText.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QByteArray out;
    // For example, "a\nb" becomes "a\r\nb\r\n", and text with mixed CR and LF line ends comes out
    // with CR LF throughout.
    for (const QString& line : editorText.split(lineBreak))
        out += line.toUtf8() + "\r\n";
    return out;
}

QString DecodeScratchLines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Only one final line end is dropped, so "a\r\n\r\n" decodes to "a\n", which encodes back to
    // the same bytes.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
