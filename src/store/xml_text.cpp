/*
 * Provides the helpers the program's XML readers and writers share. xmlInputProblem makes one
 * linear pass over raw bytes and refuses a document type declaration, or a tag with too many
 * attributes, before the stream reader sees the bytes. escapeXmlText makes element text that the
 * reader will return unchanged. readRootChildTexts streams a document and collects the text of the
 * first root child bearing each requested name, turning entities and DTDs into reader errors.
 */
#include "store/xml_text.h"

#include <QXmlStreamReader>

namespace velmora {

QString xmlInputProblem(const QByteArray &bytes)
{
    const QByteArrayView v(bytes);
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (true) {
        // Each pass starts at the next '<'; text between tags is never examined, so an '=' in
        // content is not counted.
        const qsizetype open = v.indexOf('<', i);
        if (open < 0)
            return QString();
        const QByteArrayView rest = v.sliced(open);
        // Comments, character data and processing instructions may hold anything.
        const std::pair<QByteArrayView, QByteArrayView> skipped[] = {
            {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
        bool skip = false;
        for (const auto &[opener, closer] : skipped) {
            if (!rest.startsWith(opener))
                continue;
            // The closer is searched only after the opener, so "<!-->" is not taken as a complete
            // comment.
            const qsizetype end = v.indexOf(closer, open + opener.size());
            if (end < 0)
                return QString(); // unterminated: the reader reports it
            i = end + closer.size();
            skip = true;
            break;
        }
        if (skip)
            continue;
        // Any other "<!" construct, such as <!DOCTYPE or <!ENTITY, is refused.
        if (rest.startsWith("<!"))
            return QStringLiteral("it holds a document type declaration, which these files never have");
        // A tag: every attribute has one "=" outside quoted values.
        int attributes = 0;
        // Counts '=' signs up to the tag's '>'. In <a x="1=2" y='3'> the quoted '=' is ignored, so
        // the count is 2.
        qsizetype k = open + 1;
        // Holds the open quote character, so that a '>' or '=' inside a quoted value neither ends
        // the tag nor counts.
        char quote = 0;
        for (; k < n; ++k) {
            const char c = v[k];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++attributes > kMaxXmlAttributes)
                    return QStringLiteral("it has an element with more than %1 attributes")
                        .arg(kMaxXmlAttributes);
            } else if (c == '>') {
                break;
            }
        }
        // Resumes after the '>'; the test below catches a tag that ran to the end of the bytes
        // unclosed.
        i = k + 1;
        if (k >= n)
            return QString();
    }
}

QString escapeXmlText(const QString &text)
{
    QString out;
    // Reserves a little more than the input length, since escapes only ever lengthen it.
    out.reserve(text.size() + text.size() / 16 + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'&':
            out += QLatin1String("&amp;");
            continue;
        case u'<':
            out += QLatin1String("&lt;");
            continue;
        case u'>':
            out += QLatin1String("&gt;");
            continue;
        // A literal CR would come back as LF after the parser's line-end normalisation; the
        // character reference keeps it.
        case u'\r':
            out += QLatin1String("&#13;");
            continue;
        case u'\t':
        case u'\n':
            out += c;
            continue;
        default:
            break;
        }
        // Any other C0 control is dropped: "a\x01b" becomes "ab".
        if (u < 0x20)
            continue;
        // A high surrogate followed by a low one is a valid pair and is copied as both units.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // A surrogate without its partner, or U+FFFE or U+FFFF, becomes U+FFFD.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            out += QChar(0xFFFD);
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<QList<std::optional<QString>>>
readRootChildTexts(const QByteArray &bytes, const QList<QLatin1String> &names, QString *errorMessage)
{
    // Every slot starts empty, so a name with no child stays nullopt, while a child with no text
    // gives an empty string.
    QList<std::optional<QString>> texts(names.size());
    QXmlStreamReader xml(bytes);
    int depth = 0;
    QString *current = nullptr; // the text of the named child that is open
    bool sawRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Depth 1 is the root; the reader itself reports a second root.
            if (depth == 1) {
                sawRoot = true;
            } else if (depth == 2) {
                current = nullptr;
                for (qsizetype f = 0; f < names.size(); ++f) {
                    // Skips names whose slot is already filled, so a repeated child leaves
                    // `current` null and its text is ignored.
                    if (!texts[f] && xml.name() == names[f]) {
                        texts[f] = QString();
                        // Points into `texts`, which is never resized after construction, so the
                        // pointer stays valid.
                        current = &*texts[f];
                        break;
                    }
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            // Closing the named child stops collecting. Deeper start tags never reset `current`,
            // so <Language>Fr<b>en</b>ch</Language> gives "French".
            if (depth == 2)
                current = nullptr;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (current)
                *current += xml.text();
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the document declares for itself; such files are not ours.
            xml.raiseError(QStringLiteral("entity references are not supported"));
            break;
        case QXmlStreamReader::DTD:
            // Seen before any content, so nothing it declares is ever expanded.
            xml.raiseError(QStringLiteral("a document type declaration is not supported"));
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("it is not a well-formed XML document (%1, line %2)")
                                .arg(xml.errorString())
                                .arg(xml.lineNumber());
        return std::nullopt;
    }
    // Covers a stream that ended without error but never opened a root element.
    if (!sawRoot) {
        if (errorMessage)
            *errorMessage = QStringLiteral("it holds no XML document");
        return std::nullopt;
    }
    return texts;
}

} // namespace velmora
