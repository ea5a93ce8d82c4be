/*
 * Provides per-language lookup tables for the heading languages: five standard headings, an
 * English name, a Wikipedia edition code, and a reverse lookup from a name to its language. Each
 * switch returns from a case per enumerator, while English, and any value outside the enum, fall
 * through to the code after the switch. headingLanguageFromName only finds languages that
 * headingLanguages() lists and headingLanguageName() names, so a new language must be added to
 * every switch and to that list.
 */
#include "extract/standard_headings.h"

namespace velmora {

QStringList standardHeadings(HeadingLanguage language)
{
    // English is served by the final return, which also catches any value no case names, so an
    // out-of-range enum yields the English headings rather than an empty list.
    switch (language) {
    case HeadingLanguage::English:
        break;
    case HeadingLanguage::French:
        return {QStringLiteral("Introduction"), QStringLiteral("Conclusion"), QStringLiteral("Résultat"),
                QStringLiteral("Bref"), QStringLiteral("Description")};
    case HeadingLanguage::German:
        return {QStringLiteral("Einführung"), QStringLiteral("Beschluss"), QStringLiteral("Ergebnis"),
                QStringLiteral("Schriftsatz"), QStringLiteral("Beschreibung")};
    case HeadingLanguage::Italian:
        return {QStringLiteral("Introduzione"), QStringLiteral("Conclusione"), QStringLiteral("Risultato"),
                QStringLiteral("Riassunto"), QStringLiteral("Descrizione")};
    case HeadingLanguage::Portuguese:
        return {QStringLiteral("Introdução"), QStringLiteral("Conclusão"), QStringLiteral("Resultado"),
                QStringLiteral("Breve"), QStringLiteral("Descrição")};
    case HeadingLanguage::Spanish:
        return {QStringLiteral("Introducción"), QStringLiteral("Conclusión"), QStringLiteral("Resultado"),
                QStringLiteral("Escrito"), QStringLiteral("Descripción")};
    case HeadingLanguage::Dutch:
        return {QStringLiteral("Inleiding"), QStringLiteral("Conclusie"), QStringLiteral("Resultaat"),
                QStringLiteral("Memorandum"), QStringLiteral("Beschrijving")};
    case HeadingLanguage::Indonesian:
        return {QStringLiteral("Perkenalan"), QStringLiteral("Kesimpulan"), QStringLiteral("Hasil"),
                QStringLiteral("Ringkas"), QStringLiteral("Deskripsi")};
    case HeadingLanguage::Finnish:
        return {QStringLiteral("alustus"), QStringLiteral("aiheutua"), QStringLiteral("aiheutua"),
                QStringLiteral("kirjelmä"), QStringLiteral("kuvaus")};
    case HeadingLanguage::Norwegian:
        return {QStringLiteral("ingress"), QStringLiteral("konklusjon"), QStringLiteral("resultat"),
                QStringLiteral("kort"), QStringLiteral("beskrivelse")};
    }
    return {QStringLiteral("Introduction"), QStringLiteral("Conclusion"), QStringLiteral("Result"),
            QStringLiteral("Brief"), QStringLiteral("Description")};
}

const QStringList &standardFirstHeadings()
{
    // French starts with "Introduction", the same text as English, so it is listed once. The
    // function-local static is built on the first call and then shared by reference.
    static const QStringList headings = {
        QStringLiteral("Introduction"), QStringLiteral("Einführung"),   QStringLiteral("Introduzione"),
        QStringLiteral("Introdução"),   QStringLiteral("Introducción"), QStringLiteral("Inleiding"),
        QStringLiteral("Perkenalan"),   QStringLiteral("alustus"),      QStringLiteral("ingress"),
    };
    return headings;
}

bool isStandardFirstHeading(const QString &text)
{
    // The match is exact: "alustus" counts but "Alustus" does not, so a first heading written in
    // another letter case is treated as non-standard.
    return standardFirstHeadings().contains(text, Qt::CaseSensitive);
}

QList<HeadingLanguage> headingLanguages()
{
    // This order is the menu order and also the search order of headingLanguageFromName.
    return {HeadingLanguage::English,  HeadingLanguage::French,     HeadingLanguage::German,
            HeadingLanguage::Italian,  HeadingLanguage::Portuguese, HeadingLanguage::Spanish,
            HeadingLanguage::Dutch,    HeadingLanguage::Indonesian, HeadingLanguage::Finnish,
            HeadingLanguage::Norwegian};
}

QString headingLanguageName(HeadingLanguage language)
{
    switch (language) {
    case HeadingLanguage::English:
        return QStringLiteral("English");
    case HeadingLanguage::French:
        return QStringLiteral("French");
    case HeadingLanguage::German:
        return QStringLiteral("German");
    case HeadingLanguage::Italian:
        return QStringLiteral("Italian");
    case HeadingLanguage::Portuguese:
        return QStringLiteral("Portuguese");
    case HeadingLanguage::Spanish:
        return QStringLiteral("Spanish");
    case HeadingLanguage::Dutch:
        return QStringLiteral("Dutch");
    case HeadingLanguage::Indonesian:
        return QStringLiteral("Indonesian");
    case HeadingLanguage::Finnish:
        return QStringLiteral("Finnish");
    case HeadingLanguage::Norwegian:
        return QStringLiteral("Norwegian");
    }
    // Reached only for a value that no case names.
    return QString();
}

QString wikipediaEdition(HeadingLanguage language)
{
    switch (language) {
    case HeadingLanguage::English:
        break;
    case HeadingLanguage::French:
        return QStringLiteral("fr");
    case HeadingLanguage::German:
        return QStringLiteral("de");
    case HeadingLanguage::Italian:
        return QStringLiteral("it");
    case HeadingLanguage::Portuguese:
        return QStringLiteral("pt");
    case HeadingLanguage::Spanish:
        return QStringLiteral("es");
    case HeadingLanguage::Dutch:
        return QStringLiteral("nl");
    case HeadingLanguage::Indonesian:
        return QStringLiteral("id");
    case HeadingLanguage::Finnish:
        return QStringLiteral("fi");
    case HeadingLanguage::Norwegian:
        return QStringLiteral("no");
    }
    // English breaks out to here, as does any value no case names, so both get "en".
    return QStringLiteral("en");
}

std::optional<HeadingLanguage> headingLanguageFromName(const QString &name)
{
    // A linear scan over the listed languages, comparing names with letter case ignored, so
    // "FRENCH" or "french" both give French; a name not in the list, or one with extra spaces,
    // gives nullopt.
    for (HeadingLanguage language : headingLanguages()) {
        if (headingLanguageName(language).compare(name, Qt::CaseInsensitive) == 0)
            return language;
    }
    return std::nullopt;
}

} // namespace velmora
