#include "shell/http_request.h"

#include "velmora_config.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace velmora {

namespace {

QString charsetOf(const QString &contentType)
{
    static const QRegularExpression re(QStringLiteral("charset[ \\t]*=[ \\t]*\"?([^\";, \\t]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(contentType);
    return m.hasMatch() ? m.captured(1) : QString();
}

// An HTTP error status still brings the server's answer; network-level failures do not.
bool isHttpLevelError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 200 && code < 300) || (code >= 400 && code < 500);
}

constexpr int kStopPollMs = 50;

// The address as a reason shows it: without its query, which may hold a password, and short.
QString shownAddress(const QUrl &url)
{
    QString shown = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::FullyEncoded);
    if (shown.size() > 120)
        shown = shown.left(117) + QStringLiteral("...");
    return shown;
}

int portOf(const QUrl &url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

// Whether url may be requested under options.reach.
enum class Reach { Within, Beyond, Stopped, Unknown };

// Looks the host of url up (see lookUpHostScope) unless options.reach lets everything through.
// Beyond: why gets the refusal. Unknown: the host could not be looked up, and why says so; the
// request is not made, since its own lookup could find other addresses than the check did.
Reach reachOf(const QUrl &url, const HttpOptions &options, QString *why)
{
    if (options.reach == NetworkScope::Local)
        return Reach::Within;
    const HostScope host = lookUpHostScope(url.host(), options.timeoutMs, [&options] {
        return options.stop && options.stop->isStopped();
    });
    if (host.stopped) {
        *why = QStringLiteral("stopped");
        return Reach::Stopped;
    }
    if (!host.found) {
        *why = host.error;
        return Reach::Unknown;
    }
    if (host.scope >= options.reach)
        return Reach::Within;
    *why = QStringLiteral("%1 refused: %2 is %3, and the search service is not")
               .arg(shownAddress(url), url.host(), networkScopeText(host.scope));
    return Reach::Beyond;
}

} // namespace

void StopFlag::reset()
{
    m_stopped.store(false);
    m_deadline.store(Clock::time_point::max().time_since_epoch().count());
}

namespace {

// What may become of a redirect: followed, or refused (not http or https, https to http, beyond
// the reach), or given up (a stop, or a host that could not be looked up).
struct RedirectVerdict
{
    QUrl target;
    bool refused = false;
    bool stopped = false;
    bool failed = false;
    QString refusal;

    bool allowed() const { return !refused && !stopped && !failed; }
};

// Blocking: looks the target's host up when the reach is limited. `url` is the address first
// asked for.
RedirectVerdict checkRedirect(const QUrl &url, const QUrl &current, const QUrl &target,
                              const HttpOptions &options)
{
    RedirectVerdict verdict;
    verdict.target = target;
    const QString scheme = target.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        verdict.refusal =
            QStringLiteral("%1 refused: not an http or https address").arg(shownAddress(target));
        verdict.refused = true;
    } else if (current.scheme().toLower() == u"https" && scheme == u"http") {
        verdict.refusal =
            QStringLiteral("%1 refused: a redirect from https to http").arg(shownAddress(target));
        verdict.refused = true;
    } else if (!options.headers.isEmpty() && !isSameOrigin(url, target)) {
        verdict.refusal = QStringLiteral("%1 refused: redirected to another host").arg(shownAddress(target));
        verdict.refused = true;
    } else {
        const Reach reach = reachOf(target, options, &verdict.refusal);
        verdict.refused = reach == Reach::Beyond;
        verdict.stopped = reach == Reach::Stopped;
        verdict.failed = reach == Reach::Unknown;
    }
    return verdict;
}

