#include "extract/html_cleaner.h"

#include <QStringView>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

const QString kMarker = QString::fromUtf16(kTagMarker);

QRegularExpression makePattern(const QString &pattern)
{
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    return re;
}

QString withSpaceClass(const char *pattern)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("\\s"), QLatin1String(kEcmaSpaceClass));
}

char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether text[at...] starts with the lower-case ASCII word `lower`, case ignored.
bool hasFoldedAt(QStringView text, qsizetype at, QStringView lower)
{
    if (at < 0 || at + lower.size() > text.size())
        return false;
    for (qsizetype k = 0; k < lower.size(); ++k) {
        if (fold(text[at + k].unicode()) != lower[k].unicode())
            return false;
    }
    return true;
}

// The end (exclusive) of the last occurrence of closer (lower case, starting with a character
// without case), case ignored, or -1.
qsizetype endOfLast(const QString &text, QStringView closer)
{
    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t first = closer[0].unicode();
    const char16_t second = closer[1].unicode();
    const QStringView v(text);
    for (qsizetype at = text.size() - closer.size(); at >= 0; --at) {
        if (t[at] == first && fold(t[at + 1]) == second && hasFoldedAt(v, at, closer))
            return at + closer.size();
    }
    return -1;
}

using detail::TextMatch;

// "<[^>]*>": every stretch from a "<" to the next ">". The tag pattern with its long list of
// alternatives matches exactly these stretches, because one alternative matches the empty text
// and none of them consumes a ">".
QList<TextMatch> tagStretches(const QString &text)
{
    QList<TextMatch> out;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        out.append({open, close - open + 1});
        from = close + 1;
    }
    return out;
}

// "\s+<word>...": a white space run followed by an attribute. \s+ cannot give characters back
// to the non-space that follows it, so a match starts where the run before the attribute name
// starts (not before the end of the previous match) and a failed run is never rescanned: linear
// where the plain pattern is quadratic in the length of a run. Candidates are found from the
// anchor character `anchor`, which stands `anchorOffset` characters after the attribute start.
template <typename TailMatcher>
QList<TextMatch> spaceRunMatches(const QString &text, QChar anchor, qsizetype anchorOffset, TailMatcher tail)
{
    QList<TextMatch> out;
    const QStringView v(text);
    qsizetype done = 0; // end of the previous match
    qsizetype from = anchorOffset;
    while (true) {
        const qsizetype at = v.indexOf(anchor, from);
        if (at < 0)
            break;
        from = at + 1;
        const qsizetype r = at - anchorOffset;
        if (r <= done || !isEcmaSpace(v[r - 1].unicode()))
            continue;
        const qsizetype end = tail(v, r);
        if (end < 0)
            continue;
        qsizetype s = r - 1;
        while (s > done && isEcmaSpace(v[s - 1].unicode()))
            --s;
        out.append({s, end - s});
        done = end;
        from = qMax(from, end + anchorOffset);
    }
    return out;
}

// style='[^']+' at r; returns the end of the match or -1.
qsizetype styleTail(QStringView v, qsizetype r)
{
    if (!hasFoldedAt(v, r, u"style='"))
        return -1;
    const qsizetype body = r + 7;
    const qsizetype q = v.indexOf(u'\'', body);
    if (q <= body)
        return -1;
    return q + 1;
}

// v:\w+="[^"]+" at r; returns the end of the match or -1.
qsizetype vmlTail(QStringView v, qsizetype r)
{
    const qsizetype n = v.size();
    if (!hasFoldedAt(v, r, u"v:"))
        return -1;
    qsizetype w = r + 2;
    while (w < n && isWordChar(v[w].unicode()))
        ++w;
    if (w == r + 2 || w + 1 >= n || v[w] != u'=' || v[w + 1] != u'"')
        return -1;
    const qsizetype body = w + 2;
    const qsizetype q = v.indexOf(u'"', body);
    if (q <= body)
        return -1;
    return q + 1;
}

