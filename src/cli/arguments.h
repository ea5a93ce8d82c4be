#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::cli {

// Parses the arguments of `command` (those after the command word) with the options already
// added to `parser`, the same way for every command: long options, also with one dash (-json)
// or with their value after "=" (--charset=utf-8), and "--" before a positional argument that
// starts with a dash. Returns why the arguments are wrong, or an empty text: an unknown option,
// a missing value, or one of `atMostOnce` given more than once.
QString argumentProblem(QCommandLineParser &parser, const QString &command, const QStringList &args,
                        const QList<QCommandLineOption> &atMostOnce);

} // namespace velmora::cli
