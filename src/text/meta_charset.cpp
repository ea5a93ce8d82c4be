/*
 * Pulls a page's declared meta charset label out of its leading bytes with one case-insensitive
 * regular expression.
 */
#include "text/meta_charset.h"

#include <QRegularExpression>
#include <QString>

namespace velmora {

QByteArray metaCharsetLabel(const QByteArray &bytes)
{
    // HTML's white space is tab, LF, FF, CR and space.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?charset[\\t\\n\\f\\r ]*=[\\t\\n\\f\\r ]*[\"']?[\\t\\n\\f\\r ]*"
                       "([A-Za-z0-9._:\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so no byte fails to decode and character offsets
    // equal byte offsets.
    const QString head = QString::fromLatin1(bytes.left(kMetaCharsetScanBytes));
    const QRegularExpressionMatch m = meta.match(head);
    if (!m.hasMatch())
        return QByteArray();
    return m.captured(1).toLatin1();
}

} // namespace velmora
