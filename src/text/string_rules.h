#pragma once

#include <QString>
#include <QStringView>

namespace velmora {

// Removes leading and trailing U+0020 only (tabs and line breaks stay).
QString trimBlanks(const QString &text);

// The text with every CR LF turned into LF, in one pass (QString::replace is quadratic in the
// number of matches in Qt 6.4).
QString crLfToLf(const QString &text);

// Repeats an exact replacement of every `what` by `with` until `what` no longer occurs.
QString replaceUntilGone(const QString &text, const QString &what, const QString &with);

// Whether c is an ASCII word character, as \w matches it without Unicode properties.
inline constexpr bool isAsciiWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether c is white space as ECMAScript's \s sees it.
bool isEcmaSpace(char16_t c);

// The character class matching what ECMAScript's \s matches, for use inside patterns.
inline constexpr const char *kEcmaSpaceClass =
    "[\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

// The text with every character case-folded as Qt's case-insensitive comparisons fold it
// (surrogate pairs folded as one character); same length as the text. Two texts compare equal
// with Qt::CaseInsensitive exactly when their folded copies are equal.
QString foldedCopy(const QString &text);

// Replaces every occurrence of `lowerNeedle` (already case-folded) in text, case ignored, going
// on after each replacement; the same result as QString::replace with Qt::CaseInsensitive.
QString replaceFolded(const QString &text, QStringView lowerNeedle, QStringView with);

// The first occurrence at or after `from` of `lowerNeedle` (already case-folded), case ignored,
// or -1: the same as QStringView::indexOf with Qt::CaseInsensitive. Candidates are found by a
// plain search for a character of the needle that has no case variants.
qsizetype indexOfFolded(QStringView text, QStringView lowerNeedle, qsizetype from = 0);

// The last occurrence of `lowerNeedle`, case ignored, or -1: the same as
// QStringView::lastIndexOf with Qt::CaseInsensitive.
qsizetype lastIndexOfFolded(QStringView text, QStringView lowerNeedle);

// Whether every surrogate of the text stands in a pair (high, then low): the regular-expression
// engine refuses any other subject.
bool isValidUtf16(QStringView text);

} // namespace velmora
