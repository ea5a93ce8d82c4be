#pragma once

#include <QRegularExpression>
#include <QString>

namespace velmora {

class Workspace;

// The pattern a subtopic stands for: its text with every "+" written as "\+" (nothing else is
// escaped, so "." and "?" keep their meaning), matched with letter case ignored. The result
// may be invalid (an unmatched parenthesis); callers check isValid().
QRegularExpression subtopicPattern(const QString &subtopic);

// Ticks every sentence row whose text the subtopic's pattern matches anywhere, re-colours the
// list and returns the texts of those rows in list order, each preceded by one blank. Sets
// SentencesTicked to whether a row was ticked. Rows already ticked stay ticked. A subtopic that
// is not a valid pattern ticks nothing and gives the empty text.
QString GetSentencesForSubTopic(Workspace &ws, const QString &SelectedKeyword);

} // namespace velmora
