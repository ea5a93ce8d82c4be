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

    // Powers of the hash base are kept up to the longest match or minPowers.
    MatchTexts(const QString &text, const QList<TextMatch> &matches, qsizetype minPowers = 0)
        : m_folded(foldedCopy(text)), m_hash(m_folded, qMax(longestOf(matches), minPowers)),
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
    std::uint64_t keyOf(qsizetype start, qsizetype len) const { return keyFor(m_hash.of(start, len), len); }
    // The hash of folded()[start, start + len) and a power of the base, as keys are made of:
    // the hash of A followed by B is hashOf(A) * power(|B|) + hashOf(B).
    std::uint64_t hashOf(qsizetype start, qsizetype len) const { return m_hash.of(start, len); }
    std::uint64_t power(qsizetype n) const { return m_hash.p[n]; }
    static std::uint64_t keyFor(std::uint64_t hash, qsizetype len)
    {
        return hash ^ (std::uint64_t(len) * 0x9E3779B97F4A7C15ULL);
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

// The text with every match (ascending, disjoint) replaced; the text itself when there is none.
QString replacedMatches(const QString &text, const QList<TextMatch> &matches, const QString &with)
{
    if (matches.isEmpty())
        return text;
    return replaceStretches(
        text, matches, with, [](const TextMatch &m) { return m.start; },
        [](const TextMatch &m) { return m.start + m.length; });
}

// A picked occurrence: [start, end) of the text, replaced at the rank-th replacement.
struct Stretch
{
    qsizetype start;
    qsizetype end;
    qsizetype rank;
};

// Where a replacement could form a new occurrence of a match text: the texts that can overlap
// an inserted replacement, each way they can overlap it, as what must stand before it (a text
// that ends with a head of the replacement, or holds it) or after it (a text that starts with a
// tail of it). Keys of those parts and of their ends next to the replacement, so that each
// boundary of a replaced stretch is checked against all of them in a few look-ups.
class JoinRisks
{
public:
    JoinRisks(const MatchTexts &texts, const QString &with)
        : m_texts(texts), m_with(with), m_withFolded(with.toCaseFolded()), m_withHash(m_withFolded, with.size())
    {
    }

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

    // Whether inserting the replacement at stretches[i] may form a new occurrence: a part that
    // must stand before it stands there, or one that must stand after it. What stands there is
    // the text as it is at that replacement: the original characters, except the stretches
    // replaced before or together with it (rank no higher), which hold the replacement. The
    // look goes outward piece by piece only while what it has seen could still belong to such a
    // part. Too much work in all counts as a risk.
    bool mayForm(const std::vector<Stretch> &stretches, size_t i)
    {
        finish();
        return formsBefore(stretches, i) || formsAfter(stretches, i);
    }

private:
    // A stretch of the text as it stands at one replacement: characters [from, from + length)
    // of the folded original, or of the replacement.
    struct Piece
    {
        bool replacement;
        qsizetype from;
        qsizetype length;
    };

    std::uint64_t hashOf(const Piece &piece, qsizetype offset, qsizetype length) const
    {
        return piece.replacement ? m_withHash.of(offset, length) : m_texts.hashOf(piece.from + offset, length);
    }

    bool overBudget(qsizetype work)
    {
        m_work += work;
        return m_work > 8 * m_texts.folded().size() + 4096;
    }

    // The pieces before stretches[i], nearest first: the room before it, the stretch before
    // that (as it stands at stretches[i]'s replacement), the room before that one, and so on.
    bool formsBefore(const std::vector<Stretch> &stretches, size_t i)
    {
        if (m_beforeLengths.empty())
            return false;
        const qsizetype rank = stretches[i].rank;
        qsizetype seen = 0;
        std::uint64_t seenHash = 0; // of the `seen` characters right before the stretch
        qsizetype at = stretches[i].start;
        qsizetype k = qsizetype(i) - 1;
        for (bool room = true;; room = !room) {
            Piece piece{};
            if (room) {
                const qsizetype from = k >= 0 ? stretches[size_t(k)].end : 0;
                piece = {false, from, at - from};
                at = from;
            } else {
                const Stretch &st = stretches[size_t(k)];
                piece = st.rank <= rank ? Piece{true, 0, m_with.size()} : Piece{false, st.start, st.end - st.start};
                at = st.start;
                --k;
            }
            if (piece.length > 0) {
                if (overBudget(1))
                    return true;
                // Parts that end within this piece: their start lies in it.
                for (auto it = std::upper_bound(m_beforeLengths.begin(), m_beforeLengths.end(), seen);
                     it != m_beforeLengths.end() && *it <= seen + piece.length; ++it) {
                    if (overBudget(1))
                        return true;
                    const qsizetype take = *it - seen;
                    const std::uint64_t h =
                        hashOf(piece, piece.length - take, take) * m_texts.power(seen) + seenHash;
                    if (m_before.count(MatchTexts::keyFor(h, *it)))
                        return true;
                }
                if (seen + piece.length >= m_longestBefore)
                    return false;
                seenHash = hashOf(piece, 0, piece.length) * m_texts.power(seen) + seenHash;
                seen += piece.length;
                if (!m_beforeEnds.count(MatchTexts::keyFor(seenHash, seen)))
                    return false;
            }
            if (room && k < 0)
                return false; // the start of the text
        }
    }

    // The pieces after stretches[i], nearest first.
    bool formsAfter(const std::vector<Stretch> &stretches, size_t i)
    {
        if (m_afterLengths.empty())
            return false;
        const qsizetype rank = stretches[i].rank;
        const qsizetype n = m_texts.folded().size();
        qsizetype seen = 0;
        std::uint64_t seenHash = 0; // of the `seen` characters right after the stretch
        qsizetype at = stretches[i].end;
        size_t k = i + 1;
        for (bool room = true;; room = !room) {
            Piece piece{};
            if (room) {
                const qsizetype to = k < stretches.size() ? stretches[k].start : n;
                piece = {false, at, to - at};
                at = to;
            } else {
                const Stretch &st = stretches[k];
                piece = st.rank <= rank ? Piece{true, 0, m_with.size()} : Piece{false, st.start, st.end - st.start};
                at = st.end;
                ++k;
            }
            if (piece.length > 0) {
                if (overBudget(1))
                    return true;
                for (auto it = std::upper_bound(m_afterLengths.begin(), m_afterLengths.end(), seen);
                     it != m_afterLengths.end() && *it <= seen + piece.length; ++it) {
                    if (overBudget(1))
                        return true;
                    const qsizetype take = *it - seen;
                    const std::uint64_t h = seenHash * m_texts.power(take) + hashOf(piece, 0, take);
                    if (m_after.count(MatchTexts::keyFor(h, *it)))
                        return true;
                }
                if (seen + piece.length >= m_longestAfter)
                    return false;
                seenHash = seenHash * m_texts.power(piece.length) + hashOf(piece, 0, piece.length);
                seen += piece.length;
                if (!m_afterEnds.count(MatchTexts::keyFor(seenHash, seen)))
                    return false;
            }
            if (room && k >= stretches.size())
                return false; // the end of the text
        }
    }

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
    const QString m_withFolded;
    const PrefixHash m_withHash;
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
    std::map<qsizetype, std::pair<qsizetype, qsizetype>> picked; // start -> (end, rank), disjoint
    for (const Occurrence &occ : all) {
        const qsizetype end = occ.start + occ.length;
        auto next = picked.lower_bound(occ.start);
        if (next != picked.end() && next->first < end)
            continue;
        if (next != picked.begin() && std::prev(next)->second.first > occ.start)
            continue;
        picked.emplace_hint(next, occ.start, std::make_pair(end, occ.rank));
    }
    std::vector<Stretch> stretches;
    stretches.reserve(picked.size());
    for (const auto &[start, endAndRank] : picked)
        stretches.push_back({start, endAndRank.first, endAndRank.second});
    // Texts that can overlap a replacement: if what they need beside one of the replaced
    // stretches stands there when it is replaced, the stretches above may not be what the plain
    // replacement replaces.
    if (!risks.empty()) {
        for (size_t i = 0; i < stretches.size(); ++i) {
            if (risks.mayForm(stretches, i))
                return replaceLiterally(text, matches, with);
        }
    }
    return replaceStretches(
        text, stretches, with, [](const Stretch &st) { return st.start; }, [](const Stretch &st) { return st.end; });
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
    MatchTexts texts(text, matches, with.size());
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

bool replaceDelimitedMatches(const QString &text, const QList<TextMatch> &matches,
                             const std::vector<InnerOpener> &inner, qsizetype reach, const QString &with,
                             QString *out)
{
    if (!inner.empty()) {
        const QStringView v(text);
        auto folded = [&](qsizetype start, qsizetype length) { return v.mid(start, length).toString().toCaseFolded(); };
        qsizetype work = 0;
        const qsizetype budget = 4 * v.size() + 65536;
        std::unordered_set<qsizetype> matchLengths;
        for (const TextMatch &m : matches)
            matchLengths.insert(m.length);
        // An opener well inside its match: the stretch from it to its match's end stays as it is
        // while the match stands, and is an occurrence exactly when it is a match's text. Only
        // stretches as long as some match are compared.
        std::unordered_set<QString> stretches;
        std::unordered_set<qsizetype> stretchLengths;
        // An opener near its match's end: what it could start runs past the match into text that
        // replacements change, but always begins with the rest of the match.
        std::unordered_set<QString> tails;
        std::unordered_set<qsizetype> tailLengths;
        for (const InnerOpener &o : inner) {
            const TextMatch &m = matches.at(o.match);
            const qsizetype length = m.start + m.length - o.at;
            if (length < reach) {
                tails.insert(folded(o.at, length));
                tailLengths.insert(length);
                continue;
            }
            if (!matchLengths.count(length))
                continue;
            work += length;
            if (work > budget)
                return false;
            stretches.insert(folded(o.at, length));
            stretchLengths.insert(length);
        }
        for (const TextMatch &m : matches) {
            if (stretchLengths.count(m.length)) {
                work += m.length;
                if (work > budget)
                    return false;
                if (stretches.count(folded(m.start, m.length)))
                    return false;
            }
            for (const qsizetype l : tailLengths) {
                if (l > m.length)
                    continue;
                work += l;
                if (work > budget)
                    return false;
                if (tails.count(folded(m.start, l)))
                    return false;
            }
        }
    }
    *out = replacedMatches(text, matches, with);
    return true;
}

// Texts are replaced in the order of their first tags. Within one tag, the texts that occur all end
// at its ">", so the one replaced first takes its stretch and no other occurs there afterwards.
bool replaceTagMatches(const QString &text, const QList<TextMatch> &matches, const std::vector<InnerOpener> &inner,
                       const QString &with, QString *out)
{
    if (matches.isEmpty()) {
        *out = text;
        return true;
    }
    std::vector<qsizetype> from(size_t(matches.size()));
    for (qsizetype k = 0; k < matches.size(); ++k)
        from[size_t(k)] = matches[k].start;
    if (!inner.empty()) {
        const QStringView v(text);
        qsizetype work = 0;
        const qsizetype budget = 4 * v.size() + 65536;
        std::unordered_set<qsizetype> matchLengths;
        for (const TextMatch &m : matches)
            matchLengths.insert(m.length);
        // The stretches from the "<"s inside tags that could be a tag's text, by tag.
        std::vector<std::pair<const InnerOpener *, QString>> candidates;
        for (const InnerOpener &o : inner) {
            const TextMatch &m = matches.at(o.match);
            const qsizetype length = m.start + m.length - o.at;
            if (!matchLengths.count(length))
                continue;
            work += length;
            if (work > budget)
                return false;
            candidates.emplace_back(&o, v.mid(o.at, length).toString().toCaseFolded());
        }
        if (!candidates.empty()) {
            std::unordered_map<QString, qsizetype> rankOf;
            std::vector<qsizetype> rank(size_t(matches.size()));
            for (qsizetype k = 0; k < matches.size(); ++k) {
                const TextMatch &m = matches[k];
                work += m.length;
                if (work > budget)
                    return false;
                const auto [it, added] =
                    rankOf.try_emplace(v.mid(m.start, m.length).toString().toCaseFolded(), qsizetype(rankOf.size()));
                rank[size_t(k)] = it->second;
            }
            bool innerWins = false;
            for (const auto &[o, folded] : candidates) {
                const auto it = rankOf.find(folded);
                const size_t k = size_t(o->match);
                if (it == rankOf.end() || it->second >= rank[k])
                    continue;
                rank[k] = it->second;
                from[k] = o->at;
                innerWins = true;
            }
            if (innerWins) {
                const QString foldedWith = with.toCaseFolded();
                for (const auto &[folded, r] : rankOf) {
                    if (folded.contains(foldedWith))
                        return false;
                }
            }
        }
    }
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype k = 0; k < matches.size(); ++k) {
        result.append(QStringView(text).mid(copied, from[size_t(k)] - copied));
        result.append(with);
        copied = matches[k].start + matches[k].length;
    }
    result.append(QStringView(text).mid(copied));
    *out = result;
    return true;
}

// The white space before an attribute is the whole run before it (the previous match ends in
// "'"), and neither the replacement nor anything it removes can add white space, a "style='" or a
// "'", so a match's run and attribute stay as they are while it stands. A text occurs at a
// match's attribute only when the attributes agree and its white space is a tail of the match's
// run; with one run per attribute that is the match itself. A "style='" inside a match's value
// would end at the match's closing quote and read on past the match: that case goes the long way.
bool replaceStyleMatches(const QString &text, const QList<TextMatch> &matches, const QString &with, QString *out)
{
    const QStringView v(text);
    std::unordered_map<QString, QString> runOfAttribute; // folded attribute -> white space
    for (const TextMatch &m : matches) {
        const qsizetype end = m.start + m.length;
        qsizetype r = m.start;
        while (r < end && isEcmaSpace(v[r].unicode()))
            ++r;
        const qsizetype inner = end - 7;
        if (inner >= r + 7 && isEcmaSpace(v[inner - 1].unicode()) &&
            QStringView(u"style='").compare(v.mid(inner, 7), Qt::CaseInsensitive) == 0)
            return false;
        const QString run = v.mid(m.start, r - m.start).toString();
        const auto [it, added] = runOfAttribute.try_emplace(v.mid(r, end - r).toString().toCaseFolded(), run);
        if (!added && it->second != run)
            return false;
    }
    *out = replacedMatches(text, matches, with);
    return true;
}

} // namespace velmora::detail