// "(<[^>]+>)+&nbsp;(</\w+>)+". From a "<" the run of tags is fixed (each tag ends at the next
// ">"), and only the end of the whole run can be followed by "&nbsp;"; every start inside a run
// reaches the same run end, so a failed run is skipped whole.
QList<TextMatch> nbspRunMatches(const QString &text)
{
    QList<TextMatch> out;
    const QStringView v(text);
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (true) {
        const qsizetype s = v.indexOf(u'<', i);
        if (s < 0)
            break;
        qsizetype pos = s;
        int tags = 0;
        bool noClose = false;
        while (pos < n && v[pos] == u'<') {
            const qsizetype e = v.indexOf(u'>', pos + 1);
            if (e < 0) {
                noClose = true;
                break;
            }
            if (e == pos + 1)
                break;
            pos = e + 1;
            ++tags;
        }
        if (tags == 0) {
            if (noClose)
                break;
            i = s + 1;
            continue;
        }
        qsizetype q = pos;
        int endTags = 0;
        if (hasFoldedAt(v, pos, u"&nbsp;")) {
            q = pos + 6;
            while (q + 3 < n && v[q] == u'<' && v[q + 1] == u'/' && isWordChar(v[q + 2].unicode())) {
                qsizetype w = q + 2;
                while (w < n && isWordChar(v[w].unicode()))
                    ++w;
                if (w >= n || v[w] != u'>')
                    break;
                q = w + 1;
                ++endTags;
            }
        }
        if (endTags > 0) {
            out.append({s, q - s});
            i = q;
        } else {
            i = pos;
        }
    }
    return out;
}

// ---- Replacement of match texts -------------------------------------------------------------

// The plain match-by-match replacement. A text whose last replacement found nothing, with no
// change to the text since, would find nothing again and is skipped.
QString replaceLiterally(const QString &text, const QList<TextMatch> &matches, const QString &with)
{
    QString current = text;
    std::unordered_map<QString, qint64> noOpAtVersion;
    qint64 version = 0;
    for (const TextMatch &m : matches) {
        const QString what = text.mid(m.start, m.length);
        const QString key = what.toCaseFolded();
        auto it = noOpAtVersion.find(key);
        if (it != noOpAtVersion.end() && it->second == version)
            continue;
        const QString before = current;
        current.replace(what, with, Qt::CaseInsensitive);
        if (current.size() != before.size() || current != before) {
            ++version;
            noOpAtVersion[key] = -1;
        } else {
            noOpAtVersion[key] = version;
        }
    }
    return current;
}

struct PrefixHash
{
    std::unique_ptr<std::uint64_t[]> h;
    std::unique_ptr<std::uint64_t[]> p;
    static constexpr std::uint64_t kBase = 1000003ULL * 2 + 1;

    PrefixHash(QStringView s, qsizetype maxLength)
        : h(new std::uint64_t[s.size() + 1]), p(new std::uint64_t[maxLength + 1])
    {
        h[0] = 0;
        for (qsizetype i = 0; i < s.size(); ++i)
            h[i + 1] = h[i] * kBase + s[i].unicode() + 1;
        p[0] = 1;
        for (qsizetype i = 0; i < maxLength; ++i)
            p[i + 1] = p[i] * kBase;
    }
    std::uint64_t of(qsizetype start, qsizetype len) const { return h[start + len] - h[start] * p[len]; }
};

// Whether a text of a match may overlap an inserted replacement in a later state of the text:
// it contains the replacement, starts with a tail of it or ends with a head of it.
bool mayTouchReplacement(QStringView folded, const QString &with, bool tagShaped)
{
    if (folded.contains(with))
        return !tagShaped;
    for (qsizetype k = 1; k < with.size(); ++k) {
        if (folded.startsWith(QStringView(with).mid(k)) || folded.endsWith(QStringView(with).left(k)))
            return true;
    }
    return false;
}

