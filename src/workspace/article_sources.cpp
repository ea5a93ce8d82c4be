/*
 * Lists the web addresses of the known sentences that still stand whole in the article, and can
 * append them as a sources section when publishing. Known sentences come from the remembered
 * transfers and the sentence rows, and each is hashed with a base drawn anew on every call. The
 * article's prefix hashes then give the hash of any stretch in constant time. The scan tries only
 * starts at the text's start or after white space, and only ends before white space or at the
 * text's end. It keeps the longest known sentence whose hash and text both match. The
 * publish-with-sources flag is read from and written to services.ini.
 */
#include "workspace/article_sources.h"

#include "shell/service_settings.h"
#include "text/string_rules.h"
#include "workspace/workspace.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Polynomial hashes modulo the prime 2^61 - 1 over UTF-16 code units. A hash only proposes a
// match; the texts are compared before one counts.
constexpr quint64 kModulus = (quint64(1) << 61) - 1;

// Both inputs are below the modulus, so one subtraction brings the sum back into range.
quint64 addMod(quint64 a, quint64 b)
{
    const quint64 sum = a + b;
    return sum >= kModulus ? sum - kModulus : sum;
}

quint64 mulMod(quint64 a, quint64 b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    // Since 2^61 ≡ 1 modulo 2^61 - 1, the low 61 bits plus the bits above them give the same
    // residue as the full product.
    return addMod(quint64(product & kModulus), quint64(product >> 61));
}

quint64 hashOf(QStringView text, quint64 base)
{
    quint64 h = 0;
    for (const QChar c : text)
        h = addMod(mulMod(h, base), quint64(c.unicode()) + 1);
    return h;
}

// The hash of every stretch of one text, each in constant time.
class StretchHashes
{
public:
    // m_prefix[i] is the hash of text[0, i), and m_powers[k] is base^k for k up to `longest`.
    StretchHashes(QStringView text, quint64 base, qsizetype longest)
        : m_prefix(size_t(text.size()) + 1), m_powers(size_t(longest) + 1)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            m_prefix[size_t(i) + 1] = addMod(mulMod(m_prefix[size_t(i)], base), quint64(text[i].unicode()) + 1);
        m_powers[0] = 1;
        for (size_t i = 1; i < m_powers.size(); ++i)
            m_powers[i] = mulMod(m_powers[i - 1], base);
    }

    // The hash of text[start, start + length); length is at most `longest`.
    quint64 of(qsizetype start, qsizetype length) const
    {
        const quint64 before = mulMod(m_prefix[size_t(start)], m_powers[size_t(length)]);
        // prefix[start + length] - prefix[start]·base^length; for "ab" with base B and start 1,
        // length 1: ((a+1)B + b+1) - (a+1)B = b+1, which is hashOf("b").
        return addMod(m_prefix[size_t(start + length)], kModulus - before);
    }

private:
    std::vector<quint64> m_prefix;
    std::vector<quint64> m_powers;
};

struct KnownSentence
{
    QString text;
    QString url;
};

// The known sentences: the remembered ones first, then each row text not yet known with the
// address of its first row.
std::vector<KnownSentence> knownSentences(const Workspace &ws)
{
    // The remembered addresses go in first, so a row with the same text cannot replace them.
    QHash<QString, QString> byText = ws.movedSentences.addresses();
    for (int row = 0; row < ws.sentences.count(); ++row) {
        const QString text = articleFormOfSentence(ws.sentences.text(row));
        if (!text.isEmpty() && !byText.contains(text))
            byText.insert(text, ws.sentences.url(row));
    }
    std::vector<KnownSentence> known;
    known.reserve(size_t(byText.size()));
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
        // Empty texts and texts of kLongestSourceSentence or more are dropped, so every length
        // kept indexes knownLength.
        if (!it.key().isEmpty() && it.key().size() < kLongestSourceSentence)
            known.push_back({it.key(), it.value()});
    }
    return known;
}

// One address a line: an address holding a line break (a hand-edited project) stays one line.
QString asOneLine(QString address)
{
    // CR and LF each become one blank, so a CR LF pair leaves two blanks.
    address.replace(u'\r', u' ');
    address.replace(u'\n', u' ');
    return address;
}

} // namespace

void MovedSentenceSources::remember(const QString &articleText, const QString &url)
{
    // The first address given for a text stays; a later one for the same text is ignored.
    if (articleText.isEmpty() || url.isEmpty() || m_addresses.contains(articleText))
        return;
    m_addresses.insert(articleText, url);
}

QString articleFormOfSentence(const QString &rowText)
{
    QString text = trimBlanks(rowText);
    text.replace(u'\n', u' ');
    return text;
}

