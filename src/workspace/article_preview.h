#pragma once

#include <QString>

namespace velmora {

class UserPrompts;
class Workspace;

// Move Selected Sentences (and the sentence menu's " Copy Selected To View Text"): checks that
// there are rows, a selected subtopic and a ticked row (one message each when not), marks the
// subtopic as used, writes the ticked sentences under its heading in the article, recounts the
// words and unticks every row. Returns whether the article was written to.
bool transferSelectedSentences(Workspace &ws, UserPrompts &prompts);

// Inserts the ticked sentences under the selected subtopic's heading: at the end of the first
// paragraph of an existing heading (a line ending in the heading text, letter case ignored), or
// as a new section at the end of the article.
void PreviewArticle(Workspace &ws);

// Puts "(Words  N )" and an empty line at the top of the article, replacing an earlier count
// line, and reduces runs of empty lines to one. A word is a run of characters other than the
// blank U+0020.
void WordCountPreviewArticle(Workspace &ws);

// The text WordCountPreviewArticle makes of an article.
QString countedArticle(const QString &article);

// Whether " Copy To ClipBoard" of the article's context menu is enabled.
bool EnablePreviewMenu(const Workspace &ws);

} // namespace velmora
