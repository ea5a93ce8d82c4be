#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace velmora {

class Workspace;

// Whether `pattern` stays inside the regular-expression syntax of ECMAScript (2018 and later,
// so lookbehind, named groups and \k<name> belong to it). QRegularExpression speaks PCRE2, which
// accepts more: inline options and comments ("(?i)", "(?#...)", "(?)"), atomic groups and
// possessive quantifiers, backtracking verbs "(*...)", the escapes \A \Z \z \G \K \h \R \Q,
// conditionals and recursion ("(?(", "(?R)", "(?1)", "(?&name)", "(?P..."). Any of these makes the
// pattern one that ECMAScript refuses, so this answers false. A pattern that passes may still be
// invalid in both (an unmatched parenthesis); the regular-expression engine decides that.
// One pass over the pattern, linear in its length.
bool isEcmaScriptPattern(const QString &pattern);

// The pattern a subtopic stands for: its text with every "+" written as "\+" (nothing else is
// escaped, so "." and "?" keep their meaning), matched with letter case ignored. Empty when the
// text is not a valid ECMAScript pattern (an unmatched parenthesis, or syntax only PCRE2 knows).
std::optional<QRegularExpression> subtopicPattern(const QString &subtopic);

// Ticks every sentence row whose text the subtopic's pattern matches anywhere, re-colours the
// list and returns the texts of those rows in list order, each preceded by one blank. Sets
// SentencesTicked to whether a row was ticked. Rows already ticked stay ticked. A subtopic that
// is not a valid pattern ticks nothing and gives the empty text.
QString GetSentencesForSubTopic(Workspace &ws, const QString &SelectedKeyword);

} // namespace velmora
