#include "research/ranking.h"

#include "extract/sentence_pool.h"
#include "workspace/blanks.h"

#include <QHash>

namespace velmora {

namespace {

// Replaces every `pair` by `single` again and again until no `pair` is left.
void collapseUntilGone(QString &text, QStringView pair, QStringView single)
{
    while (text.contains(pair))
        text.replace(pair.toString(), single.toString());
}

} // namespace

QString ReplaceInvalidCharacterFromSearchTextBox(const QString &text)
{
    QString out = text;
    for (const char16_t c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        out.replace(QChar(c), QChar(u' '));
    return out;
}

QString buildSearchQuery(const QString &keywordText)
{
    // Splitting at every single blank and joining the pieces with "+" puts one "+" where each
    // blank was.
    QString query = keywordText;
    query.replace(QChar(u' '), QChar(u'+'));
    return query;
}

QString normaliseCandidate(const QString &record)
{
    QString text = record;
    text.replace(QChar(u'.'), QChar(u' '));
    text = trimBlanks(text);
    text.append(QChar(u'.'));
    for (const char16_t c : {u'<', u'>', u'(', u')', u'[', u']', u'{', u'}', u'*'}) {
        if (!text.contains(QChar(c)))
            continue;
        text.replace(QChar(c), QChar(u' '));
        text = trimBlanks(text);
    }
    collapseUntilGone(text, u"--", u"-");
    collapseUntilGone(text, u"  ", u" ");
    return text;
}

QString dotlessKeyword(const QString &searchKeyword)
{
    QString keyword = searchKeyword;
    keyword.replace(QChar(u'.'), QChar(u' '));
    return trimBlanks(keyword);
}

QStringList keywordWords(const QString &dotlessKeyword)
{
    return dotlessKeyword.split(QChar(u' '), Qt::KeepEmptyParts);
}

int candidateTier(const QString &normalisedRecord, const QString &dotlessKeyword, const QStringList &words)
{
    if (normalisedRecord.startsWith(dotlessKeyword, Qt::CaseInsensitive))
        return 1;
    const qsizetype separator = normalisedRecord.indexOf(QChar(kRecordSeparator));
    const QStringView sentence =
        separator < 0 ? QStringView(normalisedRecord) : QStringView(normalisedRecord).mid(separator + 1);
    for (const QString &word : words) {
        if (word.size() > 2 && sentence.contains(word, Qt::CaseInsensitive))
            return 2;
    }
    return 3;
}

int sentenceLimit(const Options &options)
{
    if (options.resultLimit == 50 || options.resultLimit == 100)
        return options.resultLimit;
    return kMaximumSentences;
}

QList<SentenceList::Row> rankCandidates(const QStringList &pool, const QString &searchKeyword,
                                        const QStringList &resultUrls, int limit)
{
    const QString keyword = dotlessKeyword(searchKeyword);
    const QStringList words = keywordWords(keyword);

    QStringList tiers[3];
    for (const QString &record : pool) {
        QString normalised = normaliseCandidate(record);
        const int tier = candidateTier(normalised, keyword, words);
        tiers[tier - 1].append(std::move(normalised));
    }

    QList<SentenceList::Row> rows;
    int count = 0;
    for (const QStringList &tier : tiers) {
        for (const QString &record : tier) {
            if (count > limit)
                return rows;
            const std::optional<SentenceRecord> parts = splitSentenceRecord(record);
            if (!parts)
                continue;
            bool ok = false;
            const int page = parts->pageIndex.toInt(&ok);
            if (!ok || page < 1 || page > resultUrls.size())
                continue;
            rows.append(SentenceList::Row{parts->sentence, resultUrls.at(page - 1), false, 0});
            ++count;
        }
    }
    return rows;
}

QList<int> redundantPositions(const QStringList &texts)
{
    // Removals happen only behind the walking position, so the walk visits the surviving items in
    // their original order, and each visited item removes the last remaining later copy of its
    // text. Within a group of k equal texts the first ones remove the last ones until they meet:
    // the first ceil(k / 2) stay, and the groups do not affect one another.
    QHash<QString, int> total;
    total.reserve(texts.size());
    for (const QString &text : texts)
        ++total[text];

    QHash<QString, int> seen;
    QList<int> removed;
    for (int i = 0; i < texts.size(); ++i) {
        const int k = total.value(texts.at(i));
        if (k < 2)
            continue;
        int &n = seen[texts.at(i)];
        if (n >= (k + 1) / 2)
            removed.append(i);
        ++n;
    }
    return removed;
}

void Redundancy(SentenceList &list1)
{
    const QList<int> removed = redundantPositions(list1.texts());
    if (!removed.isEmpty())
        list1.removeRowsAt(removed);
}

} // namespace velmora
