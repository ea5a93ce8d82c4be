#pragma once

// The sockets a process listens on, read from the kernel's tables under /proc.

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace velmora::test {

// The inodes of the sockets process pid holds (0: this process).
inline QSet<QString> socketInodes(qint64 pid = 0)
{
    const QString fdFolder = pid ? QStringLiteral("/proc/%1/fd").arg(pid) : QStringLiteral("/proc/self/fd");
    QSet<QString> inodes;
    for (const QString &fd : QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        char target[128] = {};
        const QByteArray path = QFile::encodeName(fdFolder + u'/' + fd);
        const ssize_t n = ::readlink(path.constData(), target, sizeof(target) - 1);
        const QByteArray link(target, n > 0 ? n : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(QString::fromLatin1(link.mid(8, link.size() - 9)));
    }
    return inodes;
}

// The listening sockets of process pid (0: this process), one "tcp 0100007F:1F90" line each:
// TCP sockets in the LISTEN state and UDP sockets bound without a peer, of tcp, tcp6, udp and
// udp6, kept to the sockets the process holds.
inline QStringList listeningSockets(qint64 pid = 0)
{
    const QString net = pid ? QStringLiteral("/proc/%1/net/").arg(pid) : QStringLiteral("/proc/self/net/");
    const QSet<QString> held = socketInodes(pid);
    QStringList listening;
    for (const char *table : {"tcp", "tcp6", "udp", "udp6"}) {
        QFile file(net + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const bool tcp = QByteArray(table).startsWith("tcp");
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QList<QByteArray> f = file.readLine().simplified().split(' ');
            if (f.size() < 10)
                continue;
            const QByteArray state = f.at(3);
            // TCP 0A is LISTEN; an unconnected UDP socket is in state 07 (closed).
            if ((tcp && state != "0A") || (!tcp && state != "07"))
                continue;
            if (held.contains(QString::fromLatin1(f.at(9))))
                listening.append(QLatin1String(table) + u' ' + QString::fromLatin1(f.at(1)));
        }
    }
    return listening;
}

} // namespace velmora::test
