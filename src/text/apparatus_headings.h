#pragma once

#include "text/heading_languages.h"

#include <QString>
#include <QStringList>

namespace velmora {

// Headings of a page's apparatus rather than of its content ("Contents", "References",
// "See also", "Navigation menu", a blog's "Leave a reply", ...), in the ten heading languages.
// A page's heading equal to one of them (letter case ignored) never becomes a subtopic.

// The entries of one language, in the order of the table.
QStringList apparatusHeadings(HeadingLanguage language);

// Whether text equals an entry of any language, compared with Qt's case folding.
bool isApparatusHeading(const QString &text);

} // namespace velmora
