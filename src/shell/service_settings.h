#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSettings;
#include <QUrl>

namespace velmora {

// Addresses and fixed values of the three search services. The defaults are build settings
// (cmake/VelmoraSettings.cmake); a services.ini in the per-user config folder overrides any of
// them at run time:
//
//     [Services]
//     AppIdEndpoint=http://127.0.0.1:8765/GetAppID.asp
//     PrimaryEndpoint=http://127.0.0.1:8765/ysearch/web/v1/
//     FallbackEndpoint=http://127.0.0.1:8765/xml.aspx
//     AppIdPassword=...
//     FallbackAppId=...
//     BlockedDomain=...
//
// appIdPassword is a secret: it is sent only to the application-id endpoint and never logged,
// printed or written anywhere by the program.
struct ServiceSettings
{
    QString appIdEndpoint;    // full address of GetAppID.asp (without query)
    QString primaryEndpoint;  // base address ending in "/ysearch/web/v1/"; the query follows it
    QString fallbackEndpoint; // full address of xml.aspx (without query)
    QString appIdPassword;    // value of "password" for the application-id endpoint
    QString fallbackAppId;    // value of "Appid" for the fallback endpoint
    QString blockedDomain;    // result URLs containing this (case-sensitive) are never fetched

    // The build-time defaults.
    static ServiceSettings defaults();

    // <per-user config folder>/velmora/services.ini.
    static QString defaultIniPath();

    // The defaults, overridden by the keys present in the ini file (a missing or unreadable
    // file leaves the defaults). An empty path means defaultIniPath().
    static ServiceSettings load(const QString &iniPath = QString());

    // The defaults with the three endpoints pointed at one gateway with their standard paths
    // (<base>/GetAppID.asp, <base>/ysearch/web/v1/, <base>/xml.aspx). A path in base is kept
    // as a prefix.
    static ServiceSettings forGateway(const QUrl &base);
};

// services.ini also keeps switches of other parts ([Search], [Research], [Publish]). An empty
// iniPath stands for ServiceSettings::defaultIniPath().
QString servicesIniPath(const QString &iniPath);

// The text of key ("Group/Name") as written: QSettings reads a value with a comma as a list,
// which is joined again. Null when the file or the key is missing.
QString servicesIniText(const QSettings &ini, const QString &key);
QString servicesIniText(const QString &iniPath, const QString &key);

// Sets each key ("Group/Name") to its value, leaving the rest of the file as it is. False with
// "cannot write PATH" when the file cannot be written.
bool writeServicesIni(const QString &iniPath, const QList<QPair<QString, QVariant>> &values,
                      QString *error = nullptr);

} // namespace velmora
