#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Plain, literal versions of the cleaner's tag replacement and of the sentence division: every
// match's text replaced everywhere with a full pass per match, and every sentence-end test
// searching the whole text. Slow on purpose; the engine must give the same output.
namespace oracle {

// Returns a null string when the regular-expression engine reports an error.
QString replaceHTMLTags(const QString &text);
QString divideIntoSentences(const QString &text);
// The digest's entity removal: every match text of "&\w+;", then of "&+#\w+;", replaced by
// nothing everywhere, one QString::replace per match.
QString removeEntityText(const QString &text);

// Today's web rules, the literal way: regular expressions find the tags, and each element's end
// tag, each heading's end and each heading's text is looked for from its own start.
//  - citation marks: every sup class "reference" and span class "mw-editsection" removed;
//  - headings: the first 10 h1/h2 headings outside nav, header, footer and aside, neither empty
//    nor apparatus, without those of 50 characters or more.
QString removeCitationMarks(const QString &page);
QStringList pageHeadings(const QString &page);

// A random page of headings, containers, citation marks, edit links, references and blanks,
// nested and unclosed at random.
QString randomOutlinePage(quint32 seed, int pieces);

// A random page: tags, comments, scripts, entities, dots, capitals, digits, accented letters.
QString randomPage(quint32 seed, int pieces);
// Random sentence-like text: words from a small vocabulary, full stops, capitals.
QString randomProse(quint32 seed, int words);

// The corpus pages (decoded as a file is), or an empty list when the corpus is absent.
struct CorpusPage
{
    QString name; // "001"
    QString text;
};
QList<CorpusPage> corpusPages();
QString corpusDir();

} // namespace oracle
