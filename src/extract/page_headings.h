#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// How many headings of a page may become its candidate subtopics.
inline constexpr int kMaxPageHeadings = 10;

// The outline of a page that has no meta keywords: the texts of its first 10 h1 and h2 headings,
// in page order, for the harvest to filter as it filters meta keywords.
//
// Start tags of h1, h2, nav, header, footer and aside are found as detail::elementTags() finds
// them. A heading's text runs from the end of its start tag to the next "</h1" (for h1) or "</h2"
// (for h2), letter case ignored; a heading without one is skipped. Its tags ("<" to the next ">"
// within the text) are deleted, its character references decoded by decodeCharacterReferences(),
// runs of blanks (space, tab, CR, LF, U+00A0) made one space and the text trimmed of spaces; then
// a final ":" or pilcrow is dropped and the text trimmed again. A heading is skipped when more
// start tags than end tags of nav, header, footer or aside precede it, when its text is empty and
// when its text is an apparatus heading (isApparatusHeading). Of the first 10 that remain, those
// of 50 characters or more are left out, as no subtopic can be that long.
//
// Work is linear in the page, whatever the nesting of its headings.
QStringList PageHeadings(const QString &page);

} // namespace velmora
