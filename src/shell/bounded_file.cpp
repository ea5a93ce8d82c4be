#include "shell/bounded_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {

namespace {

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("it is larger than %1").arg(byteSizeText(maxBytes));
}

#ifdef Q_OS_UNIX
// What a file that is not a regular file is, for the reason of its refusal.
QString notRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// Opens a regular file for reading. Anything else (a pipe, a device, a socket, a folder) is
// refused by its type before it is opened, and again by the type of what was opened: the open
// does not wait (a pipe without a writer would hold it for ever), so a pipe put in the file's
// place between the two looks is refused too.
bool openRegular(const QString &path, QFile &file, QString *reason)
{
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [reason](int error) {
        setReason(reason, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    };
    struct stat info{};
    if (::stat(name.constData(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode)) {
        setReason(reason, notRegular(info.st_mode));
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        setReason(reason, notRegular(info.st_mode));
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setReason(reason, file.errorString());
        return false;
    }
    return true;
}
#else
bool openRegular(const QString &path, QFile &file, QString *reason)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        setReason(reason, QStringLiteral("it is a folder"));
        return false;
    }
    if (info.exists() && !info.isFile()) {
        setReason(reason, QStringLiteral("it is not a regular file"));
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setReason(reason, file.errorString());
        return false;
    }
    return true;
}
#endif

} // namespace

QString byteSizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

std::optional<QByteArray> readFileCapped(const QString &path, qint64 maxBytes, QString *reason)
{
    QFile file;
    if (!openRegular(path, file, reason))
        return std::nullopt;
    if (file.size() > maxBytes) {
        setReason(reason, tooLarge(maxBytes));
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(file.size());
    // A file may grow while it is read: read in pieces up to one byte past the limit.
    constexpr qint64 kPiece = 1 << 16;
    while (true) {
        const qint64 want = qMin(kPiece, maxBytes + 1 - bytes.size());
        if (want <= 0)
            break;
        const qsizetype had = bytes.size();
        bytes.resize(had + want);
        const qint64 got = file.read(bytes.data() + had, want);
        if (got < 0) {
            setReason(reason, file.errorString());
            return std::nullopt;
        }
        bytes.resize(had + got);
        if (got == 0)
            break;
    }
    if (bytes.size() > maxBytes) {
        setReason(reason, tooLarge(maxBytes));
        return std::nullopt;
    }
    return bytes;
}

} // namespace velmora
