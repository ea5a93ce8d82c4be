/*
 * Checks a sub-command's arguments the same way for every command, giving the parser's error text,
 * a repeated-option message, or an empty text.
 */
#include "cli/arguments.h"

namespace velmora::cli {

QString argumentProblem(QCommandLineParser &parser, const QString &command, const QStringList &args,
                        const QList<QCommandLineOption> &atMostOnce)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The parser treats the first list entry as the program name, so the command word is put there
    // and args start at the second entry.
    if (!parser.parse(QStringList{QStringLiteral("velmora-cli ") + command} + args))
        return parser.errorText();
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption &option : atMostOnce) {
        const QString name = option.names().first();
        if (given.count(name) > 1)
            return QStringLiteral("--%1 given more than once").arg(name);
    }
    return QString();
}

} // namespace velmora::cli
