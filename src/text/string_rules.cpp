/*
 * Holds the plain string helpers the text code uses: trimming spaces, CR LF conversion, repeated
 * replacement and ECMAScript white space. foldedCopy case-folds one code unit at a time and keeps
 * the length. The folded search and replace take a needle that is already folded and find
 * candidates by a plain search for its first non-letter character. isValidUtf16 checks surrogate
 * pairing four units at a time.
 */
#include "text/string_rules.h"

#include <cstdint>
#include <cstring>

namespace velmora {

QString trimBlanks(const QString &text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    // Only U+0020 is trimmed; tabs and other blanks stay.
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    // With nothing trimmed, the original string is returned rather than a new one.
    if (a == 0 && b == text.size())
        return text;
    return text.mid(a, b - a);
}

QString crLfToLf(const QString &text)
{
    // The no-CR-LF case returns the input without building a new string.
    const qsizetype first = text.indexOf(QLatin1String("\r\n"));
    if (first < 0)
        return text;
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    qsizetype k = 0;
    // A CR is dropped only when an LF follows it: "a\r\nb\rc" becomes "a\nb\rc".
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
    // An empty `what` would make contains() true forever; it returns the text unchanged.
    if (what.isEmpty())
        return out;
    // Repeats until no match is left: replacing "aa" with "a" turns "aaab" into "aab", then "ab".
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
        // The remaining spaces U+2000 to U+200A form one range.
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString foldedCopy(const QString &text)
{
    // Output has the same length as input; each unit or pair is folded in place.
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

namespace {

// The first character of a case-folded needle that has no case variants (not a letter), so that
// candidates are found with a plain character search; the needle's size when there is none.
qsizetype anchorOf(QStringView lowerNeedle)
{
    // "see also" gives 3, the space; "contents" gives 8, its size, meaning no anchor.
    qsizetype anchor = 0;
    while (anchor < lowerNeedle.size() && QChar(lowerNeedle[anchor]).isLetter())
        ++anchor;
    return anchor;
}

char16_t foldedUnit(char16_t c)
{
    // Gives the same unit foldedCopy gives for a character outside surrogate pairs.
    return c < 0x80 ? ((c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c) : QChar::toCaseFolded(c);
}

// Whether text[start, start + needle size) equals the needle once case-folded; the caller
// checked that it fits.
bool foldedAt(QStringView text, qsizetype start, QStringView lowerNeedle)
{
    for (qsizetype k = 0; k < lowerNeedle.size(); ++k) {
        if (foldedUnit(text[start + k].unicode()) != lowerNeedle[k].unicode())
            return false;
    }
    return true;
}

} // namespace

qsizetype indexOfFolded(QStringView text, QStringView lowerNeedle, qsizetype from)
{
    const qsizetype len = lowerNeedle.size();
    const qsizetype anchor = anchorOf(lowerNeedle);
    // An empty needle, or one made only of letters, goes to Qt's case-insensitive search.
    if (len == 0 || anchor == len)
        return text.indexOf(lowerNeedle, from, Qt::CaseInsensitive);
    const QChar anchorChar = lowerNeedle[anchor];
    from = qMax<qsizetype>(from, 0);
    // The search starts `anchor` units after `from`, so every candidate's start is at least
    // `from`. With "see also" in "x SEE ALSO", the space at 5 gives start 2, which matches.
    for (qsizetype at = text.indexOf(anchorChar, from + anchor); at >= 0; at = text.indexOf(anchorChar, at + 1)) {
        const qsizetype start = at - anchor;
        // Later candidates start further right, so once one overruns the text none can fit.
        if (start + len > text.size())
            return -1;
        if (foldedAt(text, start, lowerNeedle))
            return start;
    }
    return -1;
}

qsizetype lastIndexOfFolded(QStringView text, QStringView lowerNeedle)
{
    const qsizetype len = lowerNeedle.size();
    const qsizetype anchor = anchorOf(lowerNeedle);
    if (len == 0 || anchor == len)
        return text.lastIndexOf(lowerNeedle, -1, Qt::CaseInsensitive);
    // The rightmost start at which the needle still fits; the backward search begins at that
    // start's anchor.
    const qsizetype last = text.size() - len;
    if (last < 0)
        return -1;
    const QChar anchorChar = lowerNeedle[anchor];
    for (qsizetype at = text.lastIndexOf(anchorChar, last + anchor); at >= anchor;
         at = at > 0 ? text.lastIndexOf(anchorChar, at - 1) : -1) {
        const qsizetype start = at - anchor;
        if (foldedAt(text, start, lowerNeedle))
            return start;
    }
    return -1;
}

bool isValidUtf16(QStringView text)
{
    const char16_t *t = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype n = text.size();
    // Four code units at a time: a unit is a surrogate when its top five bits are 11011, which
    // makes its lane of x zero. The zero-lane test can mark a lane wrongly only above a lane that
    // really is zero, so four units without a surrogate always pass.
    constexpr std::uint64_t kTop = 0xF800F800F800F800ULL;
    constexpr std::uint64_t kSurrogate = 0xD800D800D800D800ULL;
    constexpr std::uint64_t kOnes = 0x0001000100010001ULL;
    constexpr std::uint64_t kHigh = 0x8000800080008000ULL;
    qsizetype i = 0;
    while (i < n) {
        // The word test runs only when four whole units remain; the tail goes unit by unit.
        if (i + 4 <= n) {
            std::uint64_t word;
            std::memcpy(&word, t + i, sizeof word);
            const std::uint64_t x = (word & kTop) ^ kSurrogate;
            if (((x - kOnes) & ~x & kHigh) == 0) {
                i += 4;
                continue;
            }
        }
        const char16_t c = t[i];
        // A high surrogate needs a low one right after it; a lone low surrogate, or a high one at
        // the end, fails.
        if ((c & 0xF800) == 0xD800) {
            if (c >= 0xDC00 || i + 1 >= n || (t[i + 1] & 0xFC00) != 0xDC00)
                return false;
            ++i;
        }
        ++i;
    }
    return true;
}

QString replaceFolded(const QString &text, QStringView lowerNeedle, QStringView with)
{
    const qsizetype anchor = anchorOf(lowerNeedle);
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
    QString out;
    qsizetype copied = 0;
    // The first possible anchor lies `anchor` units in, because a match cannot start before 0.
    qsizetype from = anchor;
    while (true) {
        const qsizetype at = v.indexOf(anchorChar, from);
        if (at < 0)
            break;
        const qsizetype start = at - anchor;
        // `start >= copied` keeps matches from overlapping a replaced one. With needle "a-a",
        // "a-a-a" has only its first match replaced.
        if (start >= copied && start + len <= n && foldedAt(v, start, lowerNeedle)) {
            // Memory is reserved on the first match only, so a text without matches allocates
            // nothing.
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
    // No match was replaced, so the original is returned as is.
    if (copied == 0)
        return text;
    out.append(v.mid(copied));
    return out;
}

} // namespace velmora
