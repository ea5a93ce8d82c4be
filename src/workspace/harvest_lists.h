#pragma once

#include "extract/harvest.h"
#include "workspace/options.h"

#include <QString>

namespace velmora {

class SentencePool;
class SubtopicList;

// The list part of the harvest: what the file part found (extract/harvest.h) goes into the
// subtopic list here.

// The standard headings that the harvest appends before any page is read: the five of the
// language for every language but English (none for English).
void appendHarvestHeadings(SubtopicList &ListView1, HeadingLanguage language);

// The list part after the pages: appends the candidates in order and removes duplicates with
// RedundancyInListView. Does nothing when the harvest did not complete.
void appendHarvestSubtopics(SubtopicList &ListView1, const HarvestPages &pages);

// The whole harvest in one call (headings, pages, subtopics). Returns the number of sentence
// records added to pool (ResultsFound when above 0).
int GetSubTopicsAndSentences(const QString &searchKeyword, int highestIndex, SubtopicList &ListView1,
                             HeadingLanguage language, const QString &pageFolder, SentencePool &pool,
                             TextRules rules = TextRules::Original);

// Removes every item whose text equals an earlier item's text, letter case ignored: of each group
// of equal texts only the first stays, and the order of the rest is unchanged.
void RedundancyInListView(SubtopicList &ListView1);

// Inserts the five standard headings of the language at the top of the list unless the list is
// empty or its first item is exactly one of the standard first headings.
void AddFirstFiveItems(SubtopicList &ListView1, HeadingLanguage language);

} // namespace velmora
