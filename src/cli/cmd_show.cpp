#include "cli/commands.h"

#include <QTextStream>

namespace velmora::cli {

int runShow(const QStringList &)
{
    QTextStream(stderr) << "velmora-cli: show is not available yet\n";
    return 1;
}

} // namespace velmora::cli
