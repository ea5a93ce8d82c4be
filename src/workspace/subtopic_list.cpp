/*
 * Keeps the subtopic entries as a list model for the views and tracks one selected position that
 * follows its entry through inserts and removals. Each change first finishes the model's begin/end
 * bracket and only then moves the selection, so views already hold the new rows when
 * selectedChanged fires. setSelected is the one place that emits that signal.
 */
#include "workspace/subtopic_list.h"

#include "workspace/row_positions.h"

namespace velmora {

SubtopicList::SubtopicList(QObject *parent) : QAbstractListModel(parent) {}

QStringList SubtopicList::texts() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out.append(e.text);
    return out;
}

void SubtopicList::append(const QString &text)
{
    // Appending is an insert at the end, so the first entry added to an empty list becomes
    // selected there.
    insert(m_entries.size(), text);
}

void SubtopicList::append(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    const bool wasEmpty = m_entries.isEmpty();
    // The new rows are the last positions: with 3 entries and 2 texts they are rows 3 to 4. The
    // empty case returned above so the range is never inverted.
    beginInsertRows(QModelIndex(), int(m_entries.size()), int(m_entries.size() + texts.size() - 1));
    m_entries.reserve(m_entries.size() + texts.size());
    for (const QString &text : texts)
        m_entries.append(Entry{text, false});
    endInsertRows();
    if (wasEmpty)
        setSelected(0);
}

void SubtopicList::insert(int index, const QString &text)
{
    // Out-of-range positions are clamped, so -5 inserts at the front and a too-large index
    // appends.
    index = qBound(0, index, int(m_entries.size()));
    beginInsertRows(QModelIndex(), index, index);
    m_entries.insert(index, Entry{text, false});
    endInsertRows();
    // An insert at or before the selected position pushes the selected entry down one: selected 2,
    // insert at 1, selection 3.
    if (m_entries.size() == 1)
        setSelected(0);
    else if (m_selected >= index)
        setSelected(m_selected + 1);
}

void SubtopicList::removeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_entries.removeAt(index);
    endRemoveRows();
    // Removing the selected entry clears the selection instead of moving it to a neighbour.
    // Removing one before it shifts the selection up.
    if (m_selected == index)
        setSelected(-1);
    else if (m_selected > index)
        setSelected(m_selected - 1);
}

void SubtopicList::removeRowsAt(QList<int> indexes)
{
    // The walk below steps through indexes with a single cursor, so it relies on these positions
    // being ascending, distinct and in range.
    indexes = validRowPositions(std::move(indexes), m_entries.size());
    if (indexes.isEmpty())
        return;
    // A reset rather than row removals, since the removed rows need not be contiguous.
    beginResetModel();
    QList<Entry> kept;
    kept.reserve(m_entries.size() - indexes.size());
    int selected = -1;
    int next = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (next < indexes.size() && indexes[next] == i) {
            ++next;
            continue;
        }
        // The selected entry's new position is its index among the kept entries: entries 0-4,
        // selected 3, removing 1 gives 2.
        if (i == m_selected)
            selected = int(kept.size());
        kept.append(std::move(m_entries[i]));
    }
    m_entries = std::move(kept);
    endResetModel();
    // Set after the reset so the signal refers to the new rows. It is -1 when the selected entry
    // was removed.
    setSelected(selected);
}

void SubtopicList::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
    setSelected(-1);
}

void SubtopicList::setText(int index, const QString &text)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index].text = text;
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi, {Qt::DisplayRole, Qt::EditRole});
}

void SubtopicList::setUsed(int index, bool used)
{
    // An unchanged marker emits nothing.
    if (index < 0 || index >= m_entries.size() || m_entries[index].used == used)
        return;
    m_entries[index].used = used;
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi, {UsedRole});
}

void SubtopicList::setSelected(int index)
{
    // Any position outside -1..count-1 means no selection, and an unchanged value emits nothing.
    if (index < -1 || index >= m_entries.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    emit selectedChanged(index);
}

int SubtopicList::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant SubtopicList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &e = m_entries.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return e.text;
    if (role == UsedRole)
        return e.used;
    return {};
}

QVariant SubtopicList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Sub Topic");
    return {};
}

} // namespace velmora