// For each match in order, replaces every occurrence of its text (case ignored) by `with`.
// One pass gives the same text as the match-by-match replacement when the occurrences of all
// match texts in the original text are pairwise disjoint and no replacement can create a new
// occurrence of a match text (one that overlaps an inserted replacement). The first condition is
// checked directly; the second holds when no match text can overlap the replacement at all, and
// for tag-shaped texts ("<" no ">" then ">") whose occurrences are disjoint, because such a new
// occurrence would need a "<" before the replaced occurrence that belongs to an overlapping match.
QString replaceFast(const QString &text, const QList<TextMatch> &matches, const QString &with, bool tagShaped)
{
    if (matches.isEmpty())
        return text;
    if (matches.size() <= 12)
        return replaceLiterally(text, matches, with);
    const QString folded = detail::foldedCopy(text);
    const QStringView f(folded);
    const qsizetype n = f.size();
    qsizetype longest = 0;
    for (const TextMatch &m : matches)
        longest = qMax(longest, m.length);
    const PrefixHash hash(f, longest);

    // Distinct match texts, by (length, hash); representative start in the original text.
    struct Distinct
    {
        TextMatch first; // representative, in the original text
        qsizetype rank;  // position in the order of replacement
    };
    std::unordered_map<std::uint64_t, Distinct> distinct;
    bool anyHoldsReplacement = false;
    distinct.reserve(matches.size() * 2);
    auto keyOf = [&](qsizetype start, qsizetype len) {
        return hash.of(start, len) ^ (std::uint64_t(len) * 0x9E3779B97F4A7C15ULL);
    };
    auto firstCharStorage = std::make_unique<std::bitset<65536>>();
    std::bitset<65536> &firstChars = *firstCharStorage;
    std::vector<qsizetype> lengths;
    for (const TextMatch &m : matches) {
        const std::uint64_t key = keyOf(m.start, m.length);
        auto it = distinct.find(key);
        if (it != distinct.end()) {
            if (it->second.first.length != m.length ||
                f.mid(it->second.first.start, m.length) != f.mid(m.start, m.length))
                return replaceLiterally(text, matches, with); // hash collision
            continue;
        }
        const QStringView t = f.mid(m.start, m.length);
        if (mayTouchReplacement(t, with, false)) {
            if (!tagShaped || mayTouchReplacement(t, with, true))
                return replaceLiterally(text, matches, with);
            anyHoldsReplacement = true;
        }
        distinct.emplace(key, Distinct{m, qsizetype(distinct.size())});
        firstChars.set(t[0].unicode());
        lengths.push_back(m.length);
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());

    qsizetype candidates = 0;
    for (qsizetype s = 0; s < n; ++s)
        candidates += firstChars.test(f[s].unicode());
    if (double(candidates) * double(lengths.size()) > double(matches.size()) * double(n) / 4)
        return replaceLiterally(text, matches, with);

    if (!anyHoldsReplacement) {
        // No match text can overlap an inserted replacement, so no replacement forms a new
        // occurrence, and an occurrence survives exactly when no text replaced before it
        // covered any of its characters: pick occurrences in order of replacement, each text's
        // left to right, skipping those that overlap one already picked.
        struct Occurrence
        {
            qsizetype rank;
            qsizetype start;
            qsizetype length;
        };
        std::vector<Occurrence> all;
        all.reserve(matches.size());
        for (qsizetype s = 0; s < n; ++s) {
            if (!firstChars.test(f[s].unicode()))
                continue;
            for (qsizetype len : lengths) {
                if (s + len > n)
                    break;
                auto it = distinct.find(keyOf(s, len));
                if (it == distinct.end() || it->second.first.length != len)
                    continue;
                if (f.mid(it->second.first.start, len) == f.mid(s, len))
                    all.push_back({it->second.rank, s, len});
            }
        }
        std::sort(all.begin(), all.end(), [](const Occurrence &a, const Occurrence &b) {
            return a.rank != b.rank ? a.rank < b.rank : a.start < b.start;
        });
        std::map<qsizetype, qsizetype> picked; // start -> end, disjoint
        for (const Occurrence &occ : all) {
            const qsizetype end = occ.start + occ.length;
            auto next = picked.lower_bound(occ.start);
            if (next != picked.end() && next->first < end)
                continue;
            if (next != picked.begin() && std::prev(next)->second > occ.start)
                continue;
            picked.emplace_hint(next, occ.start, end);
        }
        QString out;
        out.reserve(n);
        qsizetype copied = 0;
        for (const auto &[start, end] : picked) {
            out.append(QStringView(text).mid(copied, start - copied));
            out.append(with);
            copied = end;
        }
        out.append(QStringView(text).mid(copied));
        return out;
    }

    // Tag-shaped texts, some holding the replacement. Every occurrence, left to right.
    // Occurrences of tag-shaped texts that
    // overlap all end at the same ">" (each runs from its "<" to the first ">" after it); there
    // the text replaced first wins and destroys the others. The "<"s left before the winner then
    // run past the replacement to a later ">"; that can form a new occurrence only of a text
    // that starts with what lies between such a "<" and the winner followed by the replacement,
    // which is checked below. Any other overlap means the single pass could differ from the
    // match-by-match replacement.
    struct Occurrence
    {
        qsizetype start;
        qsizetype length;
        qsizetype rank;
        qsizetype groupStart;
    };
    std::vector<Occurrence> chosen;
    chosen.reserve(matches.size());
    for (qsizetype s = 0; s < n; ++s) {
        if (!firstChars.test(f[s].unicode()))
            continue;
        const Distinct *found = nullptr;
        for (qsizetype len : lengths) {
            if (s + len > n)
                break;
            auto it = distinct.find(keyOf(s, len));
            if (it == distinct.end() || it->second.first.length != len)
                continue;
            if (f.mid(it->second.first.start, len) != f.mid(s, len))
                continue;
            if (found)
                return replaceLiterally(text, matches, with); // two texts occur at s
            found = &it->second;
        }
        if (!found)
            continue;
        Occurrence occ{s, found->first.length, found->rank, s};
        if (!chosen.empty() && s < chosen.back().start + chosen.back().length) {
            const Occurrence &last = chosen.back();
            if (!tagShaped || s + occ.length != last.start + last.length)
                return replaceLiterally(text, matches, with);
            if (occ.rank < last.rank) {
                occ.groupStart = last.groupStart;
                chosen.back() = occ;
            }
            continue;
        }
        chosen.push_back(occ);
    }
    if (anyHoldsReplacement) {
        std::vector<QStringView> holding;
        for (const auto &[key, d] : distinct) {
            const QStringView t = f.mid(d.first.start, d.first.length);
            if (t.contains(with))
                holding.push_back(t);
        }
        for (const Occurrence &occ : chosen) {
            for (qsizetype q = occ.groupStart; q < occ.start; ++q) {
                if (f[q] != u'<')
                    continue;
                const QStringView before = f.mid(q, occ.start - q);
                for (QStringView t : holding) {
                    if (t.size() >= before.size() + with.size() && t.startsWith(before) &&
                        t.mid(before.size()).startsWith(with))
                        return replaceLiterally(text, matches, with);
                }
            }
        }
    }
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    for (const Occurrence &occ : chosen) {
        out.append(QStringView(text).mid(copied, occ.start - copied));
        out.append(with);
        copied = occ.start + occ.length;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

} // namespace

bool isEcmaSpace(char16_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString trimBlanks(const QString &text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    if (a == 0 && b == text.size())
        return text;
    return text.mid(a, b - a);
}

QString crLfToLf(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1String("\r\n"));
    if (first < 0)
        return text;
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n')
            continue;
        o[k++] = in[i];
    }
    out.truncate(k);
    return out;
}

