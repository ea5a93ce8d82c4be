#include "cli/commands.h"

#include <QTextStream>

namespace velmora::cli {

int runResearch(const QStringList &)
{
    QTextStream(stderr) << "velmora-cli: research is not available yet\n";
    return 1;
}

} // namespace velmora::cli
