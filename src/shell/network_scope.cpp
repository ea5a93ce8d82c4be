/*
 * Sorts addresses into local, private and public scopes, and finds the scope a host name reaches.
 * An address written out is classified directly. A name is resolved through QHostInfo inside a
 * local event loop, which a polling timer ends on a stop or a timeout. The host's scope is the
 * minimum over all its addresses, which relies on the enum order Local, Private, Public.
 */
#include "shell/network_scope.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

NetworkScope ipv4Scope(quint32 a)
{
    const quint32 first = a >> 24;
    if (first == 127 || first == 0)
        return NetworkScope::Local;
    if (first == 10 || (a & 0xFFF00000u) == 0xAC100000u /* 172.16/12 */ ||
        (a & 0xFFFF0000u) == 0xC0A80000u /* 192.168/16 */ || (a & 0xFFFF0000u) == 0xA9FE0000u /* 169.254/16 */)
        return NetworkScope::Private;
    return NetworkScope::Public;
}

// How often the wait for a name checks stopped() and the time limit, so a stop or timeout is
// noticed up to this much later.
constexpr int kPollMs = 50;

} // namespace

NetworkScope networkScope(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return ipv4Scope(v4);
    // Any address that is neither IPv4 nor IPv6, such as a null address, counts as public.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return NetworkScope::Public;
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    bool zeroUpTo15 = true;
    for (int i = 0; i < 15; ++i)
        zeroUpTo15 = zeroUpTo15 && v6[i] == 0;
    // After fifteen zero bytes, only the last byte decides between the unspecified address,
    // loopback and a public address.
    if (zeroUpTo15 && (v6[15] == 0 || v6[15] == 1)) // :: and ::1
        return NetworkScope::Local;
    if ((v6[0] & 0xFE) == 0xFC)                        // fc00::/7
        return NetworkScope::Private;
    if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80)       // fe80::/10
        return NetworkScope::Private;
    return NetworkScope::Public;
}

QString networkScopeText(NetworkScope scope)
{
    switch (scope) {
    case NetworkScope::Local:
        return QStringLiteral("on this computer");
    case NetworkScope::Private:
        return QStringLiteral("on a private network");
    case NetworkScope::Public:
        break;
    }
    return QStringLiteral("on the internet");
}

HostScope lookUpHostScope(const QString &host, int timeoutMs, const std::function<bool()> &stopped)
{
    HostScope result;
    QString name = host;
    // Strips the brackets of a URL-style IPv6 host such as [::1] so that setAddress can read it.
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    QHostAddress literal;
    if (literal.setAddress(name)) {
        result.found = true;
        result.addresses = {literal};
        result.scope = networkScope(literal);
        return result;
    }
    // Checked after the literal test, because an empty name fails setAddress and would otherwise
    // be sent to the resolver.
    if (name.isEmpty()) {
        result.error = QStringLiteral("no host name");
        return result;
    }

    QHostInfo info;
    bool done = false;
    QEventLoop loop;
    // The callback is tied to this local object, so once the function returns and the object is
    // destroyed, a late answer no longer reaches the local variables.
    QObject context;
    const int id = QHostInfo::lookupHost(name, &context, [&](const QHostInfo &answer) {
        info = answer;
        done = true;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // A timeoutMs of zero or less sets no time limit, so then only stopped() ends the wait.
        if ((stopped && stopped()) || (timeoutMs > 0 && clock.elapsed() >= timeoutMs))
            loop.quit();
    });
    poll.start(kPollMs);
    // The answer may already have come before the loop starts; a quit called before exec does not
    // end a later exec, so entering the loop would wait until the timeout or forever.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        QHostInfo::abortHostLookup(id);
        // Asks stopped() again to tell a stop from a timeout, since the loop does not record which
        // one ended it.
        result.stopped = stopped && stopped();
        result.error = result.stopped ? QStringLiteral("stopped")
                                      : QStringLiteral("no answer for the host name %1 within %2 ms")
                                            .arg(name)
                                            .arg(timeoutMs);
        return result;
    }
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        result.error = info.errorString();
        return result;
    }
    result.found = true;
    result.addresses = info.addresses();
    for (const QHostAddress &address : result.addresses)
        result.scope = std::min(result.scope, networkScope(address));
    return result;
}

} // namespace velmora
