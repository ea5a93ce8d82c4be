/*
 * Indexes the HTML pages of one folder for word search. load() reads each *.html and *.htm file in
 * name order, decodes it, takes its title, meta description and keywords, and counts its words
 * with weights: 5 for title words, 3 for keyword words and 1 for visible text. search() ranks
 * pages by how many distinct query words they hold, then by summed weight, then by name, and
 * page() finds a loaded page by file name through an index into the page vector.
 */
#include "gateway/corpus_index.h"

#include "extract/page_decoder.h"
#include "gateway/gateway_query.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace velmora::gateway {

namespace {

constexpr int kTitleWeight = 5;
constexpr int kKeywordWeight = 3;

QString firstCapture(const QString &text, const QString &pattern)
{
    // Matching ignores case, so <TITLE> and <Meta NAME=...> are found too.
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    // Only the first match counts, with its whitespace collapsed; no match gives an empty string.
    return m.hasMatch() ? m.captured(1).simplified() : QString();
}

QString visibleText(QString html)
{
    // Comments, scripts, styles and the title are blanked before tags are, so their words are not
    // counted as visible text; the title is removed because load() already counts it at weight 5.
    static const QRegularExpression hidden(
        QStringLiteral(
            "<!--[\\s\\S]*?-->|<script[\\s\\S]*?</script>|<style[\\s\\S]*?</style>|<title[\\s\\S]*?</title>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    html.replace(hidden, QStringLiteral(" "));
    // Tags become spaces rather than nothing, so the words on either side of a tag stay apart.
    html.replace(tags, QStringLiteral(" "));
    return html;
}

void addWords(QHash<QString, int> &counts, const QString &text, int weight)
{
    for (const QString &word : queryWords(text))
        counts[word] += weight;
}

} // namespace

bool CorpusIndex::load(const QString &folder, QString *error)
{
    // Clearing first lets load() run again; a reload that finds no page leaves the index empty.
    m_pages.clear();
    m_byName.clear();
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                            QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        // An unreadable file is skipped; the load fails only when no page at all is read.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        CorpusPage page;
        page.name = name;
        page.bytes = file.readAll();
        page.charset = QString::fromLatin1(metaDeclaredEncoding(page.bytes));
        const QString text = decodePage(page.bytes);
        page.title = firstCapture(text, QStringLiteral("<title[^>]*>([\\s\\S]*?)</title>"));
        page.description = firstCapture(
            text, QStringLiteral("<meta[^>]*name=[\"']description[\"'][^>]*content=[\"']([^\"']*)[\"']"));
        const QString keywords = firstCapture(
            text, QStringLiteral("<meta[^>]*name=[\"']keywords[\"'][^>]*content=[\"']([^\"']*)[\"']"));
        addWords(page.wordCounts, page.title, kTitleWeight);
        addWords(page.wordCounts, keywords, kKeywordWeight);
        addWords(page.wordCounts, visibleText(text), 1);
        // The name maps to the page's position before push_back, which is the index push_back
        // gives it.
        m_byName.insert(name, m_pages.size());
        m_pages.push_back(std::move(page));
    }
    if (m_pages.empty()) {
        if (error)
            *error = QStringLiteral("no pages (*.html) in %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QStringList CorpusIndex::search(const QStringList &words, int count) const
{
    // Duplicate query words are dropped, so "tea tea" is one word both for matched and for the
    // every-word filter below.
    QStringList unique;
    for (const QString &word : words)
        if (!unique.contains(word))
            unique.append(word);

    struct Hit
    {
        int matched;
        qint64 score;
        const CorpusPage *page;
    };
    std::vector<Hit> hits;
    for (const CorpusPage &page : m_pages) {
        // matched counts the distinct query words the page holds; score sums their weighted
        // counts.
        Hit hit{0, 0, &page};
        for (const QString &word : unique) {
            const int n = page.wordCounts.value(word);
            if (n > 0) {
                ++hit.matched;
                hit.score += n;
            }
        }
        if (hit.matched > 0)
            hits.push_back(hit);
    }
    // E.g. for "green tea", a page holding both words with score 4 ranks above one holding only
    // "green" with score 50; file names are unique, so ties end in a fixed order.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.matched != b.matched)
            return a.matched > b.matched;
        if (a.score != b.score)
            return a.score > b.score;
        return a.page->name < b.page->name;
    });
    // When some pages hold every word, the pages that miss one are left out: a query for
    // "green tea" should not bring up every page that mentions green.
    if (!hits.empty() && hits.front().matched == unique.size())
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&unique](const Hit &hit) { return hit.matched < unique.size(); }),
                   hits.end());
    // A count of zero or less gives no names.
    QStringList names;
    for (const Hit &hit : hits) {
        if (names.size() >= count)
            break;
        names.append(hit.page->name);
    }
    return names;
}

const CorpusPage *CorpusIndex::page(const QString &name) const
{
    const auto it = m_byName.constFind(name);
    // A pointer into m_pages, valid until the next load() clears it.
    return it == m_byName.constEnd() ? nullptr : &m_pages[*it];
}

QByteArray contentTypeFor(const CorpusPage &page)
{
    // A page that declares no charset gets plain text/html.
    if (page.charset.isEmpty())
        return QByteArrayLiteral("text/html");
    return QByteArrayLiteral("text/html; charset=") + page.charset.toLatin1();
}

} // namespace velmora::gateway
