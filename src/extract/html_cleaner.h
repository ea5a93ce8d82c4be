#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <stdexcept>

namespace velmora {

// Thrown by the cleaner and the page digest when the regular-expression engine reports an
// error (match limit, JIT stack) instead of finishing a search. Continuing would silently give
// a wrong text, so the page is abandoned instead; digestForStore() turns this into a failure.
class PatternFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The marker word that stands for every piece of mark-up that ReplaceHTMLTags removes.
inline constexpr const char16_t *kTagMarker = u"manimetatag";

// What lies inside the body element of a page: from just past the first "<body...>" to the
// start of the last "</body>" (to the end of the text when there is no end tag after the start
// tag), trimmed of U+0020 only. Empty when the page has no body start tag.
QString ExtractBodyHTML(const QString &html);

// Replaces comments, title/script/noscript/style elements, some attributes and every tag with
// the marker word "manimetatag". Each of the eleven tag patterns is matched against the text
// left by the earlier ones, and each match's text is replaced everywhere in the text, case
// ignored. Throws PatternFailure on a regular-expression engine error.
QString ReplaceHTMLTags(const QString &text);

// Applies the fixed table of 29 entity/character rules in order (all case-insensitive except
// the deletion of "&nbsp;", which is exact).
QString ReplaceHTMLEntities(const QString &text);

// Replaces every occurrence of `what` (non-empty) in `text`, scanning left to right and going
// on after each inserted replacement. Shared by the cleaner, the digest and the page store.
QString replaceEvery(const QString &text, const QString &what, const QString &with, Qt::CaseSensitivity cs);

// Repeats an exact replaceEvery until `what` no longer occurs.
QString replaceUntilGone(const QString &text, const QString &what, const QString &with);

// The text with every CR LF turned into LF, in one pass (QString::replace is quadratic in the
// number of matches in Qt 6.4).
QString crLfToLf(const QString &text);

// Removes leading and trailing U+0020 only (tabs and line breaks stay).
QString trimBlanks(const QString &text);

// Whether c is white space as ECMAScript's \s sees it.
bool isEcmaSpace(char16_t c);

// The character class matching what ECMAScript's \s matches, for use inside patterns.
inline constexpr const char *kEcmaSpaceClass =
    "[\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

namespace detail {

struct TextMatch
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// All non-overlapping matches of re in text[0, end) (end < 0: the whole text), left to right.
// Throws PatternFailure when the engine reports an error instead of a result.
QList<TextMatch> collectMatches(const QRegularExpression &re, const QString &text, qsizetype end = -1);

// For each match, in order, replaces every occurrence of its text (case ignored) in the current
// text by `with`; the result is exactly that of doing so one match at a time, computed in one
// pass whenever the occurrences allow it.
QString replaceMatchTexts(const QString &text, const QList<TextMatch> &matches, const QString &with);

// The text with every character case-folded as Qt's case-insensitive comparisons fold it
// (surrogate pairs folded as one character); same length as the text.
QString foldedCopy(const QString &text);

// Replaces every occurrence of `lowerNeedle` (already case-folded) in text, case ignored, going
// on after each replacement; the same result as QString::replace with Qt::CaseInsensitive.
QString replaceFolded(const QString &text, QStringView lowerNeedle, QStringView with);

} // namespace detail

} // namespace velmora
