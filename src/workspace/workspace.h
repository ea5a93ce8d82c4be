#pragma once

#include "workspace/article_sources.h"
#include "workspace/options.h"
#include "workspace/sentence_list.h"
#include "workspace/subtopic_list.h"

#include <QObject>
#include <QString>

namespace velmora {

// Everything the writer works on, as plain state: the keyword box, the subtopic list, the
// sentence list with its source addresses, the full-sentence box, the source label, the article
// preview, the project file, the options and the addresses of the sentences moved into the
// article. The window binds widgets to it; the commands in workspace/, store/ and research/
// change it; the tests drive it without a window.
class Workspace : public QObject
{
    Q_OBJECT
public:
    explicit Workspace(QObject *parent = nullptr) : QObject(parent) {}

    SubtopicList subtopics;
    SentenceList sentences;

    QString keyword;              // text of the keyword box
    QString customSubtopic;       // text of the custom-subtopic box
    QString completeSentence;     // text of the full-sentence box
    QString sourceLabel;          // caption of the source label
    QString sourceLabelToolTip;   // tool tip of the source label: the address last shown
    bool sourceLabelHand = false; // the source label shows the hand pointer (it holds an address)
    QString article;              // plain text of the article preview, lines ended by CR LF

    QString projectPath; // current project file, empty when there is none
    bool projectSaved = false;
    QString declinedProjectPath; // a file the user chose not to replace; Save asks before writing it
    QString lastProjectFolder;   // folder of the project last opened or saved: the file dialogs start there

    bool sentenceListFresh = false;
    bool sentencesTicked = false;
    bool allSentencesTicked = false;
    bool errorReported = false;

    Options options;
    bool publishWithSources = true; // "Publish with Sources": a sources section under the article

    // The addresses of the sentences moved into the article, kept while the program runs.
    MovedSentenceSources movedSentences;

    // Setters for the plain-text fields: assign and emit the matching signal when the value
    // changes. Commands use these so a bound window follows every change.
    void setKeyword(const QString &text);
    void setCustomSubtopic(const QString &text);
    void setCompleteSentence(const QString &text);
    void setSourceLabel(const QString &caption);
    void setSourceLabelToolTip(const QString &toolTip);
    void setSourceLabelHand(bool hand);
    void setArticle(const QString &text);

signals:
    // Emitted by commands that change the plain-text fields above, so a window can refresh.
    void keywordChanged();
    void customSubtopicChanged();
    void completeSentenceChanged();
    void sourceLabelChanged(); // caption, tool tip or pointer of the source label
    void articleChanged();
};

} // namespace velmora
