/*
 * Shared helpers for the fuzz targets: one wraps the fuzzer's buffer as a QByteArray, and the
 * others write content into a per-process scratch folder, so that parsers which open files by name
 * can be given fuzz input.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace velmora::fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A private folder per fuzzing process for parsers that read files by name.
inline QString scratchFolder()
{
    // Created once per process; the process id in the name keeps fuzzers running in parallel from
    // sharing files.
    static const QString folder = [] {
        const QString f = QDir::temp().filePath(QStringLiteral("velmora-fuzz-%1").arg(::getpid()));
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

inline QString writeScratchFile(const QString &name, const QByteArray &content)
{
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

} // namespace velmora::fuzz
