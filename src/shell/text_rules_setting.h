#pragma once

#include "text/text_rules.h"

#include <QString>

namespace velmora {

// The text rules chosen in services.ini, group [Research]:
//
//     [Research]
//     OriginalRules=true      ; the original text rules; false or unset: today's web rules
//
// Settings.xml does not hold this choice.

// The choice in iniPath (empty: ServiceSettings::defaultIniPath()). A missing file, group or key
// gives today's web rules; "true", "1", "yes" and "on" (letter case ignored) the original rules.
TextRules loadTextRules(const QString &iniPath = {});

// Writes OriginalRules to [Research], leaving the rest of the file as it is. False with a reason
// when the file cannot be written.
bool saveTextRules(TextRules rules, const QString &iniPath = {}, QString *error = nullptr);

} // namespace velmora
