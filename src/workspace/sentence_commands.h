#pragma once

#include <QString>

#include <functional>

namespace velmora {

class SentenceList;
class UserPrompts;
class Workspace;

// The commands of the sentence list. Every command that changes ticks or rows re-colours the
// list (stripes by position, ticked rows highlighted); removing rows removes their entries of
// SentenceUrls with them.

// Unticks every row and re-colours the list.
void untickAllSentences(SentenceList &list);

// Toggles the current row's tick and updates the source label: unticking empties the caption
// and shows the ordinary pointer, ticking shows the row's address with the hand pointer.
// Does nothing when there is no current row.
void ToggleCurrentSentence(Workspace &ws);

// The effects of a row becoming current (a click, the keyboard, or the program): source label
// and tool tip show the current row's address ("http://" when there is none), colours are
// renewed, the full-sentence box shows the current row's text exactly when it is ticked, and
// SentencesTicked tells whether any row is ticked.
void sentenceRowClicked(Workspace &ws);

// Makes `row` current and runs the row-click effects, as the program does after a refill.
void makeSentenceCurrent(Workspace &ws, int row);

// A left press on `row`: it becomes current, its tick toggles once, then the row-click effects
// run. Clears SentenceListFresh. Ignored when the list is empty or `row` is out of range.
void pressSentenceRow(Workspace &ws, int row);

// Enabled state of the four command entries of the sentence list's context menu.
struct SentenceMenuState
{
    bool selectAll = false;
    bool unselectAll = false;
    bool deleteSelected = false;
    bool copyToViewText = false;
};
SentenceMenuState EnableSentenceMenu(const Workspace &ws);

// Tool tip and pointer of the list itself.
QString sentenceListToolTip(const SentenceList &list); // "(Empty)" or "Click to Select / UnSelect"

// Select All / Unselect All: tick or untick every row and set AllSentencesTicked.
void selectAllSentences(Workspace &ws);
void unselectAllSentences(Workspace &ws);

// Removes the ticked rows (with their addresses). When nothing was ticked, tells the user
// "There is not any Sentence!" (no current row) or "You have not select any Sentence!".
// Returns the number of rows removed.
int DeleteTickedSentences(Workspace &ws, UserPrompts &prompts);

// Delete Selected Sentences: asks first; on Yes removes the ticked rows and empties the
// full-sentence box. The list is re-coloured either way.
void deleteSelectedSentences(Workspace &ws, UserPrompts &prompts);

// Whether the source label's caption may be handed to the browser: an http or https address.
bool isOpenableAddress(const QString &caption);

// A click on the source label: hands the caption to `openUrl` when it is an http or https
// address (a bare "http://" included); anything else, and an empty caption, is ignored.
// Returns whether `openUrl` was called.
bool openSourceLabel(const Workspace &ws, const std::function<void(const QString &)> &openUrl);

} // namespace velmora
