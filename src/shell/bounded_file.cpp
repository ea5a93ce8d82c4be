#include "shell/bounded_file.h"

#include <QFile>
#include <QFileInfo>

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
    const QFileInfo info(path);
    if (info.isDir()) {
        setReason(reason, QStringLiteral("it is a folder"));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setReason(reason, file.errorString());
        return std::nullopt;
    }
    const bool regular = !file.isSequential() && info.isFile();
    if (regular && file.size() > maxBytes) {
        setReason(reason, tooLarge(maxBytes));
        return std::nullopt;
    }
    QByteArray bytes;
    if (regular)
        bytes.reserve(file.size());
    // A file may grow while it is read, and a device has no size: read in pieces up to one byte
    // past the limit.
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
