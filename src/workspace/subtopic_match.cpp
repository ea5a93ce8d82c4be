#include "workspace/subtopic_match.h"

#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

namespace velmora {

QRegularExpression subtopicPattern(const QString &subtopic)
{
    QString pattern = subtopic;
    pattern.replace(u'+', QStringLiteral("\\+"));
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

QString GetSentencesForSubTopic(Workspace &ws, const QString &SelectedKeyword)
{
    const QRegularExpression pattern = subtopicPattern(SelectedKeyword);
    ws.sentencesTicked = false;
    if (!pattern.isValid())
        return QString();

    SentenceList &list = ws.sentences;
    QString result;
    for (int i = 0; i < list.count(); ++i) {
        const QString text = list.text(i);
        if (!pattern.match(text).hasMatch())
            continue;
        result += u' ';
        result += text;
        list.setTicked(i, true);
        ws.sentencesTicked = true;
    }
    recolourSentences(list);
    return result;
}

} // namespace velmora
