#pragma once

#include "text/text_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class SentencePool;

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
//
// Under today's web rules a page whose keyword part is blank (empty once spaces are trimmed)
// offers its stored headings instead, through the same filter and in the same place.
HarvestPages harvestPageFiles(const QString &searchKeyword, int highestIndex, const QString &pageFolder,
                              SentencePool &pool, TextRules rules = TextRules::Original);

// For each needle, whether it occurs in `haystack` with letter case ignored, exactly as
// QString::contains(needle, Qt::CaseInsensitive) answers (nothing occurs in an empty haystack,
// an empty needle in every other one). One pass over the haystack for all needles: time linear
// in the haystack plus the needles' total length.
QList<bool> occurrencesIn(const QString &haystack, const QStringList &needles);

// Positions (0-based, ascending) of the items whose text equals an earlier item's text with
// letter case ignored (Qt's case folding). Linear time.
QList<int> redundantListViewPositions(const QStringList &texts);

} // namespace velmora
