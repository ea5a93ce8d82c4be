// The desktop program: one window per user; a second start brings that window to the front.

#include "main_window.h"
#include "pictures.h"
#include "widget_prompts.h"

#include "shell/app_paths.h"
#include "shell/process_tuning.h"
#include "shell/single_instance.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>

int main(int argc, char *argv[])
{
    velmora::limitAllocatorArenas();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));

    velmora::SingleInstance instance;
    if (instance.start() == velmora::SingleInstance::Role::Second)
        return 0;

    QIcon icon;
    icon.addPixmap(velmora::loadPicture(QStringLiteral("velmora-64.png")));
    icon.addPixmap(velmora::loadPicture(QStringLiteral("velmora-256.png")));
    QApplication::setWindowIcon(icon);

    velmora::Workspace workspace;
    velmora::WidgetPrompts prompts;
    velmora::MainWindow window(workspace, prompts, velmora::applicationDataFolder());
    prompts.setParent(&window);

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
