#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The two options of the program: the language of the standard headings and the number of
// sentences kept per search. The menus that set them (and their file) live in store/settings.
enum class HeadingLanguage {
    English,
    French,
    German,
    Italian,
    Portuguese,
    Spanish,
    Dutch,
    Indonesian,
    Finnish,
    Norwegian,
};

struct Options
{
    HeadingLanguage language = HeadingLanguage::English;
    int resultLimit = 30000; // 50, 100 or 30000 ("Maximum")
};

} // namespace velmora
