/*
 * Builds and splits sentence records, joining a page index and a sentence with the "¶" separator;
 * splitting cuts at the first one, so the sentence part may itself hold further "¶".
 */
#include "extract/sentence_pool.h"

namespace velmora {

QString makeSentenceRecord(const QString &pageIndex, const QString &sentence)
{
    return pageIndex + QChar(kRecordSeparator) + sentence;
}

QString makeSentenceRecord(int pageIndex, const QString &sentence)
{
    return makeSentenceRecord(QString::number(pageIndex), sentence);
}

std::optional<SentenceRecord> splitSentenceRecord(const QString &record)
{
    const qsizetype at = record.indexOf(QChar(kRecordSeparator));
    if (at < 0)
        return std::nullopt;
    return SentenceRecord{record.left(at), record.mid(at + 1)};
}

} // namespace velmora
