#pragma once

#include "workspace/options.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class SentencePool;
class SubtopicList;

// What the file part of the harvest found.
struct HarvestPages
{
    QStringList candidates; // meta-keyword subtopics that also occur in the harvested text, in order
    int recordsAdded = 0;   // sentence records appended to the pool
    bool completed = false; // false when a page file could not be read or the page folder not emptied
};

// The file part of the harvest, free of any list: for every page index from 1 up to and
// including highestIndex whose page file exists in pageFolder, collects the meta keywords that
// do not occur in the trimmed search keyword (case ignored) and have fewer than 50 characters,
// adds " " and the page's Paragraph text to the harvested text, and appends the page's sentences
// to pool. Then deletes the page folder and keeps the candidates that occur in the harvested text
// (case ignored). A page file that cannot be read ends the harvest there (candidates are lost,
// the records already added stay); the page folder is deleted even then, so that a broken file
// cannot spoil later runs. Runs on any thread.
HarvestPages harvestPageFiles(const QString &searchKeyword, int highestIndex, const QString &pageFolder,
                              SentencePool &pool);

// The standard headings that the harvest appends before any page is read: the five of the
// language for every language but English (none for English).
void appendHarvestHeadings(SubtopicList &ListView1, HeadingLanguage language);

// The list part after the pages: appends the candidates in order and removes duplicates with
// RedundancyInListView. Does nothing when the harvest did not complete.
void appendHarvestSubtopics(SubtopicList &ListView1, const HarvestPages &pages);

// The whole harvest in one call (headings, pages, subtopics). Returns the number of sentence
// records added to pool (ResultsFound when above 0).
int GetSubTopicsAndSentences(const QString &searchKeyword, int highestIndex, SubtopicList &ListView1,
                             HeadingLanguage language, const QString &pageFolder, SentencePool &pool);

// For each needle, whether it occurs in `haystack` with letter case ignored, exactly as
// QString::contains(needle, Qt::CaseInsensitive) answers (nothing occurs in an empty haystack,
// an empty needle in every other one). One pass over the haystack for all needles: time linear
// in the haystack plus the needles' total length.
QList<bool> occurrencesIn(const QString &haystack, const QStringList &needles);

// Positions (0-based, ascending) of the items whose text equals an earlier item's text with
// letter case ignored (Qt's case folding). Linear time.
QList<int> redundantListViewPositions(const QStringList &texts);

// Removes every item whose text equals an earlier item's text, letter case ignored: of each group
// of equal texts only the first stays, and the order of the rest is unchanged.
void RedundancyInListView(SubtopicList &ListView1);

// Inserts the five standard headings of the language at the top of the list unless the list is
// empty or its first item is exactly one of the standard first headings.
void AddFirstFiveItems(SubtopicList &ListView1, HeadingLanguage language);

} // namespace velmora