// One request and its answer, in the thread of the manager that sends it, which runs an event
// loop. A redirect target to check is handed to redirectToCheck(current, target); the verdict comes
// back through redirectChecked(), at once or later. done(result) is called once, when the request
// has ended; the transfer may then be deleted.
class Transfer : public QObject
{
public:
    Transfer(QNetworkAccessManager &manager, const QByteArray &verb, const QUrl &url,
             const HttpOptions &options, std::function<void(const QUrl &, const QUrl &)> redirectToCheck,
             std::function<void(HttpResult)> done)
        : m_options(options), m_url(url), m_current(url), m_redirectToCheck(std::move(redirectToCheck)),
          m_done(std::move(done))
    {
        // With a limited reach, or headers of its own that may hold a credential, every redirect
        // target is checked before it is followed; https to http is refused as the standard policy
        // refuses it.
        const bool checkRedirects = options.reach != NetworkScope::Local || !options.headers.isEmpty();
        const QNetworkRequest::RedirectPolicy policy = checkRedirects
                                                           ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                           : QNetworkRequest::NoLessSafeRedirectPolicy;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
        request.setMaximumRedirectsAllowed(options.maxRedirects);
        request.setTransferTimeout(options.timeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent.isEmpty()
                                                                ? QByteArray("Velmora/" VELMORA_VERSION)
                                                                : options.userAgent);
        for (const auto &[name, value] : options.headers)
            request.setRawHeader(name, value);
        // A POST without a body still says so (Content-Length: 0); servers may refuse it otherwise.
        m_reply =
            verb == "GET" ? manager.get(request) : manager.sendCustomRequest(request, verb, QByteArray());
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            m_body += m_reply->readAll();
            if (m_body.size() > m_options.maxBytes && !m_tooLarge) {
                m_tooLarge = true;
                m_reply->abort();
            }
        });
        connect(m_reply, &QNetworkReply::finished, this, &Transfer::finish);
        if (checkRedirects) {
            connect(m_reply, &QNetworkReply::redirected, this,
                    [this](const QUrl &to) { m_redirectToCheck(m_current, m_current.resolved(to)); });
        }
        // The transfer time-out only notices silence; a server that sends a byte now and then
        // would hold the request for ever without this deadline.
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            if (m_reply->isFinished())
                return;
            m_overtime = true;
            m_reply->abort();
        });
        if (options.totalTimeoutMs > 0)
            m_deadline.start(options.totalTimeoutMs);
        // A stop from another thread cannot reach this thread's event loop directly; look for it
        // now and then.
        if (options.stop) {
            connect(&m_stopPoll, &QTimer::timeout, this, [this] {
                if (m_reply->isFinished() || !m_options.stop->isStopped())
                    return;
                m_stopped = true;
                m_reply->abort();
            });
            m_stopPoll.start(kStopPollMs);
        }
        if (m_reply->isFinished())
            QMetaObject::invokeMethod(this, &Transfer::finish, Qt::QueuedConnection);
    }

    // A transfer deleted before its request ended (its session going away) still reports it.
    ~Transfer() override
    {
        if (!m_ended) {
            m_reply->abort();
            finish();
        }
    }

    QNetworkReply *reply() const { return m_reply; }

    void redirectChecked(const RedirectVerdict &verdict)
    {
        if (m_ended || m_reply->isFinished())
            return;
        if (!verdict.allowed()) {
            m_refused = verdict.refused;
            m_stoppedInRedirect = verdict.stopped;
            m_redirectFailed = verdict.failed;
            m_refusal = verdict.refusal;
            m_reply->abort();
            return;
        }
        m_current = verdict.target;
        emit m_reply->redirectAllowed();
    }

