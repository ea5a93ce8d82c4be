#pragma once

#include <QString>

namespace velmora {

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

} // namespace velmora
