/*
 * Turns the bytes of a page into text. decodePage tries each source of an encoding in turn: a
 * byte-order mark, the HTTP charset, the page's meta charset, then a strict UTF-8 pass, and
 * finally Windows-1252. Every label goes through decoderName, which cleans it up and looks it up
 * in a table built once from kLabelTable. That table keeps only decoders QStringDecoder can open,
 * plus the two that decodeWith handles by hand. decodeWith then turns the bytes into text with the
 * chosen decoder, and metaDeclaredEncoding exposes the meta step on its own.
 */
#include "extract/page_decoder.h"

#include "text/meta_charset.h"

#include <QHash>
#include <QStringDecoder>

namespace velmora {

namespace {

// The labels of the WHATWG Encoding Standard, each with the decoder that reads its encoding.
// Browsers know no other labels, so neither does the decoder: a label ICU knows beyond these
// (utf-32, utf-7, cp037, ...) counts as unknown.
struct LabelEntry
{
    // Name handed to QStringDecoder, or one of the two names ("replacement", "x-user-defined")
    // that decodeWith decodes itself.
    const char *decoder;
    // Space-separated lower-case labels that all map to this entry's decoder.
    const char *labels;
};

constexpr LabelEntry kLabelTable[] = {
    {"utf-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"ibm866", "866 cp866 csibm866 ibm866"},
    {"iso-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"iso-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"iso-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"iso-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
                   "iso_8859-5:1988"},
    {"iso-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"iso-8859-7", "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
                   "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"iso-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"iso-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"iso-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"iso-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"iso-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"iso-8859-16", "iso-8859-16"},
    {"koi8-r", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"koi8-u", "koi8-ru koi8-u"},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
                     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"gbk", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"big5-hkscs", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"euc-jp", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"iso-2022-jp", "csiso2022jp iso-2022-jp"},
    {"windows-31j", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"windows-949", "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
                    "ksc_5601 windows-949"},
    {"replacement", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"utf-16be", "unicodefffe utf-16be"},
    {"utf-16le", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "x-user-defined"},
};

// The decoder for a charset label, or an empty name when the label is not one of the standard's
// (or its decoder is missing). A page that declares UTF-16 in its own bytes is read as UTF-8 and
// one that declares x-user-defined as Windows-1252, as browsers do.
QByteArray decoderName(QByteArray label, bool fromMeta)
{
    // Labels arrive in any case and may be quoted. Any run of leading and trailing quotes is
    // stripped, and the label is trimmed again, so `  " Latin1 " ` becomes "latin1".
    label = label.trimmed().toLower();
    while (!label.isEmpty() && (label.startsWith('"') || label.startsWith('\'')))
        label.remove(0, 1);
    while (!label.isEmpty() && (label.endsWith('"') || label.endsWith('\'')))
        label.chop(1);
    label = label.trimmed();
    if (label.isEmpty())
        return QByteArray();
    // Built on the first call only. An entry whose decoder QStringDecoder cannot open is skipped,
    // so its labels come out unknown. The two special decoders are kept because decodeWith never
    // asks QStringDecoder for them.
    static const QHash<QByteArray, QByteArray> byLabel = [] {
        QHash<QByteArray, QByteArray> table;
        for (const LabelEntry &entry : kLabelTable) {
            const QByteArray decoder(entry.decoder);
            const bool special = decoder == "replacement" || decoder == "x-user-defined";
            if (!special && !QStringDecoder(entry.decoder).isValid())
                continue;
            for (const QByteArray &name : QByteArray(entry.labels).split(' '))
                table.insert(name, decoder);
        }
        return table;
    }();
    // An unknown label yields an empty name, and the callers treat that as "none declared".
    QByteArray name = byLabel.value(label);
    // Only a meta label is remapped. An HTTP charset of utf-16le keeps its UTF-16 decoder.
    if (fromMeta && name.startsWith("utf-16"))
        return QByteArrayLiteral("utf-8");
    if (fromMeta && name == "x-user-defined")
        return QByteArrayLiteral("windows-1252");
    return name;
}

// `name` is always one the label table can produce, or one of the literal names passed by
// decodePage.
QString decodeWith(const QByteArray &name, QByteArrayView bytes)
{
    // Encodings where reading past a filter is a risk decode to one replacement character.
    if (name == "replacement")
        return bytes.isEmpty() ? QString() : QString(QChar(QChar::ReplacementCharacter));
    // Bytes below 0x80 stay as they are, and every other byte lands in a private-use block: 0x80
    // becomes U+F780 and 0xFF becomes U+F7FF. The text has exactly one character per byte.
    if (name == "x-user-defined") {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes[i]);
            text[i] = QChar(b < 0x80 ? char16_t(b) : char16_t(0xF780 + b - 0x80));
        }
        return text;
    }
    // The name opens here because the table only holds decoders that passed isValid.
    QStringDecoder decoder(name.constData());
    return decoder.decode(bytes);
}

} // namespace

QByteArray metaDeclaredEncoding(const QByteArray &bytes)
{
    // fromMeta is true, so a UTF-16 label comes back as "utf-8" and x-user-defined as
    // "windows-1252".
    return decoderName(metaCharsetLabel(bytes), true);
}

QString decodePage(const QByteArray &bytes, const QString &httpCharset)
{
    // A byte-order mark outranks every declared charset, and its bytes are sliced off before
    // decoding so they never show up as a character.
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return decodeWith("utf-8", view.sliced(3));
    if (view.startsWith("\xFF\xFE"))
        return decodeWith("utf-16le", view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decodeWith("utf-16be", view.sliced(2));

    // A missing or unknown HTTP charset gives an empty name, which falls through to the meta
    // charset.
    const QByteArray fromHttp = decoderName(httpCharset.toLatin1(), false);
    if (!fromHttp.isEmpty())
        return decodeWith(fromHttp, view);

    const QByteArray fromMeta = metaDeclaredEncoding(bytes);
    if (!fromMeta.isEmpty())
        return decodeWith(fromMeta, view);

    // The decoder is stateless, so hasError covers the whole input. A single invalid or truncated
    // sequence anywhere sends the page to Windows-1252. Empty input decodes to empty text with no
    // error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return decodeWith("windows-1252", view);
}

} // namespace velmora
