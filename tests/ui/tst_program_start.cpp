// Starts the real program on an X server (Xvfb), checks its window and saves a picture of the
// screen into the build folder; a second start must bring the first forward and end at once.

#include "ui_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestProgramStart : public QObject
{
    Q_OBJECT
private slots:
    void programWindowOnXServer();

private:
    static int windowsTitled(const QString &title);
};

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
    if (!velmora::test::onXServer()) {
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("xwininfo (x11-utils) is not installed: cannot look for the window's title");
        QString whyNot;
        const int code = velmora::test::runOnXServer(QStringLiteral("1280x800x24"),
                                                     {QStringLiteral("programWindowOnXServer")}, &whyNot);
        if (code < 0)
            QSKIP(qPrintable(whyNot));
        QCOMPARE(code, 0);
        return;
    }

    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/velmora");
    QVERIFY2(QFileInfo::exists(program), "the velmora program is not built");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("USER"), QStringLiteral("velmora-screenshot-test"));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted(10000));

    const QString title = QStringLiteral("Velmora 3.0");
    QElapsedTimer clock;
    clock.start();
    while (windowsTitled(title) < 1 && clock.elapsed() < 20000)
        QTest::qWait(200);
    QCOMPARE(windowsTitled(title), 1);
    QTest::qWait(1000); // let it paint

    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QPixmap shot = screen->grabWindow(0);
    QVERIFY(!shot.isNull());
    const QString shotPath = QStringLiteral(VELMORA_BINARY_DIR "/velmora-screenshot.png");
    QVERIFY(shot.save(shotPath));
    qInfo("screenshot saved to %s", qPrintable(shotPath));

    // A second start brings the running window forward and ends without a window of its own.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(windowsTitled(title), 1);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

QTEST_MAIN(TestProgramStart)
#include "tst_program_start.moc"
