/*
 * Shared plumbing for search back ends: a user agent string, a JSON GET that turns each transport,
 * status or parse outcome into a JsonFetch with a readable failure, a rate-limit gate, a
 * Retry-After parser and a control-character filter. RateLimitGate::send wraps a caller-supplied
 * request; a 429 from it either leads to one retry after a short Retry-After wait or sets a
 * back-off time kept in the gate and shared by later calls, which are answered as limited without
 * any request until it passes.
 */
#include "gateway/search_backend.h"

#include "shell/http_request.h"
#include "velmora_config.h"

#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <thread>

namespace velmora::gateway {

QByteArray backendUserAgent()
{
    // With an empty homepage the parenthesis holds only the description.
    const QByteArray home = QByteArrayLiteral(VELMORA_HOMEPAGE);
    return QByteArrayLiteral("Velmora/" VELMORA_VERSION " (") +
           (home.isEmpty() ? QByteArray() : home + "; ") +
           QByteArrayLiteral("desktop article-writing assistant)");
}

JsonFetch fetchJson(const QUrl &url, const QString &service, int timeoutMs, const StopFlag *stop,
                    const HttpHeaders &headers)
{
    JsonFetch fetch;
    HttpOptions options;
    options.headers = headers;
    options.timeoutMs = timeoutMs;
    // The same value bounds both each step and the whole request.
    options.totalTimeoutMs = timeoutMs;
    options.maxBytes = kBackendMaxAnswerBytes;
    options.userAgent = backendUserAgent();
    options.stop = stop;
    const HttpResult answer = httpRequest("GET", url, options);
    fetch.status = answer.status;
    if (!answer.ok) {
        fetch.stopped = answer.stopped;
        // A stop comes first; status 0 means no HTTP answer came back at all, otherwise an answer
        // came but could not be used.
        if (answer.stopped)
            fetch.failure = QStringLiteral("the search of %1 was stopped").arg(service);
        else if (answer.status == 0)
            fetch.failure = QStringLiteral("no network: %1 could not be reached (%2)")
                                .arg(service, answer.error);
        else
            fetch.failure = QStringLiteral("%1 sent no usable answer (%2)").arg(service, answer.error);
        return fetch;
    }
    // 429 is handled before other statuses so its Retry-After reaches RateLimitGate; ok stays
    // false.
    if (answer.status == 429) {
        fetch.json = QJsonDocument::fromJson(answer.body).object();
        fetch.retryAfter = answer.retryAfter;
        fetch.failure = QStringLiteral("%1 limits the rate of requests (HTTP 429)").arg(service);
        return fetch;
    }
    if (answer.status >= 300) {
        // Services explain a refusal in a JSON body; callers may read it.
        fetch.json = QJsonDocument::fromJson(answer.body).object();
        fetch.failure =
            QStringLiteral("%1 answered with an HTTP error (status %2)").arg(service).arg(answer.status);
        return fetch;
    }
    // A body of only whitespace counts as empty.
    if (answer.body.trimmed().isEmpty()) {
        fetch.failure = QStringLiteral("%1 sent an empty answer").arg(service);
        return fetch;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
    // Valid JSON that is not an object, such as an array, is refused too.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        fetch.failure = QStringLiteral("%1 sent an answer that is not JSON").arg(service);
        return fetch;
    }
    fetch.ok = true;
    fetch.json = doc.object();
    return fetch;
}

JsonFetch RateLimitGate::send(const std::function<JsonFetch()> &request, const StopFlag *stop,
                              qint64 *waitSeconds)
{
    using Clock = std::chrono::steady_clock;
    // Every limited result is marked as a 429 failure and reports a wait of at least one second.
    const auto limited = [waitSeconds](qint64 seconds, JsonFetch fetch) {
        if (waitSeconds)
            *waitSeconds = qMax<qint64>(1, seconds);
        fetch.ok = false;
        fetch.status = 429;
        return fetch;
    };
    {
        QMutexLocker lock(&m_mutex);
        const Clock::time_point now = Clock::now();
        // While a back-off from an earlier call runs, no request is sent; with 2.4 s left the cast
        // gives 2, and 2 + 1 = 3 seconds are reported.
        if (now < m_backoffUntil)
            return limited(std::chrono::duration_cast<std::chrono::seconds>(m_backoffUntil - now).count() + 1,
                           JsonFetch{});
    }
    JsonFetch fetch;
    qint64 wait = -1;
    // At most two attempts: the second is made only after a first 429 whose wait is usable and at
    // most kMaxRetryWaitSeconds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        fetch = request();
        if (fetch.ok || fetch.status != 429)
            return fetch;
        wait = retryAfterSeconds(fetch.retryAfter, QDateTime::currentDateTimeUtc());
        if (attempt > 0 || wait < 0 || wait > kMaxRetryWaitSeconds)
            break;
        // An injected sleeper replaces the real wait; the built-in one sleeps in 50 ms steps so a
        // stop ends the wait early, after which the second attempt still runs.
        if (m_sleep) {
            m_sleep(int(wait));
        } else {
            const Clock::time_point until = Clock::now() + std::chrono::seconds(wait);
            while (Clock::now() < until && !(stop && stop->isStopped()))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Too long a wait, no usable Retry-After or a second refusal: remember when to ask again.
    const qint64 backoff = wait > 0 ? wait : kDefaultBackoffSeconds;
    QMutexLocker lock(&m_mutex);
    // std::max keeps a longer back-off already set by another call from being shortened.
    m_backoffUntil = std::max(m_backoffUntil, Clock::now() + std::chrono::seconds(backoff));
    return limited(backoff, fetch);
}

qint64 retryAfterSeconds(const QByteArray &value, const QDateTime &now)
{
    const QByteArray v = value.trimmed();
    if (v.isEmpty())
        return -1;
    bool ok = false;
    const qint64 seconds = v.toLongLong(&ok);
    // A negative number of seconds is unusable (-1); zero is a valid wait of none.
    if (ok)
        return seconds < 0 ? -1 : seconds;
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    QDateTime when =
        QLocale::c().toDateTime(QString::fromLatin1(v), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return -1;
    // The date is parsed as local time and relabelled UTC without shifting its fields, since HTTP
    // dates are in GMT; a date already past gives 0.
    when.setTimeSpec(Qt::UTC);
    return qMax<qint64>(0, now.secsTo(when));
}

QString withoutControlCharacters(const QString &address)
{
    QString out;
    out.reserve(address.size());
    for (const QChar c : address) {
        // Drops every code below 0x20, tab and newline included, and DEL; characters above 0x7f
        // are kept.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            out.append(c);
    }
    return out;
}

} // namespace velmora::gateway
