/*
 * Commands behind the sentence list and its source label, all working on the Workspace's
 * SentenceList and the flags kept beside it (sentencesTicked, allSentencesTicked,
 * sentenceListFresh). A press toggles a tick and then runs the shared row-click step, which sets
 * the source label, the full-sentence box and sentencesTicked from the current row. The menu state
 * is read from those flags. Deletion collects the ticked rows and removes them in one pass, and
 * the caller re-colours afterwards. Every change to ticks or rows ends with a re-colour, so the
 * stripes and tick highlight match the new positions.
 */
#include "workspace/sentence_commands.h"

#include "shell/user_prompts.h"
#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

#include <QList>
#include <QUrl>

namespace velmora {

namespace {

bool anyTicked(const SentenceList &list)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.isTicked(i))
            return true;
    }
    return false;
}

// True only for an existing row, so -1 (no current row) and positions past a removal are rejected.
bool validRow(const SentenceList &list, int row)
{
    return row >= 0 && row < list.count();
}

void setAllTicks(SentenceList &list, bool ticked)
{
    for (int i = 0; i < list.count(); ++i)
        list.setTicked(i, ticked);
    // Re-colours once after the loop, not once per row.
    recolourSentences(list);
}

} // namespace

void untickAllSentences(SentenceList &list)
{
    setAllTicks(list, false);
}

// A current row of -1, or one past the end, makes this do nothing.
void ToggleCurrentSentence(Workspace &ws)
{
    SentenceList &list = ws.sentences;
    const int row = list.currentRow();
    if (!validRow(list, row))
        return;
    if (list.isTicked(row)) {
        list.setTicked(row, false);
        ws.setSourceLabel(QString());
        ws.setSourceLabelHand(false);
    } else {
        list.setTicked(row, true);
        ws.setSourceLabel(list.url(row));
        ws.setSourceLabelHand(true);
    }
    recolourSentences(list);
}

void sentenceRowClicked(Workspace &ws)
{
    SentenceList &list = ws.sentences;
    const int row = list.currentRow();
    const bool current = validRow(list, row);

    // Reset first and raised again below only when some row is ticked, so the flag never keeps the
    // value of a previous click.
    ws.sentencesTicked = false;

    // A row without an entry in SentenceUrls (a project file with fewer addresses than
    // sentences) shows the bare scheme, and the tool tip keeps the address shown before. An
    // entry that exists but is empty shows as it is: empty caption and tool tip.
    if (current && list.hasUrl(row)) {
        const QString url = list.url(row);
        ws.setSourceLabel(url);
        ws.setSourceLabelToolTip(url);
    } else {
        // Only the caption changes here; the tool tip keeps the address shown before.
        ws.setSourceLabel(QStringLiteral("http://"));
    }
    ws.setSourceLabelHand(true);

    // Without a current row the stripes are left alone, but ticked rows are still highlighted by
    // the call at the end.
    if (current)
        recolourSentences(list);

    ws.setCompleteSentence(QString());
    if (anyTicked(list)) {
        ws.sentencesTicked = true;
        // With rows ticked but the current row unticked, the box stays empty.
        if (current && list.isTicked(row))
            ws.setCompleteSentence(list.text(row));
    }
    MarkTickedSentences(list);
}

void makeSentenceCurrent(Workspace &ws, int row)
{
    ws.sentences.setCurrentRow(row);
    sentenceRowClicked(ws);
}

void pressSentenceRow(Workspace &ws, int row)
{
    if (!validRow(ws.sentences, row))
        return;
    ws.sentences.setCurrentRow(row);
    // The tick toggles before the row-click step runs, so that step already sees the new tick in
    // the source label, the full-sentence box and sentencesTicked.
    ToggleCurrentSentence(ws);
    ws.sentenceListFresh = false;
    sentenceRowClicked(ws);
}

SentenceMenuState EnableSentenceMenu(const Workspace &ws)
{
    SentenceMenuState state;
    // Without a current row every entry stays disabled, even if rows are ticked.
    if (!validRow(ws.sentences, ws.sentences.currentRow()))
        return state;
    state.unselectAll = ws.sentencesTicked;
    state.deleteSelected = ws.sentencesTicked;
    state.copyToViewText = ws.sentencesTicked;
    state.selectAll = !ws.allSentencesTicked;
    return state;
}

QString sentenceListToolTip(const SentenceList &list)
{
    return list.count() == 0 ? QStringLiteral("(Empty)") : QStringLiteral("Click to Select / UnSelect");
}

void selectAllSentences(Workspace &ws)
{
    setAllTicks(ws.sentences, true);
    ws.allSentencesTicked = true;
}

void unselectAllSentences(Workspace &ws)
{
    setAllTicks(ws.sentences, false);
    ws.allSentencesTicked = false;
}

int DeleteTickedSentences(Workspace &ws, UserPrompts &prompts)
{
    SentenceList &list = ws.sentences;
    // Collected in ascending order, which is the order removeRowsAt expects once it has sorted the
    // positions.
    QList<int> ticked;
    for (int i = 0; i < list.count(); ++i) {
        if (list.isTicked(i))
            ticked.append(i);
    }
    if (ticked.isEmpty()) {
        // With rows present but none current, the message still says there are no sentences.
        if (!validRow(list, list.currentRow()))
            prompts.inform(QStringLiteral("There is not any Sentence!"), QString(),
                           UserPrompts::Icon::Information);
        else
            prompts.inform(QStringLiteral("You have not select any Sentence!"), QString(),
                           UserPrompts::Icon::Question);
        return 0;
    }
    // One pass: each row leaves together with its own address.
    list.removeRowsAt(ticked);
    return ticked.size();
}

void deleteSelectedSentences(Workspace &ws, UserPrompts &prompts)
{
    const UserPrompts::Answer answer =
        prompts.ask(QStringLiteral("Are you sure to delete all Selected Sentences?"),
                    QStringLiteral("Delete Selected Sentences"), UserPrompts::Icon::Question,
                    UserPrompts::Buttons::YesNo);
    if (answer == UserPrompts::Answer::Yes) {
        DeleteTickedSentences(ws, prompts);
        ws.setCompleteSentence(QString());
    }
    // Runs on No as well, so the colours are renewed whatever the answer.
    recolourSentences(ws.sentences);
}

bool isOpenableAddress(const QString &caption)
{
    if (caption.isEmpty())
        return false;
    const QUrl url(caption, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool openSourceLabel(const Workspace &ws, const std::function<void(const QString &)> &openUrl)
{
    // A missing callback counts as not opening, so the return value stays false.
    if (!isOpenableAddress(ws.sourceLabel) || !openUrl)
        return false;
    openUrl(ws.sourceLabel);
    return true;
}

} // namespace velmora
