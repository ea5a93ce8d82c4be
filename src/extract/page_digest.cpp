#include "extract/page_digest.h"

#include "extract/html_cleaner.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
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
QString attributeValueAfter(const QString &page, QLatin1String pattern)
{
    const qsizetype at = page.indexOf(pattern, 0, Qt::CaseInsensitive);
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

QString collapseSpaceRuns(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype k = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i] == u' ' && k > 0 && o[k - 1] == u' ')
            continue;
        o[k++] = in[i];
    }
    out.truncate(k);
    return out;
}

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// "&+#\w+;". Within a run of "&" every start reaches the same end of the run, so a failed run is
// skipped whole (the plain pattern rescans the run from each "&").
QList<detail::TextMatch> numericEntityMatches(const QString &text)
{
    QList<detail::TextMatch> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        const qsizetype s = text.indexOf(u'&', i);
        if (s < 0)
            break;
        qsizetype r = s;
        while (r < n && text[r] == u'&')
            ++r;
        qsizetype w = r + 1;
        if (r < n && text[r] == u'#') {
            while (w < n && isWordChar(text[w]))
                ++w;
            if (w > r + 1 && w < n && text[w] == u';') {
                out.append({s, w + 1 - s});
                i = w + 1;
                continue;
            }
        }
        i = r;
    }
    return out;
}

// Whether a case-folded character is an ASCII word character (\w).
bool isFoldedWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Deletes, for each match text of "&\w+;" in order, every occurrence of that text (case
// ignored) in the current text, as one replacement per match text would. Such a text occurs
// only as "&", a whole run of word characters and ";", so its occurrences never overlap, and a
// deletion can form at most one new occurrence: where the word runs on either side of it join
// between an "&" and a ";". The deletions are made on a linked list of the characters, the runs
// kept in a union-find, so that each deletion costs about constant time instead of a pass.
QString removeNamedEntities(const QString &text, const QList<detail::TextMatch> &matches)
{
    if (matches.isEmpty())
        return text;
    const QString folded = detail::foldedCopy(text);
    const char16_t *f = reinterpret_cast<const char16_t *>(folded.constData());
    const qint32 n = qint32(folded.size());

    // One replacement pass per match, in order; a text that several matches share is replaced
    // again at each of its passes, which removes occurrences formed since its previous pass.
    QHash<QStringView, std::vector<qint32>> passesOf;
    qsizetype longest = 0;
    for (qsizetype k = 0; k < matches.size(); ++k) {
        const detail::TextMatch &m = matches.at(k);
        passesOf[QStringView(folded).mid(m.start, m.length)].push_back(qint32(k));
        longest = qMax(longest, m.length);
    }
    // Occurrences waiting for their pass, as (pass, start), taken in that order.
    using Event = std::pair<qint32, qint32>;
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> pending;

    std::vector<qint32> prev(n), next(n), parent(n), left(n), right(n), runLength(n);
    for (qint32 i = 0; i < n; ++i) {
        prev[i] = i - 1;
        next[i] = i + 1;
    }
    // Word runs: parent links to the run's root; the root knows the characters bounding the run
    // (-1 and n at the text's ends) and the run's length.
    for (qint32 i = 0; i < n;) {
        if (!isFoldedWordChar(f[i])) {
            ++i;
            continue;
        }
        qint32 j = i;
        while (j < n && isFoldedWordChar(f[j]))
            parent[j++] = i;
        left[i] = i - 1;
        right[i] = j;
        runLength[i] = j - i;
        i = j;
    }
    auto root = [&](qint32 i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    // The text "&" run ";" starting at the "&" before the run of `r`, if it is a match text.
    auto recordRun = [&](qint32 r, qint32 afterPass) {
        const qint32 a = left[r];
        const qint32 b = right[r];
        if (a < 0 || b >= n || f[a] != u'&' || f[b] != u';' || runLength[r] + 2 > longest)
            return;
        QString candidate;
        candidate.reserve(runLength[r] + 2);
        for (qint32 k = a; k != next[b]; k = next[k])
            candidate.append(QChar(f[k]));
        const auto it = passesOf.constFind(QStringView(candidate));
        if (it == passesOf.constEnd())
            return;
        const auto pass = std::upper_bound(it->begin(), it->end(), afterPass);
        if (pass != it->end())
            pending.push({*pass, a});
    };
    for (qint32 i = 0; i < n; ++i) {
        if (f[i] == u'&' && i + 1 < n && isFoldedWordChar(f[i + 1]))
            recordRun(root(i + 1), -1);
    }

    std::vector<bool> removed(n, false);
    while (!pending.empty()) {
        const auto [pass, start] = pending.top();
        pending.pop();
        if (removed[start])
            continue;
        // "&", the run, ";".
        const qint32 run = root(next[start]);
        const qint32 end = right[run];
        for (qint32 k = start; k != next[end]; k = next[k])
            removed[k] = true;
        const qint32 before = prev[start];
        const qint32 after = next[end];
        if (before >= 0)
            next[before] = after;
        if (after < n)
            prev[after] = before;
        const bool wordBefore = before >= 0 && isFoldedWordChar(f[before]);
        const bool wordAfter = after < n && isFoldedWordChar(f[after]);
        if (wordBefore && wordAfter) {
            const qint32 a = root(before);
            const qint32 b = root(after);
            parent[b] = a;
            right[a] = right[b];
            runLength[a] += runLength[b];
            recordRun(a, pass);
        } else if (wordBefore) {
            const qint32 a = root(before);
            right[a] = after;
            recordRun(a, pass);
        } else if (wordAfter) {
            const qint32 b = root(after);
            left[b] = before;
            recordRun(b, pass);
        }
    }
    QString out;
    out.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        if (!removed[i])
            out.append(text.at(i));
    }
    return out;
}

} // namespace

