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
    const QString path = iniPath.isEmpty() ? defaultIniPath() : iniPath;
    if (!QFileInfo(path).isFile())
        return s;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return s;
    ini.beginGroup(QStringLiteral("Services"));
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

} // namespace velmora
