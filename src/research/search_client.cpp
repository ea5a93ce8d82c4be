#include "research/search_client.h"

#include "text/windows1252.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace velmora {

namespace {

constexpr qsizetype kMaxScanPosition = 32767; // positions are 16-bit signed in the scan

const char kHexDigits[] = "0123456789ABCDEF";

QUrl requestUrl(const QString &address)
{
    // The address is already encoded where it needs to be; tolerant parsing keeps every %XX
    // as it is and only escapes characters that cannot appear in an address (blanks in an
    // application-id error text, for example). Escaped unreserved characters (%2D, %2E, %5F,
    // %7E) travel unescaped: QUrl normalises them, and addresses treat both forms alike.
    return QUrl(address, QUrl::TolerantMode);
}

// The text of the first <Message> element of an error answer in XML (the search gateway's
// form), on one line; empty when there is none.
QString errorMessageOf(const QString &text)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Message")
            return xml.readElementText(QXmlStreamReader::SkipChildElements).simplified().left(500);
    }
    return QString();
}

// The service's host (and port) as the user knows it; the path, which for a hosted gateway holds
// its private prefix, and the query, which may hold a password, are left out.
QString serviceName(const QUrl &address)
{
    QString host = address.host();
    if (address.port() > 0)
        host += QLatin1Char(':') + QString::number(address.port());
    return host.isEmpty() ? QStringLiteral("the search service")
                          : QStringLiteral("the search service (%1)").arg(host);
}

} // namespace

QString searchRequestFailure(const HttpResult &answer, const QUrl &address)
{
    if (answer.stopped)
        return QString();
    const QString service = serviceName(address);
    if (!answer.ok) {
        // Qt's message may name the address; only the host is shown.
        QString why = answer.error;
        why.replace(address.toString(QUrl::RemoveQuery), address.host());
        if (answer.status == 0)
            return QStringLiteral("%1 could not be reached (%2)").arg(service, why);
        return QStringLiteral("%1 sent no usable answer (%2)").arg(service, why);
    }
    if (answer.status < 400)
        return QString();
    const QString reason = errorMessageOf(decodeResponseText(answer));
    if (!reason.isEmpty())
        return reason;
    return QStringLiteral("%1 answered with an HTTP error (status %2)").arg(service).arg(answer.status);
}

QString EncodeQuery(const QString &text)
{
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            out.append(c);
        } else if (u == u' ') {
            out.append(u'+');
        } else {
            const int code = windows1252Code(c);
            out.append(u'%');
            out.append(QLatin1Char(kHexDigits[(code >> 4) & 0xF]));
            out.append(QLatin1Char(kHexDigits[code & 0xF]));
        }
    }
    return out;
}

QString collapseAmpEntities(const QString &text)
{
    static const QString entity = QStringLiteral("&amp;");
    if (!text.contains(entity))
        return text;
    // Replacing the first "&amp;" by "&" until none is left has one outcome whatever the
    // order of replacements, so one left-to-right pass with a reducing buffer gives it in
    // linear time, even for long "&amp;amp;amp;..." chains.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out.append(c);
        if (c == u';' && out.endsWith(entity))
            out.chop(4);
    }
    return out;
}

SearchClient::SearchClient(const ServiceSettings &settings, const HttpOptions &options)
    : m_settings(settings), m_options(options)
{
}

QString SearchClient::GetPrimaryResults(const QString &query, const QString &count, QString *encodedQuery,
                                        bool *ok, QString *failure) const
{
    const QString encoded = EncodeQuery(query);
    if (encodedQuery)
        *encodedQuery = encoded;
    if (ok)
        *ok = false;
    if (failure)
        failure->clear();

    QUrl appIdUrl(m_settings.appIdEndpoint);
    appIdUrl.setQuery(QStringLiteral("password=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(m_settings.appIdPassword)),
                      QUrl::StrictMode);
    const HttpResult appIdAnswer = httpRequest("POST", appIdUrl, m_options);
    if (!appIdAnswer.ok) {
        if (failure)
            *failure = searchRequestFailure(appIdAnswer, appIdUrl);
        return QString();
    }
    const QString appId = decodeResponseText(appIdAnswer);

    const QString address = m_settings.primaryEndpoint + encoded + QStringLiteral("?appid=") + appId +
                            QStringLiteral("&format=xml&start=1&count=") + count;
    const QUrl url = requestUrl(address);
    const HttpResult answer = httpRequest("POST", url, m_options);
    if (failure)
        *failure = searchRequestFailure(answer, url);
    if (!answer.ok)
        return QString();
    if (ok)
        *ok = true;
    return decodeResponseText(answer);
}

QString SearchClient::GetFallbackResults(const QString &query, QString *encodedQuery, bool *ok,
                                         QString *failure) const
{
    const QString encoded = EncodeQuery(query);
    if (encodedQuery)
        *encodedQuery = encoded;
    if (ok)
        *ok = false;
    const QString address = m_settings.fallbackEndpoint + QStringLiteral("?Appid=") +
                            m_settings.fallbackAppId + QStringLiteral("&query=") + encoded +
                            QStringLiteral("&sources=web");
    const QUrl url = requestUrl(address);
    const HttpResult answer = httpRequest("GET", url, m_options);
    if (failure)
        *failure = searchRequestFailure(answer, url);
    if (!answer.ok)
        return QString();
    if (ok)
        *ok = true;
    return decodeResponseText(answer);
}

QStringList extractTaggedValues(const QString &text, const QString &openTag, const QString &closeTag)
{
    // Positions are 1-based as in the scan's definition; indexOf works 0-based.
    const auto find = [&text](qsizetype from, const QString &tag) -> qsizetype {
        if (from < 1 || from > text.size())
            return 0;
        return text.indexOf(tag, from - 1, Qt::CaseSensitive) + 1;
    };

    QStringList values;
    qsizetype p = 1;
    while (p <= text.size()) {
        const qsizetype start = find(p, openTag);
        if (start > kMaxScanPosition)
            return {};
        const qsizetype after = start + openTag.size();
        if (after > kMaxScanPosition)
            return {};
        const qsizetype end = find(after, closeTag);
        if (end > kMaxScanPosition)
            return {};
        if (start == 0)
            break;
        if (end == 0)
            return {}; // an opening tag without a closing tag: no addresses at all
        values.append(collapseAmpEntities(text.mid(after - 1, end - after)));
        p = end + 2;
        if (p > kMaxScanPosition)
            return {};
    }
    return values;
}

QStringList ExtractResultUrls(const QString &text)
{
    return extractTaggedValues(text, QStringLiteral("<url>"), QStringLiteral("</url>"));
}

QStringList ExtractCacheUrls(const QString &text)
{
    return extractTaggedValues(text, QStringLiteral("<web:CacheUrl>"), QStringLiteral("</web:CacheUrl>"));
}

} // namespace velmora
