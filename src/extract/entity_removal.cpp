#include "extract/entity_removal.h"

#include "extract/match_replacement.h"
#include "text/string_rules.h"

#include <QRegularExpression>

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <queue>
#include <vector>

namespace velmora {

namespace {

// Whether a case-folded character is an ASCII word character (\w).
bool isFoldedWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

struct Match
{
    qsizetype start;
    qsizetype length;
};

// "&+#\w+;". Within a run of "&" every start reaches the same end of the run, so a failed run is
// skipped whole (the plain pattern rescans the run from each "&").
std::vector<Match> numericEntityMatches(const QString &text)
{
    std::vector<Match> out;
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
            while (w < n && isAsciiWordChar(text[w].unicode()))
                ++w;
            if (w > r + 1 && w < n && text[w] == u';') {
                out.push_back({s, w + 1 - s});
                i = w + 1;
                continue;
            }
        }
        i = r;
    }
    return out;
}

// The replacement passes of the match texts that share one word ("&&#x;" and "&#X;" share "x"),
// in the order they run, each with its number of "&". Answers which pass first removes an
// occurrence with r "&" before its "#": the first pass after a given one whose text has at most
// r "&" (a text with fewer "&" occurs there too, starting inside the run).
class PassesOfWord
{
public:
    void add(qint32 pass, qint32 ampersands)
    {
        m_passes.push_back(pass);
        m_ampersands.push_back(ampersands);
    }

    // Builds the tree of minimum "&" counts over the passes; call after the last add().
    void finish()
    {
        m_size = 1;
        while (m_size < qsizetype(m_passes.size()))
            m_size *= 2;
        m_tree.assign(2 * m_size, INT32_MAX);
        for (qsizetype k = 0; k < qsizetype(m_passes.size()); ++k)
            m_tree[m_size + k] = m_ampersands[k];
        for (qsizetype k = m_size - 1; k >= 1; --k)
            m_tree[k] = std::min(m_tree[2 * k], m_tree[2 * k + 1]);
    }

    // The first pass after `after` whose text has at most `ampersands` "&", as (pass, "&"
    // count), or pass -1.
    std::pair<qint32, qint32> firstPassAfter(qint32 after, qint32 ampersands) const
    {
        const qsizetype from = std::upper_bound(m_passes.begin(), m_passes.end(), after) - m_passes.begin();
        const qsizetype k = find(1, 0, m_size, from, ampersands);
        if (k < 0)
            return {-1, 0};
        return {m_passes[k], m_ampersands[k]};
    }

private:
    qsizetype find(qsizetype node, qsizetype lo, qsizetype hi, qsizetype from, qint32 ampersands) const
    {
        if (hi <= from || m_tree[node] > ampersands)
            return -1;
        if (hi - lo == 1)
            return lo;
        const qsizetype mid = (lo + hi) / 2;
        const qsizetype left = find(2 * node, lo, mid, from, ampersands);
        return left >= 0 ? left : find(2 * node + 1, mid, hi, from, ampersands);
    }

    std::vector<qint32> m_passes;
    std::vector<qint32> m_ampersands;
    std::vector<qint32> m_tree;
    qsizetype m_size = 0;
};

// The characters of a text as a linked list, with each run of characters of one kind (any kind
// but 0) in a union-find whose root knows the characters bounding the run (-1 and n at the ends
// of the text) and the run's length. Removing a stretch joins the runs on either side of it
// when they are of one kind, so a run always spans what now stands together.
class CharacterRuns
{
public:
    template <typename KindOf>
    CharacterRuns(qint32 n, KindOf kindOf)
        : m_n(n), m_kind(n), m_prev(n), m_next(n), m_parent(n), m_left(n), m_right(n), m_length(n),
          m_removed(n, false)
    {
        for (qint32 i = 0; i < n; ++i) {
            m_kind[i] = char(kindOf(i));
            m_prev[i] = i - 1;
            m_next[i] = i + 1;
        }
        for (qint32 i = 0; i < n;) {
            if (m_kind[i] == 0) {
                m_parent[i] = i;
                ++i;
                continue;
            }
            qint32 j = i;
            while (j < n && m_kind[j] == m_kind[i])
                m_parent[j++] = i;
            m_left[i] = i - 1;
            m_right[i] = j;
            m_length[i] = j - i;
            i = j;
        }
    }

