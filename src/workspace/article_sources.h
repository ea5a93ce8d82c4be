#pragma once

#include "text/heading_languages.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace velmora {

class Workspace;

// The addresses of the sentences moved into the article. The workspace keeps them for as long
// as the program runs: deleting rows, clearing the workspace or opening a project forgets none.
class MovedSentenceSources
{
public:
    // Remembers the address of a sentence, keyed by the text the transfer wrote into the article
    // (articleFormOfSentence). The first address given for a text stays; an empty one is not kept.
    void remember(const QString &articleText, const QString &url);
    const QHash<QString, QString> &addresses() const { return m_addresses; }

private:
    QHash<QString, QString> m_addresses;
};

// A sentence-list row's text as the transfer writes it into the article: blanks trimmed, every
// line feed turned into a blank.
QString articleFormOfSentence(const QString &rowText);

// Known sentences this long or longer are not looked for in the article: the digest keeps no
// sentence near this length, and the bound keeps the search linear in the article's length.
inline constexpr qsizetype kLongestSourceSentence = 1000;

// The distinct addresses of the sentences in the article, in the order in which their
// sentences first appear.
//
// The writer may edit the article, so its sentences are found by their text. The known
// sentences are the moved ones (with their remembered addresses) and the sentence-list rows
// (each text with the address of the first row that has it; a remembered address wins). A
// known sentence is in the article where its text stands whole in the article's text: at the
// start of the text or after white space, and followed by white space or the end of the text.
// The article is read from start to end; where several known sentences start at one place the
// longest is taken and the reading goes on after it. A sentence the writer changed no longer
// matches and, like one with an empty or missing address, is left out.
QStringList articleSourceAddresses(const Workspace &ws);

// Whether an address is on a wikipedia.org host.
bool isWikipediaAddress(const QString &address);

// The line under the sources that the licence of Wikipedia's text asks for.
inline constexpr const char *kWikipediaLicenceLine =
    "Text from Wikipedia is available under the Creative Commons Attribution-ShareAlike 4.0 License: "
    "https://creativecommons.org/licenses/by-sa/4.0/";

// The section that follows the article text: an empty line, the heading in the language, an
// empty line, one address a line, and the licence line when any address is on a wikipedia.org
// host; lines end with CR LF between them. Empty when there are no addresses.
QString sourcesSection(const QStringList &addresses, HeadingLanguage language);

// The text that publishing hands on: the article, and when "Publish with Sources" is on and
// any of its sentences has a known address, the sources section after it (the article's
// trailing white space then gives way to the section's one empty line).
QString publishedArticle(const Workspace &ws);

// "Publish with Sources", kept in services.ini (empty path: the per-user one):
//
//     [Publish]
//     Sources=true        ; false publishes the article alone
//
// On unless the key says false (or 0); a missing file, group or key means on.
bool loadPublishWithSources(const QString &iniPath = {});
// Writes the key, leaving the rest of the file as it is. False with a reason when the file
// cannot be written.
bool savePublishWithSources(bool on, const QString &iniPath = {}, QString *error = nullptr);

} // namespace velmora
