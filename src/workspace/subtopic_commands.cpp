/*
 * Commands of the subtopic list that drive the sentence list and new searches. They share the
 * checks for a run in progress and for a valid selection, and call the host's optional callbacks
 * only when those are set. Clicking a subtopic unticks every sentence and fills the full-sentence
 * box from the matching sentences. A new search asks whether to save and starts a new project,
 * while a further search searches on in the current one. Both then mark the sentence list fresh
 * and make its first row current.
 */
#include "workspace/subtopic_commands.h"

#include "shell/user_prompts.h"
#include "text/string_rules.h"
#include "workspace/harvest_lists.h"
#include "workspace/sentence_commands.h"
#include "workspace/subtopic_match.h"
#include "workspace/workspace.h"

namespace velmora {

namespace {

bool runInProgress(const SubtopicHost &host)
{
    // An unset callback counts as no run in progress.
    return host.isRunInProgress && host.isRunInProgress();
}

bool hasSelection(const Workspace &ws)
{
    const int selected = ws.subtopics.selected();
    return selected >= 0 && selected < ws.subtopics.count();
}

// The end of a search started from a subtopic: the list counts as refilled and its first row
// becomes current.
void afterSearch(Workspace &ws)
{
    ws.sentenceListFresh = true;
    if (ws.sentences.count() > 0)
        makeSentenceCurrent(ws, 0);
}

} // namespace

QString CheckSpaces(const QString &m_str)
{
    // Only the space character counts as blank; a tab or newline makes the text count as content.
    // Returns the text unchanged when any other character is found, and an empty string for "" or
    // all spaces.
    for (const QChar c : m_str) {
        if (c != u' ')
            return m_str;
    }
    return QString();
}

void subtopicClicked(Workspace &ws, const SubtopicHost &host)
{
    // Ignored while a run is going, so nothing changes under it.
    if (runInProgress(host))
        return;
    ws.sentenceListFresh = true;
    // makeSentenceCurrent runs before the unticking, so its row-click step sees the ticks as they
    // were.
    if (ws.sentences.count() > 0)
        makeSentenceCurrent(ws, 0);
    untickAllSentences(ws.sentences);
    // A list with entries but none selected is treated like an empty one.
    if (ws.subtopics.count() == 0 || !hasSelection(ws))
        return;
    const QString subtopic = ws.subtopics.text(ws.subtopics.selected());
    ws.setCompleteSentence(GetSentencesForSubTopic(ws, subtopic));
}

bool renameSubtopic(Workspace &ws, UserPrompts &prompts, int index, const QString &newText)
{
    if (index < 0 || index >= ws.subtopics.count())
        return false;
    bool rejected = false;
    // Both checks run, so blank text that also matches an entry shows both messages.
    if (CheckSpaces(newText).isEmpty()) {
        prompts.ask(QStringLiteral("You cannot enter blank spaces."), QString(), UserPrompts::Icon::None,
                    UserPrompts::Buttons::Ok);
        rejected = true;
    }
    // Exact comparison, the edited entry included with its old text.
    for (int i = 0; i < ws.subtopics.count(); ++i) {
        // The edited entry is compared too, so renaming to the same text is refused as a
        // duplicate.
        if (ws.subtopics.text(i) == newText) {
            prompts.ask(QStringLiteral("This subtopic already exists."), QString(), UserPrompts::Icon::None,
                        UserPrompts::Buttons::Ok);
            rejected = true;
            break;
        }
    }
    if (rejected)
        return false;
    ws.subtopics.setText(index, newText);
    return true;
}

void addCustomSubtopic(Workspace &ws, const QString &boxText)
{
    if (trimBlanks(boxText).isEmpty())
        return;
    // The check looks at the trimmed text, but the text appended is the box text as typed.
    ws.subtopics.append(boxText);
    // The RedundancyInListView pass is skipped while the list holds a single entry.
    if (ws.subtopics.count() < 2)
        return;
    RedundancyInListView(ws.subtopics);
}

void deleteSelectedSubtopic(Workspace &ws)
{
    if (hasSelection(ws))
        ws.subtopics.removeAt(ws.subtopics.selected());
}

SubtopicMenuState EnableSubTopicMenu(const Workspace &ws)
{
    SubtopicMenuState state;
    // All three entries are enabled together, only when there is a valid selection.
    if (ws.subtopics.count() >= 1 && hasSelection(ws)) {
        state.newSearch = true;
        state.furtherSearch = true;
        state.deleteSelected = true;
    }
    return state;
}

void newSearchWithSelectedSubtopic(Workspace &ws, const SubtopicHost &host)
{
    if (runInProgress(host) || !hasSelection(ws))
        return;
    // The save prompt appears only when there are sentences; a false answer stops the search
    // before anything changes.
    if (ws.sentences.count() >= 1 && host.promptSaveProject && !host.promptSaveProject())
        return;
    // The keyword is copied before newProject is called, so the search uses the subtopic selected
    // when the command began.
    const QString keyword = ws.subtopics.text(ws.subtopics.selected());
    if (host.newProject)
        host.newProject();
    ws.setKeyword(keyword);
    if (host.startResearch)
        host.startResearch();
    afterSearch(ws);
}

void furtherSearchWithSelectedSubtopic(Workspace &ws, const SubtopicHost &host)
{
    if (runInProgress(host) || !hasSelection(ws))
        return;
    // Unlike a new search, there is no save prompt and no new project: the search continues in the
    // current one.
    ws.setKeyword(ws.subtopics.text(ws.subtopics.selected()));
    if (host.startResearch)
        host.startResearch();
    afterSearch(ws);
}

} // namespace velmora
