/*
 * Setters for the workspace's text fields and source-label state. Each one assigns only when the
 * value differs and then emits the matching signal. A bound window therefore refreshes once per
 * real change, and setting the same value twice is silent.
 */
#include "workspace/workspace.h"

namespace velmora {

void Workspace::setKeyword(const QString &text)
{
    if (keyword == text)
        return;
    keyword = text;
    emit keywordChanged();
}

void Workspace::setCustomSubtopic(const QString &text)
{
    if (customSubtopic == text)
        return;
    customSubtopic = text;
    emit customSubtopicChanged();
}

void Workspace::setCompleteSentence(const QString &text)
{
    if (completeSentence == text)
        return;
    completeSentence = text;
    emit completeSentenceChanged();
}

void Workspace::setSourceLabel(const QString &caption)
{
    if (sourceLabel == caption)
        return;
    sourceLabel = caption;
    emit sourceLabelChanged();
}

// Caption, tool tip and hand pointer share sourceLabelChanged, so a listener must reread all
// three.
void Workspace::setSourceLabelToolTip(const QString &toolTip)
{
    if (sourceLabelToolTip == toolTip)
        return;
    sourceLabelToolTip = toolTip;
    emit sourceLabelChanged();
}

void Workspace::setSourceLabelHand(bool hand)
{
    if (sourceLabelHand == hand)
        return;
    sourceLabelHand = hand;
    emit sourceLabelChanged();
}

void Workspace::setArticle(const QString &text)
{
    if (article == text)
        return;
    article = text;
    emit articleChanged();
}

} // namespace velmora
