#pragma once

#include "extract/tag_matchers.h"

#include <QList>
#include <QString>

namespace velmora::detail {

// For each match, in order, replaces every occurrence of its text (case ignored) in the current
// text by `with`; the result is exactly that of doing so one match at a time, computed in one
// pass whenever the occurrences allow it.
QString replaceMatchTexts(const QString &text, const QList<TextMatch> &matches, const QString &with);

// The same for matches that are tag-shaped ("<", no ">", then ">", as tagStretches gives them):
// the one pass also serves texts that hold the replacement.
QString replaceTagTexts(const QString &text, const QList<TextMatch> &matches, const QString &with);

// The same for the matches of a delimited pattern, where an occurrence of a match's text is fixed
// by its opening mark: it runs to the first closing mark that follows the opener and at least
// the shortest body (the element patterns, and tags: "<", nothing, ">"). Occurrences other than
// the matches can then start only at the openers inside matches (`inner`). When no such opener
// starts a match's text, nor can come to once replacements change what follows its match (an
// opener so near its match's end that the stretch to the end is shorter than `reach`, the
// opener, the shortest body and the closer together), every occurrence is a match and stays one,
// and the replacement never forms another: the matches are replaced in one pass into *out. False
// otherwise, or when the check would take more than a few passes over the text; *out is then
// untouched. The replacement must hold none of the marks.
bool replaceDelimitedMatches(const QString &text, const QList<TextMatch> &matches,
                             const std::vector<InnerOpener> &inner, qsizetype reach, const QString &with,
                             QString *out);

// The same for tag stretches (tagStretches, with the "<"s inside them in `inner`). Occurrences of
// a tag's text other than the tags start at those "<"s and end at their tag's ">". Where such an
// occurrence is another tag's text replaced before the tag's own, it is what goes, from that "<"
// on; the "<"s left before it then run on past the replacement and could only start a text that
// holds the replacement. Unless some tag's text does, the tags are replaced that way in one pass
// into *out. False otherwise, or when the check would take more than a few passes over the text;
// *out is then untouched. The replacement must hold no "<" and no ">".
bool replaceTagMatches(const QString &text, const QList<TextMatch> &matches, const std::vector<InnerOpener> &inner,
                       const QString &with, QString *out);

// The same for the matches of "\s+style='[^']+'" (styleAttributeMatches): an occurrence of a
// match's text is the white space right before a "style='", and that attribute up to the next
// "'". When the matches whose attributes read alike (case ignored) all have the same white space
// and no match ends in another "style='" after white space, every occurrence is a match and
// stays one: the matches are replaced in one pass into *out. False otherwise; *out is then
// untouched. The replacement must hold no white space and no "'".
bool replaceStyleMatches(const QString &text, const QList<TextMatch> &matches, const QString &with, QString *out);

} // namespace velmora::detail