QString replaceEvery(const QString &text, const QString &what, const QString &with, Qt::CaseSensitivity cs)
{
    QString out = text;
    if (!what.isEmpty())
        out.replace(what, with, cs);
    return out;
}

QString replaceUntilGone(const QString &text, const QString &what, const QString &with)
{
    QString out = text;
    if (what.isEmpty())
        return out;
    while (out.contains(what))
        out.replace(what, with);
    return out;
}

namespace detail {

QList<TextMatch> collectMatches(const QRegularExpression &re, const QString &text, qsizetype end)
{
    QList<TextMatch> out;
    const QStringView subject = end < 0 ? QStringView(text) : QStringView(text).left(end);
    qsizetype offset = 0;
    // The subject is checked for valid UTF-16 once; later searches in the same subject skip it.
    QRegularExpression::MatchOptions options = QRegularExpression::NoMatchOption;
    while (offset <= subject.size()) {
        const QRegularExpressionMatch m = re.match(subject, offset, QRegularExpression::NormalMatch, options);
        if (!m.isValid())
            throw PatternFailure("regular expression failed: " + re.pattern().left(40).toStdString());
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart(0);
        const qsizetype len = m.capturedLength(0);
        out.append({start, len});
        offset = start + (len > 0 ? len : 1);
        options = QRegularExpression::DontCheckSubjectStringMatchOption;
    }
    return out;
}

QString foldedCopy(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            o[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, in[i + 1]));
            o[i] = QChar::highSurrogate(folded);
            o[i + 1] = QChar::lowSurrogate(folded);
            ++i;
        } else {
            o[i] = QChar::toCaseFolded(c);
        }
    }
    return out;
}

