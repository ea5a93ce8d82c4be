#pragma once

#include <QString>

#include <functional>

namespace velmora {

class UserPrompts;
class Workspace;

// What the subtopic commands need from the rest of the program. The window (or a test) fills
// these in; a missing hook counts as "nothing to do" (no run in progress, save question
// answered No, and so on).
struct SubtopicHost
{
    // True while a research run is in progress (the window's controls are locked).
    std::function<bool()> isRunInProgress;
    // The save question; returns false when the user cancelled. Asked only when the sentence
    // list has rows.
    std::function<bool()> promptSaveProject;
    // The New Project command: clears the whole workspace.
    std::function<void()> newProject;
    // Starts a research run with the keyword of the keyword box, as the Research button does;
    // returns when the run is over.
    std::function<void()> startResearch;
};

// "" when the text is empty or blanks (U+0020) only, else the text unchanged.
QString CheckSpaces(const QString &m_str);

// A click on the subtopic list (the window selects the entry under the pointer first): unticks
// all sentences, makes row 0 current, and ticks the selected subtopic's sentences, showing
// them in the full-sentence box. Does nothing while a research run is in progress.
void subtopicClicked(Workspace &ws, const SubtopicHost &host);

// The end of an in-place edit of entry `index` (0-based) with the committed text. Refuses a
// blank name ("You cannot enter blank spaces.") and a name that any entry, the edited one
// included, has exactly ("This subtopic already exists."). Returns whether the entry took the
// new text; when not, it keeps its old text.
bool renameSubtopic(Workspace &ws, UserPrompts &prompts, int index, const QString &newText);

// Add custom subtopic: appends the box's text as typed unless it is blank, then removes
// entries that repeat an earlier one (letter case ignored), so a duplicate vanishes at once.
void addCustomSubtopic(Workspace &ws, const QString &boxText);

// Delete Selected Sub Topic: removes the selected entry; the article and ticks stay.
void deleteSelectedSubtopic(Workspace &ws);

// Enabled state of the three command entries of the subtopic list's context menu.
struct SubtopicMenuState
{
    bool newSearch = false;
    bool furtherSearch = false;
    bool deleteSelected = false;
};
SubtopicMenuState EnableSubTopicMenu(const Workspace &ws);

// New Search With Selected Sub Topic: the save question (when there are sentence rows), the
// New Project command, the subtopic's text into the keyword box, a research run, then row 0
// of the sentence list made current. Cancel at the save question changes nothing.
void newSearchWithSelectedSubtopic(Workspace &ws, const SubtopicHost &host);

// Further Search With Selected Sub Topic: the subtopic's text into the keyword box and a
// research run on the workspace as it stands (the run asks its own save question), then row 0
// of the sentence list made current.
void furtherSearchWithSelectedSubtopic(Workspace &ws, const SubtopicHost &host);

} // namespace velmora
