#include "extract/match_replacement.h"

#include "text/string_rules.h"

#include <QStringView>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora::detail {

namespace {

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

// The distinct texts of a list of matches, found again anywhere in the folded text by (length,
// hash) and a check of the characters.
class MatchTexts
{
public:
    struct Distinct
    {
        TextMatch first; // representative, in the original text
        qsizetype rank;  // position in the order of replacement
    };

    MatchTexts(const QString &text, const QList<TextMatch> &matches)
        : m_folded(foldedCopy(text)), m_hash(m_folded, longestOf(matches)),
          m_firstChars(std::make_unique<std::bitset<65536>>())
    {
        m_distinct.reserve(matches.size() * 2);
    }

    QStringView folded() const { return m_folded; }

    enum class Added { New, Known, Collision };

    // Adds the text of a match unless an equal text is there already (Known). Collision when
    // another text has the same key.
    Added add(const TextMatch &m)
    {
        const QStringView f(m_folded);
        const std::uint64_t key = keyOf(m.start, m.length);
        auto it = m_distinct.find(key);
        if (it != m_distinct.end()) {
            const bool same = it->second.first.length == m.length &&
                              f.mid(it->second.first.start, m.length) == f.mid(m.start, m.length);
            return same ? Added::Known : Added::Collision;
        }
        m_distinct.emplace(key, Distinct{m, qsizetype(m_distinct.size())});
        m_firstChars->set(f[m.start].unicode());
        m_lengths.push_back(m.length);
        return Added::New;
    }

    // Call once every text is added.
    void finish()
    {
        std::sort(m_lengths.begin(), m_lengths.end());
        m_lengths.erase(std::unique(m_lengths.begin(), m_lengths.end()), m_lengths.end());
    }

    // Whether positions where some text may start are so many that a pass over them would cost
    // more than the match-by-match replacement.
    bool tooManyCandidates(qsizetype matchCount) const
    {
        const QStringView f(m_folded);
        qsizetype candidates = 0;
        for (qsizetype s = 0; s < f.size(); ++s)
            candidates += m_firstChars->test(f[s].unicode());
        return double(candidates) * double(m_lengths.size()) > double(matchCount) * double(f.size()) / 4;
    }

    // Calls visit(distinct) for every text that occurs at s, shortest first; stops when visit
    // returns false.
    template <typename Visit> void forEachAt(qsizetype s, Visit visit) const
    {
        const QStringView f(m_folded);
        if (!m_firstChars->test(f[s].unicode()))
            return;
        for (qsizetype len : m_lengths) {
            if (s + len > f.size())
                break;
            auto it = m_distinct.find(keyOf(s, len));
            if (it == m_distinct.end() || it->second.first.length != len)
                continue;
            if (f.mid(it->second.first.start, len) != f.mid(s, len))
                continue;
            if (!visit(it->second))
                return;
        }
    }

    const std::unordered_map<std::uint64_t, Distinct> &distinct() const { return m_distinct; }

    // A key of folded()[start, start + len); len at most the longest match.
    std::uint64_t keyOf(qsizetype start, qsizetype len) const
    {
        return m_hash.of(start, len) ^ (std::uint64_t(len) * 0x9E3779B97F4A7C15ULL);
    }

private:
    static qsizetype longestOf(const QList<TextMatch> &matches)
    {
        qsizetype longest = 0;
        for (const TextMatch &m : matches)
            longest = qMax(longest, m.length);
        return longest;
    }