QString replaceFolded(const QString &text, QStringView lowerNeedle, QStringView with)
{
    // Anchor the search on a character of the needle that has no case variants, so that
    // candidates are found with a plain character search.
    qsizetype anchor = 0;
    while (anchor < lowerNeedle.size() && QChar(lowerNeedle[anchor]).isLetter())
        ++anchor;
    if (anchor == lowerNeedle.size() || lowerNeedle.size() == 0) {
        QString out = text;
        if (!lowerNeedle.isEmpty())
            out.replace(lowerNeedle.toString(), with.toString(), Qt::CaseInsensitive);
        return out;
    }
    const QStringView v(text);
    const qsizetype n = v.size();
    const qsizetype len = lowerNeedle.size();
    const QChar anchorChar = lowerNeedle[anchor];
    auto matchesAt = [&](qsizetype start) {
        for (qsizetype k = 0; k < len; ++k) {
            const char16_t c = v[start + k].unicode();
            const char16_t f =
                c < 0x80 ? ((c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c) : QChar::toCaseFolded(c);
            if (f != lowerNeedle[k].unicode())
                return false;
        }
        return true;
    };
    QString out;
    qsizetype copied = 0;
    qsizetype from = anchor;
    while (true) {
        const qsizetype at = v.indexOf(anchorChar, from);
        if (at < 0)
            break;
        const qsizetype start = at - anchor;
        if (start >= copied && start + len <= n && matchesAt(start)) {
            if (out.isNull())
                out.reserve(n);
            out.append(v.mid(copied, start - copied));
            out.append(with);
            copied = start + len;
            from = copied + anchor;
        } else {
            from = at + 1;
        }
    }
    if (copied == 0)
        return text;
    out.append(v.mid(copied));
    return out;
}

QString replaceMatchTexts(const QString &text, const QList<TextMatch> &matches, const QString &with)
{
    return replaceFast(text, matches, with, false);
}

} // namespace detail

QString ExtractBodyHTML(const QString &html)
{
    const qsizetype open = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return QString();
    const qsizetype close = html.indexOf(u'>', open + 5);
    if (close < 0)
        return QString();
    const qsizetype start = close + 1;
    qsizetype end = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (end < 0)
        end = 0;
    if (end - start < 1)
        end = html.size();
    return trimBlanks(html.mid(start, end - start));
}

