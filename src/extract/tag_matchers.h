#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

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

namespace detail {

// A stretch of the text that a pattern matched.
struct TextMatch
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// All non-overlapping matches of re in text[0, end) (end < 0: the whole text), left to right.
// Throws PatternFailure when the engine reports an error instead of a result.
QList<TextMatch> collectMatches(const QRegularExpression &re, const QString &text, qsizetype end = -1);

// The matches of the cleaner's hand-written patterns: each gives exactly the matches that
// collectMatches gives for the pattern it names (with ECMAScript's \s), in time linear in the
// text where the regular expression would backtrack.

// "<[^>]*>": every stretch from a "<" to the next ">".
QList<TextMatch> tagStretches(const QString &text);

// "\s+style='[^']+'".
QList<TextMatch> styleAttributeMatches(const QString &text);

// "\s+v:\w+=\"[^\"]+\"".
QList<TextMatch> vmlAttributeMatches(const QString &text);

// "(<[^>]+>)+&nbsp;(</\w+>)+".
QList<TextMatch> nbspRunMatches(const QString &text);

// The end (exclusive) of the last occurrence of closer (lower case, at least two characters, the
// first without case), case ignored, or -1. A lazy element pattern cannot match past it.
qsizetype endOfLast(const QString &text, QStringView closer);

} // namespace detail

} // namespace velmora