    int kind(qint32 i) const { return i >= 0 && i < m_n ? m_kind[i] : 0; }
    qint32 prev(qint32 i) const { return m_prev[i]; }
    qint32 next(qint32 i) const { return m_next[i]; }
    bool removed(qint32 i) const { return m_removed[i]; }
    qint32 root(qint32 i)
    {
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    // Of the run of `i` (a character of a kind other than 0): the characters bounding it.
    qint32 leftOfRun(qint32 i) { return m_left[root(i)]; }
    qint32 rightOfRun(qint32 i) { return m_right[root(i)]; }
    qint32 runLength(qint32 i) { return m_length[root(i)]; }

    // Removes the characters from `first` to `last`, which stand in this order.
    void remove(qint32 first, qint32 last)
    {
        const qint32 before = m_prev[first];
        const qint32 after = m_next[last];
        for (qint32 k = first; k != after; k = m_next[k]) {
            m_removed[k] = true;
            if (m_kind[k] != 0)
                --m_length[root(k)];
        }
        if (before >= 0)
            m_next[before] = after;
        if (after < m_n)
            m_prev[after] = before;
        const int kindBefore = kind(before);
        const int kindAfter = kind(after);
        if (kindBefore != 0 && kindBefore == kindAfter) {
            const qint32 a = root(before);
            const qint32 b = root(after);
            if (a != b) {
                m_parent[b] = a;
                m_right[a] = m_right[b];
                m_length[a] += m_length[b];
            }
            return;
        }
        if (kindBefore != 0)
            m_right[root(before)] = after;
        if (kindAfter != 0)
            m_left[root(after)] = before;
    }

    // The characters of `text` that were not removed.
    QString kept(const QString &text) const
    {
        QString out;
        out.reserve(m_n);
        for (qint32 i = 0; i < m_n; ++i) {
            if (!m_removed[i])
                out.append(text.at(i));
        }
        return out;
    }

private:
    qint32 m_n;
    std::vector<char> m_kind;
    std::vector<qint32> m_prev, m_next, m_parent, m_left, m_right, m_length;
    std::vector<bool> m_removed;
};

} // namespace

// A match text occurs only as "&", a whole run of word characters and ";", so its occurrences
// never overlap, and a deletion can form at most one new occurrence: where the word runs on
// either side of it join between an "&" and a ";". The deletions are made on the linked list of
// CharacterRuns and taken in the order of the passes, so that each costs about constant time
// instead of a pass.
QString removeNamedEntities(const QString &text)
{
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QStringLiteral("\\&(\\w)+\\;"), QRegularExpression::CaseInsensitiveOption);
        re.optimize();
        return re;
    }();
    const QList<detail::TextMatch> matches = detail::collectMatches(pattern, text);
    if (matches.isEmpty())
        return text;
    const QString folded = foldedCopy(text);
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

    CharacterRuns runs(n, [&](qint32 i) { return isFoldedWordChar(f[i]) ? 1 : 0; });
    // The text "&" run ";" around the word run of `w`, if it is a match text.
    auto recordRun = [&](qint32 w, qint32 afterPass) {
        const qint32 a = runs.leftOfRun(w);
        const qint32 b = runs.rightOfRun(w);
        if (a < 0 || b >= n || f[a] != u'&' || f[b] != u';' || runs.runLength(w) + 2 > longest)
            return;
        QString candidate;
        candidate.reserve(runs.runLength(w) + 2);
        for (qint32 k = a; k != runs.next(b); k = runs.next(k))
            candidate.append(QChar(f[k]));
        const auto it = passesOf.constFind(QStringView(candidate));
        if (it == passesOf.constEnd())
            return;
        const auto pass = std::upper_bound(it->begin(), it->end(), afterPass);
        if (pass != it->end())
            pending.push({*pass, a});
    };
    for (qint32 i = 0; i + 1 < n; ++i) {
        if (f[i] == u'&' && isFoldedWordChar(f[i + 1]))
            recordRun(i + 1, -1);
    }

    while (!pending.empty()) {
        const auto [pass, start] = pending.top();
        pending.pop();
        if (runs.removed(start))
            continue;
        // "&", the run, ";".
        const qint32 end = runs.rightOfRun(runs.next(start));
        const qint32 before = runs.prev(start);
        const qint32 after = runs.next(end);
        runs.remove(start, end);
        if (runs.kind(before) != 0)
            recordRun(before, pass);
        else if (runs.kind(after) != 0)
            recordRun(after, pass);
    }
    return runs.kept(text);
}

