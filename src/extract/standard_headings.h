#pragma once

#include "workspace/options.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The five standard headings of a language, in their fixed order. The Finnish set names
// "aiheutua" twice (second and third place).
QStringList standardHeadings(HeadingLanguage language);

// The nine distinct first headings of all languages: a subtopic list whose first item is one of
// them (exactly, case and accents included) already starts with standard headings.
const QStringList &standardFirstHeadings();
bool isStandardFirstHeading(const QString &text);

// All ten languages, in menu order (English first).
QList<HeadingLanguage> headingLanguages();

// The English name of a language ("English", "French", ...).
QString headingLanguageName(HeadingLanguage language);

// The code of the language's Wikipedia edition ("en", "fr", "de", ...).
QString wikipediaEdition(HeadingLanguage language);

// The language of a name, letter case ignored; nullopt for an unknown name.
std::optional<HeadingLanguage> headingLanguageFromName(const QString &name);

} // namespace velmora
