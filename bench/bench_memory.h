#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Peak resident memory of the benchmark process (Linux: VmHWM in /proc/self/status).
namespace velmora::bench {

// Starts a new peak: the kernel resets VmHWM to the current resident size.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The peak since the start or the last resetPeak(), in MB; 0 where it cannot be read.
inline double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace velmora::bench
