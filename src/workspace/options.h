#pragma once

#include "text/heading_languages.h"

namespace velmora {

// The two options of the program: the language of the standard headings and the number of
// sentences kept per search. The menus that set them (and their file) live in store/settings.

// The sentence limit of "Maximum", the largest number of sentences a search keeps.
inline constexpr int kMaximumSentences = 30000;

struct Options
{
    HeadingLanguage language = HeadingLanguage::English;
    int resultLimit = kMaximumSentences; // 50, 100 or kMaximumSentences ("Maximum")
};

} // namespace velmora
