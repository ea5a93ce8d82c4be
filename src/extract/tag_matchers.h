#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <stdexcept>
#include <vector>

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

// "\s?class=\w+", with letter case ignored as the regular-expression engine ignores it in valid
// UTF-16 (the engine refuses other text; the caller checks isValidUtf16).
QList<TextMatch> classAttributeMatches(const QString &text);

// "\s+style='[^']+'".
QList<TextMatch> styleAttributeMatches(const QString &text);

// "\s+v:\w+=\"[^\"]+\"".
QList<TextMatch> vmlAttributeMatches(const QString &text);

// "(<[^>]+>)+&nbsp;(</\w+>)+".
QList<TextMatch> nbspRunMatches(const QString &text);

// An opening mark (an element pattern's opener, or the "<" of a tag) that lies inside a match,
// after its start: matches[match] holds text[at].
struct InnerOpener
{
    qsizetype at = 0;
    qsizetype match = 0;
};

// The matches of the lazy element pattern OPENER[\s\S]+?CLOSER, as collectMatches gives them,
// and the openers that lie inside them. Opener and closer are lower case; the opener begins with
// "<". Letter case is ignored as the regular-expression engine ignores it in valid UTF-16 (the
// caller checks isValidUtf16).
void elementMatches(const QString &text, QStringView opener, QStringView closer, QList<TextMatch> *matches,
                    std::vector<InnerOpener> *inner);

// The same stretches, with the "<"s inside each one after its own "<" in `inner`.
QList<TextMatch> tagStretches(const QString &text, std::vector<InnerOpener> *inner);

// The end (exclusive) of the last occurrence of closer (lower case, at least two characters, the
// first without case), case ignored, or -1. A lazy element pattern cannot match past it.
qsizetype endOfLast(const QString &text, QStringView closer);

} // namespace detail

} // namespace velmora
