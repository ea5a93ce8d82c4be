#include "shell/http_request.h"

#include "velmora_config.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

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

    // With a limited reach, or headers of its own that may hold a credential, every redirect
    // target is checked before it is followed; https to http is refused as the standard policy
    // refuses it.
    const bool checkRedirects = options.reach != NetworkScope::Local || !options.headers.isEmpty();
    const QNetworkRequest::RedirectPolicy policy = checkRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                  : QNetworkRequest::NoLessSafeRedirectPolicy;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(policy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
    request.setMaximumRedirectsAllowed(options.maxRedirects);
    request.setTransferTimeout(options.timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent.isEmpty()
                                                            ? QByteArray("Velmora/" VELMORA_VERSION)
                                                            : options.userAgent);
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);

    // A POST without a body still says so (Content-Length: 0); servers may refuse it otherwise.
    QNetworkReply *reply =
        verb == "GET" ? manager.get(request) : manager.sendCustomRequest(request, verb, QByteArray());
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > options.maxBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool refused = false;
    bool redirectFailed = false; // the target's host could not be looked up
    bool stoppedInRedirect = false;
    QString refusal;
    QUrl current = url;
    if (checkRedirects) {
        QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &to) {
            const QUrl target = current.resolved(to);
            const QString scheme = target.scheme().toLower();
            if (scheme != u"http" && scheme != u"https") {
                refusal = QStringLiteral("%1 refused: not an http or https address").arg(shownAddress(target));
                refused = true;
            } else if (current.scheme().toLower() == u"https" && scheme == u"http") {
                refusal = QStringLiteral("%1 refused: a redirect from https to http").arg(shownAddress(target));
                refused = true;
            } else if (!options.headers.isEmpty() && !isSameOrigin(url, target)) {
                refusal = QStringLiteral("%1 refused: redirected to another host").arg(shownAddress(target));
                refused = true;
            } else {
                const Reach reach = reachOf(target, options, &refusal);
                refused = reach == Reach::Beyond;
                stoppedInRedirect = reach == Reach::Stopped;
                redirectFailed = reach == Reach::Unknown;
            }
            if (refused || stoppedInRedirect || redirectFailed) {
                reply->abort();
                return;
            }
            current = target;
            emit reply->redirectAllowed();
        });
    }
    // The transfer time-out only notices silence; a server that sends a byte now and then
    // would hold the request for ever without this deadline.
    bool overtime = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (reply->isFinished())
            return;
        overtime = true;
        reply->abort();
    });
    if (options.totalTimeoutMs > 0)
        deadline.start(options.totalTimeoutMs);
    // A stop from another thread cannot reach this thread's event loop directly; look for it
    // now and then.
    bool stopped = false;
    QTimer stopPoll;
    if (options.stop) {
        QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
            if (reply->isFinished() || !options.stop->isStopped())
                return;
            stopped = true;
            reply->abort();
        });
        stopPoll.start(kStopPollMs);
    }
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    stopPoll.stop();
    stopped = stopped || stoppedInRedirect;
    if (!tooLarge && !overtime && !stopped && !refused && reply->isOpen())
        body += reply->readAll();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.retryAfter = reply->rawHeader("Retry-After");
    const QNetworkReply::NetworkError error = reply->error();
    if (refused || redirectFailed) {
        result.refused = refused;
        result.error = refusal;
    } else if (tooLarge || body.size() > options.maxBytes) {
        result.error = QStringLiteral("answer larger than %1 bytes").arg(options.maxBytes);
    } else if (stopped) {
        result.stopped = true;
        result.error = QStringLiteral("stopped");
    } else if (overtime) {
        result.error = QStringLiteral("no complete answer within %1 ms").arg(options.totalTimeoutMs);
    } else if (error == QNetworkReply::NoError || (result.status >= 400 && isHttpLevelError(error))) {
        result.ok = true;
        result.body = body;
        result.charset = charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toString());
    } else {
        // Qt's message names the address; its query may hold a password, so it is cut off.
        QString message = reply->errorString();
        message.replace(url.toString(), url.toString(QUrl::RemoveQuery));
        message.replace(QString::fromLatin1(url.toEncoded()), url.toString(QUrl::RemoveQuery));
        result.error = message;
    }
    delete reply;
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
