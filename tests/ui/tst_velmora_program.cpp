// The `velmora` program's command line: --help and --version answer without a display, wrong
// arguments give the usage on stderr and status 2. The running program listens on no network
// socket.

#include "ui_fixture.h"

#include "common/listening_sockets.h"
#include "velmora_config.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Runs the built program as a child process, so every check here is on its real exit status, its
// output streams or its open sockets.
class TestVelmoraProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void runningProgramListensOnNothing_data();
    void runningProgramListensOnNothing();
};

// Runs once before all the test slots.
void TestVelmoraProgram::initTestCase()
{
    velmora::test::usePrivateHome();
    // The path is fixed at compile time by VELMORA_BINARY_DIR, and a skip here skips every test in
    // the class.
    if (!QFileInfo::exists(QStringLiteral(VELMORA_BINARY_DIR "/velmora")))
        QSKIP("velmora is not built");
}

void TestVelmoraProgram::commandLine_data()
{
    // Each row gives the arguments, the exit status expected, and one substring each for stdout
    // and stderr; an empty substring is found in any output, so it checks nothing.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    // The expected text is joined at compile time, so with a VELMORA_VERSION of "x" the row looks
    // for "velmora x".
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "velmora " VELMORA_VERSION << "";
    QTest::newRow("--help names --backend") << QStringList{"--help"} << 0 << "--backend <NAME>"
                                            << "";
    QTest::newRow("unknown back end") << QStringList{"--backend", "bing"} << 2 << ""
                                      << "velmora: unknown back end: bing";
    QTest::newRow("--backend without a name") << QStringList{"--backend"} << 2 << ""
                                              << "Usage:";
    // Only the option's name is looked for, so the wording of the message around it may change.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                    << "frobnicate";
    QTest::newRow("stray argument") << QStringList{"notes.vlm"} << 2 << ""
                                    << "velmora: unexpected argument: notes.vlm";
}

void TestVelmoraProgram::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // --help and --version need no display; the rest stop before the window is made.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Help and version also lose QT_QPA_PLATFORM, so they run with no display and no platform; any
    // other arguments get the offscreen platform, which needs no display.
    if (!arguments.contains(QStringLiteral("--help")) && !arguments.contains(QStringLiteral("--version")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), arguments);
    // Fails if the program hangs or does not start within 20 seconds.
    QVERIFY(program.waitForFinished(20000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // A crash would make the exit code meaningless, so a normal exit is checked first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // On failure the message shows the actual code followed by stderr.
    QVERIFY2(program.exitCode() == status, qPrintable(QString::number(program.exitCode()) + err));
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
}

void TestVelmoraProgram::runningProgramListensOnNothing_data()
{
    QTest::addColumn<QString>("backend");
    // The back end's name is passed through --backend.
    QTest::newRow("demo") << "demo";
    QTest::newRow("wikipedia") << "wikipedia";
}

void TestVelmoraProgram::runningProgramListensOnNothing()
{
    QFETCH(QString, backend);
    // HOME and every XDG directory point into this directory, which is deleted when the test
    // returns.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    // The runtime directory is created and limited to its owner (mode 0700), the mode Qt expects
    // of XDG_RUNTIME_DIR.
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {QStringLiteral("--backend"), backend});
    // This only confirms the launch; whether the program is actually up is checked by the socket
    // wait below.
    QVERIFY(program.waitForStarted(10000));
    // Up: it holds its single-instance socket (a local one, not a network socket).
    QTRY_VERIFY_WITH_TIMEOUT(!velmora::test::socketInodes(program.processId()).isEmpty(), 20000);
    // Gives the program time to open any further sockets after its first one before the check.
    QTest::qWait(500);
    // The process is still running, so an empty list below is not the result of an early exit.
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(velmora::test::listeningSockets(program.processId()), QStringList());
    // Asks the program to end, then kills it after 5 seconds, so no process outlives the test.
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// The moc include below is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestVelmoraProgram)
#include "tst_velmora_program.moc"
