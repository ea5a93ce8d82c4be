// The desktop program: one window per user; a second start brings that window to the front.
// The window calls its built-in search gateway in process, unless services.ini names search
// endpoints of its own; it listens on no network socket.

#include "main_window.h"
#include "pictures.h"
#include "widget_prompts.h"

#include "gateway/builtin_gateway.h"
#include "keyring/keychain_store.h"
#include "shell/api_key_store.h"
#include "shell/app_paths.h"
#include "shell/process_tuning.h"
#include "shell/program_arguments.h"
#include "shell/single_instance.h"
#include "velmora_config.h"
#include "workspace/publishing.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSessionManager>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Wrong arguments: the reason and the usage on stderr, exit status 2.
int usageError(const QCommandLineParser &parser, const QString &reason)
{
    QTextStream err(stderr);
    err << "velmora: " << reason << "\n" << parser.helpText();
    return 2;
}

// Reads the command line. Returns -1 to go on, else the exit status; --help and --version print
// and exit here. `choice` gets the saved search choice with --backend applied.
int readArguments(const QStringList &arguments, velmora::gateway::SearchChoice *choice)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora, the article-writing assistant."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption backendOption(
        QStringLiteral("backend"),
        QStringLiteral("Search with back end NAME (demo, wikipedia, searxng or brave) for this start, "
                       "without saving it."),
        QStringLiteral("NAME"));
    parser.addOption(backendOption);
    if (const QString problem = velmora::programArgumentProblem(parser, arguments, helpOption, versionOption);
        !problem.isEmpty())
        return usageError(parser, problem);
    *choice = velmora::gateway::SearchChoice::load();
    if (parser.isSet(backendOption)) {
        choice->backend = parser.value(backendOption);
        if (!velmora::gateway::SearchChoice::isBackendName(choice->backend))
            return usageError(parser, QStringLiteral("unknown back end: %1").arg(choice->backend));
    }
    return -1;
}

// --help and --version answer without a display, so they are read before the window system is.
bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    velmora::limitAllocatorArenas();
    velmora::gateway::SearchChoice choice;
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("velmora"));
        const int status = readArguments(QCoreApplication::arguments(), &choice);
        return status < 0 ? 0 : status;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // The window system's own options (-platform and the like) are gone from arguments() here.
    if (const int status = readArguments(QCoreApplication::arguments(), &choice); status >= 0)
        return status;

    velmora::SingleInstance instance;
    if (instance.start() == velmora::SingleInstance::Role::Second)
        return 0;
    velmora::removeStalePublishedDocuments();

    QIcon icon;
    icon.addPixmap(velmora::loadPicture(QStringLiteral("velmora-64.png")));
    icon.addPixmap(velmora::loadPicture(QStringLiteral("velmora-256.png")));
    QApplication::setWindowIcon(icon);

    // The Brave Search key comes from the keyring (or the key file the writer chose), and only
    // when Brave Search is the back end; the dialog reads it when it opens.
    const std::shared_ptr<velmora::ApiKeyStore> apiKeys =
        velmora::ApiKeyStore::forBrave(std::make_shared<velmora::KeychainStore>());
    if (choice.backend == QLatin1String("brave"))
        choice.braveKey = apiKeys->load().key;

    std::shared_ptr<velmora::gateway::BuiltinGateway> gateway;
    if (!velmora::gateway::servicesIniNamesEndpoints())
        gateway = std::make_shared<velmora::gateway::BuiltinGateway>(choice);

    velmora::Workspace workspace;
    velmora::WidgetPrompts prompts;
    velmora::MainWindow window(workspace, prompts, velmora::applicationDataFolder());
    prompts.setParent(&window);
    window.setBuiltinGateway(gateway, choice);
    window.setApiKeyStore(apiKeys);

    QObject::connect(&instance, &velmora::SingleInstance::activateRequested, &window,
                     &velmora::MainWindow::activateFromOtherInstance);
    // The desktop session ends: no question, no settings written.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.sessionEnding(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.sessionEnding(); });
    QObject::connect(&window, &velmora::MainWindow::closedForGood, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    window.load();
    window.show();
    QTimer::singleShot(0, &window, &velmora::MainWindow::offerRecoveredWork);
    return app.exec();
}
