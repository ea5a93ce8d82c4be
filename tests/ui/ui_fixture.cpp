/*
 * Sets up the environment the window tests run in: a private home with its XDG folders under one
 * temporary folder, optional made-up offscreen screens, a rerun of the test program under its own
 * Xvfb, a search gateway process on a free loopback port, and WindowFixture, which owns a data
 * folder, a workspace, scripted prompts and a loaded main window. usePrivateHome must run before
 * anything reads the environment, and WindowFixture calls it itself. Gateway finds a port by
 * listening on port 0 and closing, then polls until its server accepts connections.
 */
#include "ui_fixture.h"

#include "pictures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

namespace velmora::test {

QString usePrivateHome()
{
    // Static, so the folder outlives every test and is removed at process exit; the flag makes
    // later calls only return the path.
    static QTemporaryDir home;
    static bool done = false;
    if (!done) {
        done = true;
        const QString path = home.path();
        qputenv("HOME", path.toUtf8());
        qputenv("XDG_DATA_HOME", (path + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (path + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (path + QStringLiteral("/cache")).toUtf8());
        QDir().mkpath(path + QStringLiteral("/run"));
        // The runtime folder is limited to its owner, as the XDG runtime folder rules require; Qt
        // warns about a runtime folder with wider permissions.
        QFile::setPermissions(path + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (path + QStringLiteral("/run")).toUtf8());
    }
    return home.path();
}

void whenModalDialogShows(const std::function<void(QDialog *)> &inDialog)
{
    // The timer has no parent; it deletes itself with deleteLater either after handling a dialog
    // or after 500 empty ticks of 10 ms.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inDialog, ticks = 0]() mutable {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // No dialog within 5 s: give up, so no later test meets a stray timer.
            if (++ticks > 500)
                timer->deleteLater();
            return;
        }
        // Stopped before inDialog runs, so a nested event loop inside inDialog cannot fire it a
        // second time.
        timer->stop();
        timer->deleteLater();
        inDialog(dialog);
    });
    timer->start();
}

void useOffscreenScreens(const QList<QSize> &sizes)
{
    // Applies only when the platform is exactly "offscreen"; any other platform is left untouched.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    // Static so the file stays on disk until the platform reads it when the application object is
    // made.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/velmora-screens-XXXXXX.json"));
    if (!config.open())
        return;
    QJsonArray screens;
    int x = 0;
    for (const QSize &size : sizes) {
        screens.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())},
            {QStringLiteral("x"), x},
            {QStringLiteral("y"), 0},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        // Screens are laid left to right: sizes 1920x1080 and 1280x1024 give screens at x 0 and x
        // 1920.
        x += size.width();
    }
    const QJsonObject settings{{QStringLiteral("screens"), screens},
                               {QStringLiteral("windowFrameMargins"), false}};
    config.write(QJsonDocument(settings).toJson());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

bool onXServer()
{
    return !qEnvironmentVariableIsEmpty("VELMORA_UNDER_XVFB");
}

int runOnXServer(const QString &screen, const QStringList &args, QString *whyNot)
{
    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbProgram.isEmpty()) {
        *whyNot = QStringLiteral("Xvfb (package xvfb) is not installed: no X server to show the window on");
        return -1;
    }
    // The server picks a free display itself and writes its number to its standard output, so
    // test programs started side by side never race for a display.
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(xvfbProgram,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    QElapsedTimer clock;
    clock.start();
    // Reads until the display number's line ends, 20 s pass or Xvfb exits; output "3\n" becomes
    // DISPLAY ":3".
    while (!display.contains('\n') && clock.elapsed() < 20000 && xvfb.state() != QProcess::NotRunning) {
        xvfb.waitForReadyRead(200);
        display += xvfb.readAllStandardOutput();
    }
    bool ok = false;
    const int number = display.trimmed().toInt(&ok);
    if (!ok) {
        *whyNot =
            QStringLiteral("Xvfb did not start: %1").arg(QString::fromLocal8Bit(xvfb.readAllStandardError()));
        xvfb.kill();
        xvfb.waitForFinished(5000);
        return -1;
    }

    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The marker makes onXServer true in the child, so it runs its tests there instead of starting
    // another server.
    env.insert(QStringLiteral("VELMORA_UNDER_XVFB"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
    env.remove(QStringLiteral("XAUTHORITY"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::ForwardedChannels);
    inner.start(QCoreApplication::applicationFilePath(), args);
    // Stays 1 when the child fails to start, crashes or runs past 300 s.
    int code = 1;
    if (inner.waitForStarted(10000)) {
        if (inner.waitForFinished(300000)) {
            code = inner.exitStatus() == QProcess::NormalExit ? inner.exitCode() : 1;
        } else {
            inner.kill();
            inner.waitForFinished(5000);
        }
    }
    // Xvfb is asked to stop first and killed only if it is still running after 5 s.
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000)) {
        xvfb.kill();
        xvfb.waitForFinished(5000);
    }
    return code;
}

// A missing binary, no free port, a failed start or no answer each leave m_running false with
// m_whyNot set; m_base is set only on success.
Gateway::Gateway()
{
    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/velmora-searchd");
    if (!QFileInfo::exists(program)) {
        m_whyNot = QStringLiteral("velmora-searchd is not built in ") + QStringLiteral(VELMORA_BINARY_DIR);
        return;
    }
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        m_whyNot = QStringLiteral("no free port on 127.0.0.1");
        return;
    }
    const quint16 port = probe.serverPort();
    probe.close();
    QStringList args = {QStringLiteral("--port"), QString::number(port)};
    const QString sourceCorpus =
        QDir(QStringLiteral(VELMORA_TEST_DATA "/../../../data/corpus")).absolutePath();
    // The source corpus is passed only when that folder exists.
    if (QFileInfo(sourceCorpus).isDir())
        args << QStringLiteral("--corpus") << sourceCorpus;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, args);
    if (!m_process.waitForStarted(5000)) {
        m_whyNot = QStringLiteral("velmora-searchd did not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Tries to connect about every 50 ms for up to 10 s, and stops early if the process has
    // exited.
    while (clock.elapsed() < 10000) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            m_running = true;
            m_base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
            return;
        }
        if (m_process.state() != QProcess::Running)
            break;
        QTest::qWait(50);
    }
    m_whyNot = QStringLiteral("velmora-searchd did not answer on port %1").arg(port);
}

Gateway::~Gateway()
{
    // Asks the gateway to stop and kills it if it is still running after 3 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

WindowFixture::WindowFixture(const QByteArray &settings)
{
    usePrivateHome();
    // The default argument is a null QByteArray, so nothing is written unless settings are given;
    // they are written before load() so the window reads them.
    if (!settings.isNull()) {
        QFile file(data.filePath(QStringLiteral("Settings.xml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
    }
    setImagesFolder(QString());
    prompts.setUnattended(true);
    window = std::make_unique<MainWindow>(ws, prompts, data.path());
    prompts.setParent(window.get());
    window->load();
}

WindowFixture::~WindowFixture()
{
    // The window is destroyed first, before the workspace and prompts it was built on.
    window.reset();
}

void WindowFixture::pointerOver(QWidget *widget)
{
    // A move with no buttons pressed at the widget's centre, sent directly to the widget without
    // going through the window system.
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

QStringList WindowFixture::askedTexts() const
{
    QStringList texts;
    for (const WidgetPrompts::Asked &a : prompts.asked())
        texts.append(a.text);
    return texts;
}

} // namespace velmora::test
