#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// Reads a whole regular file of at most `maxBytes` bytes. A larger file is refused by its size
// before anything is read, so a huge (or sparse) file costs nothing, and a file that grows while
// it is read is refused as soon as it passes the limit. Anything that is not a regular file (a
// folder, a pipe, a device such as /dev/zero, a socket) is refused without being read or waited
// for. On failure returns nothing and one line for the user in `reason` (without the path): the
// system's reason, what the file is ("it is a pipe, not a regular file") or the limit it passes.
std::optional<QByteArray> readFileCapped(const QString &path, qint64 maxBytes, QString *reason = nullptr);

// A size for messages: "16 MB", "512 KB", "100 bytes".
QString byteSizeText(qint64 bytes);

} // namespace velmora
