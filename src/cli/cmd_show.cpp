/*
 * Prints the workspace stored in a project file, as text or as one JSON line. readProjectFile
 * loads it, and every piece of output goes through Output. Output collects text and writes it as
 * UTF-8 once 64K characters are pending, plus the rest when it is destroyed.
 */
#include "cli/commands.h"

#include "cli/arguments.h"
#include "cli/json_output.h"
#include "store/project_file.h"
#include "text/string_rules.h"

#include <QString>

#include <cstdio>
#include <functional>

namespace velmora::cli {

namespace {

// Standard output in UTF-8, written a piece at a time as the text grows.
class Output
{
public:
    // The last, partly filled slice leaves here, when out goes out of scope at the return of
    // runShow.
    ~Output() { flush(); }
    void operator()(const QString &piece)
    {
        // A long piece (the article) goes out in slices, never cut inside a surrogate pair.
        QStringView rest(piece);
        while (!rest.isEmpty()) {
            qsizetype take = qMin(rest.size(), kSlice);
            // Example: with kSlice 65536 and a high surrogate at index 65535, take drops to 65535,
            // so the pair goes out together and toUtf8 never sees half of it.
            if (take < rest.size() && rest.at(take - 1).isHighSurrogate())
                --take;
            m_pending += rest.first(take);
            rest = rest.sliced(take);
            // A slice can add to text already pending, so m_pending may pass kSlice before it is
            // flushed.
            if (m_pending.size() >= kSlice)
                flush();
        }
    }
    void flush()
    {
        const QByteArray bytes = m_pending.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        m_pending.clear();
        std::fflush(stdout);
    }

private:
    static constexpr qsizetype kSlice = 1 << 16;
    QString m_pending;
};

void writeProjectText(Output &out, const ProjectData &data)
{
    out(QStringLiteral("Keyword: ") + data.keyword + QLatin1Char('\n'));
    out(QStringLiteral("Subtopics (%1):\n").arg(data.subtopics.size()));
    for (const QString &subtopic : data.subtopics)
        out(QLatin1String("  ") + subtopic + QLatin1Char('\n'));
    out(QStringLiteral("Sentences (%1):\n").arg(data.sentences.size()));
    for (qsizetype i = 0; i < data.sentences.size(); ++i) {
        out(QStringLiteral("  %1. ").arg(i + 1) + data.sentences.at(i) + QLatin1Char('\n'));
        out(QLatin1String("     ") + data.urls.value(i) + QLatin1Char('\n'));
    }
    out(QStringLiteral("Article:\n"));
    // Windows line ends become "\n"; a final "\n" is added only to a non-empty article that lacks
    // one.
    const QString article = crLfToLf(data.article);
    out(article);
    if (!article.isEmpty() && !article.endsWith(QLatin1Char('\n')))
        out(QStringLiteral("\n"));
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
    Output out;
    if (parser.isSet(jsonOption))
        writeWorkspaceJson(std::ref(out), data.keyword, data.subtopics, data.sentences, data.urls, data.article);
    else
        writeProjectText(out, data);
    return 0;
}

} // namespace velmora::cli
