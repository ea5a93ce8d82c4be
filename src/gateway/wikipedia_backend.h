#pragma once

#include "gateway/search_backend.h"

#include <functional>

namespace velmora::gateway {

// A MediaWiki's Action API (Wikipedia by default). One request per search:
//   <api>?action=query&generator=search&gsrsearch=Q&gsrwhat=text&gsrlimit=N&prop=info
//        &inprop=url&format=json&formatversion=2
// and the pages' "fullurl" in the order of their "index".
//
// Rate limits: HTTP 429 and Retry-After as RateLimitGate honours them.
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
    void setSleeper(std::function<void(int seconds)> sleeper) { m_rateLimit.setSleeper(std::move(sleeper)); }

    // The most results one request asks for (the API's limit for ordinary users).
    static constexpr int kMaxLimit = 500;

private:
    QUrl m_api;
    int m_timeoutMs;
    RateLimitGate m_rateLimit;
};

// The Action API of Wikipedia in an edition ("en", "de"): https://<edition>.wikipedia.org/w/api.php
QUrl wikipediaApiFor(const QString &edition);

} // namespace velmora::gateway