    QString m_folded;
    PrefixHash m_hash;
    std::unordered_map<std::uint64_t, Distinct> m_distinct;
    std::unique_ptr<std::bitset<65536>> m_firstChars;
    std::vector<qsizetype> m_lengths;
};

// The text with every picked stretch (start -> end, ascending, disjoint) replaced by `with`.
template <typename Stretches, typename StartOf, typename EndOf>
QString replaceStretches(const QString &text, const Stretches &stretches, const QString &with,
                         StartOf startOf, EndOf endOf)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const auto &stretch : stretches) {
        out.append(QStringView(text).mid(copied, startOf(stretch) - copied));
        out.append(with);
        copied = endOf(stretch);
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

// Where a replacement could form a new occurrence of a match text: the texts that can overlap
// an inserted replacement, each way they can overlap it, as what must stand before it (a text
// that ends with a head of the replacement, or holds it) or after it (a text that starts with a
// tail of it). Keys of those parts and of their ends next to the replacement, so that each
// boundary of a replaced stretch is checked against all of them in a few look-ups.
class JoinRisks
{
public:
    JoinRisks(const MatchTexts &texts, const QString &with) : m_texts(texts), m_with(with) {}

    // Records the ways `t` (a match text, at `start` of the folded text) can overlap `with`;
    // false when it can lie inside an inserted replacement, or it takes too much work to record.
    bool add(qsizetype start, qsizetype length)
    {
        const QStringView f = m_texts.folded();
        const QStringView w(m_with);
        const qsizetype wl = w.size();
        // The replacement begins at offset d of the text.
        for (qsizetype d = 1 - wl; d < length; ++d) {
            const qsizetype from = qMax<qsizetype>(d, 0);
            const qsizetype to = qMin(d + wl, length);
            if (f.mid(start + from, to - from) != w.mid(from - d, to - from))
                continue;
            if (from == 0 && to == length)
                return false;
            if (from > 0) {
                m_work += from;
                if (m_work > 8 * f.size() + 4096)
                    return false;
                // Before: the text's first `from` characters, and their last l for l < from.
                m_before.insert(m_texts.keyOf(start, from));
                m_beforeLengths.push_back(from);
                for (qsizetype l = 0; l < from; ++l)
                    m_beforeEnds.insert(m_texts.keyOf(start + from - l, l));
                m_longestBefore = qMax(m_longestBefore, from);
            } else {
                const qsizetype rest = length - to;
                m_work += rest;
                if (m_work > 8 * f.size() + 4096)
                    return false;
                m_after.insert(m_texts.keyOf(start + to, rest));
                m_afterLengths.push_back(rest);
                for (qsizetype l = 0; l < rest; ++l)
                    m_afterEnds.insert(m_texts.keyOf(start + to, l));
                m_longestAfter = qMax(m_longestAfter, rest);
            }
        }
        return true;
    }

    bool empty() const { return m_beforeLengths.empty() && m_afterLengths.empty(); }

    // Whether a replacement of [s, e) may form a new occurrence, given that the characters in
    // [s - roomBefore, s) and [e, e + roomAfter) are never replaced: the needed text or its part
    // within that room stands there. Beyond the room another replacement stands, so a part that
    // reaches past it counts as a risk, unless the room reaches the start or the end of the text.
    bool mayForm(qsizetype s, qsizetype roomBefore, bool textStartsBefore, qsizetype e, qsizetype roomAfter,
                 bool textEndsAfter)
    {
        finish();
        for (qsizetype l : m_beforeLengths) {
            if (l > roomBefore)
                break;
            if (m_before.count(m_texts.keyOf(s - l, l)))
                return true;
        }
        if (!textStartsBefore && roomBefore < m_longestBefore &&
            m_beforeEnds.count(m_texts.keyOf(s - roomBefore, roomBefore)))
            return true;
        for (qsizetype l : m_afterLengths) {
            if (l > roomAfter)
                break;
            if (m_after.count(m_texts.keyOf(e, l)))
                return true;
        }
        return !textEndsAfter && roomAfter < m_longestAfter && m_afterEnds.count(m_texts.keyOf(e, roomAfter));
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        for (std::vector<qsizetype> *v : {&m_beforeLengths, &m_afterLengths}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
    }

    const MatchTexts &m_texts;
    const QString &m_with;
    std::unordered_set<std::uint64_t> m_before, m_beforeEnds, m_after, m_afterEnds;
    std::vector<qsizetype> m_beforeLengths, m_afterLengths;
    qsizetype m_longestBefore = 0;
    qsizetype m_longestAfter = 0;
    qsizetype m_work = 0;
    bool m_finished = false;
};

// No match text can overlap an inserted replacement, so no replacement forms a new occurrence,
// and an occurrence survives exactly when no text replaced before it covered any of its
// characters: pick occurrences in order of replacement, each text's left to right, skipping
// those that overlap one already picked.
QString replaceInOrderOfReplacement(const QString &text, const QList<TextMatch> &matches,
                                    const MatchTexts &texts, JoinRisks &risks, const QString &with)
{
    struct Occurrence
    {
        qsizetype rank;
        qsizetype start;
        qsizetype length;
    };
    std::vector<Occurrence> all;
    all.reserve(matches.size());
    const qsizetype n = texts.folded().size();
    for (qsizetype s = 0; s < n; ++s) {
        texts.forEachAt(s, [&](const MatchTexts::Distinct &d) {
            all.push_back({d.rank, s, d.first.length});
            return true;
        });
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
    // Texts that can overlap a replacement: if what they need beside one of the replaced
    // stretches stands there, the stretches above may not be what the plain replacement
    // replaces.
    if (!risks.empty()) {
        qsizetype previousEnd = 0;
        for (auto it = picked.begin(); it != picked.end(); ++it) {
            const auto next = std::next(it);
            const qsizetype nextStart = next == picked.end() ? n : next->first;
            if (risks.mayForm(it->first, it->first - previousEnd, it == picked.begin(), it->second,
                              nextStart - it->second, next == picked.end()))
                return replaceLiterally(text, matches, with);
            previousEnd = it->second;
        }
    }
    return replaceStretches(
        text, picked, with, [](const auto &p) { return p.first; }, [](const auto &p) { return p.second; });
}

// Tag-shaped texts, some holding the replacement: every occurrence, left to right. Occurrences
// of tag-shaped texts that overlap all end at the same ">" (each runs from its "<" to the first
// ">" after it); there the text replaced first wins and destroys the others. The "<"s left
// before the winner then run past the replacement to a later ">"; that can form a new
// occurrence only of a text that starts with what lies between such a "<" and the winner
// followed by the replacement, which is checked below. Any other overlap means the single pass
// could differ from the match-by-match replacement.
QString replaceTagShapedLeftToRight(const QString &text, const QList<TextMatch> &matches,
                                    const MatchTexts &texts, const QString &with)
{
    struct Occurrence
    {
        qsizetype start;
        qsizetype length;
        qsizetype rank;
        qsizetype groupStart;
    };
    const QStringView f = texts.folded();
    const qsizetype n = f.size();
    std::vector<Occurrence> chosen;
    chosen.reserve(matches.size());
    for (qsizetype s = 0; s < n; ++s) {
        const MatchTexts::Distinct *found = nullptr;
        bool twoTexts = false;
        texts.forEachAt(s, [&](const MatchTexts::Distinct &d) {
            if (found) {
                twoTexts = true;
                return false;
            }
            found = &d;
            return true;
        });
        if (twoTexts)
            return replaceLiterally(text, matches, with); // two texts occur at s
        if (!found)
            continue;
        Occurrence occ{s, found->first.length, found->rank, s};
        if (!chosen.empty() && s < chosen.back().start + chosen.back().length) {
            const Occurrence &last = chosen.back();
            if (s + occ.length != last.start + last.length)
                return replaceLiterally(text, matches, with);
            if (occ.rank < last.rank) {
                occ.groupStart = last.groupStart;
                chosen.back() = occ;
            }
            continue;
        }
        chosen.push_back(occ);
    }
    std::vector<QStringView> holding;
    for (const auto &[key, d] : texts.distinct()) {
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
    return replaceStretches(
        text, chosen, with, [](const Occurrence &o) { return o.start; },
        [](const Occurrence &o) { return o.start + o.length; });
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
    MatchTexts texts(text, matches);
    JoinRisks risks(texts, with);
    bool anyHoldsReplacement = false;
    for (const TextMatch &m : matches) {
        const MatchTexts::Added added = texts.add(m);
        if (added == MatchTexts::Added::Collision)
            return replaceLiterally(text, matches, with);
        if (added == MatchTexts::Added::Known)
            continue;
        const QStringView t = texts.folded().mid(m.start, m.length);
        if (mayTouchReplacement(t, with, false)) {
            if (tagShaped && !mayTouchReplacement(t, with, true))
                anyHoldsReplacement = true;
            else if (tagShaped || with.isEmpty() || !risks.add(m.start, m.length))
                return replaceLiterally(text, matches, with);
        }
    }
    texts.finish();
    if (texts.tooManyCandidates(matches.size()))
        return replaceLiterally(text, matches, with);
    if (!anyHoldsReplacement)
        return replaceInOrderOfReplacement(text, matches, texts, risks, with);
    return replaceTagShapedLeftToRight(text, matches, texts, with);
}

} // namespace

QString replaceMatchTexts(const QString &text, const QList<TextMatch> &matches, const QString &with)
{
    return replaceFast(text, matches, with, false);
}

QString replaceTagTexts(const QString &text, const QList<TextMatch> &matches, const QString &with)
{
    return replaceFast(text, matches, with, true);
}

} // namespace velmora::detail
