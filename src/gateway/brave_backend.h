#pragma once

#include "gateway/search_backend.h"

namespace velmora::gateway {

// The Brave Search Web Search API, with the writer's own subscription key:
//   GET <api>?q=Q&count=N[&offset=P]   Accept: application/json, X-Subscription-Token: KEY
// and the "url" of each entry of web.results, in order. One request brings at most kPageSize
// results; for more, the following pages are asked for with offset (in pages of kPageSize, at
// most kMaxOffset), addresses already given on an earlier page skipped. A page that fails after
// the first ends the paging with the addresses gathered so far.
//
// Failures get one line each: a key that is wrong or not allowed (401, 403, or 422 naming the
// token), the plan's rate limit (429, honoured as RateLimitGate does), a query the API refuses
// (422), no network, an answer that is not JSON. The key never appears in a failure.
class BraveBackend : public SearchBackend
{
public:
    BraveBackend(QUrl api, QString key, int timeoutMs = kBackendTimeoutMs);

    QString name() const override { return QStringLiteral("brave"); }
    SearchAnswer search(const QString &query, int count, const QString &pageBase,
                        const StopFlag *stop) override;
    QUrl serviceUrl() const override { return m_api; }

    // The request address for one page (offset 0 is the first).
    QUrl requestUrl(const QString &query, int count, int offset) const;
    QUrl api() const { return m_api; }

    // The pause before the one retry after a short Retry-After (tests replace it).
    void setSleeper(std::function<void(int seconds)> sleeper) { m_rateLimit.setSleeper(std::move(sleeper)); }

    static constexpr int kPageSize = 20;
    static constexpr int kMaxOffset = 9;
    // What the API takes as a query.
    static constexpr int kMaxQueryCharacters = 400;
    static constexpr int kMaxQueryWords = 50;

private:
    QString serviceName() const;
    // One line for a failed page; never holds the key.
    QString failureOf(const JsonFetch &fetch, qint64 waitSeconds) const;

    QUrl m_api;
    QString m_key;
    int m_timeoutMs;
    RateLimitGate m_rateLimit;
};

// https://api.search.brave.com/res/v1/web/search
QUrl braveApiDefault();

// The query as the API takes it: the leading words that fit in kMaxQueryWords words and
// kMaxQueryCharacters characters.
QString braveQuery(const QString &query);

// Why text cannot be an API key (empty, blanks, control characters or characters outside
// printable ASCII, which a request header cannot carry as typed); empty when it can.
QString apiKeyProblem(const QString &key);

} // namespace velmora::gateway
