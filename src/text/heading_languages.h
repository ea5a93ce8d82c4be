#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The languages of the standard headings.
enum class HeadingLanguage {
    English,
    French,
    German,
    Italian,
    Portuguese,
    Spanish,
    Dutch,
    Indonesian,
    Finnish,
    Norwegian,
};

// One row of the table of heading languages.
struct HeadingLanguageInfo
{
    HeadingLanguage language;
    const char *name;             // English name, as menus and settings write it ("German")
    const char *wikipediaEdition; // code of the language's Wikipedia edition ("de")
    const char16_t *headings[5];  // the five standard headings, in their fixed order
    const char16_t *sources;      // heading of the list of sources under a published article
};

// All ten languages, one row each, in the order of the enum (English first).
const QList<HeadingLanguageInfo> &headingLanguageTable();

// The row of a language.
const HeadingLanguageInfo &headingLanguageInfo(HeadingLanguage language);

// All ten languages, in the order of the table.
QList<HeadingLanguage> headingLanguages();

// The five standard headings of a language, in their fixed order. The Finnish set names
// "aiheutua" twice (second and third place).
QStringList standardHeadings(HeadingLanguage language);

// The distinct first headings of all languages (nine: French shares English's): a subtopic list
// whose first item is one of them (exactly, case and accents included) already starts with
// standard headings.
const QStringList &standardFirstHeadings();
bool isStandardFirstHeading(const QString &text);

// The heading of the list of sources under a published article ("Sources", "Quellen", ...).
QString sourcesHeading(HeadingLanguage language);

// The English name of a language ("English", "French", ...).
QString headingLanguageName(HeadingLanguage language);

// The code of the language's Wikipedia edition ("en", "fr", "de", ...).
QString wikipediaEdition(HeadingLanguage language);

// The language of a name, letter case ignored; nullopt for an unknown name.
std::optional<HeadingLanguage> headingLanguageFromName(const QString &name);

} // namespace velmora