QString ReplaceHTMLTags(const QString &text)
{
    static const QRegularExpression comment = makePattern(QStringLiteral("<!--[\\s\\S]+?-->"));
    static const QRegularExpression title = makePattern(QStringLiteral("<title>[\\s\\S]+?</title>"));
    static const QRegularExpression script = makePattern(QStringLiteral("<script[\\s\\S]+?</script>"));
    static const QRegularExpression noscript = makePattern(QStringLiteral("<noscript>[\\s\\S]+?</noscript>"));
    static const QRegularExpression style = makePattern(QStringLiteral("<style[\\s\\S]+?</style>"));
    static const QRegularExpression classAttr = makePattern(withSpaceClass("\\s?class=\\w+"));
    static const QRegularExpression lineBreaks = makePattern(QStringLiteral("(\\n\\r){2,}"));

    QString current = text;
    // Elements with a lazy body: a match cannot end past the last closing text, so the search
    // stops there (starts after it would each scan to the end of the text and fail).
    const std::pair<const QRegularExpression *, QStringView> elements[] = {
        {&comment, u"-->"},          {&title, u"</title>"}, {&script, u"</script>"},
        {&noscript, u"</noscript>"}, {&style, u"</style>"},
    };
    for (const auto &[re, closer] : elements) {
        const qsizetype end = endOfLast(current, closer);
        if (end < 0)
            continue;
        current = replaceFast(current, detail::collectMatches(*re, current, end), kMarker, false);
    }
    current = replaceFast(current, detail::collectMatches(classAttr, current), kMarker, false);
    current = replaceFast(current, spaceRunMatches(current, QChar(u'='), 5, styleTail), kMarker, false);
    current = replaceFast(current, tagStretches(current), kMarker, true);
    current = replaceFast(current, nbspRunMatches(current), kMarker, false);
    current = replaceFast(current, spaceRunMatches(current, QChar(u':'), 1, vmlTail), kMarker, false);
    current = replaceFast(current, detail::collectMatches(lineBreaks, current), kMarker, false);
    return current;
}

QString ReplaceHTMLEntities(const QString &text)
{
    struct Rule
    {
        const char16_t *what;
        const char16_t *with;
    };
    static const Rule rules[] = {
        {u"\u201C", u"&ldquo;"},
        {u"\u201D", u"&rdquo;"},
        {u"\u2013", u"&mdash;"},
        {u"&quot;", u"\""},
        {u"&amp;", u"&"},
        {u"&lt;", u"<"},
        {u"&gt;", u">"},
        {u"&brvbar;", u"|"},
        {u"&nbsp;", u""},
        {u"&copy;", u"\u00A9"},
        {u"&laquo;", u"\u00AB"},
        {u"&not;", u"\u00AC"},
        {u"&reg;", u"\u00AE"},
        {u"&raquo;", u"\u00BB"},
        {u"&#8211;", u"\u2013"},
        {u"&#8212;", u"\u2014"},
        {u"&#8216;", u"\u2018"},
        {u"&#8217;", u"\u2019"},
        {u"&#8218;", u"\u201A"},
        {u"&#8220;", u"\u201C"},
        {u"&#8221;", u"\u201D"},
        {u"&#8222;", u"\u201E"},
        {u"&#8224;", u"\u2020"},
        {u"&#8226;", u"\u2022"},
        {u"&#8230;", u"\u2026"},
        {u"&#8240;", u"\u2030"},
        {u"&#8364;", u"\u20AC"},
        {u"&#8482;", u"\u2122"},
        {u"\u00E2\u20AC\u2122", u"'"},
    };
    QString current = text;
    int index = 0;
    for (const Rule &rule : rules) {
        ++index;
        if (index == 9)
            current.replace(QString::fromUtf16(rule.what), QString::fromUtf16(rule.with), Qt::CaseSensitive);
        else
            current = detail::replaceFolded(current, QStringView(rule.what), QStringView(rule.with));
    }
    return current;
}

} // namespace velmora
