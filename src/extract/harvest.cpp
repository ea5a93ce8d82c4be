#include "extract/harvest.h"

#include "extract/page_store.h"
#include "extract/sentence_pool.h"
#include "text/string_rules.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace velmora {

namespace {

// Whether `needle` occurs in `haystack`, letter case ignored. As with a classic InStr, nothing
// occurs in an empty text and an empty needle occurs in every other text. (occurrencesIn answers
// the same for many needles at once.)
bool occursIn(const QString &haystack, const QString &needle)
{
    if (haystack.isEmpty())
        return false;
    if (needle.isEmpty())
        return true;
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// A meta keyword of this many characters or more (before trimming) never becomes a subtopic.
constexpr qsizetype kMaxCandidateLength = 50;

} // namespace

QList<bool> occurrencesIn(const QString &haystack, const QStringList &needles)
{
    // Qt compares text without regard to case by folding each code unit, a low surrogate that
    // follows a high one as the pair's code point. The haystack's units are folded once in
    // that way and every needle is looked for in one pass with an Aho-Corasick automaton over
    // the folded units. A needle that starts with a low surrogate would be folded differently
    // at its first unit in the middle of a pair; such a needle (never the product of decoded
    // text) is looked for on its own.
    QList<bool> result(needles.size(), false);
    if (haystack.isEmpty())
        return result;

    auto foldedUnits = [](QStringView text, auto &&visit) {
        char16_t last = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            char32_t v;
            if (c < 0x80)
                v = (c >= u'A' && c <= u'Z') ? char32_t(c + 32) : char32_t(c);
            else if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(last))
                v = QChar::toCaseFolded(QChar::surrogateToUcs4(last, c));
            else
                v = QChar::toCaseFolded(char32_t(c));
            last = c;
            visit(v);
        }
    };

    // The trie: goto edges in one hash keyed by (state, unit), children lists for the
    // breadth-first construction of the failure links.
    struct State
    {
        qint32 fail = 0;
        qint32 outputLink = -1; // nearest state on the failure chain that ends a needle
        bool terminal = false;
        bool reported = false;
        QList<qint32> children;
    };
    QList<State> states(1);
    QHash<quint64, qint32> edges;
    auto edgeKey = [](qint32 state, char32_t unit) { return (quint64(quint32(state)) << 32) | unit; };
    QList<qint32> endState(needles.size(), -1);
    QHash<qint32, QList<qsizetype>> needlesAt; // terminal state -> needles ending there

    for (qsizetype k = 0; k < needles.size(); ++k) {
        const QString &needle = needles.at(k);
        if (needle.isEmpty()) {
            result[k] = true;
            continue;
        }
        if (needle.at(0).isLowSurrogate()) {
            result[k] = haystack.contains(needle, Qt::CaseInsensitive);
            continue;
        }
        qint32 state = 0;
        foldedUnits(needle, [&](char32_t v) {
            const quint64 key = edgeKey(state, v);
            auto it = edges.constFind(key);
            if (it != edges.constEnd()) {
                state = it.value();
                return;
            }
            const qint32 next = qint32(states.size());
            states.append(State{});
            states[state].children.append(next);
            edges.insert(key, next);
            state = next;
        });
        states[state].terminal = true;
        endState[k] = state;
    }
    if (states.size() == 1)
        return result;

    // Failure links, breadth first; a child's unit is recovered from the edge table.
    QHash<qint32, char32_t> unitOf;
    unitOf.reserve(edges.size());
    for (auto it = edges.constBegin(); it != edges.constEnd(); ++it)
        unitOf.insert(it.value(), char32_t(it.key() & 0xFFFFFFFFu));
    auto step = [&](qint32 state, char32_t v) {
        while (true) {
            auto it = edges.constFind(edgeKey(state, v));
            if (it != edges.constEnd())
                return it.value();
            if (state == 0)
                return qint32(0);
            state = states.at(state).fail;
        }
    };
    QList<qint32> queue;
    queue.reserve(states.size());
    for (qint32 child : std::as_const(states[0].children))
        queue.append(child);
    for (qsizetype head = 0; head < queue.size(); ++head) {
        const qint32 s = queue.at(head);
        const qint32 f = states.at(s).fail;
        states[s].outputLink = states.at(f).terminal ? f : states.at(f).outputLink;
        for (qint32 child : std::as_const(states[s].children)) {
            states[child].fail = step(f, unitOf.value(child));
            queue.append(child);
        }
    }

    // One pass over the haystack. A state reached before has had its whole output chain
    // reported, so the walk along the chain stops at the first reported state.
    qint32 state = 0;
    foldedUnits(haystack, [&](char32_t v) {
        state = step(state, v);
        for (qint32 s = states.at(state).terminal ? state : states.at(state).outputLink;
             s > 0 && !states.at(s).reported; s = states.at(s).outputLink)
            states[s].reported = true;
    });
    for (qsizetype k = 0; k < needles.size(); ++k) {
        if (endState.at(k) > 0)
            result[k] = states.at(endState.at(k)).reported;
    }
    return result;
}

HarvestPages harvestPageFiles(const QString &searchKeyword, int highestIndex, const QString &pageFolder,
                              SentencePool &pool, TextRules rules)
{
    HarvestPages out;
    const QString keyword = trimBlanks(searchKeyword);
    QStringList candidates;
    QString harvested;
    bool readAll = true;

    for (int i = 1; i <= highestIndex; ++i) {
        const QString path = pageFilePath(pageFolder, i);
        if (!QFileInfo::exists(path))
            continue;
        const std::optional<PageFile> page = loadPageFile(path);
        if (!page) {
            readAll = false;
            break;
        }
        // The meta keywords, or the headings of a page without them.
        const bool outline = rules == TextRules::TodaysWeb && trimBlanks(page->keyword).isEmpty();
        const QStringList items =
            outline ? page->headings : page->keyword.split(QChar(u','), Qt::KeepEmptyParts);
        for (const QString &item : items) {
            if (item.size() >= kMaxCandidateLength)
                continue;
            const QString candidate = trimBlanks(item);
            if (!occursIn(keyword, candidate))
                candidates.append(candidate);
        }
        harvested += QChar(u' ');
        harvested += page->paragraph;
        out.recordsAdded += AddPageSentencesToPool(*page, pool);
    }

    // The folder goes even when a page file could not be read: a file that cannot be read now
    // would otherwise stop every later harvest at the same place.
    const bool deleted = DeleteTempFolder(pageFolder);
    if (!readAll || !deleted)
        return out;

    const QList<bool> found = occurrencesIn(harvested, candidates);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (found.at(i))
            out.candidates.append(candidates.at(i));
    }
    out.completed = true;
    return out;
}

QList<int> redundantListViewPositions(const QStringList &texts)
{
    // Walking from the top, every item removes all later items equal to it; what stays is the
    // first item of every group, in order.
    QSet<QString> seen;
    seen.reserve(texts.size());
    QList<int> removed;
    for (int i = 0; i < texts.size(); ++i) {
        const QString key = foldedCopy(texts.at(i));
        if (seen.contains(key))
            removed.append(i);
        else
            seen.insert(key);
    }
    return removed;
}

} // namespace velmora
