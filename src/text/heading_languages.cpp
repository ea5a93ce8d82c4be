/*
 * Holds one static row per heading language: its English name, Wikipedia edition code, five
 * standard headings and sources heading. Each accessor finds a row with a linear search over the
 * table. headingLanguageFromName maps a settings or menu word back to its enum value.
 * standardFirstHeadings builds its deduplicated list once.
 */
#include "text/heading_languages.h"

namespace velmora {

const QList<HeadingLanguageInfo> &headingLanguageTable()
{
    // Built on the first call; its row order fixes the order headingLanguages() returns.
    static const QList<HeadingLanguageInfo> table = {
        {HeadingLanguage::English,
         "English",
         "en",
         {u"Introduction", u"Conclusion", u"Result", u"Brief", u"Description"},
         u"Sources"},
        {HeadingLanguage::French,
         "French",
         "fr",
         {u"Introduction", u"Conclusion", u"Résultat", u"Bref", u"Description"},
         u"Sources"},
        {HeadingLanguage::German,
         "German",
         "de",
         {u"Einführung", u"Beschluss", u"Ergebnis", u"Schriftsatz", u"Beschreibung"},
         u"Quellen"},
        {HeadingLanguage::Italian,
         "Italian",
         "it",
         {u"Introduzione", u"Conclusione", u"Risultato", u"Riassunto", u"Descrizione"},
         u"Fonti"},
        {HeadingLanguage::Portuguese,
         "Portuguese",
         "pt",
         {u"Introdução", u"Conclusão", u"Resultado", u"Breve", u"Descrição"},
         u"Fontes"},
        {HeadingLanguage::Spanish,
         "Spanish",
         "es",
         {u"Introducción", u"Conclusión", u"Resultado", u"Escrito", u"Descripción"},
         u"Fuentes"},
        {HeadingLanguage::Dutch,
         "Dutch",
         "nl",
         {u"Inleiding", u"Conclusie", u"Resultaat", u"Memorandum", u"Beschrijving"},
         u"Bronnen"},
        {HeadingLanguage::Indonesian,
         "Indonesian",
         "id",
         {u"Perkenalan", u"Kesimpulan", u"Hasil", u"Ringkas", u"Deskripsi"},
         u"Sumber"},
        {HeadingLanguage::Finnish,
         "Finnish",
         "fi",
         {u"alustus", u"aiheutua", u"aiheutua", u"kirjelmä", u"kuvaus"},
         u"Lähteet"},
        {HeadingLanguage::Norwegian,
         "Norwegian",
         "no",
         {u"ingress", u"konklusjon", u"resultat", u"kort", u"beskrivelse"},
         u"Kilder"},
    };
    return table;
}

// Linear search over ten rows; a value not in the table falls back to the first row, English.
const HeadingLanguageInfo &headingLanguageInfo(HeadingLanguage language)
{
    const QList<HeadingLanguageInfo> &table = headingLanguageTable();
    for (const HeadingLanguageInfo &row : table) {
        if (row.language == language)
            return row;
    }
    // The table is never empty, so first() always has a row to return.
    return table.first();
}

QList<HeadingLanguage> headingLanguages()
{
    QList<HeadingLanguage> out;
    for (const HeadingLanguageInfo &row : headingLanguageTable())
        out.append(row.language);
    return out;
}

// Copies the five literals as written; Finnish's repeated "aiheutua" appears twice in the list.
QStringList standardHeadings(HeadingLanguage language)
{
    QStringList out;
    for (const char16_t *heading : headingLanguageInfo(language).headings)
        out.append(QString::fromUtf16(heading));
    return out;
}

const QStringList &standardFirstHeadings()
{
    // Built once. French's "Introduction" equals English's and is skipped, which leaves nine
    // entries.
    static const QStringList headings = [] {
        QStringList out;
        for (const HeadingLanguageInfo &row : headingLanguageTable()) {
            const QString first = QString::fromUtf16(row.headings[0]);
            // contains() compares case-sensitively here, so headings differing only in case would
            // both be kept.
            if (!out.contains(first))
                out.append(first);
        }
        return out;
    }();
    return headings;
}

// Exact match: "introduction" does not count as English's "Introduction".
bool isStandardFirstHeading(const QString &text)
{
    return standardFirstHeadings().contains(text, Qt::CaseSensitive);
}

QString sourcesHeading(HeadingLanguage language)
{
    return QString::fromUtf16(headingLanguageInfo(language).sources);
}

QString headingLanguageName(HeadingLanguage language)
{
    return QString::fromLatin1(headingLanguageInfo(language).name);
}

QString wikipediaEdition(HeadingLanguage language)
{
    return QString::fromLatin1(headingLanguageInfo(language).wikipediaEdition);
}

// Compares without regard to case, so both "german" and "GERMAN" give German.
std::optional<HeadingLanguage> headingLanguageFromName(const QString &name)
{
    for (const HeadingLanguageInfo &row : headingLanguageTable()) {
        if (QLatin1String(row.name).compare(name, Qt::CaseInsensitive) == 0)
            return row.language;
    }
    return std::nullopt;
}

} // namespace velmora
