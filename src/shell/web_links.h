#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace velmora {

class UserPrompts;

// Opens a link for the writer: hands `target` to `open` (the desktop's browser, which answers
// whether it could be started). When it cannot, a box says so and names the address, so that the
// writer can copy it; an empty target (the manual is not installed) gets a box of its own.
// Returns whether the link was opened.
bool openLink(const QUrl &target, const std::function<bool(const QUrl &)> &open, UserPrompts &prompts);

inline constexpr const char *kNoBrowserText = "No web browser could be started. Open this address yourself:";
inline constexpr const char *kNoManualText =
    "The manual is not installed here: the folder share/velmora/help of the installation is missing.";

// Links to the product's web pages: every link goes through the redirect page appdirect.asp on
// the build's redirect host and carries the page key and the install source code, which comes
// from the installer's log install.log.

// The folder where install.log is looked for: the application data folder.
QString installLogFolder();

// The value `name` ("filename") from install.log in `folder`: the installer's file name through
// ".exe" and the character after it, lower-cased, from the last line that names it. Empty when
// the file is missing or unreadable, no line names an installer, or `name` is another value.
QString ReadInstallLog(const QString &name, const QString &folder = installLogFolder());

// The install source code: the text between the last "_" and the last ".exe" of the installer's
// name, or "default" when there is no name, it lacks either, or the "_" follows the ".exe".
QString GetInstallSource(const QString &folder = installLogFolder());

// The link for the page `name` (case ignored): one of "contactus", "faq", "support",
// "feedback", "help"; any other name gives "homepage".
QString GetWebPageURL(const QString &name, const QString &folder = installLogFolder());

// The redirect page's address, from the build setting of the redirect host.
QString redirectPageAddress();

// Where the Help, Website and Support buttons lead for the page `name` (as GetWebPageURL takes
// it). With a redirect host set in the build: the redirect page's link. With none (the
// default): the installed manual, help/index.html in installedDataFolder("help"); an empty
// address when the manual is missing.
QUrl webLinkTarget(const QString &name);

// The same with the redirect host (empty: none), the manual's folder and install.log's folder
// given.
QUrl webLinkTargetFor(const QString &name, const QString &redirectHost, const QString &manualFolder,
                      const QString &logFolder);

} // namespace velmora
