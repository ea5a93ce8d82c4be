/*
 * Asks the Brave Search Web Search API for web addresses and turns its refusals into one-line
 * failures. search() trims the query with braveQuery, checks the key with apiKeyProblem, then
 * loops over page offsets: requestUrl builds each page's address, the RateLimitGate member sends
 * fetchJson through, and failureOf words any failed page. Addresses are deduplicated across pages
 * with a set. Paging stops when enough are gathered, when a later page fails, when a page brings
 * nothing new, or when the API says no more results exist. Every failure line passes through
 * withoutSecret.
 */
#include "gateway/brave_backend.h"

#include "shell/logging.h"

#include <QJsonArray>
#include <QSet>
#include <QUrlQuery>

namespace velmora::gateway {

namespace {

// The text with every occurrence of secret replaced, so that a message echoing the key (a proxy's
// error page, an API's detail) cannot carry it into the error log.
QString withoutSecret(QString text, const QString &secret)
{
    // With no key set there is nothing to hide, so the text comes back unchanged.
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("[key]"));
    return text;
}

// Brave names its refusals in {"type": "ErrorResponse", "error": {"code": ..., "detail": ...}}.
QString errorCode(const QJsonObject &json)
{
    // A missing "error" object or "code" field gives an empty string, which failureOf treats as a
    // 422 that does not name the token.
    return json.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString();
}

QString errorDetail(const QJsonObject &json)
{
    const QString detail =
        json.value(QStringLiteral("error")).toObject().value(QStringLiteral("detail")).toString();
    // Control characters are stripped, whitespace is collapsed and the detail is cut to 200
    // characters, so an API message stays one short line; a missing detail gives an empty string.
    return withoutControlCharacters(detail).simplified().left(200);
}

} // namespace

QUrl braveApiDefault()
{
    return QUrl(QStringLiteral("https://api.search.brave.com/res/v1/web/search"));
}

QString braveQuery(const QString &query)
{
    // simplified() turns runs of any whitespace into single spaces, so the words are counted as
    // they will appear once joined by one space.
    const QStringList words = query.simplified().split(u' ', Qt::SkipEmptyParts);
    QString out;
    int taken = 0;
    for (const QString &word : words) {
        // The length the output would have with this word added, counting the joining space; e.g.
        // out = "green" (5) plus "tea" gives 5 + 1 + 3 = 9.
        const qsizetype length = out.size() + (out.isEmpty() ? 0 : 1) + word.size();
        // Stops at the first word that does not fit rather than skipping it, so the result is
        // always a prefix of the query's words; a first word over 400 characters gives an empty
        // query.
        if (taken == BraveBackend::kMaxQueryWords || length > BraveBackend::kMaxQueryCharacters)
            break;
        if (!out.isEmpty())
            out += u' ';
        out += word;
        ++taken;
    }
    return out;
}

QString apiKeyProblem(const QString &key)
{
    if (key.isEmpty())
        return QStringLiteral("no API key is set");
    for (const QChar c : key) {
        // Code points up to 0x20 (controls and space) and from 0x7f on (DEL and everything beyond
        // ASCII) are refused, so toLatin1() in search() puts the key into the header unchanged.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return QStringLiteral("the API key holds a blank or a character that is not printable ASCII");
    }
    return QString();
}

BraveBackend::BraveBackend(QUrl api, QString key, int timeoutMs)
    : m_api(std::move(api)), m_key(std::move(key)), m_timeoutMs(timeoutMs)
{
}