private:
    void finish()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_deadline.stop();
        m_stopPoll.stop();
        const bool stopped = m_stopped || m_stoppedInRedirect;
        if (!m_tooLarge && !m_overtime && !stopped && !m_refused && m_reply->isOpen())
            m_body += m_reply->readAll();

        HttpResult result;
        result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.retryAfter = m_reply->rawHeader("Retry-After");
        const QNetworkReply::NetworkError error = m_reply->error();
        if (m_refused || m_redirectFailed) {
            result.refused = m_refused;
            result.error = m_refusal;
        } else if (m_tooLarge || m_body.size() > m_options.maxBytes) {
            result.error = QStringLiteral("answer larger than %1 bytes").arg(m_options.maxBytes);
        } else if (stopped) {
            result.stopped = true;
            result.error = QStringLiteral("stopped");
        } else if (m_overtime) {
            result.error = QStringLiteral("no complete answer within %1 ms").arg(m_options.totalTimeoutMs);
        } else if (error == QNetworkReply::NoError || (result.status >= 400 && isHttpLevelError(error))) {
            result.ok = true;
            result.body = m_body;
            result.charset = charsetOf(m_reply->header(QNetworkRequest::ContentTypeHeader).toString());
        } else {
            // Qt's message names the address; its query may hold a password, so it is cut off.
            QString message = m_reply->errorString();
            message.replace(m_url.toString(), m_url.toString(QUrl::RemoveQuery));
            message.replace(QString::fromLatin1(m_url.toEncoded()), m_url.toString(QUrl::RemoveQuery));
            result.error = message;
        }
        m_body.clear();
        m_done(std::move(result));
    }

    const HttpOptions m_options;
    const QUrl m_url;
    QUrl m_current; // where the last redirect allowed leads
    std::function<void(const QUrl &, const QUrl &)> m_redirectToCheck;
    std::function<void(HttpResult)> m_done;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    QTimer m_deadline;
    QTimer m_stopPoll;
    bool m_ended = false;
    bool m_tooLarge = false;
    bool m_overtime = false;
    bool m_stopped = false;
    bool m_refused = false;
    bool m_redirectFailed = false; // the target's host could not be looked up
    bool m_stoppedInRedirect = false;
    QString m_refusal;
};

// What a request through the session and the thread waiting for it share.
struct Exchange
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    HttpResult result;
    bool redirectPending = false;
    QUrl redirectFrom;
    QUrl redirectTo;
    QPointer<Transfer> transfer; // used in the session's thread only
};

// The scheme, host and port of an address, as connections are pooled.
QString originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded)
        .toLower();
}

} // namespace

class NetworkSession::Private
{
public:
    QThread thread;
    QObject *context = nullptr;               // lives in `thread`
    QNetworkAccessManager *manager = nullptr; // lives in `thread`
    QSet<Transfer *> transfers;               // under way; used in `thread` only
    mutable std::mutex mutex;
    QSet<QString> http2Origins;
    std::function<void()> http2Listener;

    void markHttp2(const QUrl &url)
    {
        std::function<void()> listener;
        {
            std::lock_guard lock(mutex);
            const QString origin = originOf(url);
            if (http2Origins.contains(origin))
                return;
            http2Origins.insert(origin);
            listener = http2Listener;
        }
        if (listener)
            listener();
    }
};

NetworkSession::NetworkSession() : d(std::make_unique<Private>())
{
    d->thread.setObjectName(QStringLiteral("velmora network session"));
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    Private *p = d.get();
    QMetaObject::invokeMethod(
        d->context,
        [p] {
            p->manager = new QNetworkAccessManager;
        // A server's answer to the TLS handshake says whether it speaks HTTP/2, before the
        // first request's answer: the page loop may then send the host's other pages at once.
#if QT_CONFIG(ssl)
            QObject::connect(p->manager, &QNetworkAccessManager::encrypted, p->context,
                             [p](QNetworkReply *reply) {
                                 if (reply->sslConfiguration().nextNegotiatedProtocol() ==
                                     QSslConfiguration::ALPNProtocolHTTP2)
                                     p->markHttp2(reply->url());
                             });
#endif
        },
        Qt::BlockingQueuedConnection);
}

