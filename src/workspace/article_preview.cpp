#include "workspace/article_preview.h"

#include "shell/user_prompts.h"
#include "text/string_rules.h"
#include "workspace/sentence_commands.h"
#include "workspace/workspace.h"

#include <QRegularExpression>

namespace velmora {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString selectedSubtopicHeading(const Workspace &ws)
{
    const int selected = ws.subtopics.selected();
    if (selected < 0 || selected >= ws.subtopics.count())
        return QString();
    return trimBlanks(ws.subtopics.text(selected));
}

bool anyTicked(const Workspace &ws)
{
    for (int i = 0; i < ws.sentences.count(); ++i) {
        if (ws.sentences.isTicked(i))
            return true;
    }
    return false;
}

// Position (0-based) of the CR of the heading line: the first occurrence of `heading`, letter
// case ignored, that CR LF follows directly. -1 when there is none.
qsizetype findHeadingEnd(const QString &article, const QString &heading)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = article.indexOf(heading, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        const qsizetype end = at + heading.size();
        if (article.indexOf(kCrLf, at) == end)
            return end;
        from = at + 1;
    }
}

// The length of the count line at the start of `text`, or 0 when it has none. Only a line made
// by the count ("(Words", blanks, digits, " )") counts, so an article that begins with a short
// remark in parentheses keeps it.
qsizetype countLineLength(const QString &text)
{
    static const QRegularExpression countLine(QStringLiteral("^\\(Words +\\d+ \\)"));
    const QRegularExpressionMatch m = countLine.match(text);
    return m.hasMatch() ? m.capturedLength() : 0;
}

} // namespace

bool transferSelectedSentences(Workspace &ws, UserPrompts &prompts)
{
    const QString heading = selectedSubtopicHeading(ws);
    if (ws.sentences.count() == 0) {
        prompts.inform(QStringLiteral("There is not any Sentence."), QString(),
                       UserPrompts::Icon::Information);
        return false;
    }
    if (heading.isEmpty()) {
        prompts.inform(QStringLiteral("You have not selected any Sub Topic."), QString(),
                       UserPrompts::Icon::Question);
        return false;
    }
    if (!anyTicked(ws)) {
        prompts.inform(QStringLiteral("Select atleast one sentence..."), QString(),
                       UserPrompts::Icon::Information);
        return false;
    }
    ws.subtopics.setUsed(ws.subtopics.selected(), true);
    PreviewArticle(ws);
    WordCountPreviewArticle(ws);
    untickAllSentences(ws.sentences);
    return true;
}

void PreviewArticle(Workspace &ws)
{
    const QString heading = selectedSubtopicHeading(ws);
    if (heading.isEmpty())
        return;

    QString insert;
    QList<std::pair<QString, QString>> moved; // text as written, address
    for (int i = 0; i < ws.sentences.count(); ++i) {
        if (!ws.sentences.isTicked(i))
            continue;
        moved.append({articleFormOfSentence(ws.sentences.text(i)), ws.sentences.url(i)});
        insert += moved.last().first;
        insert += u' ';
    }
    // Once the article holds the sentences, their addresses are kept for its sources.
    const auto rememberSources = [&ws, &moved] {
        for (const auto &[text, url] : std::as_const(moved))
            ws.movedSentences.remember(text, url);
    };

    QString article = ws.article;
    const qsizetype headingEnd = findHeadingEnd(article, heading);
    if (headingEnd >= 0) {
        // The section's first paragraph starts after the heading's line break and the empty line.
        const qsizetype paragraph = headingEnd + 4;
        if (paragraph >= article.size() - 1)
            return;
        qsizetype paragraphEnd = article.indexOf(kCrLf, paragraph);
        if (paragraphEnd < 0)
            paragraphEnd = article.size();
        ws.setArticle(article.left(paragraphEnd) + u' ' + insert + article.mid(paragraphEnd));
        rememberSources();
        return;
    }
    if (article.size() > 5) {
        article += kCrLf + kCrLf;
        ws.setArticle(article);
    }
    ws.setArticle(article + heading + kCrLf + kCrLf + insert);
    rememberSources();
}

QString countedArticle(const QString &article)
{
    QString text = trimBlanks(article);
    if (const qsizetype countLine = countLineLength(text); countLine > 0) {
        text.remove(0, countLine);
        for (int i = 0; i < 2 && text.startsWith(kCrLf); ++i)
            text.remove(0, 2);
    }

    int words = 0;
    bool inWord = false;
    for (const QChar c : std::as_const(text)) {
        if (c == u' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }

    QString out =
        QStringLiteral("(Words  ") + QString::number(words) + QStringLiteral(" )") + kCrLf + kCrLf + text;
    const QString threeBreaks = kCrLf + kCrLf + kCrLf;
    const QString twoBreaks = kCrLf + kCrLf;
    while (out.contains(threeBreaks))
        out.replace(threeBreaks, twoBreaks);
    return out;
}

void WordCountPreviewArticle(Workspace &ws)
{
    ws.setArticle(countedArticle(ws.article));
}

bool EnablePreviewMenu(const Workspace &ws)
{
    return !trimBlanks(ws.article).isEmpty();
}

} // namespace velmora
