/*
 * Turns keyword box text into search input, rewrites sentence records into a fixed form, sorts
 * them into three tiers against the keyword and turns the kept ones into sentence-list rows.
 * CandidateRanker is fed one record at a time through add(), and each tier holds at most keep
 * entries. rows() then reads the tiers in order, which is what puts tier 1 ahead of tier 2 and
 * tier 3. Redundancy later removes duplicate texts from the list after the rows have been
 * appended.
 */
#include "research/ranking.h"

#include "extract/sentence_pool.h"
#include "text/string_rules.h"

#include <QHash>

namespace velmora {

namespace {

// Replaces every `pair` by `single` again and again until no `pair` is left.
void collapseUntilGone(QString &text, QStringView pair, QStringView single)
{
    // One replace pass is not enough: "---" becomes "--", so the loop runs again. For example,
    // "----" becomes "--" and then "-".
    while (text.contains(pair))
        text.replace(pair.toString(), single.toString());
}

} // namespace

QString ReplaceInvalidCharacterFromSearchTextBox(const QString &text)
{
    QString out = text;
    for (const char16_t c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        out.replace(QChar(c), QChar(u' '));
    return out;
}

QString buildSearchQuery(const QString &keywordText)
{
    // Splitting at every single blank and joining the pieces with "+" puts one "+" where each
    // blank was.
    QString query = keywordText;
    query.replace(QChar(u' '), QChar(u'+'));
    return query;
}

QString searchWords(const QString &keywordText)
{
    // For example, "  a  b " gives "a b".
    return keywordText.split(QChar(u' '), Qt::SkipEmptyParts).join(QChar(u' '));
}

QString normaliseCandidate(const QString &record)
{
    QString text = record;
    // Dots are blanked before trimming, and exactly one "." is added afterwards, so a record never
    // ends in more than one dot.
    text.replace(QChar(u'.'), QChar(u' '));
    text = trimBlanks(text);
    text.append(QChar(u'.'));
    for (const char16_t c : {u'<', u'>', u'(', u')', u'[', u']', u'{', u'}', u'*'}) {
        // Trimming runs only when a character was actually replaced, which removes the blanks a
        // bracket at either end leaves behind.
        if (!text.contains(QChar(c)))
            continue;
        text.replace(QChar(c), QChar(u' '));
        text = trimBlanks(text);
    }
    // Dashes are collapsed before blanks, so the blank runs left by earlier replacements are
    // reduced last.
    collapseUntilGone(text, u"--", u"-");
    collapseUntilGone(text, u"  ", u" ");
    return text;
}

QString dotlessKeyword(const QString &searchKeyword)
{
    QString keyword = searchKeyword;
    keyword.replace(QChar(u'.'), QChar(u' '));
    return trimBlanks(keyword);
}

QStringList keywordWords(const QString &dotlessKeyword)
{
    return dotlessKeyword.split(QChar(u' '), Qt::KeepEmptyParts);
}

int candidateTier(const QString &normalisedRecord, const QString &dotlessKeyword, const QStringList &words)
{
    // startsWith with an empty keyword is true, so every record falls into tier 1.
    if (normalisedRecord.startsWith(dotlessKeyword, Qt::CaseInsensitive))
        return 1;
    // Only the text after the first separator is searched for keyword words; a record without a
    // separator is searched whole.
    const qsizetype separator = normalisedRecord.indexOf(QChar(kRecordSeparator));
    const QStringView sentence =
        separator < 0 ? QStringView(normalisedRecord) : QStringView(normalisedRecord).mid(separator + 1);
    for (const QString &word : words) {
        // Words of one or two characters are ignored, and this also skips the empty pieces kept by
        // keywordWords.
        if (word.size() > 2 && sentence.contains(word, Qt::CaseInsensitive))
            return 2;
    }
    return 3;
}

int sentenceLimit(const Options &options)
{
    // Any other limit value falls back to kMaximumSentences.
    if (options.resultLimit == 50 || options.resultLimit == 100)
        return options.resultLimit;
    return kMaximumSentences;
}

CandidateRanker::CandidateRanker(const QString &searchKeyword, qsizetype resultUrlCount, int keep)
    : m_keyword(dotlessKeyword(searchKeyword)), m_words(keywordWords(m_keyword)),
      m_resultUrlCount(resultUrlCount), m_keep(keep)
{
}

void CandidateRanker::add(const QString &record)
{
    const QString normalised = normaliseCandidate(record);
    QList<Kept> &tier = m_tiers[candidateTier(normalised, m_keyword, m_words) - 1];
    // A full tier is checked first, so later records of that tier are rejected before they are
    // split, and pool order is preserved.
    if (tier.size() >= m_keep)
        return;
    const std::optional<SentenceRecord> parts = splitSentenceRecord(normalised);
    if (!parts)
        return;
    bool ok = false;
    const int page = parts->pageIndex.toInt(&ok);
    // Only a page number from 1 to resultUrlCount takes a slot in the tier.
    if (!ok || page < 1 || page > m_resultUrlCount)
        return;
    tier.append(Kept{page, parts->sentence});
}

QList<SentenceList::Row> CandidateRanker::rows(const QStringList &resultUrls, int limit) const
{
    QList<SentenceList::Row> rows;
    for (const QList<Kept> &tier : m_tiers) {
        for (const Kept &kept : tier) {
            // The check comes before the append, so up to limit + 1 rows are returned; for
            // example, limit 50 gives 51 rows.
            if (rows.size() > limit)
                return rows;
            if (kept.page > resultUrls.size())
                continue;
            rows.append(SentenceList::Row{kept.sentence, resultUrls.at(kept.page - 1), false, 0});
        }
    }
    return rows;
}

QList<SentenceList::Row> rankCandidates(const QStringList &pool, const QString &searchKeyword,
                                        const QStringList &resultUrls, int limit)
{
    // A negative limit counts as 0, which gives keep = 1.
    CandidateRanker ranker(searchKeyword, resultUrls.size(), qMax(limit, 0) + 1);
    for (const QString &record : pool)
        ranker.add(record);
    return ranker.rows(resultUrls, limit);
}

QList<int> redundantPositions(const QStringList &texts)
{
    // Removals happen only behind the walking position, so the walk visits the surviving items in
    // their original order, and each visited item removes the last remaining later copy of its
    // text. Within a group of k equal texts the first ones remove the last ones until they meet:
    // the first ceil(k / 2) stay, and the groups do not affect one another.
    QHash<QString, int> total;
    total.reserve(texts.size());
    for (const QString &text : texts)
        ++total[text];

    QHash<QString, int> seen;
    QList<int> removed;
    for (int i = 0; i < texts.size(); ++i) {
        const int k = total.value(texts.at(i));
        if (k < 2)
            continue;
        int &n = seen[texts.at(i)];
        // (k + 1) / 2 rounds up: for k = 5, the first 3 copies stay and the 4th and 5th are
        // removed; for k = 4, the first 2 stay.
        if (n >= (k + 1) / 2)
            removed.append(i);
        ++n;
    }
    return removed;
}

void Redundancy(SentenceList &list1)
{
    const QList<int> removed = redundantPositions(list1.texts());
    if (!removed.isEmpty())
        list1.removeRowsAt(removed);
}

} // namespace velmora
