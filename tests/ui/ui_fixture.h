#pragma once

// Shared by the window tests: a private home for every test run, a search gateway on 127.0.0.1
// and the real main window with scripted prompts.

#include "main_window.h"
#include "widget_prompts.h"

#include "workspace/workspace.h"

#include <QList>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace velmora::test {

// Points HOME and the XDG folders at a temporary folder for the life of the process, so no
// test reads or writes the real user's settings. Call before the first window is made.
QString usePrivateHome();

// On the offscreen platform, puts screens of the given sizes side by side in place of its one
// screen, each named "<width>x<height>". Call in main() before the application object is made.
void useOffscreenScreens(const QList<QSize> &sizes);

// True in a test program that runOnXServer started.
bool onXServer();
// Runs this test program again on an X server of its own (Xvfb on a free display, screen
// `screen` such as "1920x1080x24"), on the xcb platform, with `args`. Returns its exit code, or
// -1 with `whyNot` set when no X server can be started here.
int runOnXServer(const QString &screen, const QStringList &args, QString *whyNot);

// Runs inDialog on the next modal dialog once it is up, from inside the event loop that shows it
// (for dialogs that exec()). Gives up after 5 s without one.
void whenModalDialogShows(const std::function<void(QDialog *)> &inDialog);

// velmora-searchd from the build folder, serving the demo corpus on a free loopback port.
class Gateway
{
public:
    Gateway();
    ~Gateway();
    bool isRunning() const { return m_running; }
    QString whyNot() const { return m_whyNot; }
    QUrl base() const { return m_base; }

private:
    QProcess m_process;
    QUrl m_base;
    bool m_running = false;
    QString m_whyNot;
};

// The real window on a workspace, with a data folder of its own and prompts that answer from a
// script (unattended: OK / Yes, dialogs cancelled, unless answers are queued).
struct WindowFixture
{
    // `settings`, when given, is written as Settings.xml into the data folder before the window loads.
    explicit WindowFixture(const QByteArray &settings = QByteArray());
    ~WindowFixture();

    QTemporaryDir data;
    Workspace ws;
    WidgetPrompts prompts;
    std::unique_ptr<MainWindow> window;

    template <typename T = QWidget> T *control(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    // Sends a pointer move to a widget (the window itself included).
    static void pointerOver(QWidget *widget);
    // Texts of the message boxes asked so far.
    QStringList askedTexts() const;
};

} // namespace velmora::test
