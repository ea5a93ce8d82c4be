#pragma once

#include <QString>

namespace velmora {

// The folder where the program keeps its own files (settings, error log, the page folder,
// the last search response): the per-user data folder, created on demand.
QString applicationDataFolder();

// The page folder of a research run inside the given data folder.
QString pageFolderIn(const QString &dataFolder);

inline constexpr const char *kPageFolderName = "$$Velmora$3.0$$";

// The user's documents folder (XDG_DOCUMENTS_DIR, normally ~/Documents); the home folder where
// there is none.
QString documentsFolder();

// A file name made from a text the writer typed (a keyword): characters that file systems or
// file dialogs refuse (/ \ : * ? " < > | and control characters) become blanks, runs of blanks
// become one, blanks and dots at either end go, and the name is cut to `maxLength` characters.
// Empty when nothing is left.
QString fileNameFromText(const QString &text, int maxLength = 80);

// The read-only files that come with the program, by folder name: "images" (the window's
// pictures), "corpus" (the demo pages of the gateway's demo back end) and "help" (the manual).
// An installed program finds them at <prefix>/share/velmora/<name> beside its <prefix>/bin
// folder, so the same build works under /usr, /usr/local or any other prefix; a program run from
// its build folder finds them in the source tree (the manual: in the build folder).
QString installedDataFolder(const QString &name);

// The same search for a program in `programFolder`: <programFolder>/../share/velmora/<name>,
// then <programFolder>/<name>, then the build's own copy. Returns the first folder that exists,
// or the build's copy when none does.
QString installedDataFolderFrom(const QString &programFolder, const QString &name);

} // namespace velmora
