/*
 * Reads and writes the [Research] OriginalRules switch of services.ini through the shared ini
 * helpers, turning its text into a TextRules value and a TextRules value into a boolean.
 */
#include "shell/text_rules_setting.h"

#include "shell/service_settings.h"

namespace velmora {

namespace {
const QString kKey = QStringLiteral("Research/OriginalRules");
} // namespace

TextRules loadTextRules(const QString &iniPath)
{
    const QString value = servicesIniText(iniPath, kKey).trimmed().toLower();
    // Any other text, including the null text of a missing key, selects today's web rules.
    const bool original = value == u"true" || value == u"1" || value == u"yes" || value == u"on";
    return original ? TextRules::Original : TextRules::TodaysWeb;
}

bool saveTextRules(TextRules rules, const QString &iniPath, QString *error)
{
    return writeServicesIni(iniPath, {{kKey, rules == TextRules::Original}}, error);
}

} // namespace velmora
