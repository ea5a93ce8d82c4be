#include "extract/page_digest.h"

#include "extract/citation_marks.h"
#include "extract/entity_removal.h"
#include "extract/html_cleaner.h"
#include "extract/match_replacement.h"
#include "extract/page_headings.h"
#include "extract/substring_index.h"
#include "text/string_rules.h"
#include "text/windows1252.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

constexpr char16_t kPilcrow = u'\u00B6';
constexpr qsizetype kMinSentenceEnd = 26;
constexpr qsizetype kMaxSentenceEnd = 499;

// Reads from just past `at` + the pattern (skipping one more character) up to the next double
// quotation mark, or to the end of the text.
QString attributeValueAfter(const QString &page, QStringView pattern)
{
    const qsizetype at = indexOfFolded(page, pattern);
    if (at < 0)
        return QString();
    const qsizetype from = at + pattern.size() + 1;
    if (from >= page.size())
        return QString();
    qsizetype to = page.indexOf(u'"', from);
    if (to < 0)
        to = page.size();
    return page.mid(from, to - from);
}

// The text trimmed of spaces, without control characters, with every marker word turned into
// ". " and runs of spaces made one space: in one pass, with the result of doing these one after
// the other (trim, drop controls, replace markers until none is left, collapse runs). The marker
// holds no space and cannot overlap itself or ". ", so a marker completed at the end of what is
// written so far is the leftmost one left, and what the collapse drops never splits one.
QString markersAsSentenceEnds(const QString &text)
{
    static constexpr char16_t kMarker[] = u"manimetatag";
    constexpr qsizetype kMarkerLength = std::size(kMarker) - 1;
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && in[a] == u' ')
        ++a;
    while (b > a && in[b - 1] == u' ')
        --b;
    QString out(b - a, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    for (qsizetype i = a; i < b; ++i) {
        const char16_t c = in[i];
        if (c < 0x20 || (c == u' ' && k > 0 && o[k - 1] == u' '))
            continue;
        o[k++] = c;
        if (c == u'g' && k >= kMarkerLength &&
            std::equal(kMarker, kMarker + kMarkerLength, o + k - kMarkerLength)) {
            k -= kMarkerLength;
            o[k++] = u'.';
            o[k++] = u' ';
        }
    }
    out.truncate(k);
    return out;
}

// Every ". ." replaced by "." until none is left, in one pass: the replacement only shortens the
// text and two overlapping occurrences (". . .") give the same result whichever goes first, so
// every order of replacing ends in the same text; this one replaces an occurrence as soon as it
// is written.
QString withoutEmptySentences(const QString &text)
{
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    QString out(text.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        o[k++] = in[i];
        while (k >= 3 && o[k - 1] == u'.' && o[k - 2] == u' ' && o[k - 3] == u'.')
            k -= 2;
    }
    out.truncate(k);
    return out;
}

} // namespace

QString RemoveEntityText(const QString &text)
{
    return removeNumericEntities(removeNamedEntities(text));
}

namespace {

// The first occurrence, case ignored, of a piece of the text that starts at a known position.
// That occurrence lies at or before the piece's own start, so only the prefix of the text up to
// the piece's end is searched; pieces long enough to need the answer are looked up through an
// index of the positions of every 26-character stretch. When many positions share a stretch
// (texts whose sentences begin alike), walking them would make the division quadratic: after
// 64 steps of one walk the chains give way to a suffix array of the whole text.
class OccurrenceIndex
{
public:
    explicit OccurrenceIndex(const QString &folded) : m_text(folded) {}

    qsizetype firstOccurrence(qsizetype start, qsizetype length)
    {
        const QStringView piece = m_text.mid(start, length);
        if (m_suffixes)
            return m_suffixes->firstOccurrence(start, length);
        if (length < kMinSentenceEnd)
            return m_text.left(start + length).indexOf(piece);
        build();
        const std::uint64_t key = hashOf(start, kMinSentenceEnd);
        int steps = 0;
        for (qint32 p = m_heads[bucketOf(key)]; p >= 0 && p <= start; p = m_next[p]) {
            // A long walk, or walks that together compared far more characters than the text
            // holds (stretches that agree far beyond their first 26 characters).
            if (++steps > 64 || m_work > 16 * m_text.size() + 65536) {
                m_prefix.reset();
                m_next.reset();
                std::vector<qint32>().swap(m_heads);
                m_suffixes = std::make_unique<SubstringIndex>(m_text);
                return m_suffixes->firstOccurrence(start, length);
            }
            ++m_work;
            if (hashOf(p, kMinSentenceEnd) != key)
                continue;
            m_work += length;
            if (m_text.mid(p, length) == piece)
                return p;
        }
        return start;
    }

private:
    static constexpr std::uint64_t kBase = 0x100000001B3ULL;

