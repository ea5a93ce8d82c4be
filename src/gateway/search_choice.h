#pragma once

#include <QString>

namespace velmora::gateway {

// The search back end the user chose, kept in group [Search] of services.ini:
//
//     [Search]
//     Backend=wikipedia          ; demo, wikipedia, searxng or brave (wikipedia when unset or unknown)
//     SearxngUrl=https://searx.example.org/
//     WikiApiUrl=                ; empty: Wikipedia in the edition of the heading language
//     BraveApiUrl=               ; empty: the Brave Search API's own address (set for a proxy)
//
// The Brave Search API key is never part of the file: the caller takes it from the key store
// (keyring or key file) or the environment and puts it into braveKey.
struct SearchChoice
{
    QString backend = QStringLiteral("wikipedia"); // "demo" | "wikipedia" | "searxng" | "brave"
    QString searxngUrl;
    QString wikiApiUrl;
    QString braveApiUrl;
    QString braveKey; // never loaded from nor saved to services.ini

    // The choice in iniPath (empty: ServiceSettings::defaultIniPath()); a missing file or group
    // gives the defaults.
    static SearchChoice load(const QString &iniPath = {});
    // Writes the [Search] group, leaving every other group of the file as it is. False with a
    // reason when the file cannot be written.
    bool save(const QString &iniPath = {}, QString *error = nullptr) const;

    // True for the back-end names.
    static bool isBackendName(const QString &name);

    bool operator==(const SearchChoice &) const = default;
};

// True when [Services] of iniPath (empty: the default services.ini) names at least one of the
// three search endpoints: then those are used and the built-in gateway is not.
bool servicesIniNamesEndpoints(const QString &iniPath = {});

} // namespace velmora::gateway