QString RemoveEntityText(const QString &text)
{
    static const QRegularExpression named = [] {
        QRegularExpression re(QStringLiteral("\\&(\\w)+\\;"), QRegularExpression::CaseInsensitiveOption);
        re.optimize();
        return re;
    }();
    QString current = removeNamedEntities(text, detail::collectMatches(named, text));
    return detail::replaceMatchTexts(current, numericEntityMatches(current), QString());
}

namespace {

// The first occurrence, case ignored, of a piece of the text that starts at a known position.
// That occurrence lies at or before the piece's own start, so only the prefix of the text up to
// the piece's end is searched; pieces long enough to need the answer are looked up through an
// index of the positions of every 26-character stretch.
class OccurrenceIndex
{
public:
    explicit OccurrenceIndex(const QString &folded) : m_text(folded) {}

    qsizetype firstOccurrence(qsizetype start, qsizetype length)
    {
        const QStringView piece = m_text.mid(start, length);
        if (length < kMinSentenceEnd)
            return m_text.left(start + length).indexOf(piece);
        build();
        const std::uint64_t key = hashOf(start, kMinSentenceEnd);
        int steps = 0;
        for (qint32 p = m_heads[bucketOf(key)]; p >= 0 && p <= start; p = m_next[p]) {
            if (++steps > 64)
                return m_text.left(start + length).indexOf(piece, p);
            if (hashOf(p, kMinSentenceEnd) == key && m_text.mid(p, length) == piece)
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
    std::unique_ptr<std::uint64_t[]> m_prefix;
    std::vector<std::uint64_t> m_powers;
    std::vector<qint32> m_heads;
    std::unique_ptr<qint32[]> m_next;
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

int windows1252Code(QChar c)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int k = 0; k < 32; ++k) {
        if (high[k] == u)
            return 0x80 + k;
    }
    return '?';
}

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
    const QString folded = detail::foldedCopy(text);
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

QString RemoveSentenceWithInvalidCharacter(const QString &text)
{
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
            invalid = true;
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

QString GetPageDigest(const QString &page)
{
    // 1. Title.
    QString prefix;
    const qsizetype titleStart = page.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    const qsizetype titleEnd = page.indexOf(QLatin1String("</title>"), 0, Qt::CaseInsensitive);
    if (titleStart >= 0 && titleEnd >= 0 && titleEnd > titleStart + 7)
        prefix = trimBlanks(page.mid(titleStart + 7, titleEnd - titleStart - 7)) + QLatin1String(". ");

    // 2, 3. Meta keywords and description.
    const QString keywords = attributeValueAfter(page, QLatin1String("Keywords\" content="));
    prefix += attributeValueAfter(page, QLatin1String("Description\" content="));

    // 4, 5. Assemble and clean.
    QString text = prefix + QLatin1String(". ") + ExtractBodyHTML(page);
    text = ReplaceHTMLTags(text);
    text = ReplaceHTMLEntities(text);
    // 6 - 9.
    text = trimBlanks(text);
    text = RemoveControlCharacters(text);
    text = replaceUntilGone(text, QString::fromUtf16(kTagMarker), QStringLiteral(". "));
    text = collapseSpaceRuns(text);
    // 10 - 14.
    text = DivideIntoSentences(text);
    text = RemoveSentenceWithInvalidCharacter(text);
    text = RemoveEntityText(text);
    text = replaceUntilGone(text, QStringLiteral(". ."), QStringLiteral("."));
    text = RemoveSentenceWithInvalidLength(text);
    // 15.
    return keywords + QString::fromUtf16(kDigestMarker) + text;
}

PageDigestResult digestForStore(const QString &pageText)
{
    PageDigestResult result;
    if (pageText.size() >= kMaxPageLength) {
        result.outcome = PageDigestResult::Outcome::TooLong;
        return result;
    }
    QString digest;
    try {
        digest = GetPageDigest(pageText);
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
    return result;
}

} // namespace velmora