QStringList articleSourceAddresses(const Workspace &ws)
{
    const QString &article = ws.article;
    const std::vector<KnownSentence> known = knownSentences(ws);
    if (known.empty() || article.isEmpty())
        return {};

    // The base is at least 2^16, above every code unit plus 1, and below the modulus.
    const quint64 base = (1 << 16) + QRandomGenerator::global()->bounded(kModulus - (1 << 16));
    std::unordered_multimap<quint64, size_t> byHash;
    byHash.reserve(known.size());
    std::vector<bool> knownLength(size_t(kLongestSourceSentence), false);
    for (size_t i = 0; i < known.size(); ++i) {
        byHash.emplace(hashOf(known[i].text, base), i);
        // Ends whose distance from the start has no known sentence of that length are skipped
        // before any hash is taken.
        knownLength[size_t(known[i].text.size())] = true;
    }

    const qsizetype n = article.size();
    const StretchHashes hashes(article, base, kLongestSourceSentence);
    // Where a sentence may end: before white space, and at the end of the text.
    std::vector<qsizetype> ends;
    for (qsizetype e = 1; e < n; ++e) {
        if (isEcmaSpace(article[e].unicode()))
            ends.push_back(e);
    }
    ends.push_back(n);

    QStringList addresses;
    QSet<QString> seen;
    auto firstEnd = ends.cbegin();
    qsizetype start = 0;
    while (start < n) {
        if (start > 0 && !isEcmaSpace(article[start - 1].unicode())) {
            ++start;
            continue;
        }
        // The starts only grow, so this iterator only moves forward, and every end it passes would
        // give a length of 0 or less.
        while (firstEnd != ends.cend() && *firstEnd <= start)
            ++firstEnd;
        // Ends more than 999 code units after the start are not tried, so each length is below
        // kLongestSourceSentence. Example: in "A b. C d." with "A b." known, the ends are 1, 4 and
        // 9, and at start 0 the lengths tried are 9, then 4, which matches.
        const auto lastEnd = std::upper_bound(firstEnd, ends.cend(), start + kLongestSourceSentence - 1);
        // The longest known sentence that starts here and ends where a sentence may end.
        const KnownSentence *match = nullptr;
        qsizetype matchEnd = 0;
        for (auto end = lastEnd; end != firstEnd && !match;) {
            --end;
            const qsizetype length = *end - start;
            if (!knownLength[size_t(length)])
                continue;
            const auto [from, to] = byHash.equal_range(hashes.of(start, length));
            for (auto it = from; it != to; ++it) {
                // A hash collision alone never counts; the stretch has to equal the text.
                if (QStringView(article).mid(start, length) == known[it->second].text) {
                    match = &known[it->second];
                    matchEnd = *end;
                    break;
                }
            }
        }
        if (!match) {
            ++start;
            continue;
        }
        if (!match->url.isEmpty() && !seen.contains(match->url)) {
            seen.insert(match->url);
            addresses.append(match->url);
        }
        // The scan resumes at the white space after the match, so a shorter known sentence inside
        // it is not reported as well.
        start = matchEnd;
    }
    return addresses;
}

bool isWikipediaAddress(const QString &address)
{
    const QString host = QUrl(address).host();
    // The leading dot is required, so "en.wikipedia.org" matches and a host like
    // "notwikipedia.org" does not.
    return host == u"wikipedia.org" || host.endsWith(QLatin1String(".wikipedia.org"));
}

QString sourcesSection(const QStringList &addresses, HeadingLanguage language)
{
    if (addresses.isEmpty())
        return QString();
    // Two CR LFs give the empty line before the heading; each address then opens with a CR LF, so
    // the first one follows an empty line under the heading.
    QString section = kCrLf + kCrLf + sourcesHeading(language) + kCrLf;
    for (const QString &address : addresses)
        section += kCrLf + asOneLine(address);
    if (std::any_of(addresses.cbegin(), addresses.cend(), isWikipediaAddress))
        section += kCrLf + QString::fromLatin1(kWikipediaLicenceLine);
    return section;
}

QString publishedArticle(const Workspace &ws)
{
    if (!ws.publishWithSources)
        return ws.article;
    const QString section = sourcesSection(articleSourceAddresses(ws), ws.options.language);
    if (section.isEmpty())
        return ws.article;
    qsizetype end = ws.article.size();
    // Trailing white space is cut so that the section's leading CR LF pair makes exactly one empty
    // line.
    while (end > 0 && isEcmaSpace(ws.article[end - 1].unicode()))
        --end;
    return ws.article.left(end) + section;
}

bool loadPublishWithSources(const QString &iniPath)
{
    const QString value = servicesIniText(iniPath, QStringLiteral("Publish/Sources")).trimmed().toLower();
    // Only "false" or "0", in any letter case and with surrounding white space, turns the option
    // off; any other value, "no" included, leaves it on.
    return !(value == u"false" || value == u"0");
}

bool savePublishWithSources(bool on, const QString &iniPath, QString *error)
{
    return writeServicesIni(iniPath, {{QStringLiteral("Publish/Sources"), on}}, error);
}

} // namespace velmora
