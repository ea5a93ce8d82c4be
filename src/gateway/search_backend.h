#pragma once

#include "shell/http_request.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora::gateway {

struct CorpusPage;

// What a back end answered for one query.
struct SearchAnswer
{
    bool ok = false;  // the back end answered (no results is still an answer)
    QStringList urls; // result addresses, best first
    QString failure;  // why the back end failed (one line for users and the error log)
    bool stopped = false; // the stop flag ended the back end's request
    // The folder of the pages named by file:// address (the demo pages); empty for web pages.
    QString pageFolder;

    static SearchAnswer failed(const QString &why)
    {
        SearchAnswer a;
        a.failure = why;
        return a;
    }
};

// One source of result addresses behind the gateway. search() may be called from several
// threads at once.
class SearchBackend
{
public:
    virtual ~SearchBackend() = default;

    // "demo", "wikipedia", "searxng", "brave".
    virtual QString name() const = 0;

    // At most count addresses for query (plain words, blanks between them). pageBase is the
    // address of a gateway served over HTTP ("http://127.0.0.1:8765/<prefix>"), for back ends
    // whose pages that gateway serves itself; empty in process, where such pages are named by
    // their files' file:// addresses. stop, when given, aborts the back end's request.
    virtual SearchAnswer search(const QString &query, int count, const QString &pageBase,
                                const StopFlag *stop) = 0;

    // The address of the service this back end asks; empty for one that asks none.
    virtual QUrl serviceUrl() const { return QUrl(); }

    // A page the gateway serves under <pageBase>/pages/<name>; null when there is none.
    virtual const CorpusPage *page(const QString &name) const
    {
        Q_UNUSED(name);
        return nullptr;
    }
};

// User-Agent of every request the back ends send: names the program, its version and its home.
QByteArray backendUserAgent();

// Time a back end waits for a web service's answer.
inline constexpr int kBackendTimeoutMs = 20000;
// Largest answer read from a web service; a search answer is a few kilobytes.
inline constexpr qint64 kBackendMaxAnswerBytes = 2 * 1024 * 1024;

// One GET to a JSON web API, classified for a back end: the parsed top-level object, or ok
// false with a reason naming service (no network, an HTTP error with its status, an empty
// answer, an answer that is not a JSON object). HTTP 429 is left to the caller: status and retryAfter
// are filled and failure says it is a rate limit. headers go with the request (see HttpOptions
// for how redirects treat them).
struct JsonFetch
{
    bool ok = false;
    int status = 0;
    QJsonObject json;      // the answer, when ok; an HTTP error's body when that is a JSON object
    QByteArray retryAfter; // the Retry-After header, as sent
    QString failure;
    bool stopped = false; // the stop flag aborted the request
};
// stop, when given, aborts the request (ok false, stopped true).
JsonFetch fetchJson(const QUrl &url, const QString &service, int timeoutMs = kBackendTimeoutMs,
                    const StopFlag *stop = nullptr, const HttpHeaders &headers = {});

// How a back end honours a web service's HTTP 429: a Retry-After of kMaxRetryWaitSeconds or less
// is waited out and the request sent once more; a longer one, none, or a second 429 fails the
// request, and every request until that time has passed fails at once without asking the
// service again, so that a busy service never sees a storm of retries. Thread-safe.
class RateLimitGate
{
public:
    // Sends request (one fetchJson) as the rule above allows; a stop ends the wait early. When
    // the service limits the rate, the answer has status 429, ok false, and *waitSeconds (when
    // given) the seconds until it may be asked again.
    JsonFetch send(const std::function<JsonFetch()> &request, const StopFlag *stop,
                   qint64 *waitSeconds = nullptr);

    // The pause before the one retry (tests replace it to run fast). Without one, the gate
    // sleeps, looking for a stop now and then.
    void setSleeper(std::function<void(int seconds)> sleeper) { m_sleep = std::move(sleeper); }

    static constexpr int kMaxRetryWaitSeconds = 5;
    // Back-off after a 429 that gives no usable Retry-After.
    static constexpr int kDefaultBackoffSeconds = 60;

private:
    std::function<void(int)> m_sleep;
    QMutex m_mutex;
    std::chrono::steady_clock::time_point m_backoffUntil{};
};

// Seconds a Retry-After value asks for (delay seconds or an HTTP date); -1 when absent or
// unreadable. now is the current time (for dates).
qint64 retryAfterSeconds(const QByteArray &value, const QDateTime &now);

// The address without control characters (U+0000-U+001F, U+007F); they have no place in a URL
// and must not reach the XML answer.
QString withoutControlCharacters(const QString &address);

} // namespace velmora::gateway
