#pragma once

#include <QString>

namespace velmora {

// Removes leading and trailing blanks (U+0020) only; tabs and line breaks stay. One function
// for the whole program: it is defined with the HTML cleaner (extract/html_cleaner.cpp) and
// declared here for the code that needs nothing else of the cleaner.
QString trimBlanks(const QString &text);

} // namespace velmora
