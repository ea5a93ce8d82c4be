#pragma once

#include "gateway/search_backend.h"

namespace velmora::gateway {

// A SearXNG instance's JSON API: GET <base>/search?q=<query>&format=json, the "url" of each
// entry of "results" in order.
class SearxngBackend : public SearchBackend
{
public:
    explicit SearxngBackend(QUrl base, int timeoutMs = kBackendTimeoutMs);

    QString name() const override { return QStringLiteral("searxng"); }
    SearchAnswer search(const QString &query, int count, const QString &pageBase,
                        const StopFlag *stop) override;
    QUrl serviceUrl() const override { return m_base; }

    // The request address for a query.
    QUrl requestUrl(const QString &query) const;

private:
    QUrl m_base;
    int m_timeoutMs;
};

} // namespace velmora::gateway
