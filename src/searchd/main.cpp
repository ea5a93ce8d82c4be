#include "gateway/brave_backend.h"
#include "gateway/demo_backend.h"
#include "gateway/gateway.h"
#include "keyring/program_keys.h"
#include "shell/program_arguments.h"
#include "velmora_config.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

constexpr auto kUsage =
    "usage: velmora-searchd [--port N] [--corpus DIR | --searxng URL | --wikipedia [--wiki-api URL] |\n"
    "                        --brave [--brave-api URL]]\n";

// Writes the reason, then the usage text, to stderr and returns status 2, so each check below can
// return its result from main directly; failures after the arguments are accepted use 1 instead.
int usageError(const QString &why)
{
    QTextStream err(stderr);
    err << "velmora-searchd: " << why << '\n' << kUsage;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-searchd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    using namespace velmora::gateway;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the search endpoints of Velmora on 127.0.0.1 from one back end: the demo "
                       "pages (the default), a SearXNG instance, a MediaWiki's Action API or the Brave "
                       "Search API (its key from VELMORA_BRAVE_KEY or the keyring)."));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default %1).").arg(kDefaultGatewayPort),
        QStringLiteral("N"));
    const QCommandLineOption corpusOption(
        QStringLiteral("corpus"),
        QStringLiteral("Folder of HTML pages to rank and serve (default: the "
                       "demo pages)."),
        QStringLiteral("DIR"));
    const QCommandLineOption searxngOption(QStringLiteral("searxng"),
                                           QStringLiteral("Take results from a SearXNG instance's JSON API."),
                                           QStringLiteral("URL"));
    const QCommandLineOption wikipediaOption(
        QStringLiteral("wikipedia"), QStringLiteral("Take results from Wikipedia (English) or from the "
                                                    "MediaWiki that --wiki-api names."));
    const QCommandLineOption wikiApiOption(
        QStringLiteral("wiki-api"), QStringLiteral("Address of a MediaWiki's api.php (with --wikipedia)."),
        QStringLiteral("URL"));
    const QCommandLineOption braveOption(
        QStringLiteral("brave"), QStringLiteral("Take results from the Brave Search API, with the key in "
                                                "VELMORA_BRAVE_KEY or the keyring."));
    const QCommandLineOption braveApiOption(
        QStringLiteral("brave-api"),
        QStringLiteral("Address of the Brave Search API or a proxy of it (with --brave)."), QStringLiteral("URL"));
    parser.addOptions({portOption, corpusOption, searxngOption, wikipediaOption, wikiApiOption, braveOption,
                       braveApiOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Any non-empty problem text from the shared argument check ends the program with status 2
    // before any option is read.
    if (const QString problem =
            velmora::programArgumentProblem(parser, app.arguments(), helpOption, versionOption);
        !problem.isEmpty())
        return usageError(problem);
    // An option that takes a value may be repeated on a command line, and value() would quietly
    // keep the last one; here "--port 1 --port 2" is refused instead. The two flags without a
    // value are not checked.
    for (const QCommandLineOption &option :
         {portOption, corpusOption, searxngOption, wikiApiOption, braveApiOption}) {
        if (parser.values(option).size() > 1)
            return usageError(QStringLiteral("--%1 given more than once").arg(option.names().first()));
    }
    // Counts the chosen back ends: none means the folder of pages, one is used as given, and
    // "--searxng URL --brave" counts 2 and is refused.
    const int backends = int(parser.isSet(corpusOption)) + int(parser.isSet(searxngOption)) +
                         int(parser.isSet(wikipediaOption)) + int(parser.isSet(braveOption));
    if (backends > 1)
        return usageError(QStringLiteral("--corpus, --searxng, --wikipedia and --brave exclude each other"));
    // Each address option only applies with its back end, so one given without its flag is a usage
    // error.
    if (parser.isSet(wikiApiOption) && !parser.isSet(wikipediaOption))
        return usageError(QStringLiteral("--wiki-api needs --wikipedia"));
    if (parser.isSet(braveApiOption) && !parser.isSet(braveOption))
        return usageError(QStringLiteral("--brave-api needs --brave"));

    int port = kDefaultGatewayPort;
    if (parser.isSet(portOption)) {
        bool ok = false;
        // toInt fails on text such as "80x", and a number outside 1..65535, such as 0 or 70000, is
        // refused as well.
        port = parser.value(portOption).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return usageError(QStringLiteral("--port needs a number from 1 to 65535"));
    }
    GatewayOptions options;
    // At most one back-end option is set by now, so exactly one branch runs; the last one covers
    // --corpus as well as no choice at all.
    if (parser.isSet(searxngOption)) {
        // An empty value gives an empty QUrl and ends with status 2, as do the other address
        // options below.
        options.searxngUrl = QUrl(parser.value(searxngOption), QUrl::StrictMode);
        if (options.searxngUrl.isEmpty())
            return usageError(QStringLiteral("--searxng takes an http or https address"));
    } else if (parser.isSet(wikipediaOption)) {
        options.wikipedia = true;
        if (parser.isSet(wikiApiOption)) {
            options.wikiApiUrl = QUrl(parser.value(wikiApiOption), QUrl::StrictMode);
            if (options.wikiApiUrl.isEmpty())
                return usageError(QStringLiteral("--wiki-api takes an http or https address"));
        }
    } else if (parser.isSet(braveOption)) {
        options.brave = true;
        if (parser.isSet(braveApiOption)) {
            options.braveApiUrl = QUrl(parser.value(braveApiOption), QUrl::StrictMode);
            if (options.braveApiUrl.isEmpty())
                return usageError(QStringLiteral("--brave-api takes an http or https address"));
        }
        // The key is looked up only for --brave; when none is found, the reason it gives is
        // printed and the program exits with 1, since the arguments themselves were valid.
        const velmora::FoundApiKey key = velmora::braveKeyForProgram();
        if (key.key.isEmpty()) {
            QTextStream(stderr) << "velmora-searchd: " << key.problem << '\n';
            return 1;
        }
        options.braveKey = key.key;
    } else {
        options.corpusDir = parser.isSet(corpusOption) ? parser.value(corpusOption) : defaultCorpusDir();
    }

    // prepare() is called before bind(), and its error text is printed as it comes.
    Gateway gateway(options);
    QString error;
    if (!gateway.prepare(&error)) {
        QTextStream(stderr) << "velmora-searchd: " << error << '\n';
        return 1;
    }
    // bind() returns an int; any value of 0 or less counts as failure.
    if (gateway.bind(port) <= 0) {
        QTextStream(stderr) << "velmora-searchd: cannot listen on 127.0.0.1:" << port << " (port in use?)\n";
        return 1;
    }
    {
        // The source names the back end the options chose, tested in the same order; for --brave
        // and --wikipedia without an address it names the default one. It is printed only after
        // bind() succeeded.
        QString source;
        if (!options.searxngUrl.isEmpty())
            source = QStringLiteral("SearXNG at ") + options.searxngUrl.toString();
        else if (options.brave)
            source = QStringLiteral("the Brave Search API at ") +
                     (options.braveApiUrl.isEmpty() ? braveApiDefault() : options.braveApiUrl).toString();
        else if (options.wikipedia)
            source = QStringLiteral("the wiki API at ") +
                     (options.wikiApiUrl.isEmpty() ? QStringLiteral("https://en.wikipedia.org/w/api.php")
                                                   : options.wikiApiUrl.toString());
        else
            source = QStringLiteral("pages of ") + QDir::toNativeSeparators(options.corpusDir);
        QTextStream(stdout) << "velmora-searchd: listening on " << gateway.baseUrl() << " (" << source
                            << ")\n";
    }
    // A false result from listen() exits with 1; otherwise the program ends with 0.
    if (!gateway.listen()) {
        QTextStream(stderr) << "velmora-searchd: serving on 127.0.0.1:" << port << " failed\n";
        return 1;
    }
    return 0;
}
