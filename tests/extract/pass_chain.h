#pragma once

#include "text/text_rules.h"

#include <QString>

// The page digest as a chain of whole-text passes, each written the plain way: the cleaner's
// patterns run by the regular-expression engine with each match's text replaced everywhere,
// case-insensitive searches by Qt, and every clean-up step on its own. The digest's fused and
// hand-matched code must give exactly the same text. Throws what the engine throws.
namespace oracle {

QString digestByPasses(const QString &page, velmora::TextRules rules);

// The cleaner's tag replacement as the pass chain runs it.
QString replaceTagsByPatterns(const QString &text);

// The entity table applied row by row with QString::replace.
QString replaceEntitiesByRows(const QString &text);

} // namespace oracle
