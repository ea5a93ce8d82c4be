#include "cli/commands.h"

#include <QTextStream>

namespace velmora::cli {

int runDigest(const QStringList &)
{
    QTextStream(stderr) << "velmora-cli: digest is not available yet\n";
    return 1;
}

} // namespace velmora::cli