    std::uint64_t hashOf(qsizetype start, qsizetype len) const
    {
        return m_prefix[start + len] - m_prefix[start] * m_powers[len];
    }
    std::size_t bucketOf(std::uint64_t key) const
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
    }
    void build()
    {
        if (m_built)
            return;
        m_built = true;
        const qsizetype n = m_text.size();
        m_prefix.reset(new std::uint64_t[n + 1]);
        m_prefix[0] = 0;
        m_powers.assign(kMinSentenceEnd + 1, 1);
        for (qsizetype i = 0; i < n; ++i)
            m_prefix[i + 1] = m_prefix[i] * kBase + m_text[i].unicode() + 1;
        for (qsizetype i = 1; i <= kMinSentenceEnd; ++i)
            m_powers[i] = m_powers[i - 1] * kBase;
        m_bits = 4;
        while ((qsizetype(1) << m_bits) < n)
            ++m_bits;
        m_heads.assign(std::size_t(1) << m_bits, -1);
        m_next.reset(new qint32[n]);
        for (qsizetype p = n - kMinSentenceEnd; p >= 0; --p) {
            const std::size_t b = bucketOf(hashOf(p, kMinSentenceEnd));
            m_next[p] = m_heads[b];
            m_heads[b] = qint32(p);
        }
    }

    QStringView m_text;
    bool m_built = false;
    int m_bits = 0;
    qsizetype m_work = 0; // steps and compared characters of all walks
    std::unique_ptr<std::uint64_t[]> m_prefix;
    std::vector<std::uint64_t> m_powers;
    std::vector<qint32> m_heads;
    std::unique_ptr<qint32[]> m_next;
    std::unique_ptr<SubstringIndex> m_suffixes;
};

// The sentence-end test for the piece text[start, start + length), judged by the first
// occurrence of the piece (case ignored) found through `index`.
bool isSentenceEndAt(const QString &text, OccurrenceIndex &index, qsizetype start, qsizetype length,
                     bool endOfText)
{
    if (endOfText)
        return true;
    const qsizetype n = text.size();
    if (length < kMinSentenceEnd || length > kMaxSentenceEnd) {
        // Only "no character after the first occurrence" can accept such a piece, and an
        // occurrence that ends the text is the piece itself at the very end.
        if (start + length != n)
            return false;
        return index.firstOccurrence(start, length) == start;
    }
    const qsizetype after = index.firstOccurrence(start, length) + length;
    if (after >= n)
        return true;
    if (text[after] != u' ')
        return false;
    if (after + 1 >= n)
        return false;
    const char16_t d = text[after + 1].unicode();
    return d >= u'A' && d <= u'Z';
}

} // namespace

QString RemoveControlCharacters(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i] >= 0x20)
            o[k++] = in[i];
    }
    out.truncate(k);
    return out;
}

bool IsSentenceEnd(const QString &piece, const QString &text, bool endOfText)
{
    if (endOfText)
        return true;
    const qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive);
    const qsizetype after = at + piece.size();
    if (at < 0 || after >= text.size())
        return true;
    if (text[after] != u' ')
        return false;
    if (after + 1 >= text.size())
        return false;
    const char16_t d = text[after + 1].unicode();
    if (d >= u'A' && d <= u'Z')
        return piece.size() >= kMinSentenceEnd && piece.size() <= kMaxSentenceEnd;
    return false;
}

QString DivideIntoSentences(const QString &text)
{
    const QString folded = foldedCopy(text);
    OccurrenceIndex index(folded);
    QString result(kPilcrow);
    result.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    qsizetype start = 0;
    bool pending = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (!pending)
            start = i;
        bool endReached = false;
        if (text[i] != u'.') {
            const qsizetype dot = text.indexOf(u'.', i + 1);
            if (dot >= 0 && dot < n - 1) {
                i = dot;
            } else {
                i = qMax(i + 1, n - 1);
                endReached = true;
            }
        }
        const qsizetype length = qMin(i, n - 1) - start + 1;
        if (isSentenceEndAt(text, index, start, length, endReached)) {
            result.append(QStringView(text).mid(start, length));
            result.append(kPilcrow);
            pending = false;
            ++i;
        } else {
            pending = true;
        }
    }
    return result;
}

bool isTypographicMark(char16_t c)
{
    switch (c) {
    case 0x00A0:
    case 0x00A1:
    case 0x00AB:
    case 0x00B7:
    case 0x00BB:
    case 0x00BF:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2026:
        return true;
    default:
        return false;
    }
}

