#pragma once

#include "workspace/options.h"
#include "workspace/sentence_list.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The keyword box text with each of \ / : * ? " < > | replaced by one blank.
QString ReplaceInvalidCharacterFromSearchTextBox(const QString &text);

// The search query of a keyword box text: the text split at every single blank and joined with
// "+" (so runs of blanks give runs of "+", and a leading blank a leading "+").
QString buildSearchQuery(const QString &keywordText);

// The words a built-in search gets: the keyword box text split at blanks, empty pieces
// dropped, joined with one blank. Nothing else changes ("C++", "Gdańsk" stay as typed).
QString searchWords(const QString &keywordText);

// Rewrites one sentence record as the list shows it: inner dots become blanks and the record
// ends in exactly one "."; brackets, braces, angle brackets and "*" become blanks; "--" runs
// collapse to "-"; runs of blanks collapse to one blank.
QString normaliseCandidate(const QString &record);

// The search keyword as ranking uses it: every "." replaced by a blank, then trimmed.
QString dotlessKeyword(const QString &searchKeyword);

// The keyword words: the dotless keyword split at single blanks, empty pieces included.
QStringList keywordWords(const QString &dotlessKeyword);

// The tier (1, 2 or 3) of a normalised record.
//  1: the record begins with the whole dotless keyword (case ignored); so always for an empty
//     keyword, otherwise in practice only for a keyword made of the first digits of the page number;
//  2: some keyword word of three or more characters occurs in the record's sentence text
//     (case ignored);
//  3: every other record.
int candidateTier(const QString &normalisedRecord, const QString &dotlessKeyword, const QStringList &words);

// The sentence limit of the options: 50, 100, or kMaximumSentences for "Maximum".
int sentenceLimit(const Options &options);

// Normalises and tiers the records of the pool (pool order within each tier) and returns the
// rows to append to the sentence list: tier 1, then tier 2, then tier 3, up to limit + 1 rows.
// Each row's url is the result URL whose 1-based number is the record's page number. A record
// whose page number selects no URL of this run (a page file left by an earlier run) is dropped
// and not counted.
QList<SentenceList::Row> rankCandidates(const QStringList &pool, const QString &searchKeyword,
                                        const QStringList &resultUrls, int limit);

// rankCandidates one record at a time, in pool order. Of each tier only the first `keep` records
// that select a result URL are kept (no limit lets more than keep - 1 rows through), so memory
// stays bounded however many records the pages give.
class CandidateRanker
{
public:
    CandidateRanker(const QString &searchKeyword, qsizetype resultUrlCount, int keep);

    void add(const QString &record);
    // The rows in tier order, up to limit + 1 of them (limit + 1 <= keep).
    QList<SentenceList::Row> rows(const QStringList &resultUrls, int limit) const;

private:
    struct Kept
    {
        int page; // 1-based
        QString sentence;
    };
    QString m_keyword;
    QStringList m_words;
    qsizetype m_resultUrlCount;
    int m_keep;
    QList<Kept> m_tiers[3];
};

// Positions (0-based, ascending) that Redundancy removes from a list of texts. Walking the list
// from the top, every item removes the last remaining later copy of its text (exact comparison),
// so of k equal texts the first ceil(k / 2) stay. Linear time.
QList<int> redundantPositions(const QStringList &texts);

// Removes duplicate sentences as described above; the source addresses go with their rows.
void Redundancy(SentenceList &list1);

} // namespace velmora
