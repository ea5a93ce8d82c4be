#include "shell/atomic_file.h"

#include <QSaveFile>

namespace velmora {

AtomicWrite writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicWrite result;
    QSaveFile file(path);
    // Unbuffered, so that write() reports bytes that did not reach the disk: QSaveFile commits
    // a file whose buffered bytes failed to be written (a full disk left it empty or cut short).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // A write cut short sets no error of its own.
        result.cutShort = written >= 0 && file.error() == QFileDevice::NoError;
        result.written = qMax<qint64>(written, 0);
        if (!result.cutShort)
            result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.written = written;
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    const AtomicWrite result = writeFileAtomically(path, bytes);
    if (!result.ok && reason)
        *reason = result.cutShort ? QStringLiteral("not every byte could be written; the disk may be full")
                                  : result.error;
    return result.ok;
}

} // namespace velmora
