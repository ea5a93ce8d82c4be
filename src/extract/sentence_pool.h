#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

// A sentence record: the page index in decimal, "¶" (U+00B6) and one sentence of that page.
inline constexpr char16_t kRecordSeparator = u'\u00B6';

QString makeSentenceRecord(const QString &pageIndex, const QString &sentence);
QString makeSentenceRecord(int pageIndex, const QString &sentence);

struct SentenceRecord
{
    QString pageIndex; // the text before the first "¶"
    QString sentence;  // the text after it
};

// Splits a record at its first "¶"; nullopt when it holds none.
std::optional<SentenceRecord> splitSentenceRecord(const QString &record);

// The ordered sentence records of one research run. Not thread-safe: the harvest fills it on
// one thread.
class SentencePool
{
public:
    // From now on, appended records go to consumer, in order, instead of being kept: a research
    // run ranks the records as the harvest makes them, so that the pool never holds every sentence
    // of every page at once. An empty function keeps records again.
    void setConsumer(std::function<void(QString &&)> consumer) { m_consumer = std::move(consumer); }

    void append(const QString &record) { append(QString(record)); }
    void append(QString &&record)
    {
        if (m_consumer)
            m_consumer(std::move(record));
        else
            m_records.append(std::move(record));
    }
    const QStringList &records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    void clear() { m_records.clear(); }

private:
    QStringList m_records;
    std::function<void(QString &&)> m_consumer;
};

} // namespace velmora
