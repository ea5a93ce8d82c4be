/*
 * Keeps secrets as one-line files in a folder, using POSIX calls where file modes and atomic
 * replacement matter. read refuses anything but a regular file, caps and trims what it reads, and
 * treats an empty file as no secret. write creates the folder chain with mode 0700, fills a
 * uniquely named temporary file made with mode 0600, syncs it and renames it over the key. forget
 * unlinks the key. Each failure becomes a SecretResult carrying the path and the system's error
 * text.
 */
#include "shell/secret_store.h"

#include "shell/bounded_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates the folder (and its parents) with mode 0700 where they do not exist yet.
bool makeOwnFolder(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makeOwnFolder(parent, error))
        return false;
    // EEXIST is accepted because another process may create the folder between the isDir check and
    // mkdir.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(folder), systemError(errno));
        return false;
    }
    return true;
}

// Loops because write may write fewer bytes than asked. EINTR is retried, while any other error or
// a write of zero bytes fails.
bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

KeyFileStore::KeyFileStore(QString folder) : m_folder(std::move(folder)) {}

QString KeyFileStore::pathFor(const QString &name) const
{
    return m_folder + u'/' + name + QStringLiteral(".key");
}

SecretResult KeyFileStore::read(const QString &name)
{
    const QString path = pathFor(name);
    const QFileInfo info(path);
    // A dangling symlink does not exist for QFileInfo but is still a symlink; it is not taken as
    // absent and instead fails the regular-file check below.
    if (!info.exists() && !info.isSymLink())
        return SecretResult::notFound();
    // A pipe or device in its place would block or never end: only a regular file is read.
    if (!info.isFile())
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path)));
    QString why;
    const std::optional<QByteArray> bytes = readFileCapped(path, kMaxBytes, &why);
    if (!bytes)
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), why));
    // Surrounding whitespace, including the newline that write adds, is dropped, so a file holding
    // only whitespace counts as no secret.
    const QString secret = QString::fromUtf8(*bytes).trimmed();
    if (secret.isEmpty())
        return SecretResult::notFound();
    return SecretResult::done(secret);
}

SecretResult KeyFileStore::write(const QString &name, const QString &secret)
{
    const QString path = pathFor(name);
    QString error;
    if (!makeOwnFolder(m_folder, &error))
        return SecretResult::failure(SecretResult::Status::Failed, error);
    // A random 64-bit suffix in 16 hex digits gives each write its own temporary name beside the
    // key.
    const QString temporary =
        path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // Mode 0600 at creation: the file is never readable by others, not even before it is filled.
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const auto fail = [&](int errorNumber) {
        ::unlink(temporaryName.constData());
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("cannot write %1: %2")
                                         .arg(QDir::toNativeSeparators(path), systemError(errorNumber)));
    };
    if (fd < 0)
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("cannot write %1: %2")
                                         .arg(QDir::toNativeSeparators(path), systemError(errno)));
    // fsync before the rename makes the data reach the disk, so after a crash the renamed key is
    // not an empty file.
    const bool written = writeAll(fd, secret.toUtf8() + '\n') && ::fsync(fd) == 0;
    // errno is saved here because close may overwrite it, so a failed write is reported with its
    // own cause.
    const int writeError = errno;
    // close runs even when writing failed, so the descriptor is always closed, and the failure
    // path also removes the temporary file.
    if (::close(fd) != 0 || !written)
        return fail(written ? errno : writeError);
    // rename replaces an existing key in one step, so a reader sees either the old file or the new
    // one.
    if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(errno);
    return SecretResult::done();
}

SecretResult KeyFileStore::forget(const QString &name)
{
    const QString path = pathFor(name);
    // ENOENT counts as success, so forgetting a key that is not there is no failure.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return SecretResult::failure(SecretResult::Status::Failed,
                                     QStringLiteral("cannot remove %1: %2")
                                         .arg(QDir::toNativeSeparators(path), systemError(errno)));
    return SecretResult::done();
}

} // namespace velmora
