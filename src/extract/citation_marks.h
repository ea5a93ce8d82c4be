#pragma once

#include <QString>

namespace velmora {

// Removes the citation marks and edit links of a page before its digest: every sup element whose
// class list holds "reference" and every span element whose class list holds "mw-editsection",
// from the "<" of its start tag to the ">" of its matching end tag, content included.
//
// Start and end tags are found as detail::elementTags() finds them. The matching end tag is the
// first one at which the count of tags of the element's name, from its start tag on, comes back to
// zero (start tags +1, end tags -1). An element without a matching end tag stays; elements inside
// or overlapping a removed one go with it. Time linear in the page.
QString RemoveCitationMarks(const QString &page);

} // namespace velmora
