// Starts the real program on an X server (Xvfb), checks its window and saves a picture of the
// screen into the build folder; a second start must bring the first forward and end at once.
// Closing the window during a slow search ends the program at once, and a start right after
// shows a window.

#include "ui_fixture.h"

#include "research/test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

// Two slots, each run twice: in the ordinary test run onXServer() is false, so the slot calls
// runOnXServer with a 1280x800x24 screen and its own name, then skips or passes on that run's exit
// code; only in that second run does it get past the early return and start the real program.
class TestProgramStart : public QObject
{
    Q_OBJECT
private slots:
    void programWindowOnXServer();
    void closeDuringASlowSearchEndsTheProgram();

private:
    static int windowsTitled(const QString &title);
    static QString xdotool(const QStringList &arguments);
    static QProcessEnvironment privateEnvironment(const QTemporaryDir &home);
};

// Returns xdotool's standard output, trimmed. Returns an empty string if the tool does not finish
// within 10 s; the exit code is not read, so a failed command also gives empty or partial output.
// The window lookup relies on the empty result and checks it with isEmpty().
QString TestProgramStart::xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Points HOME and the XDG data, config and runtime folders into the temporary directory, so the
// started program keeps its settings and files there and not in the real home. The returned
// environment is a copy of the system one, so DISPLAY and PATH still reach the program.
QProcessEnvironment TestProgramStart::privateEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    // The run folder must exist before its permissions can be set; the XDG base directory rules
    // expect the runtime folder to be usable only by its owner, hence owner read, write and
    // execute alone.
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

// Counts the windows whose title is exactly `title` by searching xwininfo's window tree for the
// title between double quotes. A longer title that only begins with it does not match. Returns -1
// when xwininfo does not finish within 5 s; callers treat -1 like "no window yet".
int TestProgramStart::windowsTitled(const QString &title)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!info.waitForFinished(5000))
        return -1;
    const QString tree = QString::fromLocal8Bit(info.readAllStandardOutput());
    return int(tree.count(QLatin1Char('"') + title + QLatin1Char('"')));
}