NetworkSession::~NetworkSession()
{
    Private *p = d.get();
    QMetaObject::invokeMethod(
        d->context,
        [p] {
            // Requests still under way end as failed (abort() finishes them at once); the
            // connections close with the manager.
            const QSet<Transfer *> transfers = p->transfers;
            for (Transfer *transfer : transfers)
                transfer->reply()->abort();
            delete p->context; // with the transfers and their replies
            p->context = nullptr;
            delete p->manager;
            p->manager = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

bool NetworkSession::speaksHttp2(const QUrl &url) const
{
    std::lock_guard lock(d->mutex);
    return d->http2Origins.contains(originOf(url));
}

void NetworkSession::setHttp2Listener(std::function<void()> listener)
{
    std::lock_guard lock(d->mutex);
    d->http2Listener = std::move(listener);
}

namespace {

// The request through a session: the transfer runs in the session's thread, this thread waits
// and checks redirect targets (a host lookup may take a while; the session's other transfers go
// on meanwhile).
HttpResult requestThroughSession(NetworkSession::Private &session, const QByteArray &verb, const QUrl &url,
                                 const HttpOptions &options)
{
    const auto exchange = std::make_shared<Exchange>();
    NetworkSession::Private *p = &session;
    QMetaObject::invokeMethod(p->context, [p, exchange, verb, url, options] {
        auto *transfer = new Transfer(
            *p->manager, verb, url, options,
            [exchange](const QUrl &from, const QUrl &to) {
                std::lock_guard lock(exchange->mutex);
                exchange->redirectPending = true;
                exchange->redirectFrom = from;
                exchange->redirectTo = to;
                exchange->changed.notify_all();
            },
            [p, exchange](HttpResult result) {
                // Called from the transfer's finish(): the transfer is still there.
                Transfer *ended = exchange->transfer;
                p->transfers.remove(ended);
                if (ended->reply()->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
                    p->markHttp2(ended->reply()->url());
                ended->deleteLater();
                std::lock_guard lock(exchange->mutex);
                exchange->result = std::move(result);
                exchange->done = true;
                exchange->changed.notify_all();
            });
        transfer->setParent(p->context);
        exchange->transfer = transfer;
        p->transfers.insert(transfer);
    });
    std::unique_lock lock(exchange->mutex);
    while (true) {
        exchange->changed.wait(lock, [&] { return exchange->done || exchange->redirectPending; });
        if (exchange->done)
            return std::move(exchange->result);
        exchange->redirectPending = false;
        const QUrl from = exchange->redirectFrom;
        const QUrl to = exchange->redirectTo;
        lock.unlock();
        const RedirectVerdict verdict = checkRedirect(url, from, to, options);
        QMetaObject::invokeMethod(p->context, [exchange, verdict] {
            if (exchange->transfer)
                exchange->transfer->redirectChecked(verdict);
        });
        lock.lock();
    }
}

} // namespace

HttpResult httpRequest(const QByteArray &verb, const QUrl &url, const HttpOptions &options)
{
    HttpResult result;
    if (options.stop && options.stop->isStopped()) {
        result.stopped = true;
        result.error = QStringLiteral("stopped");
        return result;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        result.error = QStringLiteral("not an http or https address");
        return result;
    }

    if (const Reach reach = reachOf(url, options, &result.error); reach != Reach::Within) {
        result.stopped = reach == Reach::Stopped;
        result.refused = reach == Reach::Beyond;
        return result;
    }

    if (options.session)
        return requestThroughSession(*options.session->d, verb, url, options);

    // A manager and an event loop of this request's own, in this thread.
    QNetworkAccessManager manager;
    QEventLoop loop;
    bool ended = false;
    Transfer *transfer = nullptr;
    Transfer own(
        manager, verb, url, options,
        [&](const QUrl &from, const QUrl &to) {
            transfer->redirectChecked(checkRedirect(url, from, to, options));
        },
        [&](HttpResult answer) {
            result = std::move(answer);
            ended = true;
            loop.quit();
        });
    transfer = &own;
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

QString decodeResponseText(const HttpResult &result)
{
    if (!result.charset.isEmpty()) {
        QStringDecoder decoder(result.charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(result.body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(result.body);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.decode(result.body);
}

} // namespace velmora
