/*
 * A table maps each language to a '|'-separated run of headings that belong to page furniture
 * rather than content. apparatusHeadings splits one language's run into a list. isApparatusHeading
 * folds every entry of all languages into one set on its first call, then compares the case-folded
 * input against it.
 */
#include "text/apparatus_headings.h"

#include "text/string_rules.h"

#include <QList>
#include <QSet>

namespace velmora {

namespace {

struct ApparatusRow
{
    HeadingLanguage language;
    // One UTF-16 literal per language; entries are split at '|' on each use, so an entry must
    // never contain that character.
    const char16_t *entries; // separated by "|"
};

// One table for every language.
const ApparatusRow kApparatusTable[] = {
    {HeadingLanguage::English,
     u"Contents|References|Notes|See also|External links|Further reading|Bibliography|"
     u"Sources|Footnotes|Citations|Notes and references|Navigation menu|Comments|"
     u"Leave a reply|Related posts|Share this|Your answer|About this article|"
     u"About this site|Latest videos|Popular in the community|What to read next|"
     u"Most popular|Trending|More from this author|Published by|Top rated comments|"
     u"Home|Links|Search|Log in|Categories|Archives|Meta|Recent posts|Recent comments"},
    {HeadingLanguage::French,
     u"Sommaire|Notes et références|Références|Voir aussi|Liens externes|Bibliographie|"
     u"Articles connexes|Menu de navigation|À lire aussi|Aller plus loin|"
     u"Pour citer cet article"},
    {HeadingLanguage::German, u"Inhaltsverzeichnis|Einzelnachweise|Anmerkungen|Siehe auch|Weblinks|Literatur|"
                              u"Quellen|Navigationsmenü|Suche|Hauptmenü|Servicemenü|Kategorien|Anmelden"},
    {HeadingLanguage::Italian, u"Indice|Note|Bibliografia|Voci correlate|Collegamenti esterni|Altri progetti|"
                               u"Menu di navigazione"},
    {HeadingLanguage::Portuguese, u"Índice|Referências|Notas|Ver também|Ligações externas|Menu de navegação|"
                                  u"Veja também|Recomendamos para você"},
    {HeadingLanguage::Spanish, u"Referencias|Véase también|Enlaces externos|Bibliografía|Menú de navegación"},
    {HeadingLanguage::Dutch,
     u"Inhoud|Referenties|Bronnen|Noten|Zie ook|Externe links|Literatuur|Navigatiemenu"},
    {HeadingLanguage::Indonesian,
     u"Daftar isi|Referensi|Catatan|Lihat pula|Lihat juga|Pranala luar|Bacaan lanjutan|"
     u"Menu navigasi|Kategori"},
    {HeadingLanguage::Finnish, u"Sisällys|Lähteet|Viitteet|Katso myös|Aiheesta muualla|Kirjallisuutta|"
                               u"Navigointivalikko|Pääuutiset"},
    {HeadingLanguage::Norwegian,
     u"Innhold|Referanser|Kilder|Se også|Eksterne lenker|Litteratur|Navigasjonsmeny|"
     u"Siste saker"},
};

// Splits at every '|'; two '|' in a row would give an empty entry.
QStringList entriesOf(const ApparatusRow &row)
{
    return QString::fromUtf16(row.entries).split(u'|');
}

} // namespace

QStringList apparatusHeadings(HeadingLanguage language)
{
    QStringList out;
    // Appends the entries of each row that matches, in table order; each language has one row
    // here.
    for (const ApparatusRow &row : kApparatusTable) {
        if (row.language == language)
            out += entriesOf(row);
    }
    return out;
}

bool isApparatusHeading(const QString &text)
{
    // Built on the first call and kept. An entry shared by several languages, such as "Sources",
    // is stored once.
    static const QSet<QString> folded = [] {
        QSet<QString> set;
        for (const ApparatusRow &row : kApparatusTable) {
            for (const QString &entry : entriesOf(row))
                set.insert(foldedCopy(entry));
        }
        return set;
    }();
    // No trimming is done, so "SEE ALSO" matches English "See also" but " Contents" matches
    // nothing.
    return folded.contains(foldedCopy(text));
}

} // namespace velmora
