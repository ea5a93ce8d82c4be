/*
 * Reads and writes the user's search back end in the [Search] group of services.ini, and tells
 * whether [Services] names endpoints of its own. load and save find the file through
 * servicesIniPath and go through the services.ini helpers. braveKey is never read or written by
 * either.
 */
#include "gateway/search_choice.h"

#include "shell/service_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace velmora::gateway {

bool SearchChoice::isBackendName(const QString &name)
{
    return name == u"demo" || name == u"wikipedia" || name == u"searxng" || name == u"brave";
}

SearchChoice SearchChoice::load(const QString &iniPath)
{
    SearchChoice choice;
    // A missing file, or one QSettings cannot read, leaves every field at its default, so backend
    // stays "wikipedia".
    const QString path = servicesIniPath(iniPath);
    if (!QFileInfo(path).isFile())
        return choice;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return choice;
    ini.beginGroup(QStringLiteral("Search"));
    // The name is trimmed and lowercased before the check, so " Brave " selects brave; an unknown
    // name keeps the default.
    const QString backend = servicesIniText(ini, QStringLiteral("Backend")).trimmed().toLower();
    if (isBackendName(backend))
        choice.backend = backend;
    // The addresses are only trimmed here; nothing checks that they are valid URLs.
    choice.searxngUrl = servicesIniText(ini, QStringLiteral("SearxngUrl")).trimmed();
    choice.wikiApiUrl = servicesIniText(ini, QStringLiteral("WikiApiUrl")).trimmed();
    choice.braveApiUrl = servicesIniText(ini, QStringLiteral("BraveApiUrl")).trimmed();
    return choice;
}

bool SearchChoice::save(const QString &iniPath, QString *error) const
{
    return writeServicesIni(iniPath,
                            {{QStringLiteral("Search/Backend"), backend},
                             {QStringLiteral("Search/SearxngUrl"), searxngUrl},
                             {QStringLiteral("Search/WikiApiUrl"), wikiApiUrl},
                             {QStringLiteral("Search/BraveApiUrl"), braveApiUrl}},
                            error);
}

bool servicesIniNamesEndpoints(const QString &iniPath)
{
    const QString path = servicesIniPath(iniPath);
    if (!QFileInfo(path).isFile())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Services"));
    // Any one of the three keys is enough, as long as it is non-empty after trimming.
    for (const char *key : {"AppIdEndpoint", "PrimaryEndpoint", "FallbackEndpoint"}) {
        if (!servicesIniText(ini, QString::fromLatin1(key)).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace velmora::gateway
