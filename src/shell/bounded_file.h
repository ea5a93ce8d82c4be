#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// Reads a whole file of at most `maxBytes` bytes. A regular file is refused by its size before
// anything is read, so a huge (or sparse) file costs nothing; anything else (a device such as
// /dev/zero, a pipe) is read in pieces and refused as soon as it passes the limit, so memory never
// grows past the limit. On failure returns nothing and one line for the user in `reason`
// (without the path): the system's reason, "it is a folder" or the limit it passes.
std::optional<QByteArray> readFileCapped(const QString &path, qint64 maxBytes, QString *reason = nullptr);

// A size for messages: "16 MB", "512 KB", "100 bytes".
QString byteSizeText(qint64 bytes);

} // namespace velmora
