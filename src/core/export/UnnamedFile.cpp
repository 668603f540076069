/*
 * Creates the unnamed file a save writes into, then gives it the target's name. The constructor
 * first tries an O_TMPFILE descriptor in the folder, reached by path through /proc/self/fd. If
 * that fails, it falls back to a hidden QTemporaryFile beside the target and closes it, so other
 * code can reopen it by path. publishAs runs after everything is written to path(): it either
 * links the descriptor's file under a random hidden name and renames that over the target, or
 * renames the temporary file directly.
 */
#include "export/UnnamedFile.h"

#include "base/AppError.h"
#include "config/ConfigDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString SystemReason()
{
    // Reads errno when called, so it must run before anything else can change errno; publishAs
    // takes the reason before unlink for this.
    return QString::fromLocal8Bit(std::strerror(errno));
}
}   // namespace

UnnamedFile::UnnamedFile(const QString& folder, const QString& target)
{
    m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
        return;
    }
    m_standIn = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + QFileInfo(target).fileName()
                                                 + QStringLiteral(".XXXXXX"));
    if (!m_standIn->open())
        throw AppError(CannotWriteText(target, m_standIn->errorString()));
    m_path = m_standIn->fileName();
    m_standIn->close();
}

UnnamedFile::~UnnamedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void UnnamedFile::publishAs(const QString& target)
{
    const QByteArray to = QFile::encodeName(target);
    if (m_standIn) {
        if (std::rename(QFile::encodeName(m_path).constData(), to.constData()) != 0)
            throw AppError(CannotWriteText(target, SystemReason()));
        m_standIn->setAutoRemove(false);
        return;
    }
    // A name of its own first (link() does not replace), then over the target in one step.
    const QFileInfo info(target);
    // Up to nine link attempts. Only a name collision (EEXIST) retries, with a fresh 16-hex-digit
    // random suffix; any other failure, or a ninth collision, throws.
    for (int attempt = 0;; ++attempt) {
        const QByteArray named = QFile::encodeName(
            info.absolutePath() + QStringLiteral("/.") + info.fileName()
            + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (::linkat(AT_FDCWD, QFile::encodeName(m_path).constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW)
            != 0) {
            if (errno == EEXIST && attempt < 8)
                continue;
            throw AppError(CannotWriteText(target, SystemReason()));
        }
        if (std::rename(named.constData(), to.constData()) != 0) {
            const QString reason = SystemReason();
            ::unlink(named.constData());
            throw AppError(CannotWriteText(target, reason));
        }
        return;
    }
}
