#include "gateway/gateway_query.h"

#include <QStringDecoder>

namespace velmora::gateway {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QString decodeGatewayQuery(QByteArrayView encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%' && i + 2 < encoded.size()) {
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.append(char(high * 16 + low));
                i += 2;
            } else {
                bytes.append(c);
            }
        } else {
            bytes.append(c);
        }
    }
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray rawQueryValue(QByteArrayView query, QByteArrayView key)
{
    qsizetype from = 0;
    while (from <= query.size()) {
        qsizetype end = query.indexOf('&', from);
        if (end < 0)
            end = query.size();
        const QByteArrayView pair = query.sliced(from, end - from);
        const qsizetype eq = pair.indexOf('=');
        const QByteArrayView name = eq < 0 ? pair : pair.first(eq);
        if (name == key)
            return eq < 0 ? QByteArray() : pair.sliced(eq + 1).toByteArray();
        from = end + 1;
    }
    return QByteArray();
}

namespace {

// Folds case and a plain plural ending, so that "bicycles" finds the pages about a bicycle and
// the other way round: a final "s" goes from words of more than three letters not ending in
// "ss". The pages and the queries go through the same folding.
QString foldedWord(const QString &word)
{
    QString folded = word.toCaseFolded();
    if (folded.size() > 3 && folded.endsWith(u's') && !folded.endsWith(QLatin1String("ss")))
        folded.chop(1);
    return folded;
}

} // namespace

QStringList queryWords(const QString &decoded)
{
    QStringList words;
    QString word;
    for (const QChar c : decoded) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(foldedWord(word));
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(foldedWord(word));
    return words;
}

} // namespace velmora::gateway
