#pragma once

// Shared by the keyring tests, which in_keyring_session.sh runs in a private D-Bus session with
// GNOME Keyring and a home folder of their own.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

namespace velmora::test {

// A result page of the search stand-ins whose sentences name it.
inline std::string teaPage(const std::string &name)
{
    return "<html><head><meta name=\"keywords\" content=\"green tea, " + name +
           " garden\"></head><body><p>Green tea from the " + name +
           " garden is picked by hand in the early morning hours. Workers at " + name +
           " dry the green tea leaves slowly so that the flavour stays fresh.</p></body></html>";
}

// True when in_keyring_session.sh set up the session; the tests skip otherwise.
inline bool inKeyringSession()
{
    return qEnvironmentVariableIsSet("VELMORA_KEYRING_SESSION");
}

inline constexpr const char *kNoKeyringSession =
    "no keyring session: dbus-run-session or gnome-keyring-daemon is missing (scripts/setup.sh installs them)";

// The files under folder (hidden ones, and those in hidden folders, included) that hold text.
inline QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (file.readAll().contains(text))
            found << path;
    }
    return found;
}

// Keys for the tests: made up, but shaped like the service's.
inline QString testKey(const char *which)
{
    return QStringLiteral("BSAvelmoraTestKey%1x9Q").arg(QLatin1String(which));
}

} // namespace velmora::test
