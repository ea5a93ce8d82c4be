#pragma once

#include <QString>

namespace velmora {

// The folder where the program keeps its own files (settings, error log, the page folder,
// the last search response): the per-user data folder, created on demand.
QString applicationDataFolder();

// The page folder of a research run inside the given data folder.
QString pageFolderIn(const QString &dataFolder);

inline constexpr const char *kPageFolderName = "$$Velmora$3.0$$";

} // namespace velmora
