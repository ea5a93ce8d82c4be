#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace velmora {

// The network an address lies in, from the most private to the public internet. Downloads
// follow the browsers' private-network rule: a service may send Velmora to addresses of its
// own scope or a more public one, never to a more private one.
enum class NetworkScope {
    Local,   // this computer: loopback (127/8, ::1) and the unspecified addresses (0/8, ::)
    Private, // a private network: 10/8, 172.16/12, 192.168/16, fc00::/7, link-local
             // 169.254/16 and fe80::/10
    Public,  // everything else
};

// The scope of an address; an IPv4 address written as IPv6 (::ffff:a.b.c.d) counts as the
// IPv4 address.
NetworkScope networkScope(const QHostAddress &address);

// "on this computer", "on a private network", "on the internet".
QString networkScopeText(NetworkScope scope);

// What looking up a host's scope found.
struct HostScope
{
    bool found = false; // the host is an address, or its name resolved
    NetworkScope scope = NetworkScope::Public; // the most private of its addresses
    QList<QHostAddress> addresses;
    QString error;        // why it was not found
    bool stopped = false; // given up because stopped() said so
};

// The scope of a host as a connection reaches it: an address as it stands (QUrl has already
// read the short and numeric forms such as 127.1 or 2130706433), a name by every address the
// system's resolver gives for it, the most private one counting. Names are looked up through
// Qt's host cache, which the connections that follow use, so a request made right after the
// check goes to the addresses checked. Blocking; the calling thread needs no event loop of its
// own. stopped, when given, is asked now and then and ends the wait.
HostScope lookUpHostScope(const QString &host, int timeoutMs, const std::function<bool()> &stopped = {});

} // namespace velmora
