#pragma once

#include <QStringList>

namespace velmora::cli {

// Each sub-command gets its arguments after the command word and returns the exit status:
// 0 success, 1 a runtime failure (one clear line on stderr), 2 wrong arguments (usage on stderr).
int runDigest(const QStringList &args);
int runResearch(const QStringList &args);
int runShow(const QStringList &args);

void printUsage();

} // namespace velmora::cli
