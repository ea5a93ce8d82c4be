#include "extract/page_headings.h"

#include "extract/element_tags.h"
#include "extract/html_cleaner.h"
#include "text/apparatus_headings.h"
#include "text/string_rules.h"

#include <QList>

#include <optional>
#include <utility>

namespace velmora {

namespace {

// A subtopic has fewer characters than this (the harvest's limit for meta keywords).
constexpr qsizetype kMaxSubtopicLength = 50;

// Characters of a heading's text, other than blanks and non-breaking spaces, that are read before
// the heading counts as long. Every 12 of them give at least one character of the cleaned text
// (the longest reference, "&amp;brvbar;", gives one), so a window of 1,000 gives more than 50.
constexpr qsizetype kWindowCharacters = 1000;

enum Name { H1, H2, Nav, Header, Footer, Aside };

bool isHeadingBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0';
}

// A heading's text once its tags are gone: references decoded, runs of blanks one space,
// trimmed, a final ":" or pilcrow dropped, trimmed again.
QString cleanedHeading(const QString &withoutTagsText)
{
    const QString decoded =
        withoutTagsText.contains(u'&') ? decodeCharacterReferences(withoutTagsText) : withoutTagsText;
    QString collapsed;
    collapsed.reserve(decoded.size());
    bool inBlanks = false;
    for (const QChar c : decoded) {
        if (isHeadingBlank(c.unicode())) {
            if (!inBlanks)
                collapsed.append(u' ');
            inBlanks = true;
        } else {
            collapsed.append(c);
            inBlanks = false;
        }
    }
    QString text = trimBlanks(collapsed);
    if (!text.isEmpty() && (text.back() == u':' || text.back() == u'\u00B6')) {
        text.chop(1);
        text = trimBlanks(text);
    }
    return text;
}

// The headings of one name whose texts end at the same "</hN": nested start tags without end
// tags between them. Their texts are suffixes of one text, whose tags are deleted once.
//
// Of a heading's text, stretches that give nothing to the cleaned text but at most one space are
// skipped in one step: runs of blanks, "&nbsp;" (which the references' table deletes) and
// "&amp;nbsp;" (which it turns into "&nbsp;" before deleting that). No row of the table can match
// across such a stretch, so a run stands for one space when it holds a blank and for one "&nbsp;"
// otherwise, whatever surrounds it.
class HeadingGroup
{
public:
    // The text from `from` to `end` in the page; `starts` (ascending) are the positions in it
    // where later headings' texts begin.
    HeadingGroup(QStringView page, qsizetype from, qsizetype end, const QList<qsizetype> &starts) : m_end(end)
    {
        m_text.reserve(end - from);
        qsizetype next = 0;
        qsizetype close = -1;
        qsizetype i = from;
        while (i < end) {
            while (next < starts.size() && starts[next] <= i)
                m_starts.append({starts[next++], m_text.size()});
            const QChar c = page[i];
            if (c == u'<') {
                if (close < i)
                    close = page.indexOf(u'>', i + 1);
                if (close >= 0 && close < end) {
                    i = close + 1;
                    continue;
                }
                // No ">" before the end: nothing from here on is a tag.
                m_text.append(page.mid(i, end - i));
                break;
            }
            m_text.append(c);
            ++i;
        }
        while (next < starts.size())
            m_starts.append({starts[next++], m_text.size()});

        const qsizetype n = m_text.size();
        m_runEnd.resize(n + 1);
        m_runHasBlank.resize(n + 1);
        m_runEnd[n] = qint32(n);
        m_runHasBlank[n] = false;
        for (qsizetype k = n - 1; k >= 0; --k) {
            const qsizetype length = skippableAt(k);
            if (length == 0) {
                m_runEnd[k] = qint32(k);
                m_runHasBlank[k] = false;
            } else {
                m_runEnd[k] = m_runEnd[k + length];
                m_runHasBlank[k] = length == 1 || m_runHasBlank[k + length];
            }
        }
    }

    qsizetype end() const { return m_end; }

