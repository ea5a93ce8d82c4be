#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace velmora {

// Parses a program's command line (the program name first) with the options already added to
// `parser`, `help` and `version` among them: --help and --version print and exit here. Returns
// why the arguments are wrong, or an empty text: the parser's error, or an argument that is no
// option (the programs take none).
QString programArgumentProblem(QCommandLineParser &parser, const QStringList &arguments,
                               const QCommandLineOption &help, const QCommandLineOption &version);

} // namespace velmora
