/*
 * A flat Qt list model of sentence rows (text, tick, background colour) with a separate address
 * list, SentenceUrls, whose length may differ from the row count. The address for row i is entry
 * i, read with a default, so a missing entry reads as empty. Appends merge new addresses in at the
 * new rows' positions, and removals drop each row's own entry, so entries that exist stay paired
 * with their rows. The current row is kept within range or at -1 after every removal. The
 * colouring helpers at the end stripe the rows by position and then highlight the ticked ones.
 */
#include "workspace/sentence_list.h"

#include "workspace/row_positions.h"

namespace velmora {

SentenceList::SentenceList(QObject *parent) : QAbstractListModel(parent) {}

QStringList SentenceList::texts() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Item &r : m_rows)
        out.append(r.text);
    return out;
}

void SentenceList::insertUrlsAt(int firstRow, const QStringList &urls)
{
    if (urls.isEmpty())
        return;
    // Pads with empty entries so the new addresses land at the new rows' positions. Example: three
    // rows with one address, appending row 3 with "u" gives ["a", "", "", "u"].
    while (m_urls.size() < firstRow)
        m_urls.append(QString());
    if (m_urls.size() == firstRow) {
        m_urls.append(urls);
        return;
    }
    // Rare: more addresses than rows (a hand-made project file); keep the surplus after the new.
    QStringList merged = m_urls.mid(0, firstRow);
    merged.append(urls);
    merged.append(m_urls.mid(firstRow));
    m_urls = std::move(merged);
}

void SentenceList::append(const QString &text, const QString &url)
{
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first);
    m_rows.append(Item{text, false, 0});
    insertUrlsAt(first, QStringList{url});
    endInsertRows();
}

void SentenceList::append(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    QStringList urls;
    urls.reserve(rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const Row &r : rows) {
        m_rows.append(Item{r.text, r.ticked, r.colour});
        urls.append(r.url);
    }
    insertUrlsAt(first, urls);
    endInsertRows();
}

void SentenceList::append(const QStringList &texts, const QStringList &urls)
{
    const int first = int(m_rows.size());
    // With no texts, no rows are added and no insert is signalled, but the addresses are still
    // merged in.
    if (!texts.isEmpty()) {
        beginInsertRows(QModelIndex(), first, first + int(texts.size()) - 1);
        m_rows.reserve(m_rows.size() + texts.size());
        for (const QString &text : texts)
            m_rows.append(Item{text, false, 0});
    }
    insertUrlsAt(first, urls);
    if (!texts.isEmpty())
        endInsertRows();
}

void SentenceList::removeAt(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    // The address entry goes only when the list reaches this row.
    if (index < m_urls.size())
        m_urls.removeAt(index);
    endRemoveRows();
    // Keeps the current row in range: removing the last row while it is current moves the
    // selection to the new last row, or to -1 when the list is empty.
    if (m_currentRow >= m_rows.size())
        setCurrentRow(m_rows.isEmpty() ? -1 : m_rows.size() - 1);
}

void SentenceList::removeRowsAt(QList<int> indexes)
{
    // Positions are sorted, made unique and limited to actual rows. Address-only entries past the
    // rows can never be removed here.
    indexes = validRowPositions(std::move(indexes), m_rows.size());
    if (indexes.isEmpty())
        return;
    // A model reset, not one removal per row, since the removed positions need not be contiguous.
    beginResetModel();
    QList<Item> kept;
    kept.reserve(m_rows.size() - indexes.size());
    QStringList keptUrls;
    keptUrls.reserve(m_urls.size());
    int next = 0;
    // Walks the longer of the two lists, so surplus addresses past the rows are kept. Example:
    // four rows, two addresses, removing [2, 0] leaves rows 1 and 3 and only address 1.
    for (int i = 0; i < m_urls.size() || i < m_rows.size(); ++i) {
        // Each removed row takes its own address along, where it has one.
        if (next < indexes.size() && indexes[next] == i) {
            ++next;
            continue;
        }
        if (i < m_rows.size())
            kept.append(std::move(m_rows[i]));
        if (i < m_urls.size())
            keptUrls.append(std::move(m_urls[i]));
    }
    m_rows = std::move(kept);
    m_urls = std::move(keptUrls);
    endResetModel();
    if (m_currentRow >= m_rows.size())
        setCurrentRow(m_rows.isEmpty() ? -1 : m_rows.size() - 1);
}

void SentenceList::clear()
{
    beginResetModel();
    m_rows.clear();
    m_urls.clear();
    endResetModel();
    // After the reset the current row is set to -1, signalled only if it was not already -1.
    setCurrentRow(-1);
}

void SentenceList::setTicked(int index, bool ticked)
{
    // An unchanged value sends no dataChanged, so re-colouring the whole list only signals the
    // rows whose colour actually changes.
    if (index < 0 || index >= m_rows.size() || m_rows[index].ticked == ticked)
        return;
    m_rows[index].ticked = ticked;
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi, {TickedRole});
}

void SentenceList::setColour(int index, quint32 rgb)
{
    if (index < 0 || index >= m_rows.size() || m_rows[index].colour == rgb)
        return;
    m_rows[index].colour = rgb;
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi, {ColourRole});
}

void SentenceList::setCurrentRow(int row)
{
    // Any value out of range becomes -1, and an unchanged row sends no signal.
    if (row < -1 || row >= m_rows.size())
        row = -1;
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}

int SentenceList::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent has none.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant SentenceList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Item &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.text;
    case TickedRole:
        return r.ticked;
    case ColourRole:
        return r.colour;
    case UrlRole:
        // Goes through url(), so a row without an entry reads as an empty string.
        return url(index.row());
    default:
        return {};
    }
}

void StripeSentenceList(SentenceList &list)
{
    for (int i = 0; i < list.count(); ++i)
        list.setColour(i, i % 2 == 0 ? kStripeEvenColour : kStripeOddColour);
}

void MarkTickedSentences(SentenceList &list)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.isTicked(i))
            list.setColour(i, kTickedColour);
    }
}

void recolourSentences(SentenceList &list)
{
    // Striping must come first: in the other order it would paint over the ticked highlight.
    StripeSentenceList(list);
    MarkTickedSentences(list);
}

} // namespace velmora
