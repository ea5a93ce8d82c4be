#pragma once

#include "shell/network_scope.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// Ends blocking requests early, from any thread: once stop() is called, or once the deadline
// set before the work began has passed, requests under way are aborted and new ones fail at
// once. One flag serves every request of a research run.
class StopFlag
{
public:
    using Clock = std::chrono::steady_clock;

    void stop() { m_stopped.store(true); }
    // Sets (or, with Clock::time_point::max(), clears) the time after which everything counts
    // as stopped. Thread-safe.
    void setDeadline(Clock::time_point deadline) { m_deadline.store(deadline.time_since_epoch().count()); }
    // Starts over: not stopped, no deadline.
    void reset();

    bool stopCalled() const { return m_stopped.load(); }
    bool deadlinePassed() const { return Clock::now().time_since_epoch().count() >= m_deadline.load(); }
    bool isStopped() const { return stopCalled() || deadlinePassed(); }

private:
    std::atomic<bool> m_stopped{false};
    std::atomic<Clock::rep> m_deadline{Clock::time_point::max().time_since_epoch().count()};
};

// Request headers beyond those every request carries: name and value.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
class NetworkSession;

// How one blocking HTTP request behaves.
struct HttpOptions
{
    int timeoutMs = 20000;             // abort after this long without any bytes arriving
    int totalTimeoutMs = 60000;        // abort a request not finished after this long, even one
                                       // whose bytes keep trickling in (0: no limit)
    int maxRedirects = 5;              // redirects followed; https -> http is never followed
    qint64 maxBytes = 4 * 1024 * 1024; // a body larger than this fails the request
    const StopFlag *stop = nullptr;    // when set, a stop aborts the request within ~50 ms
    QByteArray userAgent;              // empty: "Velmora/<version>"
    // The most private network the request and its redirects may reach: Local reaches every
    // address; Private refuses this computer's; Public refuses private networks too. A host is
    // checked by the addresses it resolves to, right before the connection (see
    // lookUpHostScope).
    NetworkScope reach = NetworkScope::Local;
    // Extra headers. They may carry credentials (an API key), so a request that has any follows
    // redirects only to the same scheme, host and port: another host never sees them.
    HttpHeaders headers;
    // The session whose connections the request uses; none: a connection of the request's own,
    // closed when it ends.
    NetworkSession *session = nullptr;
};

struct HttpResult
{
    bool ok = false; // a response arrived and its whole body was read
    int status = 0;  // HTTP status code (0 when no response arrived)
    QByteArray body; // the (decompressed) body; empty unless ok
    QString charset; // charset parameter of the Content-Type header, or empty
    QByteArray retryAfter; // the Retry-After header, or empty
    QString error;   // why the request failed (not for users; never holds secrets)
    bool stopped = false; // not made, or aborted, because options.stop reported a stop
    // Not made, or a redirect not followed, because the address lies beyond options.reach (or
    // is not an http or https address); error says why.
    bool refused = false;
};

// Sends one request without a body and waits for the whole answer. verb is "GET" or "POST".
// Blocking; callable from any thread once a QCoreApplication exists (without a session it runs
// its own QNetworkAccessManager and event loop in the calling thread; through a session the
// calling thread just waits, and looks up the hosts of redirects). gzip/deflate answers are
// decompressed. An HTTP error status (4xx, 5xx) still counts as an answer: ok is true and
// body holds the error text, because callers use whatever the service answered.
HttpResult httpRequest(const QByteArray &verb, const QUrl &url, const HttpOptions &options = {});

// One network session, such as the downloads of a research run: the requests made through it
// share one QNetworkAccessManager, which keeps connections alive per host and reuses them, opens at
// most 6 at once to a host over HTTP/1.1 (more requests wait for one of them), and speaks HTTP/2
// where a server offers it over TLS (ALPN), carrying every request to that host on one
// connection. The manager lives in a thread of the session's own; requests come from other
// threads (httpRequest with HttpOptions::session) and each keeps its own time-outs, size limit,
// stop and redirect checks. Destroying the session aborts requests still under way and closes its
// connections.
class NetworkSession
{
public:
    NetworkSession();
    ~NetworkSession();
    NetworkSession(const NetworkSession &) = delete;
    NetworkSession &operator=(const NetworkSession &) = delete;

    // Whether a connection of this session to the scheme, host and port of url negotiated HTTP/2.
    bool speaksHttp2(const QUrl &url) const;
    // Called, from the session's thread, each time a server is found to speak HTTP/2.
    void setHttp2Listener(std::function<void()> listener);

    class Private;

private:
    friend HttpResult httpRequest(const QByteArray &verb, const QUrl &url, const HttpOptions &options);
    std::unique_ptr<Private> d;
};

// Text of a search-service answer: the body decoded with its HTTP charset when there is one,
// else as UTF-8 when valid, else Windows-1252.
QString decodeResponseText(const HttpResult &result);

} // namespace velmora
