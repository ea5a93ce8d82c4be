#include "cli/commands.h"

#include "cli/arguments.h"
#include "cli/json_output.h"
#include "store/project_file.h"
#include "text/string_rules.h"

#include <QString>

#include <cstdio>

namespace velmora::cli {

namespace {

QString projectAsText(const ProjectData &data)
{
    QString out = QStringLiteral("Keyword: ") + data.keyword + QLatin1Char('\n');
    out += QStringLiteral("Subtopics (%1):\n").arg(data.subtopics.size());
    for (const QString &subtopic : data.subtopics)
        out += QLatin1String("  ") + subtopic + QLatin1Char('\n');
    out += QStringLiteral("Sentences (%1):\n").arg(data.sentences.size());
    for (qsizetype i = 0; i < data.sentences.size(); ++i) {
        out += QStringLiteral("  %1. ").arg(i + 1) + data.sentences.at(i) + QLatin1Char('\n');
        out += QLatin1String("     ") + data.urls.value(i) + QLatin1Char('\n');
    }
    out += QStringLiteral("Article:\n");
    const QString article = crLfToLf(data.article);
    out += article;
    if (!article.isEmpty() && !article.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
    return out;
}

} // namespace

int runShow(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    parser.addOption(jsonOption);
    const bool wrong = !argumentProblem(parser, QStringLiteral("show"), args, {jsonOption}).isEmpty();
    if (wrong || parser.positionalArguments().size() != 1 || parser.positionalArguments().first().isEmpty()) {
        printUsage();
        return 2;
    }
    const QString path = parser.positionalArguments().first();

    ProjectData data;
    QString error;
    if (!readProjectFile(path, &data, &error)) {
        error.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QByteArray line = QStringLiteral("velmora-cli: %1\n").arg(error).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return 1;
    }
    const QByteArray out = (parser.isSet(jsonOption) ? workspaceJson(data.keyword, data.subtopics,
                                                                     data.sentences, data.urls, data.article)
                                                     : projectAsText(data))
                               .toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace velmora::cli
