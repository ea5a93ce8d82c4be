#pragma once

#include "extract/tag_matchers.h"

#include <QString>

namespace velmora {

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

// The rows of that table that turn a character reference into its character ("&amp;" into "&",
// "&#8211;" into U+2013, ...; "&nbsp;" into nothing), in the table's order: neither the three
// rows before them that turn quotes and a dash into references nor the last row, which mends a
// mis-decoded apostrophe.
QString decodeCharacterReferences(const QString &text);

} // namespace velmora
