#include "gateway/search_choice.h"

#include "shell/service_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace velmora::gateway {

namespace {

QString pathOrDefault(const QString &iniPath)
{
    return iniPath.isEmpty() ? ServiceSettings::defaultIniPath() : iniPath;
}

// QSettings reads a value with a comma as a list; an address may hold commas.
QString textValue(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

bool SearchChoice::isBackendName(const QString &name)
{
    return name == u"demo" || name == u"wikipedia" || name == u"searxng" || name == u"brave";
}

SearchChoice SearchChoice::load(const QString &iniPath)
{
    SearchChoice choice;
    const QString path = pathOrDefault(iniPath);
    if (!QFileInfo(path).isFile())
        return choice;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return choice;
    ini.beginGroup(QStringLiteral("Search"));
    const QString backend = textValue(ini, QStringLiteral("Backend")).trimmed().toLower();
    if (isBackendName(backend))
        choice.backend = backend;
    choice.searxngUrl = textValue(ini, QStringLiteral("SearxngUrl")).trimmed();
    choice.wikiApiUrl = textValue(ini, QStringLiteral("WikiApiUrl")).trimmed();
    choice.braveApiUrl = textValue(ini, QStringLiteral("BraveApiUrl")).trimmed();
    return choice;
}

bool SearchChoice::save(const QString &iniPath, QString *error) const
{
    const QString path = pathOrDefault(iniPath);
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Search"));
    ini.setValue(QStringLiteral("Backend"), backend);
    ini.setValue(QStringLiteral("SearxngUrl"), searxngUrl);
    ini.setValue(QStringLiteral("WikiApiUrl"), wikiApiUrl);
    ini.setValue(QStringLiteral("BraveApiUrl"), braveApiUrl);
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool servicesIniNamesEndpoints(const QString &iniPath)
{
    const QString path = pathOrDefault(iniPath);
    if (!QFileInfo(path).isFile())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Services"));
    for (const char *key : {"AppIdEndpoint", "PrimaryEndpoint", "FallbackEndpoint"}) {
        if (!textValue(ini, QString::fromLatin1(key)).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace velmora::gateway
