#pragma once

#include <QByteArray>

namespace velmora {

// How many leading bytes of a page are searched for a meta charset, as browsers do.
inline constexpr qsizetype kMetaCharsetScanBytes = 1024;

// The charset label a page declares in its own bytes: the value of the first `charset=` inside
// a `<meta` tag within the first kMetaCharsetScanBytes bytes (letter case ignored; white space
// around "=" and inside the quotes skipped, as browsers skip it), as written. Empty when there is
// none. Whether the label names a known encoding is the caller's question.
QByteArray metaCharsetLabel(const QByteArray &bytes);

} // namespace velmora
