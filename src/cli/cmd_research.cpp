/*
 * Runs one research: checks the options and their combinations, then picks where the search goes.
 * That is the built-in gateway (a [Search] choice from services.ini changed by the command line),
 * a gateway address, a given services file, or the endpoints of services.ini. It picks the text
 * rules and drives a ResearchRun on an empty workspace inside a temporary folder. Questions and
 * reports go to stderr, and Ctrl+C stops the run through an InterruptGuard. The outcome becomes
 * the exit status, and a completed run prints its result as text or JSON and may save it.
 */
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt_guard.h"
#include "cli/json_output.h"

#include "gateway/builtin_gateway.h"
#include "keyring/program_keys.h"
#include "research/research_run.h"
#include "shell/service_settings.h"
#include "shell/text_rules_setting.h"
#include "shell/user_prompts.h"
#include "store/project_file.h"
#include "text/heading_languages.h"
#include "workspace/workspace.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace velmora::cli {

namespace {

// Text goes out as UTF-8 and the stream is flushed at once, so stderr lines and stdout output keep
// their order on one terminal.
void writeTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// One line on stderr, line breaks inside the text flattened.
void printLine(const QString &text)
{
    QString line = text;
    // Carriage returns are flattened too, so a "\r\n" inside the text becomes two spaces and no
    // stray "\r" can move the cursor back over the line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    writeTo(stderr, line + QLatin1Char('\n'));
}

void printFailure(const QString &text)
{
    printLine(QStringLiteral("velmora-cli: ") + text);
}

int usageError(const QString &why)
{
    printFailure(QStringLiteral("research: ") + why);
    printUsage();
    return 2;
}

// The run's messages, one line each on stderr: a message's first line. The reason that a window
// shows on a second line has a line of its own here (the run's reports, the failed search).
// Nothing is asked on the command line: the workspace starts empty, so the save question never
// comes, and every message box has only OK.
class StderrPrompts : public UserPrompts
{
public:
    // Only the first line of a message is printed; a Yes/No or Yes/No/Cancel question is answered
    // No, any other set of buttons Ok.
    Answer ask(const QString &text, const QString &, Icon, Buttons buttons) override
    {
        printLine(text.section(QLatin1Char('\n'), 0, 0));
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::No : Answer::Ok;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
};

// The plain-text result, e.g. for one sentence the lines "Sentences (1):", then "  1. " plus its
// text, then five spaces plus its url.
QString resultAsText(const Workspace &ws)
{
    QString out = QStringLiteral("Keyword: ") + ws.keyword + QLatin1Char('\n');
    out += QStringLiteral("Subtopics (%1):\n").arg(ws.subtopics.count());
    for (int i = 0; i < ws.subtopics.count(); ++i)
        out += QLatin1String("  ") + ws.subtopics.text(i) + QLatin1Char('\n');
    out += QStringLiteral("Sentences (%1):\n").arg(ws.sentences.count());
    for (int i = 0; i < ws.sentences.count(); ++i) {
        out += QStringLiteral("  %1. ").arg(i + 1) + ws.sentences.text(i) + QLatin1Char('\n');
        out += QLatin1String("     ") + ws.sentences.url(i) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

int runResearch(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption limitOption(QStringLiteral("limit"), QString(), QStringLiteral("50|100|max"));
    const QCommandLineOption languageOption(QStringLiteral("language"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption gatewayOption(QStringLiteral("gateway"), QString(), QStringLiteral("URL"));
    const QCommandLineOption servicesOption(QStringLiteral("services"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption backendOption(QStringLiteral("backend"), QString(),
                                           QStringLiteral("demo|wikipedia|searxng|brave"));
    const QCommandLineOption wikiApiOption(QStringLiteral("wiki-api"), QString(), QStringLiteral("URL"));
    const QCommandLineOption searxngOption(QStringLiteral("searxng"), QString(), QStringLiteral("URL"));
    const QCommandLineOption braveApiOption(QStringLiteral("brave-api"), QString(), QStringLiteral("URL"));
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    const QCommandLineOption saveOption(QStringLiteral("save"), QString(), QStringLiteral("FILE.vlm"));
    const QCommandLineOption originalRulesOption(QStringLiteral("original-rules"));
    parser.addOptions({limitOption, languageOption, jobsOption, gatewayOption, servicesOption, backendOption,
                       wikiApiOption, searxngOption, braveApiOption, jsonOption, saveOption,
                       originalRulesOption});
    // Every option that takes a value may appear at most once; --json and --original-rules are
    // plain flags, so repeating one is accepted.
    const QString wrongArguments =
        argumentProblem(parser, QStringLiteral("research"), args,
                        {limitOption, languageOption, jobsOption, gatewayOption, servicesOption,
                         backendOption, wikiApiOption, searxngOption, braveApiOption, saveOption});
    if (!wrongArguments.isEmpty())
        return usageError(wrongArguments);
    const QStringList positional = parser.positionalArguments();
    // An unquoted keyword of several words arrives as several positionals, hence the hint to quote
    // it.
    if (positional.size() != 1)
        return usageError(positional.isEmpty()
                              ? QStringLiteral("KEYWORD is missing")
                              : QStringLiteral("give the keyword as one argument (quote it)"));
    const QString keyword = positional.first();
    if (keyword.isEmpty())
        return usageError(QStringLiteral("KEYWORD is empty"));

    Options options;
    // Without --limit the run keeps the most sentences, the same as --limit max.
    options.resultLimit = kMaximumSentences;
    if (parser.isSet(limitOption)) {
        const QString limit = parser.value(limitOption);
        // Only the exact texts "50" and "100" count as numbers, so "050" or "60" is refused; "max"
        // and "maximum" match in any case.
        if (limit == QLatin1String("50"))
            options.resultLimit = 50;
        else if (limit == QLatin1String("100"))
            options.resultLimit = 100;
        else if (limit.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ||
                 limit.compare(QLatin1String("maximum"), Qt::CaseInsensitive) == 0)
            options.resultLimit = kMaximumSentences;
        else
            return usageError(QStringLiteral("--limit takes 50, 100 or max"));
    }
    if (parser.isSet(languageOption)) {
        const std::optional<HeadingLanguage> language = headingLanguageFromName(parser.value(languageOption));
        if (!language) {
            QStringList names;
            for (HeadingLanguage l : headingLanguages())
                names << headingLanguageName(l);
            return usageError(QStringLiteral("--language takes one of ") + names.join(QStringLiteral(", ")));
        }
        options.language = *language;
    }
    int jobs = kDefaultFetchJobs;
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        // toInt fails on text such as "8x"; with ok false or a number outside 1 to 64, e.g. 0 or
        // 65, the run is refused.
        jobs = parser.value(jobsOption).toInt(&ok);
        if (!ok || jobs < 1 || jobs > 64)
            return usageError(QStringLiteral("--jobs takes a number from 1 to 64"));
    }
    // A value given as "--save=" parses as set but empty; it is refused here, before any research
    // time is spent.
    if (parser.isSet(saveOption) && parser.value(saveOption).isEmpty())
        return usageError(QStringLiteral("--save takes a file name"));
    // At most one source option: e.g. --gateway together with --backend counts 2 and is a usage
    // error.
    if (int(parser.isSet(gatewayOption)) + int(parser.isSet(servicesOption)) +
            int(parser.isSet(backendOption)) >
        1)
        return usageError(QStringLiteral("--gateway, --services and --backend exclude each other"));
    const bool addressOptions =
        parser.isSet(wikiApiOption) || parser.isSet(searxngOption) || parser.isSet(braveApiOption);
    // searchOptions means the command line itself shaped the built-in gateway's choice; below it
    // makes a bad choice a usage error (2) instead of a runtime failure (1).
    const bool searchOptions = parser.isSet(backendOption) || addressOptions;
    // The address options only change the built-in gateway's [Search] choice, which neither
    // --gateway nor --services uses.
    if (addressOptions && (parser.isSet(gatewayOption) || parser.isSet(servicesOption)))
        return usageError(QStringLiteral("--wiki-api, --searxng and --brave-api are for the built-in gateway, "
                                         "not with --gateway or --services"));
    if (parser.isSet(backendOption) && !gateway::SearchChoice::isBackendName(parser.value(backendOption)))
        return usageError(QStringLiteral("--backend takes demo, wikipedia, searxng or brave"));

    // With none of --gateway, --services and --backend, services.ini decides: the endpoints it
    // names, or else the built-in gateway with its [Search] choice, called in process.
    std::shared_ptr<gateway::BuiltinGateway> builtin;
    ServiceSettings services;
    // Any search option forces the built-in gateway even when services.ini names endpoints.
    if (!parser.isSet(gatewayOption) && !parser.isSet(servicesOption) &&
        (searchOptions || !gateway::servicesIniNamesEndpoints())) {
        // Options override single fields of the loaded choice; a field not given keeps its
        // services.ini value, e.g. --searxng alone keeps the configured back end.
        gateway::SearchChoice choice = gateway::SearchChoice::load();
        if (parser.isSet(backendOption))
            choice.backend = parser.value(backendOption);
        if (parser.isSet(wikiApiOption))
            choice.wikiApiUrl = parser.value(wikiApiOption);
        if (parser.isSet(searxngOption))
            choice.searxngUrl = parser.value(searxngOption);
        if (parser.isSet(braveApiOption))
            choice.braveApiUrl = parser.value(braveApiOption);
        const QString problem = gateway::searchChoiceProblem(choice);
        if (!problem.isEmpty()) {
            // With a search option given the problem is usage (status 2); otherwise the choice
            // came from the settings alone and it is a runtime failure (status 1).
            if (searchOptions)
                return usageError(problem);
            printFailure(QStringLiteral("the search service cannot be used: ") + problem);
            return 1;
        }
        // The key is looked for only when Brave Search is the back end, and never taken from the
        // command line.
        if (choice.backend == QLatin1String("brave")) {
            const FoundApiKey key = braveKeyForProgram();
            // An empty key means none was found; key.problem then says why, and no run starts.
            if (key.key.isEmpty()) {
                printFailure(QStringLiteral("the search service cannot be used: ") + key.problem);
                return 1;
            }
            choice.braveKey = key.key;
        }
        builtin = std::make_shared<gateway::BuiltinGateway>(choice);
        builtin->setHeadingLanguage(headingLanguageName(options.language));
        // Only the blocked domain of services.ini applies; its endpoints are not used.
        services = ServiceSettings::load();
    } else if (parser.isSet(gatewayOption)) {
        // StrictMode makes a malformed address invalid rather than repaired; a host and an http or
        // https scheme are also required, so "example.org" without a scheme is refused.
        const QUrl gateway(parser.value(gatewayOption), QUrl::StrictMode);
        const QString scheme = gateway.scheme().toLower();
        if (!gateway.isValid() || gateway.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return usageError(QStringLiteral("--gateway takes an http or https address"));
        services = ServiceSettings::forGateway(gateway);
    } else if (parser.isSet(servicesOption)) {
        const QString file = parser.value(servicesOption);
        const QFileInfo info(file);
        // Checked before loading so that a missing or unreadable file stops with status 1 and a
        // line naming it.
        if (!info.isFile() || !info.isReadable()) {
            printFailure(QStringLiteral("cannot read the services file %1").arg(file));
            return 1;
        }
        services = ServiceSettings::load(file);
    } else {
        services = ServiceSettings::load();
    }

    // The text rules: the flag, else services.ini where it decides the search, else today's web.
    TextRules rules = TextRules::TodaysWeb;
    if (parser.isSet(originalRulesOption))
        rules = TextRules::Original;
    else if (!parser.isSet(gatewayOption) && !parser.isSet(servicesOption) && !parser.isSet(backendOption))
        rules = loadTextRules();

    // The page folder and the last search response live in a folder of their own, removed at exit.
    QTemporaryDir dataFolder;
    if (!dataFolder.isValid()) {
        printFailure(QStringLiteral("cannot create a temporary folder: %1").arg(dataFolder.errorString()));
        return 1;
    }

    // The workspace, prompts and folder are declared before run, so they are destroyed after it.
    Workspace workspace;
    workspace.options = options;
    workspace.keyword = keyword;
    StderrPrompts prompts;
    ResearchRun run(workspace, prompts, dataFolder.path());
    run.setServices(services);
    run.setSearchGateway(builtin);
    run.setJobs(jobs);
    run.setTextRules(rules);
    // Stops, a passed time limit and pages that could not be stored: one line each on stderr.
    run.setReportSink([](const QString &line) { printFailure(line); });
    ResearchOutcome outcome;
    {
        // Ctrl+C stops the downloads and prints what the pages fetched so far gave; a second
        // Ctrl+C ends the program at once.
        const InterruptGuard interrupt([&run] { run.stop(); });
        outcome = run.run();
    }

    // NoConnection gives status 1 with no line of its own here; any other end but Completed is
    // reported as an incomplete run.
    if (outcome.end == ResearchOutcome::End::NoConnection)
        return 1;
    if (outcome.end != ResearchOutcome::End::Completed) {
        printFailure(QStringLiteral("the research run did not complete"));
        return 1;
    }
    // The search service's reason, from the back end or the failed request.
    if (!outcome.searchFailure.isEmpty()) {
        printFailure(QStringLiteral("the search service did not answer: ") + outcome.searchFailure);
        return 1;
    }
    if (outcome.searchUnanswered) {
        printFailure(QStringLiteral("the search service did not answer (%1)").arg(services.primaryEndpoint));
        return 1;
    }

    // No article is passed, so research JSON never has the "article" key.
    writeTo(stdout, parser.isSet(jsonOption)
                        ? workspaceJson(workspace.keyword, workspace.subtopics.texts(),
                                        workspace.sentences.texts(), workspace.sentences.urls())
                        : resultAsText(workspace));

    // Saving comes after printing, so a failed save still leaves the result on stdout but ends
    // with status 1.
    if (parser.isSet(saveOption)) {
        QString error;
        if (!SaveProjectFile(workspace, parser.value(saveOption), &error)) {
            printFailure(error.isEmpty() ? QStringLiteral("cannot write %1").arg(parser.value(saveOption))
                                         : error);
            return 1;
        }
    }
    return 0;
}

} // namespace velmora::cli
