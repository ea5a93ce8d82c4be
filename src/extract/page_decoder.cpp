#include "extract/page_decoder.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace velmora {

namespace {

// The decoder name for a charset label, or an empty string when the label is unknown.
// ISO-8859-1 and US-ASCII mean Windows-1252, as in browsers.
QByteArray decoderName(QByteArray label, bool fromMeta)
{
    label = label.trimmed().toLower();
    while (!label.isEmpty() && (label.startsWith('"') || label.startsWith('\'')))
        label.remove(0, 1);
    while (!label.isEmpty() && (label.endsWith('"') || label.endsWith('\'')))
        label.chop(1);
    label = label.trimmed();
    if (label.isEmpty())
        return QByteArray();
    static const char *const westernLabels[] = {
        "iso-8859-1", "iso8859-1",   "iso_8859-1", "iso88591",       "iso_8859-1:1987", "latin1",
        "l1",         "us-ascii",    "ascii",      "ansi_x3.4-1968", "cp819",           "ibm819",
        "iso-ir-100", "csisolatin1", "x-cp1252",   "cp1252",         "windows-1252",    "csascii"};
    for (const char *western : westernLabels) {
        if (label == western)
            return QByteArrayLiteral("windows-1252");
    }
    // Browsers read these labels with the larger code pages that contain them.
    static const char *const chineseLabels[] = {"gb2312",   "gb_2312", "gb_2312-80",
                                                "csgb2312", "chinese", "iso-ir-58",
                                                "x-gbk",    "gbk",     "csiso58gb231280"};
    for (const char *chinese : chineseLabels) {
        if (label == chinese)
            return QByteArrayLiteral("gbk");
    }
    if (label == "euc-kr" || label == "ks_c_5601-1987" || label == "ks_c_5601-1989" || label == "ksc5601" ||
        label == "ksc_5601" || label == "korean" || label == "csksc56011987" || label == "iso-ir-149" ||
        label == "cseuckr" || label == "windows-949")
        return QByteArrayLiteral("windows-949");
    if (label == "utf8" || label == "unicode-1-1-utf-8")
        return QByteArrayLiteral("utf-8");
    // A page that declares UTF-16 in its own bytes is read as UTF-8, as browsers do.
    if (fromMeta && label.startsWith("utf-16"))
        return QByteArrayLiteral("utf-8");
    QStringDecoder probe(label.constData());
    if (!probe.isValid())
        return QByteArray();
    return label;
}

QString decodeWith(const QByteArray &name, QByteArrayView bytes)
{
    QStringDecoder decoder(name.constData());
    return decoder.decode(bytes);
}

QByteArray metaCharset(const QByteArray &bytes)
{
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(1024));
    const QRegularExpressionMatch m = meta.match(head);
    if (!m.hasMatch())
        return QByteArray();
    return m.captured(1).toLatin1();
}

} // namespace

QString decodePage(const QByteArray &bytes, const QString &httpCharset)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return decodeWith("utf-8", view.sliced(3));
    if (view.startsWith("\xFF\xFE"))
        return decodeWith("utf-16le", view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decodeWith("utf-16be", view.sliced(2));

    const QByteArray fromHttp = decoderName(httpCharset.toLatin1(), false);
    if (!fromHttp.isEmpty())
        return decodeWith(fromHttp, view);

    const QByteArray fromMeta = decoderName(metaCharset(bytes), true);
    if (!fromMeta.isEmpty())
        return decodeWith(fromMeta, view);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return decodeWith("windows-1252", view);
}

} // namespace velmora
