/*
 * Builds service endpoint settings from the defaults in velmora_config.h, an optional INI file or
 * a gateway base address, and reads and writes single INI keys. load starts from the defaults and
 * overrides only the keys present in the [Services] group. forGateway keeps the defaults but
 * points the three endpoints at fixed paths under one base address. An empty INI path means the
 * default services.ini under the user's config folder.
 */
#include "shell/service_settings.h"

#include "velmora_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace velmora {

ServiceSettings ServiceSettings::defaults()
{
    ServiceSettings s;
    s.appIdEndpoint = QStringLiteral(VELMORA_DEFAULT_APPID_ENDPOINT);
    s.primaryEndpoint = QStringLiteral(VELMORA_DEFAULT_PRIMARY_ENDPOINT);
    s.fallbackEndpoint = QStringLiteral(VELMORA_DEFAULT_FALLBACK_ENDPOINT);
    s.appIdPassword = QStringLiteral(VELMORA_DEFAULT_APPID_PASSWORD);
    s.fallbackAppId = QStringLiteral(VELMORA_DEFAULT_FALLBACK_APPID);
    s.blockedDomain = QStringLiteral(VELMORA_DEFAULT_BLOCKED_DOMAIN);
    return s;
}

QString ServiceSettings::defaultIniPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("velmora/services.ini"));
}

ServiceSettings ServiceSettings::load(const QString &iniPath)
{
    ServiceSettings s = defaults();
    const QString path = servicesIniPath(iniPath);
    // A missing file, or one QSettings reports an error for, gives the defaults with no error
    // reported.
    if (!QFileInfo(path).isFile())
        return s;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return s;
    ini.beginGroup(QStringLiteral("Services"));
    // Only keys that are present override, so a key written empty sets an empty value, while a
    // missing key keeps the default.
    const auto read = [&ini](const char *key, QString &target) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(k))
            target = ini.value(k).toString();
    };
    read("AppIdEndpoint", s.appIdEndpoint);
    read("PrimaryEndpoint", s.primaryEndpoint);
    read("FallbackEndpoint", s.fallbackEndpoint);
    read("AppIdPassword", s.appIdPassword);
    read("FallbackAppId", s.fallbackAppId);
    read("BlockedDomain", s.blockedDomain);
    ini.endGroup();
    return s;
}

ServiceSettings ServiceSettings::forGateway(const QUrl &base)
{
    ServiceSettings s = defaults();
    QString root = base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (root.endsWith(u'/'))
        root.chop(1);
    s.appIdEndpoint = root + QStringLiteral("/GetAppID.asp");
    s.primaryEndpoint = root + QStringLiteral("/ysearch/web/v1/");
    s.fallbackEndpoint = root + QStringLiteral("/xml.aspx");
    return s;
}

QString servicesIniPath(const QString &iniPath)
{
    return iniPath.isEmpty() ? ServiceSettings::defaultIniPath() : iniPath;
}

QString servicesIniText(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    // QSettings reads an unquoted value containing commas as a string list, so joining with commas
    // gives back text such as a,b as it was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QString servicesIniText(const QString &iniPath, const QString &key)
{
    const QString path = servicesIniPath(iniPath);
    // A missing file gives an empty text, and the file is not created.
    if (!QFileInfo(path).isFile())
        return {};
    const QSettings ini(path, QSettings::IniFormat);
    return servicesIniText(ini, key);
}

bool writeServicesIni(const QString &iniPath, const QList<QPair<QString, QVariant>> &values, QString *error)
{
    const QString path = servicesIniPath(iniPath);
    QSettings ini(path, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        ini.setValue(key, value);
    // sync writes the file now, so that status shows whether writing it worked before this
    // function returns.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace velmora
