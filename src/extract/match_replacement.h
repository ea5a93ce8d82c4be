#pragma once

#include "extract/tag_matchers.h"

#include <QList>
#include <QString>

namespace velmora::detail {

// For each match, in order, replaces every occurrence of its text (case ignored) in the current
// text by `with`; the result is exactly that of doing so one match at a time, computed in one
// pass whenever the occurrences allow it.
QString replaceMatchTexts(const QString &text, const QList<TextMatch> &matches, const QString &with);

// The same for matches that are tag-shaped ("<", no ">", then ">", as tagStretches gives them):
// the one pass also serves texts that hold the replacement.
QString replaceTagTexts(const QString &text, const QList<TextMatch> &matches, const QString &with);

} // namespace velmora::detail
