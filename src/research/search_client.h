#pragma once

#include "shell/http_request.h"
#include "shell/service_settings.h"

#include <QString>
#include <QStringList>

namespace velmora {

// Encodes a query for a request address: A-Z, a-z and 0-9 stay, a blank becomes "+", every
// other character ("+" included) becomes its Windows-1252 byte as "%XX" (upper-case hex); a
// character Windows-1252 cannot hold becomes "%3F" ("?").
QString EncodeQuery(const QString &text);

// Client of the search services. Nothing is kept between calls. Every request is blocking
// (see httpRequest) and may be made from a worker thread. A request that fails (refused,
// timed out, too large) makes the call return an empty string; `ok`, when given, tells a
// failure (false) from an answer (true). `failure`, when given, receives one line for the user
// on why the service gave no result: the request got no answer, or the service answered with an
// HTTP error (the reason a search gateway gives in its error answer, else the status). It is
// empty after a usable answer and after a stop.
class SearchClient
{
public:
    explicit SearchClient(const ServiceSettings &settings, const HttpOptions &options = {});

    // Encodes query, POSTs to the application-id endpoint with ?password=<password>, takes the
    // whole answer text as the application id (not trimmed, not encoded), then POSTs to
    // <primaryEndpoint><encoded query>?appid=<id>&format=xml&start=1&count=<count> and returns
    // that answer's text. encodedQuery, when given, receives the encoded query.
    QString GetPrimaryResults(const QString &query, const QString &count, QString *encodedQuery = nullptr,
                              bool *ok = nullptr, QString *failure = nullptr) const;

    // GETs <fallbackEndpoint>?Appid=<fallbackAppId>&query=<encoded query>&sources=web and
    // returns the answer's text. encodedQuery, when given, receives the encoded query.
    QString GetFallbackResults(const QString &query, QString *encodedQuery = nullptr, bool *ok = nullptr,
                               QString *failure = nullptr) const;

    const ServiceSettings &settings() const { return m_settings; }

private:
    ServiceSettings m_settings;
    HttpOptions m_options;
};

// The values of the <url> elements of a primary answer, in document order (item 1 first in
// the list's index 0), each with "&amp;" turned into "&" until none is left. Tags match
// exactly (case-sensitive). An opening tag without a closing tag after it, or a scan position
// beyond 32767, yields an empty list as a whole.
QStringList ExtractResultUrls(const QString &text);

// The same for the <web:CacheUrl> elements of a fallback answer.
QStringList ExtractCacheUrls(const QString &text);

// Why a search request gave no result, for the user (see SearchClient), or empty when the
// answer can be used or the request was stopped. `address` is the request's address.
QString searchRequestFailure(const HttpResult &answer, const QUrl &address);

// Replaces the first "&amp;" by "&" as long as one is left ("&amp;amp;" ends as "&").
QString collapseAmpEntities(const QString &text);

// The shared scanner behind both extractors.
QStringList extractTaggedValues(const QString &text, const QString &openTag, const QString &closeTag);

} // namespace velmora
