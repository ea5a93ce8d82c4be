/*
 * Fills the subtopic list from a harvest: standard headings first, then the page candidates in
 * order, with case-blind duplicates removed afterwards. GetSubTopicsAndSentences runs these steps
 * in that order around harvestPageFiles, and AddFirstFiveItems puts the language's headings at the
 * top of a list that lacks them.
 */
#include "workspace/harvest_lists.h"

#include "workspace/subtopic_list.h"

namespace velmora {

namespace {

// Removes the items at the given ascending positions. A few removals go one by one; many are
// done in one pass, which keeps the used markers and the selection.
void removeSubtopics(SubtopicList &list, const QList<int> &positions)
{
    // Removing from the highest position down keeps the positions still to be removed valid.
    if (positions.size() <= 32) {
        for (auto it = positions.crbegin(); it != positions.crend(); ++it)
            list.removeAt(*it);
        return;
    }
    // Above 32 positions, one pass replaces the repeated single removals.
    list.removeRowsAt(positions);
}

} // namespace

void appendHarvestHeadings(SubtopicList &ListView1, HeadingLanguage language)
{
    if (language == HeadingLanguage::English)
        return;
    for (const QString &heading : standardHeadings(language))
        ListView1.append(heading);
}

void appendHarvestSubtopics(SubtopicList &ListView1, const HarvestPages &pages)
{
    if (!pages.completed)
        return;
    for (const QString &candidate : pages.candidates)
        ListView1.append(candidate);
    // Duplicates are removed after the append, so a candidate equal to a standard heading added
    // earlier is dropped, and the heading stays.
    RedundancyInListView(ListView1);
}

int GetSubTopicsAndSentences(const QString &searchKeyword, int highestIndex, SubtopicList &ListView1,
                             HeadingLanguage language, const QString &pageFolder, SentencePool &pool,
                             TextRules rules)
{
    appendHarvestHeadings(ListView1, language);
    const HarvestPages pages = harvestPageFiles(searchKeyword, highestIndex, pageFolder, pool, rules);
    appendHarvestSubtopics(ListView1, pages);
    // Only the pool's record count is returned; the list has already been changed in place.
    return pages.recordsAdded;
}

void RedundancyInListView(SubtopicList &ListView1)
{
    removeSubtopics(ListView1, redundantListViewPositions(ListView1.texts()));
}

void AddFirstFiveItems(SubtopicList &ListView1, HeadingLanguage language)
{
    if (ListView1.count() == 0)
        return;
    // Only the first item is checked, so a list holding the headings further down still gets them
    // again at the top.
    if (isStandardFirstHeading(ListView1.text(0)))
        return;
    const QStringList headings = standardHeadings(language);
    // Inserting each heading at its own index keeps the language's order at the top of the list.
    for (int i = 0; i < headings.size(); ++i)
        ListView1.insert(i, headings.at(i));
}

} // namespace velmora
