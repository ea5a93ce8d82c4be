#include "cli/commands.h"

#include "cli/json_text.h"
#include "extract/html_cleaner.h"
#include "store/project_file.h"

#include <QString>

#include <cstdio>

namespace velmora::cli {

namespace {

QString projectAsJson(const ProjectData &data)
{
    QString out =
        QStringLiteral("{\"keyword\": ") + jsonText(data.keyword) + QStringLiteral(", \"subtopics\": [");
    for (qsizetype i = 0; i < data.subtopics.size(); ++i) {
        if (i > 0)
            out += QLatin1String(", ");
        out += jsonText(data.subtopics.at(i));
    }
    out += QLatin1String("], \"sentences\": [");
    for (qsizetype i = 0; i < data.sentences.size(); ++i) {
        if (i > 0)
            out += QLatin1String(", ");
        out += QStringLiteral("{\"text\": ") + jsonText(data.sentences.at(i)) +
               QStringLiteral(", \"url\": ") + jsonText(data.urls.value(i)) + QLatin1Char('}');
    }
    out += QStringLiteral("], \"article\": ") + jsonText(data.article) + QStringLiteral("}\n");
    return out;
}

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
    bool json = false;
    QString path;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--json") && !json) {
            json = true;
        } else if (arg.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            printUsage();
            return 2;
        } else {
            path = arg;
        }
    }
    if (path.isEmpty()) {
        printUsage();
        return 2;
    }

    ProjectData data;
    QString error;
    if (!readProjectFile(path, &data, &error)) {
        error.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QByteArray line = QStringLiteral("velmora-cli: %1\n").arg(error).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return 1;
    }
    const QByteArray out = (json ? projectAsJson(data) : projectAsText(data)).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace velmora::cli
