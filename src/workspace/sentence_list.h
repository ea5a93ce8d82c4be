#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The sentence list with its parallel list of source addresses. Row k (0-based) has its
// address at SentenceUrls entry k + 1; every change of rows changes the addresses with them,
// so the two can never drift apart.
class SentenceList : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TickedRole = Qt::UserRole + 1, ColourRole, UrlRole };

    struct Row
    {
        QString text;
        QString url;
        bool ticked = false;
        quint32 colour = 0; // 24-bit RGB background; 0 for a row never coloured
    };

    explicit SentenceList(QObject *parent = nullptr);

    int count() const { return m_rows.size(); }
    const Row &row(int index) const { return m_rows.at(index); }
    QString text(int index) const { return m_rows.at(index).text; }
    QString url(int index) const { return m_rows.at(index).url; }
    QStringList texts() const;
    QStringList urls() const; // SentenceUrls, in row order

    void append(const QString &text, const QString &url);
    void append(const QList<Row> &rows);
    void removeAt(int index);
    // Removes the given rows (any order, duplicates ignored) in one pass.
    void removeRowsAt(QList<int> indexes);
    void clear();

    bool isTicked(int index) const { return m_rows.at(index).ticked; }
    void setTicked(int index, bool ticked);
    quint32 colour(int index) const { return m_rows.at(index).colour; }
    void setColour(int index, quint32 rgb);

    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    QList<Row> m_rows;
    int m_currentRow = -1;
};

// Row colours (24-bit RGB).
inline constexpr quint32 kStripeEvenColour = 0xE9EBEA; // RGB(233, 235, 234)
inline constexpr quint32 kStripeOddColour = 0xFFFFFF;  // RGB(255, 255, 255)
inline constexpr quint32 kTickedColour = 0xFFE5AA;     // RGB(255, 229, 170)
// The width in pixels over which the list can be scrolled sideways.
inline constexpr int kSentenceListExtent = 3500;

// Gives every row its stripe colour by position (even grey, odd white); ticks are not looked at.
void StripeSentenceList(SentenceList &list);
// Gives every ticked row the ticked colour; unticked rows keep theirs.
void MarkTickedSentences(SentenceList &list);
// StripeSentenceList then MarkTickedSentences: what follows every change of ticks or rows.
void recolourSentences(SentenceList &list);

} // namespace velmora
