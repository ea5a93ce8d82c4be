#pragma once

namespace velmora {

// The text rules that the page step, the page digest and the harvest follow.
//
// TodaysWeb, the default, adds four rules for the pages of today's web to the original ones,
// each acting only where the original rule would throw text away or find nothing:
//  a. pages shorter than 2,000,000 characters are digested (originally 200,000);
//  b. citation marks (sup class "reference") and edit links (span class "mw-editsection") are
//     removed from the page before the digest;
//  c. letters and marks of any script and a few typographic marks no longer drop a sentence;
//  d. a page without meta keywords offers its first h1/h2 headings as candidate subtopics.
// Original gives the original rules exactly.
enum class TextRules {
    TodaysWeb,
    Original,
};

} // namespace velmora
