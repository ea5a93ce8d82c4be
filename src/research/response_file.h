#pragma once

#include <QString>

namespace velmora {

// Name of the file that holds the last search response, in the data folder.
inline constexpr const char *kResponseFileName = "temp.xml";

// Path of that file in dataFolder.
QString responseFilePath(const QString &dataFolder);

// Writes text followed by CR LF to temp.xml in dataFolder, replacing what was there, in the
// system code page (Windows-1252; a character it cannot hold is written as "?"). Nothing reads
// the file back: it holds the last search response for inspection. Returns false when the file
// could not be written; callers carry on regardless.
bool WriteResponseFile(const QString &dataFolder, const QString &text);

} // namespace velmora
