#include "extract/harvest.h"

#include "extract/page_store.h"
#include "extract/sentence_pool.h"
#include "extract/standard_headings.h"
#include "workspace/blanks.h"
#include "workspace/subtopic_list.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace velmora {

namespace {

// Whether `needle` occurs in `haystack`, letter case ignored. As with a classic InStr, nothing
// occurs in an empty text and an empty needle occurs in every other text.
bool occursIn(const QString &haystack, const QString &needle)
{
    if (haystack.isEmpty())
        return false;
    if (needle.isEmpty())
        return true;
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// A key under which texts that compare equal with letter case ignored meet: each code point
// simply case-folded, as QString::compare with Qt::CaseInsensitive folds it (no expansions).
QString foldedKey(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1)));
            key.append(QChar::fromUcs4(folded));
            ++i;
        } else {
            key.append(QChar(QChar::toCaseFolded(c.unicode())));
        }
    }
    return key;
}

// A meta keyword of this many characters or more (before trimming) never becomes a subtopic.
constexpr qsizetype kMaxCandidateLength = 50;

// Removes the items at the given ascending positions. A few removals go one by one; many are
// done by rebuilding the list once, keeping the used markers and the selection.
void removeSubtopics(SubtopicList &list, const QList<int> &positions)
{
    if (positions.isEmpty())
        return;
    if (positions.size() <= 32) {
        for (auto it = positions.crbegin(); it != positions.crend(); ++it)
            list.removeAt(*it);
        return;
    }
    struct Kept
    {
        QString text;
        bool used;
    };
    QList<Kept> kept;
    kept.reserve(list.count() - positions.size());
    int selected = -1;
    int next = 0;
    for (int i = 0; i < list.count(); ++i) {
        if (next < positions.size() && positions.at(next) == i) {
            ++next;
            continue;
        }
        if (i == list.selected())
            selected = int(kept.size());
        kept.append(Kept{list.text(i), list.isUsed(i)});
    }
    list.clear();
    for (int i = 0; i < kept.size(); ++i) {
        list.append(kept.at(i).text);
        if (kept.at(i).used)
            list.setUsed(i, true);
    }
    list.setSelected(selected);
}

} // namespace

HarvestPages harvestPageFiles(const QString &searchKeyword, int highestIndex, const QString &pageFolder,
                              SentencePool &pool)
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
        const QStringList items = page->keyword.split(QChar(u','), Qt::KeepEmptyParts);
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

    QHash<QString, bool> found;
    for (const QString &candidate : std::as_const(candidates)) {
        auto it = found.constFind(candidate);
        if (it == found.constEnd())
            it = found.insert(candidate, occursIn(harvested, candidate));
        if (it.value())
            out.candidates.append(candidate);
    }
    out.completed = true;
    return out;
}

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
    RedundancyInListView(ListView1);
}

int GetSubTopicsAndSentences(const QString &searchKeyword, int highestIndex, SubtopicList &ListView1,
                             HeadingLanguage language, const QString &pageFolder, SentencePool &pool)
{
    appendHarvestHeadings(ListView1, language);
    const HarvestPages pages = harvestPageFiles(searchKeyword, highestIndex, pageFolder, pool);
    appendHarvestSubtopics(ListView1, pages);
    return pages.recordsAdded;
}

QList<int> redundantListViewPositions(const QStringList &texts)
{
    // Walking from the top, every item removes all later items equal to it; what stays is the
    // first item of every group, in order.
    QSet<QString> seen;
    seen.reserve(texts.size());
    QList<int> removed;
    for (int i = 0; i < texts.size(); ++i) {
        const QString key = foldedKey(texts.at(i));
        if (seen.contains(key))
            removed.append(i);
        else
            seen.insert(key);
    }
    return removed;
}

void RedundancyInListView(SubtopicList &ListView1)
{
    removeSubtopics(ListView1, redundantListViewPositions(ListView1.texts()));
}

void AddFirstFiveItems(SubtopicList &ListView1, HeadingLanguage language)
{
    if (ListView1.count() == 0)
        return;
    if (isStandardFirstHeading(ListView1.text(0)))
        return;
    const QStringList headings = standardHeadings(language);
    for (int i = 0; i < headings.size(); ++i)
        ListView1.insert(i, headings.at(i));
}

} // namespace velmora
