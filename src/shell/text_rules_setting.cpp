#include "shell/text_rules_setting.h"

#include "shell/service_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace velmora {

namespace {

const QString kKey = QStringLiteral("Research/OriginalRules");

QString pathOrDefault(const QString &iniPath)
{
    return iniPath.isEmpty() ? ServiceSettings::defaultIniPath() : iniPath;
}

} // namespace

TextRules loadTextRules(const QString &iniPath)
{
    const QString path = pathOrDefault(iniPath);
    if (!QFileInfo(path).isFile())
        return TextRules::TodaysWeb;
    const QSettings ini(path, QSettings::IniFormat);
    const QString value = ini.value(kKey).toString().trimmed().toLower();
    const bool original = value == u"true" || value == u"1" || value == u"yes" || value == u"on";
    return original ? TextRules::Original : TextRules::TodaysWeb;
}

bool saveTextRules(TextRules rules, const QString &iniPath, QString *error)
{
    const QString path = pathOrDefault(iniPath);
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(kKey, rules == TextRules::Original);
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace velmora
