#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace velmora::gateway {

// Decodes a query as the search client sends it: "+" is a blank, "%XX" (either case of hex)
// is one byte, any other byte stands for itself (a "%" without two hex digits included), and
// the bytes are Windows-1252. Total: any input gives some text.
QString decodeGatewayQuery(QByteArrayView encoded);

// The raw (still encoded) value of the first key=value pair of a URL query ("a=1&b=2") whose
// key equals key exactly. Empty when there is none.
QByteArray rawQueryValue(QByteArrayView query, QByteArrayView key);

// The words of a decoded query: split at everything that is not a letter or a digit ("+"
// between words included), case-folded, a plain plural "s" dropped, empty pieces dropped.
QStringList queryWords(const QString &decoded);

} // namespace velmora::gateway
