/*
 * Builds the addresses behind the program's web links and opens them. The installer's file name
 * comes from install.log, GetInstallSource cuts a source code out of it, and GetWebPageURL puts
 * that code and a page key into a query on the redirect page. webLinkTargetFor then uses a given
 * redirect host or falls back to the local manual, and openLink hands the result to a browser
 * callback and reports failures through UserPrompts.
 */
#include "shell/web_links.h"

#include "shell/app_paths.h"
#include "shell/user_prompts.h"
#include "velmora_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace velmora {

QString installLogFolder()
{
    return applicationDataFolder();
}

QString redirectPageAddress()
{
    QString host = QStringLiteral(VELMORA_DEFAULT_REDIRECT_HOST);
    // Trailing slashes are dropped so that the page path is joined with exactly one slash.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/appdirect.asp");
}

QString ReadInstallLog(const QString &name, const QString &folder)
{
    if (name != QLatin1String("filename"))
        return QString();
    QFile file(QDir(folder).filePath(QStringLiteral("install.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();

    // Bytes are decoded as Windows-1252 when that decoder is available, else as Latin-1. Each line
    // is lower-cased before matching, so the result is lower-case.
    QStringDecoder decoder("windows-1252");
    QString result;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line =
            (decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes)).toLower();
        // Only lines holding "source:", ".exe" and a backslash are used; a later matching line
        // overwrites the result of an earlier one.
        if (!line.contains(QLatin1String("source:")) || !line.contains(QLatin1String(".exe")) ||
            !line.contains(QLatin1Char('\\')))
            continue;
        // Positions from 0; the name runs from after the last backslash through ".exe" and the
        // one character after it. An ".exe" before the last backslash names nothing.
        const qsizetype slash = line.lastIndexOf(QLatin1Char('\\'));
        const qsizetype exe = line.lastIndexOf(QLatin1String(".exe"));
        // Example: in "c:\a_b.exe x" slash is 2 and exe is 6, so length is 8 and mid(3, 8) gives
        // "a_b.exe " with the following space.
        const qsizetype length = exe - slash + 4;
        if (length <= 0)
            continue;
        const QString fileName = line.mid(slash + 1, length);
        if (fileName.size() > 1)
            result = fileName;
    }
    return result;
}

QString GetInstallSource(const QString &folder)
{
    const QString fileName = ReadInstallLog(QStringLiteral("filename"), folder).toLower();
    const qsizetype exe = fileName.lastIndexOf(QLatin1String(".exe"));
    const qsizetype underscore = fileName.lastIndexOf(QLatin1Char('_'));
    // Example: "setup_abc.exe " gives underscore 5 and exe 9, so the code is mid(6, 3), that is
    // "abc".
    if (exe < 0 || underscore < 0 || underscore > exe)
        return QStringLiteral("default");
    return fileName.mid(underscore + 1, exe - underscore - 1);
}

QString GetWebPageURL(const QString &name, const QString &folder)
{
    const QString source = GetInstallSource(folder);
    static const char *const keys[] = {"contactus", "faq", "support", "feedback", "help"};
    const QString lower = name.toLower();
    QString key = QStringLiteral("homepage");
    for (const char *k : keys) {
        // Matching is exact against the lower-cased name; no match keeps "homepage".
        if (lower == QLatin1String(k))
            key = lower;
    }
    // The source comes from a file on disk: encoded, so that it cannot add parameters or end
    // the query.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(source));
    return redirectPageAddress() + QStringLiteral("?utm_source=") + encoded +
           QStringLiteral("&utm_medium=PPD&utm_campaign=") + encoded + QStringLiteral("&gotopg=") + key;
}

QUrl webLinkTargetFor(const QString &name, const QString &redirectHost, const QString &manualFolder,
                      const QString &logFolder)
{
    QString host = redirectHost.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty()) {
        const QString page = QDir(manualFolder).filePath(QStringLiteral("index.html"));
        // Without a redirect host, the manual's index.html is linked only if it is a file;
        // otherwise the empty URL makes openLink show the missing-manual message.
        return QFileInfo(page).isFile() ? QUrl::fromLocalFile(QDir::cleanPath(page)) : QUrl();
    }
    // GetWebPageURL puts the build's redirect page in front of the query; this host's goes there.
    const QString query = GetWebPageURL(name, logFolder).mid(redirectPageAddress().size());
    return QUrl(host + QStringLiteral("/appdirect.asp") + query, QUrl::StrictMode);
}

bool openLink(const QUrl &target, const std::function<bool(const QUrl &)> &open, UserPrompts &prompts)
{
    if (target.isEmpty()) {
        prompts.inform(QString::fromLatin1(kNoManualText), QString(), UserPrompts::Icon::Warning);
        return false;
    }
    // A null callback is handled like a browser that could not be started.
    if (open && open(target))
        return true;
    const QString address =
        target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    prompts.inform(QString::fromLatin1(kNoBrowserText) + QLatin1Char('\n') + address, QString(),
                   UserPrompts::Icon::Warning);
    return false;
}

QUrl webLinkTarget(const QString &name)
{
    // Uses the build's redirect host, the installed help folder, and the application data folder
    // for install.log.
    return webLinkTargetFor(name, QStringLiteral(VELMORA_DEFAULT_REDIRECT_HOST),
                            installedDataFolder(QStringLiteral("help")), installLogFolder());
}

} // namespace velmora
