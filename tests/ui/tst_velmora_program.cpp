// The `velmora` program's command line: --help and --version answer without a display, wrong
// arguments give the usage on stderr and status 2.

#include "ui_fixture.h"
#include "velmora_config.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestVelmoraProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
};

void TestVelmoraProgram::initTestCase()
{
    velmora::test::usePrivateHome();
    if (!QFileInfo::exists(QStringLiteral(VELMORA_BINARY_DIR "/velmora")))
        QSKIP("velmora is not built");
}

void TestVelmoraProgram::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "velmora " VELMORA_VERSION << "";
    QTest::newRow("--help names --backend") << QStringList{"--help"} << 0 << "--backend <NAME>"
                                            << "";
    QTest::newRow("unknown back end") << QStringList{"--backend", "bing"} << 2 << ""
                                      << "velmora: unknown back end: bing";
    QTest::newRow("--backend without a name") << QStringList{"--backend"} << 2 << ""
                                              << "Usage:";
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
    if (!arguments.contains(QStringLiteral("--help")) && !arguments.contains(QStringLiteral("--version")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), arguments);
    QVERIFY(program.waitForFinished(20000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == status, qPrintable(QString::number(program.exitCode()) + err));
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
}

QTEST_MAIN(TestVelmoraProgram)
#include "tst_velmora_program.moc"