QUrl BraveBackend::requestUrl(const QString &query, int count, int offset) const
{
    QUrl url(m_api);
    QUrlQuery params;
    // The query is trimmed by braveQuery and percent-encoded before it is added, so its reserved
    // characters reach the API as data.
    params.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(braveQuery(query))));
    // count is clamped to 1..kPageSize, e.g. 0 becomes 1 and 50 becomes 20.
    params.addQueryItem(QStringLiteral("count"), QString::number(qBound(1, count, kPageSize)));
    // The first page sends no offset; later offsets are capped at kMaxOffset.
    if (offset > 0)
        params.addQueryItem(QStringLiteral("offset"), QString::number(qMin(offset, kMaxOffset)));
    url.setQuery(params.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QString BraveBackend::serviceName() const
{
    return QStringLiteral("Brave Search (%1)").arg(m_api.host());
}

QString BraveBackend::failureOf(const JsonFetch &fetch, qint64 waitSeconds) const
{
    const QString service = serviceName();
    const QString code = errorCode(fetch.json);
    QString line;
    // A 422 counts as a refused key only when its error code contains "TOKEN" in any case; other
    // 422s fall to the refused-query branch below.
    if (fetch.status == 401 || fetch.status == 403 ||
        (fetch.status == 422 && code.contains(QLatin1String("TOKEN"), Qt::CaseInsensitive)))
        line = QStringLiteral("%1 refused the API key (HTTP %2): the key is wrong or not allowed to use "
                              "the Web Search API")
                   .arg(service)
                   .arg(fetch.status);
    else if (fetch.status == 429)
        line = QStringLiteral("%1 limits the rate of requests (HTTP 429): the plan's limit is reached; try "
                              "again in %2 s")
                   .arg(service)
                   .arg(waitSeconds);
    else if (fetch.status == 422) {
        const QString detail = errorDetail(fetch.json);
        line = QStringLiteral("%1 refused the query (HTTP 422)").arg(service) +
               (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
    } else
        line = fetch.failure;
    // Every branch goes through withoutSecret, fetchJson's own line included.
    return withoutSecret(line, m_key);
}

SearchAnswer BraveBackend::search(const QString &query, int count, const QString &, const StopFlag *stop)
{
    SearchAnswer answer;
    const QString words = braveQuery(query);
    // A count of zero or less, or a query with no words, succeeds with no addresses and sends no
    // request.
    if (count <= 0 || words.isEmpty()) {
        answer.ok = true;
        return answer;
    }
    // The key is checked only once there is something to search for, so an empty query never fails
    // for a missing key.
    if (const QString problem = apiKeyProblem(m_key); !problem.isEmpty())
        return SearchAnswer::failed(QStringLiteral("%1 cannot be asked: %2").arg(serviceName(), problem));

    const HttpHeaders headers{{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
                              {QByteArrayLiteral("X-Subscription-Token"), m_key.toLatin1()}};
    // Each page asks for at most 20; e.g. count 50 asks for 20 per page at offsets 0, 1 and 2
    // until 50 are gathered.
    const int pageSize = qMin(count, int(kPageSize));
    QSet<QString> seen;
    // offset counts pages, not results, so at most kMaxOffset + 1 = 10 requests are made.
    for (int offset = 0; offset <= kMaxOffset && answer.urls.size() < count; ++offset) {
        qint64 wait = 0;
        const QUrl url = requestUrl(words, pageSize, offset);
        const JsonFetch fetch = m_rateLimit.send(
            [&] { return fetchJson(url, serviceName(), m_timeoutMs, stop, headers); }, stop, &wait);
        if (!fetch.ok) {
            const QString failure = failureOf(fetch, wait);
            // Only a failed first page or a stop fails the whole search; a later failure keeps
            // what earlier pages gave.
            if (offset == 0 || fetch.stopped) {
                SearchAnswer failed = SearchAnswer::failed(failure);
                failed.stopped = fetch.stopped;
                return failed;
            }
            qCDebug(lcGateway).noquote() << "paging ends at offset" << offset << "with" << answer.urls.size()
                                         << "results:" << failure;
            break;
        }
        answer.ok = true;
        // No "web" object: the search found nothing (more).
        const QJsonObject web = fetch.json.value(QStringLiteral("web")).toObject();
        const QJsonArray results = web.value(QStringLiteral("results")).toArray();
        int fresh = 0;
        for (const QJsonValue &entry : results) {
            if (answer.urls.size() >= count)
                break;
            const QString u = withoutControlCharacters(entry.toObject().value(QStringLiteral("url")).toString());
            if (u.isEmpty() || seen.contains(u))
                continue;
            seen.insert(u);
            answer.urls.append(u);
            ++fresh;
        }
        const QJsonValue more =
            fetch.json.value(QStringLiteral("query")).toObject().value(QStringLiteral("more_results_available"));
        // Paging ends on an empty page, on a page whose addresses were all empty or already seen,
        // or when query.more_results_available is explicitly false; a missing flag does not end
        // it.
        if (results.isEmpty() || fresh == 0 || (more.isBool() && !more.toBool()))
            break;
    }
    return answer;
}

} // namespace velmora::gateway
