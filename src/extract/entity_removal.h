#pragma once

#include <QString>

namespace velmora {

// For each match of "&\w+;" in the text, in order, deletes every occurrence of the match's text
// (case ignored) from the current text, with the result of one replacement pass per match, in
// time O(n log n).
QString removeNamedEntities(const QString &text);

// For each match of "&+#\w+;" in the text, in order, deletes every occurrence of the match's
// text (case ignored) from the current text, with the result of one replacement pass per match,
// in time O(n log n).
QString removeNumericEntities(const QString &text);

} // namespace velmora
