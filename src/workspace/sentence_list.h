#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The sentence list with its list of source addresses, SentenceUrls. Row k (0-based) has its
// address at SentenceUrls entry k + 1. The addresses are a list of their own, kept as they came:
// a project file may hold fewer or more of them than rows, and saving writes back exactly what
// was read. Commands that add or remove rows add or remove the matching entries (where they
// exist), so rows keep their own addresses.
class SentenceList : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TickedRole = Qt::UserRole + 1, ColourRole, UrlRole };

    // A row as it is appended: `url` is the address it brings, which goes to SentenceUrls.
    struct Row
    {
        QString text;
        QString url;
        bool ticked = false;
        quint32 colour = 0; // 24-bit RGB background; 0 for a row never coloured
    };

    explicit SentenceList(QObject *parent = nullptr);

    int count() const { return m_rows.size(); }
    QString text(int index) const { return m_rows.at(index).text; }
    QStringList texts() const;
    // Whether SentenceUrls has an entry for the row (it may be shorter than the rows).
    bool hasUrl(int index) const { return index >= 0 && index < m_urls.size(); }
    // The row's address; empty when the entry is empty or missing.
    QString url(int index) const { return m_urls.value(index); }
    const QStringList &urls() const { return m_urls; } // SentenceUrls, as kept

    // Appending rows with addresses: the new addresses go to the entries of the new rows. Where
    // SentenceUrls is shorter than the rows, empty entries fill the gap first; where it is longer,
    // the surplus entries follow the new ones.
    void append(const QString &text, const QString &url);
    void append(const QList<Row> &rows);
    // Appends rows with the given texts, and the given addresses as a list of their own (any
    // count), as opening a project does.
    void append(const QStringList &texts, const QStringList &urls);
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
    // Puts `urls` at the entries of rows about to be appended from position `firstRow` on.
    void insertUrlsAt(int firstRow, const QStringList &urls);

    struct Item
    {
        QString text;
        bool ticked = false;
        quint32 colour = 0;
    };
    QList<Item> m_rows;
    QStringList m_urls;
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
