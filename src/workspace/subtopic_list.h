#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace velmora {

// The subtopic list: one column "Sub Topic", entries with a text and an optional used marker,
// at most one selected entry. Positions in this class are 0-based. The commands rely on an
// entry being selected whenever the list holds entries: the first entry added to an empty list
// becomes selected, and whoever fills the list (a research run, opening a project) ends with
// selectFirst().
class SubtopicList : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { UsedRole = Qt::UserRole + 1 };

    struct Entry
    {
        QString text;
        bool used = false;
    };

    explicit SubtopicList(QObject *parent = nullptr);

    int count() const { return m_entries.size(); }
    QString text(int index) const { return m_entries.at(index).text; }
    QStringList texts() const;
    bool isUsed(int index) const { return m_entries.at(index).used; }

    void append(const QString &text);
    // Appends the texts as entries in one step (one insertion for the views, however many).
    void append(const QStringList &texts);
    void insert(int index, const QString &text);
    void removeAt(int index);
    // Removes the entries at the given positions (any order, duplicates ignored) in one pass;
    // the selection stays on its entry, or goes when that entry is removed.
    void removeRowsAt(QList<int> indexes);
    void clear();
    void setText(int index, const QString &text);
    void setUsed(int index, bool used);

    int selected() const { return m_selected; } // -1 when none
    void setSelected(int index);
    // Selects the first entry (none when the list is empty), as after the list is filled.
    void selectFirst() { setSelected(m_entries.isEmpty() ? -1 : 0); }

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void selectedChanged(int index);

private:
    QList<Entry> m_entries;
    int m_selected = -1;
};

} // namespace velmora
