/*
 * Searches a MediaWiki through its Action API. wikipediaApiFor names a Wikipedia edition's
 * endpoint, and requestUrl turns a query into one generator=search request. search sends that
 * request through the backend's RateLimitGate, then orders the answer's pages by their search
 * rank. The gate is a member, so concurrent searches on one backend object share a single back-off
 * time.
 */
#include "gateway/wikipedia_backend.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <algorithm>

namespace velmora::gateway {

namespace {

// A result page with its rank in the search. A page with no numeric rank gets the largest qint64
// and sorts last.
struct RankedPage
{
    qint64 index;
    QString url;
};

} // namespace

QUrl wikipediaApiFor(const QString &edition)
{
    const QString code = edition.isEmpty() ? QStringLiteral("en") : edition;
    return QUrl(QStringLiteral("https://%1.wikipedia.org/w/api.php").arg(code));
}

WikipediaBackend::WikipediaBackend(QUrl api, int timeoutMs) : m_api(std::move(api)), m_timeoutMs(timeoutMs) {}

QUrl WikipediaBackend::requestUrl(const QString &query, int count) const
{
    QUrl url(m_api);
    QUrlQuery params;
    const auto add = [&params](const char *key, const QString &value) {
        params.addQueryItem(QString::fromLatin1(key), value);
    };
    add("action", QStringLiteral("query"));
    add("generator", QStringLiteral("search"));
    add("gsrsearch", QString::fromLatin1(QUrl::toPercentEncoding(query)));
    // Without it a MediaWiki that has no search extension looks in titles only.
    add("gsrwhat", QStringLiteral("text"));
    // The count is clamped to 1..kMaxLimit: a count of 800 asks for 500, so at most 500 addresses
    // can come back.
    add("gsrlimit", QString::number(qBound(1, count, kMaxLimit)));
    add("prop", QStringLiteral("info"));
    add("inprop", QStringLiteral("url"));
    add("format", QStringLiteral("json"));
    add("formatversion", QStringLiteral("2"));
    url.setQuery(params.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

SearchAnswer WikipediaBackend::search(const QString &query, int count, const QString &, const StopFlag *stop)
{
    // Messages tell a Wikipedia host apart from any other wiki by the host's ".wikipedia.org"
    // suffix.
    const QString service = m_api.host().endsWith(QLatin1String(".wikipedia.org"))
                                ? QStringLiteral("Wikipedia (%1)").arg(m_api.host())
                                : QStringLiteral("the wiki at %1").arg(m_api.host());
    SearchAnswer answer;
    // With nothing to ask for, no request is sent and the answer is ok but empty.
    if (count <= 0 || query.trimmed().isEmpty()) {
        answer.ok = true;
        return answer;
    }
    qint64 wait = 0;
    const JsonFetch fetch = m_rateLimit.send(
        [&] { return fetchJson(requestUrl(query, count), service, m_timeoutMs, stop); }, stop, &wait);
    // A rate limit gets its own message, which carries the seconds the gate wrote into wait.
    if (fetch.status == 429 && !fetch.ok)
        return SearchAnswer::failed(
            QStringLiteral("%1 limits the rate of requests (HTTP 429); try again in %2 s").arg(service).arg(wait));
    if (!fetch.ok) {
        SearchAnswer failed = SearchAnswer::failed(fetch.failure);
        failed.stopped = fetch.stopped;
        return failed;
    }

    const QJsonObject &json = fetch.json;
    // An answer holding an "error" member fails even though fetchJson accepted it. Its "info", or
    // else its "code", cut to 200 characters, becomes the reason.
    if (json.contains(QStringLiteral("error"))) {
        const QJsonObject error = json.value(QStringLiteral("error")).toObject();
        QString info = error.value(QStringLiteral("info")).toString();
        if (info.isEmpty())
            info = error.value(QStringLiteral("code")).toString();
        return SearchAnswer::failed(QStringLiteral("%1 reported an error: %2").arg(service, info.left(200)));
    }
    // No "query" member: the search found nothing.
    const QJsonArray pages =
        json.value(QStringLiteral("query")).toObject().value(QStringLiteral("pages")).toArray();
    std::vector<RankedPage> ranked;
    ranked.reserve(size_t(pages.size()));
    for (const QJsonValue &value : pages) {
        const QJsonObject page = value.toObject();
        const QString url = withoutControlCharacters(page.value(QStringLiteral("fullurl")).toString());
        if (url.isEmpty())
            continue;
        const QJsonValue index = page.value(QStringLiteral("index"));
        ranked.push_back(
            {index.isDouble() ? qint64(index.toDouble()) : std::numeric_limits<qint64>::max(), url});
    }
    // stable_sort keeps the API's own order among pages with equal or missing ranks: ranks 3,
    // none, 1 come out as 1, 3, none.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedPage &a, const RankedPage &b) { return a.index < b.index; });
    answer.ok = true;
    for (const RankedPage &page : ranked) {
        if (answer.urls.size() >= count)
            break;
        answer.urls.append(page.url);
    }
    return answer;
}

} // namespace velmora::gateway