// An occurrence of a match text is "&" x r, "#", a whole run of word characters and ";", so it
// is fixed by its "#" (its anchor), and occurrences of one text never overlap. Deleting one
// joins its neighbours, which can only lengthen the "&" run before an anchor or complete an
// anchor's word run: either way one anchor to look at again. The text is kept as a linked list
// of its characters with its "&" runs and word runs in a union-find, and the deletions are
// taken in the order of the passes, so that each costs about constant time instead of a pass.
QString removeNumericEntities(const QString &text)
{
    const std::vector<Match> matches = numericEntityMatches(text);
    if (matches.empty())
        return text;
    const QString folded = foldedCopy(text);
    const char16_t *f = reinterpret_cast<const char16_t *>(folded.constData());
    const qint32 n = qint32(folded.size());

    QHash<QString, qint32> wordIds;
    std::vector<PassesOfWord> passesOf;
    for (qsizetype k = 0; k < qsizetype(matches.size()); ++k) {
        const Match &m = matches[k];
        qsizetype hash = m.start;
        while (f[hash] == u'&')
            ++hash;
        const QString word = folded.mid(hash + 1, m.start + m.length - 1 - (hash + 1));
        const auto it = wordIds.constFind(word);
        qint32 id = 0;
        if (it == wordIds.constEnd()) {
            id = qint32(passesOf.size());
            wordIds.insert(word, id);
            passesOf.emplace_back();
        } else {
            id = *it;
        }
        passesOf[id].add(qint32(k), qint32(hash - m.start));
    }
    for (PassesOfWord &p : passesOf)
        p.finish();

    enum Kind { Other, Ampersand, Word };
    CharacterRuns runs(n, [&](qint32 i) {
        return f[i] == u'&' ? Ampersand : isFoldedWordChar(f[i]) ? Word : Other;
    });

    // The word of the anchor "#" at h, once "#", word run, ";" stand together (they then stay
    // until the anchor is deleted): -1 unknown, -2 not a match text's word, else its id.
    std::vector<qint32> wordOf(n, -1);
    // Deletions waiting for their pass, as (pass, anchor, "&" count), taken in that order.
    struct Event
    {
        qint32 pass;
        qint32 anchor;
        qint32 ampersands;
        bool operator>(const Event &o) const { return pass != o.pass ? pass > o.pass : anchor > o.anchor; }
    };
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> pending;
    auto schedule = [&](qint32 h, qint32 afterPass) {
        if (h < 0 || h >= n || f[h] != u'#')
            return;
        const qint32 a = runs.prev(h);
        const qint32 b = runs.next(h);
        if (runs.kind(a) != Ampersand || runs.kind(b) != Word)
            return;
        const qint32 end = runs.rightOfRun(b);
        if (end >= n || f[end] != u';')
            return;
        if (wordOf[h] == -1) {
            QString word;
            for (qint32 k = b; k != end; k = runs.next(k))
                word.append(QChar(f[k]));
            wordOf[h] = wordIds.value(word, -2);
        }
        if (wordOf[h] < 0)
            return;
        const auto [pass, ampersands] = passesOf[wordOf[h]].firstPassAfter(afterPass, runs.runLength(a));
        if (pass >= 0)
            pending.push({pass, h, ampersands});
    };
    for (qint32 i = 0; i < n; ++i)
        schedule(i, -1);

    while (!pending.empty()) {
        const Event e = pending.top();
        pending.pop();
        if (runs.removed(e.anchor))
            continue;
        qint32 start = e.anchor;
        for (qint32 k = 0; k < e.ampersands; ++k)
            start = runs.prev(start);
        const qint32 end = runs.rightOfRun(runs.next(e.anchor)); // the ";"
        const qint32 before = runs.prev(start);
        const qint32 after = runs.next(end);
        runs.remove(start, end);
        // A longer run of "&" before a "#", or a word run completed between "#" and ";".
        if (runs.kind(before) == Ampersand)
            schedule(runs.rightOfRun(before), e.pass);
        if (runs.kind(before) == Word)
            schedule(runs.leftOfRun(before), e.pass);
        else if (runs.kind(after) == Word)
            schedule(runs.leftOfRun(after), e.pass);
    }
    return runs.kept(text);
}

} // namespace velmora