    // The cleaned text of the heading whose text starts at `rawStart` in the page, or nullopt
    // when it is known to be long (kMaxSubtopicLength characters or more) and not empty. Called
    // with ascending positions, each one of those the group was made with.
    std::optional<QString> headingAt(qsizetype rawStart)
    {
        while (m_nextStart + 1 < m_starts.size() && m_starts[m_nextStart].first < rawStart)
            ++m_nextStart;
        return headingFrom(m_starts[m_nextStart].second, kWindowCharacters);
    }

private:
    // Length of a stretch at k that gives at most a space: a blank, "&nbsp;" or "&amp;nbsp;"
    // ("&amp;" with case ignored, as its row matches it; "&nbsp;" exactly, as its row does).
    qsizetype skippableAt(qsizetype k) const
    {
        if (isHeadingBlank(m_text[k].unicode()))
            return 1;
        if (m_text[k] != u'&')
            return 0;
        const QStringView rest = QStringView(m_text).mid(k);
        if (rest.startsWith(u"&nbsp;"))
            return 6;
        if (rest.size() >= 10 && detail::startsWithName(rest, 0, u"&amp;") &&
            rest.mid(5).startsWith(u"nbsp;"))
            return 10;
        return 0;
    }

    std::optional<QString> headingFrom(qsizetype at, qsizetype window) const
    {
        QString compact;
        qsizetype taken = 0;
        qsizetype k = at;
        const qsizetype n = m_text.size();
        while (k < n) {
            if (m_runEnd[k] > k) {
                compact.append(m_runHasBlank[k] ? QStringView(u" ") : QStringView(u"&nbsp;"));
                k = m_runEnd[k];
                continue;
            }
            if (taken == window)
                break;
            compact.append(m_text[k]);
            ++k;
            ++taken;
        }
        QString text = cleanedHeading(compact);
        if (k == n)
            return text;
        // Cut short: only the window's last reference may read differently in the whole text.
        if (text.size() >= kMaxSubtopicLength + 12)
            return std::nullopt;
        return headingFrom(at, n);
    }

    qsizetype m_end;
    QString m_text;
    QList<std::pair<qsizetype, qsizetype>> m_starts; // position in the page, position in m_text
    qsizetype m_nextStart = 0;
    QList<qint32> m_runEnd; // end of the skippable run from each position
    QList<bool> m_runHasBlank;
};

// Positions of "</h1" (ends[0]) and "</h2" (ends[1]), letter case ignored, in the page, ascending.
void headingEnds(QStringView page, QList<qsizetype> (&ends)[2])
{
    const char16_t *p = reinterpret_cast<const char16_t *>(page.data());
    const qsizetype n = page.size();
    for (qsizetype i = 0; i + 3 < n; ++i) {
        if (p[i] != u'<' || p[i + 1] != u'/' || (p[i + 3] != u'1' && p[i + 3] != u'2'))
            continue;
        const char16_t name[] = {u'h', p[i + 3]};
        if (detail::startsWithName(page, i + 2, QStringView(name, 2)))
            ends[p[i + 3] - u'1'].append(i);
    }
}

} // namespace

QStringList PageHeadings(const QString &page)
{
    static const QList<QStringView> names = {u"h1", u"h2", u"nav", u"header", u"footer", u"aside"};
    const QList<detail::ElementTag> tags = detail::elementTags(page, names);
    QList<qsizetype> ends[2];
    headingEnds(page, ends);
    qsizetype nextEnd[2] = {0, 0};
    std::optional<HeadingGroup> groups[2];
    int open[6] = {};

    QStringList headings;
    int taken = 0;
    for (qsizetype t = 0; t < tags.size() && taken < kMaxPageHeadings; ++t) {
        const detail::ElementTag &tag = tags[t];
        if (tag.name >= Nav) {
            open[tag.name] += tag.closing ? -1 : 1;
            continue;
        }
        if (tag.closing)
            continue;
        if (open[Nav] > 0 || open[Header] > 0 || open[Footer] > 0 || open[Aside] > 0)
            continue;
        const int h = tag.name;
        const QList<qsizetype> &hEnds = ends[h];
        while (nextEnd[h] < hEnds.size() && hEnds[nextEnd[h]] < tag.end)
            ++nextEnd[h];
        if (nextEnd[h] == hEnds.size())
            continue; // no "</hN" after it
        const qsizetype end = hEnds[nextEnd[h]];
        if (!groups[h] || groups[h]->end() != end) {
            QList<qsizetype> starts;
            for (qsizetype u = t; u < tags.size() && tags[u].start < end; ++u) {
                if (tags[u].name == h && !tags[u].closing && tags[u].end <= end)
                    starts.append(tags[u].end);
            }
            groups[h].emplace(page, tag.end, end, starts);
        }
        const std::optional<QString> text = groups[h]->headingAt(tag.end);
        if (text && (text->isEmpty() || isApparatusHeading(*text)))
            continue;
        ++taken;
        if (text && text->size() < kMaxSubtopicLength)
            headings.append(*text);
    }
    return headings;
}

} // namespace velmora
