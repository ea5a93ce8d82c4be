#include "text/string_rules.h"

namespace velmora {

QString trimBlanks(const QString &text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    if (a == 0 && b == text.size())
        return text;
    return text.mid(a, b - a);
}

QString crLfToLf(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1String("\r\n"));
    if (first < 0)
        return text;
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n')
            continue;
        o[k++] = in[i];
    }
    out.truncate(k);
    return out;
}

QString replaceUntilGone(const QString &text, const QString &what, const QString &with)
{
    QString out = text;
    if (what.isEmpty())
        return out;
    while (out.contains(what))
        out.replace(what, with);
    return out;
}

bool isEcmaSpace(char16_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString foldedCopy(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            o[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, in[i + 1]));
            o[i] = QChar::highSurrogate(folded);
            o[i + 1] = QChar::lowSurrogate(folded);
            ++i;
        } else {
            o[i] = QChar::toCaseFolded(c);
        }
    }
    return out;
}

QString replaceFolded(const QString &text, QStringView lowerNeedle, QStringView with)
{
    // Anchor the search on a character of the needle that has no case variants, so that
    // candidates are found with a plain character search.
    qsizetype anchor = 0;
    while (anchor < lowerNeedle.size() && QChar(lowerNeedle[anchor]).isLetter())
        ++anchor;
    if (anchor == lowerNeedle.size() || lowerNeedle.size() == 0) {
        QString out = text;
        if (!lowerNeedle.isEmpty())
            out.replace(lowerNeedle.toString(), with.toString(), Qt::CaseInsensitive);
        return out;
    }
    const QStringView v(text);
    const qsizetype n = v.size();
    const qsizetype len = lowerNeedle.size();
    const QChar anchorChar = lowerNeedle[anchor];
    auto matchesAt = [&](qsizetype start) {
        for (qsizetype k = 0; k < len; ++k) {
            const char16_t c = v[start + k].unicode();
            const char16_t f =
                c < 0x80 ? ((c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c) : QChar::toCaseFolded(c);
            if (f != lowerNeedle[k].unicode())
                return false;
        }
        return true;
    };
    QString out;
    qsizetype copied = 0;
    qsizetype from = anchor;
    while (true) {
        const qsizetype at = v.indexOf(anchorChar, from);
        if (at < 0)
            break;
        const qsizetype start = at - anchor;
        if (start >= copied && start + len <= n && matchesAt(start)) {
            if (out.isNull())
                out.reserve(n);
            out.append(v.mid(copied, start - copied));
            out.append(with);
            copied = start + len;
            from = copied + anchor;
        } else {
            from = at + 1;
        }
    }
    if (copied == 0)
        return text;
    out.append(v.mid(copied));
    return out;
}

} // namespace velmora