void TestProgramStart::programWindowOnXServer()
{
    // Already on an X server only in the run started below; otherwise the checks need that run.
    if (!velmora::test::onXServer()) {
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("xwininfo (x11-utils) is not installed: cannot look for the window's title");
        QString whyNot;
        const int code = velmora::test::runOnXServer(QStringLiteral("1280x800x24"),
                                                     {QStringLiteral("programWindowOnXServer")}, &whyNot);
        // A negative code means the X server run could not be made, with the reason in whyNot, so
        // the slot skips rather than fails; any other code must be 0.
        if (code < 0)
            QSKIP(qPrintable(whyNot));
        QCOMPARE(code, 0);
        return;
    }

    // VELMORA_BINARY_DIR is a build-time string macro joined to the literal by the preprocessor.
    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/velmora");
    QVERIFY2(QFileInfo::exists(program), "the velmora program is not built");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = privateEnvironment(home);
    // The second start below gets this same environment, USER included, so both starts see the
    // same home and user.
    env.insert(QStringLiteral("USER"), QStringLiteral("velmora-screenshot-test"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted(10000));

    const QString title = QStringLiteral("Velmora 3.0");
    QElapsedTimer clock;
    clock.start();
    // Polls every 200 ms for up to 20 s. A -1 from windowsTitled keeps the loop going.
    while (windowsTitled(title) < 1 && clock.elapsed() < 20000)
        QTest::qWait(200);
    // Exactly one window: more than one would mean the program opened a second top-level window
    // with the same title.
    QCOMPARE(windowsTitled(title), 1);
    QTest::qWait(1000); // let it paint

    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Window id 0 asks Qt for the whole screen, not for the program's window alone.
    const QPixmap shot = screen->grabWindow(0);
    QVERIFY(!shot.isNull());
    const QString shotPath = QStringLiteral(VELMORA_BINARY_DIR "/velmora-screenshot.png");
    QVERIFY(shot.save(shotPath));
    qInfo("screenshot saved to %s", qPrintable(shotPath));

    // A second start brings the running window forward and ends without a window of its own.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    // The second start has to end on its own within 15 s, cleanly and with code 0.
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Still exactly one titled window and the first process still running: the second start did
    // not replace the first or add a window.
    QCOMPARE(windowsTitled(title), 1);
    QCOMPARE(first.state(), QProcess::Running);

    // Asks the program to end first and kills it only if it is still running 5 s later, so the
    // next slot starts without it.
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

// The slot runs under an X server in the same way as programWindowOnXServer, but needs xdotool
// instead of xwininfo to click and type.
void TestProgramStart::closeDuringASlowSearchEndsTheProgram()
{
    if (!velmora::test::onXServer()) {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed: cannot type into the program's window");
        QString whyNot;
        const int code = velmora::test::runOnXServer(QStringLiteral("1280x800x24"),
                                                     {QStringLiteral("closeDuringASlowSearchEndsTheProgram")}, &whyNot);
        if (code < 0)
            QSKIP(qPrintable(whyNot));
        QCOMPARE(code, 0);
        return;
    }
    // A SearXNG instance that holds every search for up to 30 s.
    std::atomic<bool> release{false};
    std::atomic<int> searches{0};
    velmora::test::TestServer searx;
    // Each request sleeps in 10 ms steps, at most 3000 times (3000 × 10 ms = 30 s), unless release
    // is set, and then answers with an empty result list.
    searx.http().Get("/search", [&](const httplib::Request &, httplib::Response &res) {
        ++searches;
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("{\"results\":[]}", "application/json");
    });
    QVERIFY(searx.start());
    QTemporaryDir home;
    const QProcessEnvironment env = privateEnvironment(home);
    // With XDG_CONFIG_HOME set to home/config by privateEnvironment, this is the services.ini the
    // program reads; it chooses SearXNG at the test server's address.
    QDir().mkpath(home.filePath(QStringLiteral("config/velmora")));
    QFile ini(home.filePath(QStringLiteral("config/velmora/services.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Search]\nBackend=searxng\nSearxngUrl=%1\n").arg(searx.url(QStringLiteral("/"))).toUtf8());
    ini.close();

    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/velmora");
    const QString title = QStringLiteral("Velmora 3.0");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted(10000));
    // Polls until the window is up, for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(title), 1, 20000);
    // The ^ and $ anchors limit xdotool to windows titled exactly so; section keeps only the first
    // window id when several lines come back.
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--name"), QLatin1Char('^') + title + u'$'})
                               .section(u'\n', 0, 0);
    QVERIFY(!window.isEmpty());
    // Into the keyword box, then Enter: the search starts and is held by the service.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("300"),
             QStringLiteral("60"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("green tea")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Waits until the server has the request, so the close below happens while the search is held.
    QTRY_COMPARE_WITH_TIMEOUT(searches.load(), 1, 20000);

    // The close button (top right of the normal layout); with nothing to save, no question.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("941"),
             QStringLiteral("9"), QStringLiteral("click"), QStringLiteral("1")});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(first.waitForFinished(5000));
    // The program must end in well under 1 s, far less than the 30 s the search is held; the
    // failure message gives the measured milliseconds.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    // A start right after is the running instance, with a window of its own.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    QVERIFY(second.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(title), 1, 20000);
    QCOMPARE(second.state(), QProcess::Running);
    // Lets the held request answer at once instead of sleeping out the rest of its 30 s.
    release = true;
    // Same end as in the first slot: terminate, then kill after 5 s.
    second.terminate();
    if (!second.waitForFinished(5000)) {
        second.kill();
        second.waitForFinished(5000);
    }
}

// QTEST_MAIN builds the application object the screen grab and QProcess need, then runs every
// private slot in order.
QTEST_MAIN(TestProgramStart)
#include "tst_program_start.moc"