namespace {

// Letters and marks of any script (Unicode categories L and M).
bool isLetterOrMark(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

QString RemoveSentenceWithInvalidCharacter(const QString &text, TextRules rules)
{
    const bool todaysWeb = rules == TextRules::TodaysWeb;
    QString result;
    result.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    qsizetype segmentStart = 0;
    bool invalid = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == kPilcrow) {
            if (!invalid) {
                result.append(QStringView(text).mid(segmentStart, i + 1 - segmentStart));
                result.append(QLatin1String("\r\n"));
            }
            segmentStart = i + 1;
            invalid = false;
            continue;
        }
        if (invalid)
            continue;
        const int code = windows1252Code(c);
        if ((code >= '0' && code <= '9') || (code >= 123 && code <= 255))
            invalid = !(todaysWeb && (isLetterOrMark(c) || isTypographicMark(c.unicode())));
    }
    return result;
}

QString RemoveSentenceWithInvalidLength(const QString &text)
{
    QString result;
    const qsizetype n = text.size();
    if (n < 2)
        return result;
    auto keep = [&](qsizetype from, qsizetype to) {
        const qsizetype len = to - from;
        if (len >= 47 && len <= 500)
            result.append(QStringView(text).mid(from, len));
    };
    qsizetype from = 1;
    qsizetype next = text.indexOf(kPilcrow, 1);
    while (next >= 0) {
        keep(from, next);
        from = next;
        next = text.indexOf(kPilcrow, next + 1);
    }
    // The piece after the last pilcrow stops one character short of the end.
    keep(from, qMax(from, n - 1));
    return result;
}

namespace {

// The digest of a page whose citation marks are already gone where the rules remove them.
QString digestOfPage(const QString &page, TextRules rules)
{
    // The title, as the first sentence.
    QString prefix;
    const qsizetype titleStart = indexOfFolded(page, u"<title>");
    const qsizetype titleEnd = indexOfFolded(page, u"</title>");
    if (titleStart >= 0 && titleEnd >= 0 && titleEnd > titleStart + 7)
        prefix = trimBlanks(page.mid(titleStart + 7, titleEnd - titleStart - 7)) + QLatin1String(". ");

    // The meta keywords (kept apart) and the description (a sentence after the title).
    const QString keywords = attributeValueAfter(page, u"keywords\" content=");
    prefix += attributeValueAfter(page, u"description\" content=");

    // The body after them, its mark-up replaced by markers and its entities by characters.
    QString text = prefix + QLatin1String(". ") + ExtractBodyHTML(page);
    text = ReplaceHTMLTags(text);
    text = ReplaceHTMLEntities(text);
    // Trimmed; control characters out; each marker a sentence end; runs of spaces one space.
    text = markersAsSentenceEnds(text);
    // One sentence per piece; sentences with characters outside the code page (under today's
    // web rules: other than letters and typographic marks), entity text and sentences of a bad
    // length go.
    text = DivideIntoSentences(text);
    text = RemoveSentenceWithInvalidCharacter(text, rules);
    text = RemoveEntityText(text);
    text = withoutEmptySentences(text);
    text = RemoveSentenceWithInvalidLength(text);
    // The keywords, then the digest marker, then the sentences.
    return keywords + QString::fromUtf16(kDigestMarker) + text;
}

// The page as the digest reads it: under today's web rules without its citation marks and edit
// links.
QString pageForDigest(const QString &page, TextRules rules)
{
    return rules == TextRules::TodaysWeb ? RemoveCitationMarks(page) : page;
}

} // namespace

QString GetPageDigest(const QString &page, TextRules rules)
{
    return digestOfPage(pageForDigest(page, rules), rules);
}

PageDigestResult digestForStore(const QString &pageText, TextRules rules)
{
    PageDigestResult result;
    if (pageText.size() >= maxPageLength(rules)) {
        result.outcome = PageDigestResult::Outcome::TooLong;
        return result;
    }
    QString page;
    QString digest;
    try {
        page = pageForDigest(pageText, rules);
        digest = digestOfPage(page, rules);
    } catch (const std::exception &e) {
        result.outcome = PageDigestResult::Outcome::Failed;
        result.error = QString::fromStdString(e.what());
        return result;
    }
    if (digest.size() <= 30) {
        result.outcome = PageDigestResult::Outcome::TooShort;
        return result;
    }
    const QString marker = QString::fromUtf16(kDigestMarker);
    const qsizetype at = digest.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0) {
        result.outcome = PageDigestResult::Outcome::Failed;
        result.error = QStringLiteral("the digest has no marker");
        return result;
    }
    result.outcome = PageDigestResult::Outcome::Store;
    result.parts.keywordPart = digest.left(at);
    result.parts.bodyPart = digest.mid(at + marker.size());
    // A page without meta keywords offers its headings as its outline.
    if (rules == TextRules::TodaysWeb && trimBlanks(result.parts.keywordPart).isEmpty())
        result.headings = PageHeadings(page);
    return result;
}

} // namespace velmora
