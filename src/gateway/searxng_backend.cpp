/*
 * Asks a SearXNG instance's JSON API for result addresses. requestUrl builds the GET address from
 * the configured base, and search sends it through fetchJson. It keeps each result's "url" in the
 * order the instance gave, up to count.
 */
#include "gateway/searxng_backend.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace velmora::gateway {

SearxngBackend::SearxngBackend(QUrl base, int timeoutMs) : m_base(std::move(base)), m_timeoutMs(timeoutMs) {}

QUrl SearxngBackend::requestUrl(const QString &query) const
{
    QUrl url(m_base);
    QString path = url.path();
    // Trailing slashes are removed, so a base path of "/" gives "/search" and "/x/" gives
    // "/x/search", never a doubled slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/search"));
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    params.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    url.setQuery(params.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

SearchAnswer SearxngBackend::search(const QString &query, int count, const QString &, const StopFlag *stop)
{
    const QString service = QStringLiteral("the SearXNG instance at %1").arg(m_base.host());
    const JsonFetch fetch = fetchJson(requestUrl(query), service, m_timeoutMs, stop);
    if (!fetch.ok) {
        // A stop keeps fetchJson's reason and marks the answer stopped, so the caller can tell it
        // apart from a failure.
        if (fetch.stopped) {
            SearchAnswer stopped = SearchAnswer::failed(fetch.failure);
            stopped.stopped = true;
            return stopped;
        }
        // A 403 is reported with the message about the instance's JSON output; any other failure
        // keeps fetchJson's reason.
        if (fetch.status == 403)
            return SearchAnswer::failed(
                QStringLiteral("%1 refused the search (HTTP 403): its JSON output is turned off "
                               "(add \"json\" to search: formats: in its settings.yml)")
                    .arg(service));
        return SearchAnswer::failed(fetch.failure);
    }
    SearchAnswer answer;
    answer.ok = true;
    const QJsonArray results = fetch.json.value(QStringLiteral("results")).toArray();
    for (const QJsonValue &entry : results) {
        // A count of zero or less gives an ok answer with no addresses. Entries with no url, or
        // with nothing left after control characters are removed, do not use up count.
        if (answer.urls.size() >= count)
            break;
        const QString u = withoutControlCharacters(entry.toObject().value(QStringLiteral("url")).toString());
        if (!u.isEmpty())
            answer.urls.append(u);
    }
    return answer;
}

} // namespace velmora::gateway
