#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>

// Peak resident memory of the benchmark process (Linux: VmHWM in /proc/self/status).
namespace velmora::bench {

// Starts a new peak: the kernel resets VmHWM to the current resident size. Freed memory goes
// back to the system first, so that what follows is measured by its growth, not hidden in
// memory freed before.
inline void resetPeak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A figure of /proc/self/status ("VmHWM:", "VmRSS:") in MB; 0 where it cannot be read.
inline double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The peak since the start or the last resetPeak(), in MB; 0 where it cannot be read.
inline double peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}

// The resident memory now, in MB.
inline double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

} // namespace velmora::bench
