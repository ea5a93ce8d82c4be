#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace velmora::detail {

// The start and end tags of a few named elements, found one after another through a page in
// one pass. Names are given in lower case and matched with letter case ignored (Qt's case
// folding).
//  - A start tag is "<", the name, then a blank, "/" or ">", up to the next ">".
//  - An end tag is "</", the name, optional blanks, then ">".
// Blanks are the ASCII blanks of HTML: space, tab, LF, FF and CR. The search goes on after the
// ">" of each tag found, so text inside one of these tags is never taken for another tag; other
// mark-up is not looked at.
struct ElementTag
{
    qsizetype start = 0; // the "<"
    qsizetype end = 0;   // just past the ">"
    int name = 0;        // index of the name in the list given
    bool closing = false;
};

QList<ElementTag> elementTags(QStringView page, const QList<QStringView> &names);

// Whether c is an ASCII blank of HTML (space, tab, LF, FF, CR).
constexpr bool isHtmlBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Whether `tag` (a start tag, "<" to ">") names `className` in its class list: the value of its
// first class attribute (quoted with '"' or "'", or unquoted), split at ASCII blanks; the class
// is compared exactly.
bool classListHolds(QStringView tag, QStringView className);

// Whether `text` at `at` begins with `lowerName`, letter case ignored (Qt's case folding).
bool startsWithName(QStringView text, qsizetype at, QStringView lowerName);

} // namespace velmora::detail
