#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Turns the bytes of a downloaded (or saved) page into text, in the order browsers use:
// a byte-order mark, then the charset of the HTTP response (httpCharset, empty when none),
// then a meta charset in the first 1024 bytes, then UTF-8 when the bytes are valid UTF-8,
// else Windows-1252. Only the labels of the WHATWG Encoding Standard count (ISO-8859-1 and
// US-ASCII mean Windows-1252); an unknown label is passed over, and a meta UTF-16 label means
// UTF-8.
QString decodePage(const QByteArray &bytes, const QString &httpCharset = QString());

// The encoding decodePage takes from the page's own meta charset: the name of the decoder for
// its label ("windows-1252" for ISO-8859-1, "utf-8" for a UTF-16 label), empty when the page
// declares none or a label outside the Encoding Standard. Given as the HTTP charset, it makes
// decodePage read the page as it reads it without one.
QByteArray metaDeclaredEncoding(const QByteArray &bytes);

} // namespace velmora
