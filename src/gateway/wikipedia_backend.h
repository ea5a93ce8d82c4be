#pragma once

#include "gateway/search_backend.h"

#include <QMutex>

#include <chrono>
#include <functional>

namespace velmora::gateway {

// A MediaWiki's Action API (Wikipedia by default). One request per search:
//   <api>?action=query&generator=search&gsrsearch=Q&gsrwhat=text&gsrlimit=N&prop=info
//        &inprop=url&format=json&formatversion=2
// and the pages' "fullurl" in the order of their "index".
//
// Rate limits: an HTTP 429 whose Retry-After is short (kMaxRetryWaitSeconds or less) is waited
// out and the request sent once more; a longer one, or a second 429, fails the search and
// every search until the time has passed fails at once without asking the service again.
class WikipediaBackend : public SearchBackend
{
public:
    explicit WikipediaBackend(QUrl api, int timeoutMs = kBackendTimeoutMs);

    QString name() const override { return QStringLiteral("wikipedia"); }
    SearchAnswer search(const QString &query, int count, const QString &pageBase,
                        const StopFlag *stop) override;
    QUrl serviceUrl() const override { return m_api; }

    QUrl requestUrl(const QString &query, int count) const;
    QUrl api() const { return m_api; }

    // The pause before the one retry (tests replace it to run fast). The default sleeper ends
    // early when the search is stopped.
    void setSleeper(std::function<void(int seconds)> sleeper) { m_sleep = std::move(sleeper); }

    static constexpr int kMaxRetryWaitSeconds = 5;
    // Back-off after a 429 that gives no usable Retry-After.
    static constexpr int kDefaultBackoffSeconds = 60;
    // The most results one request asks for (the API's limit for ordinary users).
    static constexpr int kMaxLimit = 500;

private:
    QUrl m_api;
    int m_timeoutMs;
    std::function<void(int)> m_sleep;
    QMutex m_mutex;
    std::chrono::steady_clock::time_point m_backoffUntil{};
};

// The Action API of Wikipedia in an edition ("en", "de"): https://<edition>.wikipedia.org/w/api.php
QUrl wikipediaApiFor(const QString &edition);

} // namespace velmora::gateway
