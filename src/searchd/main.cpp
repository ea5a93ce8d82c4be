#include "gateway.h"
#include "velmora_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

void printUsage()
{
    QTextStream(stderr)
        << "usage: velmora-searchd [--port N] [--corpus DIR | --searxng URL]\n"
           "  --port N       port on 127.0.0.1 (default 8765)\n"
           "  --corpus DIR   folder of HTML pages to rank and serve (default: the demo pages)\n"
           "  --searxng URL  take results from a SearXNG instance's JSON API instead\n";
}

QString defaultCorpusDir()
{
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/velmora/corpus"));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(VELMORA_SOURCE_DIR "/data/corpus");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    using namespace velmora::searchd;

    const QStringList args = app.arguments().mid(1);
    int port = kDefaultGatewayPort;
    GatewayOptions options;
    bool haveCorpus = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--help" || arg == u"-h") {
            printUsage();
            return 0;
        } else if (arg == u"--port" && hasValue) {
            bool ok = false;
            port = args.at(++i).toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                QTextStream(stderr) << "velmora-searchd: --port needs a number from 1 to 65535\n";
                printUsage();
                return 2;
            }
        } else if (arg == u"--corpus" && hasValue && options.searxngUrl.isEmpty()) {
            options.corpusDir = args.at(++i);
            haveCorpus = true;
        } else if (arg == u"--searxng" && hasValue && !haveCorpus) {
            options.searxngUrl = QUrl(args.at(++i), QUrl::StrictMode);
            if (options.searxngUrl.isEmpty()) {
                printUsage();
                return 2;
            }
        } else {
            QTextStream(stderr) << "velmora-searchd: unexpected argument: " << arg << '\n';
            printUsage();
            return 2;
        }
    }
    if (!haveCorpus && options.searxngUrl.isEmpty())
        options.corpusDir = defaultCorpusDir();

    Gateway gateway(options);
    QString error;
    if (!gateway.prepare(&error)) {
        QTextStream(stderr) << "velmora-searchd: " << error << '\n';
        return 1;
    }
    if (gateway.bind(port) <= 0) {
        QTextStream(stderr) << "velmora-searchd: cannot listen on 127.0.0.1:" << port << " (port in use?)\n";
        return 1;
    }
    {
        QTextStream out(stdout);
        out << "velmora-searchd: listening on " << gateway.baseUrl() << " ("
            << (options.searxngUrl.isEmpty()
                    ? QStringLiteral("pages of ") + QDir::toNativeSeparators(options.corpusDir)
                    : QStringLiteral("SearXNG at ") + options.searxngUrl.toString())
            << ")\n";
    }
    if (!gateway.listen()) {
        QTextStream(stderr) << "velmora-searchd: serving on 127.0.0.1:" << port << " failed\n";
        return 1;
    }
    return 0;
}
