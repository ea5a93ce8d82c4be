/*
 * Builds the XML answers the search client reads from a list of result addresses, in two response
 * shapes plus an error form. Each address is normalised by answerAddress, escaped by xmlEscape and
 * wrapped by a per-shape element builder inside withResults, which stops adding results once the
 * answer would pass kMaxAnswerLength. The query appears only as an escaped, shortened title
 * repeated in every result.
 */
#include "gateway/search_answers.h"

#include "gateway/search_backend.h"

#include <QUrl>

#include <functional>

namespace velmora::gateway {

namespace {

// The query as the answers' titles show it; the client reads none of it.
constexpr qsizetype kMaxTitleLength = 200;

// Control characters are removed before cutting to 200 characters, and escaping comes last, so the
// escaped title can be longer than 200.
QString titleFor(const QString &query)
{
    return xmlEscape(withoutControlCharacters(query).left(kMaxTitleLength));
}

// Appends one element per address that fits, and the tail.
QString withResults(QString xml, const QStringList &urls, const QString &tail,
                    const std::function<QString(const QString &)> &element)
{
    for (const QString &url : urls) {
        const QString address = answerAddress(url);
        if (address.isEmpty())
            continue;
        const QString entry = element(xmlEscape(address));
        // The tail's size is counted in every check, so the closing tags always fit; the first
        // entry that does not fit ends the loop, and shorter ones after it are not tried.
        if (xml.size() + entry.size() + tail.size() > kMaxAnswerLength)
            break;
        xml += entry;
    }
    return xml + tail;
}

} // namespace

QString answerAddress(const QString &address)
{
    const QString clean = withoutControlCharacters(address).trimmed();
    // A raw address over four times the limit is rejected before parsing, and the encoded form is
    // checked again after, since encoding can lengthen it.
    if (clean.isEmpty() || clean.size() > 4 * kMaxAnswerAddressLength)
        return QString();
    const QUrl url(clean, QUrl::TolerantMode);
    // Text without a scheme, such as a bare "example.org/page", is dropped.
    if (!url.isValid() || url.scheme().isEmpty())
        return QString();
    QString encoded = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    encoded.replace(u'\'', QStringLiteral("%27"));
    if (encoded.size() > kMaxAnswerAddressLength)
        return QString();
    return encoded;
}

QString xmlEscape(const QString &text)
{
    // toHtmlEscaped covers &, <, > and double quotes; the apostrophe is replaced as well so text
    // in single quotes is covered.
    QString out = text.toHtmlEscaped();
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

QString errorXml(const QString &message)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Message>%1</Message></Error>\n")
        .arg(xmlEscape(withoutControlCharacters(message)));
}

QString primaryXml(const QString &query, const QStringList &urls)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<ysearchresponse responsecode=\"200\">\n");
    // arg fills all four %1 with urls.size().
    xml += QStringLiteral("<resultset_web count=\"%1\" start=\"0\" totalhits=\"%1\" deephits=\"%1\">\n")
               .arg(urls.size());
    // The title is built once and captured by reference by the element builder.
    const QString title = titleFor(query);
    return withResults(xml, urls, QStringLiteral("</resultset_web>\n</ysearchresponse>\n"),
                       [&title](const QString &url) {
                           return QStringLiteral(
                                      "<result><abstract>%1</abstract><title>%1</title><url>%2</url></result>\n")
                               .arg(title, url);
                       });
}

// Same flow as primaryXml, with the title also placed once in SearchTerms.
QString fallbackXml(const QString &query, const QStringList &urls)
{
    const QString title = titleFor(query);
    const QString xml = QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                            "<SearchResponse xmlns=\"http://schemas.microsoft.com/LiveSearch/2008/04/XML/element\" "
                            "Version=\"2.0\">"
                            "<Query><SearchTerms>%1</SearchTerms></Query>"
                            "<web:Web xmlns:web=\"http://schemas.microsoft.com/LiveSearch/2008/04/XML/web\">"
                            "<web:Total>%2</web:Total><web:Offset>0</web:Offset><web:Results>\n")
                            .arg(title)
                            .arg(urls.size());
    return withResults(xml, urls, QStringLiteral("</web:Results></web:Web></SearchResponse>\n"),
                       [&title](const QString &url) {
                           return QStringLiteral("<web:WebResult><web:Title>%1</web:Title><web:Url>%2</web:Url>"
                                                 "<web:CacheUrl>%2</web:CacheUrl></web:WebResult>\n")
                               .arg(title, url);
                       });
}

} // namespace velmora::gateway
