#pragma once

#include <QString>

namespace velmora {

// Removes leading and trailing blanks (U+0020) only; tabs and line breaks stay.
inline QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace velmora
