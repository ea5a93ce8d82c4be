/*
 * Entry point of the command-line program: sets up the process and a QCoreApplication and takes
 * the first argument as the command. It answers --version and --help itself and hands the
 * remaining arguments to runDigest, runResearch or runShow, whose return value becomes the exit
 * status.
 */
#include "cli/commands.h"
#include "shell/process_tuning.h"
#include "velmora_config.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace velmora::cli {

namespace {

// Printed on stderr after wrong arguments, and on stdout, followed by kHelp, for --help.
const char kUsage[] =
    "usage: velmora-cli digest [--charset NAME] [--original-rules] FILE\n"
    "       velmora-cli research [--limit 50|100|max] [--language NAME] [--jobs N]\n"
    "                            [--gateway URL | --services FILE | --backend demo|wikipedia|searxng|brave]\n"
    "                            [--wiki-api URL] [--searxng URL] [--brave-api URL] [--original-rules]\n"
    "                            [--json] [--save FILE.vlm] KEYWORD\n"
    "       velmora-cli show [--json] FILE.vlm\n"
    "       velmora-cli --version | --help\n";

const char kHelp[] =
    "\n"
    "Commands:\n"
    "  digest    print the page digest of an HTML file, decoded as a download would be\n"
    "  research  run a research for KEYWORD on an empty workspace and print the subtopics and\n"
    "            the sentences with their addresses (--json: as one JSON object); brave takes\n"
    "            its API key from the keyring, or from VELMORA_BRAVE_KEY in scripts\n"
    "  show      print the workspace stored in a project file\n"
    "\n"
    "--original-rules: the original text rules instead of today's web rules (larger pages,\n"
    "citation marks and edit links removed, letters of every language, outlines from headings).\n"
    "\n"
    "Exit status: 0 done, 1 runtime failure, 2 wrong arguments. See velmora-cli(1).\n";

} // namespace

void printUsage()
{
    // The stream flushes the usage text when it is destroyed at the end of the function.
    QTextStream err(stderr);
    err << kUsage;
}

} // namespace velmora::cli

int main(int argc, char *argv[])
{
    velmora::limitAllocatorArenas();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));

    QStringList args = QCoreApplication::arguments();
    // Drops the program name, so the next entry is the command.
    args.removeFirst();
    if (args.isEmpty()) {
        velmora::cli::printUsage();
        return 2;
    }
    const QString command = args.takeFirst();
    // --version and --help count only when alone; with anything after them they fall through to
    // the usage error.
    if (command == QLatin1String("--version") && args.isEmpty()) {
        QTextStream(stdout) << "velmora-cli " VELMORA_VERSION "\n";
        return 0;
    }
    if (command == QLatin1String("--help") && args.isEmpty()) {
        QTextStream(stdout) << velmora::cli::kUsage << velmora::cli::kHelp;
        return 0;
    }
    // The rest of the arguments, without the command word, go to the sub-command.
    if (command == QLatin1String("digest"))
        return velmora::cli::runDigest(args);
    if (command == QLatin1String("research"))
        return velmora::cli::runResearch(args);
    if (command == QLatin1String("show"))
        return velmora::cli::runShow(args);
    // An unknown command prints usage and gives the wrong-arguments status 2.
    velmora::cli::printUsage();
    return 2;
}
