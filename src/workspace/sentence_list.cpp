#include "workspace/sentence_list.h"

#include <algorithm>

namespace velmora {

SentenceList::SentenceList(QObject *parent) : QAbstractListModel(parent) {}

QStringList SentenceList::texts() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &r : m_rows)
        out.append(r.text);
    return out;
}

QStringList SentenceList::urls() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &r : m_rows)
        out.append(r.url);
    return out;
}

void SentenceList::append(const QString &text, const QString &url)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(Row{text, url, false, 0});
    endInsertRows();
}

void SentenceList::append(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + rows.size() - 1);
    m_rows.append(rows);
    endInsertRows();
}

void SentenceList::removeAt(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
    if (m_currentRow >= m_rows.size())
        setCurrentRow(m_rows.isEmpty() ? -1 : m_rows.size() - 1);
}

void SentenceList::removeRowsAt(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.removeIf([this](int i) { return i < 0 || i >= m_rows.size(); });
    if (indexes.isEmpty())
        return;
    beginResetModel();
    QList<Row> kept;
    kept.reserve(m_rows.size() - indexes.size());
    int next = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (next < indexes.size() && indexes[next] == i) {
            ++next;
            continue;
        }
        kept.append(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    endResetModel();
    if (m_currentRow >= m_rows.size())
        setCurrentRow(m_rows.isEmpty() ? -1 : m_rows.size() - 1);
}

void SentenceList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    setCurrentRow(-1);
}

void SentenceList::setTicked(int index, bool ticked)
{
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
    if (row < -1 || row >= m_rows.size())
        row = -1;
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}

int SentenceList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant SentenceList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.text;
    case TickedRole:
        return r.ticked;
    case ColourRole:
        return r.colour;
    case UrlRole:
        return r.url;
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
    StripeSentenceList(list);
    MarkTickedSentences(list);
}

} // namespace velmora
