#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// What writeFileAtomically did.
struct AtomicWrite
{
    bool ok = false;
    // A write that stopped early without an error of its own (a full disk, a file size limit):
    // `written` of the bytes reached the temporary file.
    bool cutShort = false;
    qint64 written = 0;
    // The system's reason when the file could not be opened, written or committed.
    QString error;
};

// Writes `bytes` as the whole new content of `path`: into a temporary file beside it that
// replaces the old file only when every byte was written, so a failed or interrupted write
// leaves the old file as it was.
AtomicWrite writeFileAtomically(const QString &path, const QByteArray &bytes);

// The same, with one line for the user in `reason` on failure.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason);

} // namespace velmora
