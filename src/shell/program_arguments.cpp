#include "shell/program_arguments.h"

namespace velmora {

// Parses a command line, handles --help and --version, and returns the first problem as text.
// showHelp and showVersion end the process, so the checks below them run only when neither option
// is set.
QString programArgumentProblem(QCommandLineParser &parser, const QStringList &arguments,
                               const QCommandLineOption &help, const QCommandLineOption &version)
{
    if (!parser.parse(arguments))
        return parser.errorText();
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
    return QString();
}

} // namespace velmora
