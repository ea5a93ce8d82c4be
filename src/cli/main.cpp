#include "cli/commands.h"
#include "shell/process_tuning.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace velmora::cli {

void printUsage()
{
    QTextStream err(stderr);
    err << "usage: velmora-cli digest [--charset NAME] FILE\n"
           "       velmora-cli research [--limit 50|100|max] [--language NAME] [--jobs N]\n"
           "                            [--gateway URL | --services FILE] [--json] [--save FILE.vlm] KEYWORD\n"
           "       velmora-cli show [--json] FILE.vlm\n";
}

} // namespace velmora::cli

int main(int argc, char *argv[])
{
    velmora::limitAllocatorArenas();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        velmora::cli::printUsage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("digest"))
        return velmora::cli::runDigest(args);
    if (command == QLatin1String("research"))
        return velmora::cli::runResearch(args);
    if (command == QLatin1String("show"))
        return velmora::cli::runShow(args);
    velmora::cli::printUsage();
    return 2;
}
