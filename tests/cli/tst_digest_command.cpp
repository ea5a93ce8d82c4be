/*
 * Runs the built velmora-cli digest as a separate process for each row of a data table and
 * compares its exit code and standard output with the expected bytes. The rows cover a plain page,
 * a forced charset, the default and --original-rules readings of a page with citation marks, and
 * bad command lines. Exit code 1 must come with exactly one line on standard error, and exit code
 * 2 with a usage text.
 */
#include "cli_process.h"

#include <QtTest>

using namespace velmora::test;

// velmora-cli digest as a program: a page file in, its digest on standard output.
class TestDigestCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
};

void TestDigestCommand::initTestCase()
{
    // The whole test is skipped, not failed, when the program was not built.
    if (!QFileInfo(cliPath()).isExecutable())
        QSKIP("velmora-cli is not built in this build folder");
}

void TestDigestCommand::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    const QString page = QStringLiteral(VELMORA_TESTS_DIR "/extract/data/latin1_page.html");
    const QString marker = QStringLiteral("DivideKeywordParagraphFromHere");
    const QString sentence = QStringLiteral("\r\n. A sentence long enough to be kept by every filter here.");
    QTest::newRow("file") << QStringList{"digest", page} << 0
                          << QString("caf\u00E9" + marker + sentence).toUtf8();
    // Forcing UTF-8 on the Latin-1 page turns the é of the first row into U+FFFD, while the rest
    // of the output stays the same.
    QTest::newRow("charset option") << QStringList{"digest", "--charset", "utf-8", page} << 0
                                    << QString("caf\uFFFD" + marker + sentence).toUtf8();
    // The default follows today's web rules; --original-rules gives the original digest.
    const QString cited = QStringLiteral(VELMORA_TEST_DATA "/citation_page.html");
    QTest::newRow("today's web rules by default")
        << QStringList{"digest", cited} << 0
        << QString(marker + "\r\n. A sentence with a citation mark in the middle of it ends here." +
                   "\u00B6\r\nEin Satz \u00FCber die Stra\u00DFe, der lang genug ist.")
               .toUtf8();
    // Under the original rules only the marker is printed, whichever side of the file the option
    // stands on.
    QTest::newRow("--original-rules")
        << QStringList{"digest", "--original-rules", cited} << 0 << marker.toUtf8();
    QTest::newRow("--original-rules after the file")
        << QStringList{"digest", cited, "--original-rules"} << 0 << marker.toUtf8();
    // An unreadable file exits with 1. The rows after it are command-line errors that exit with 2.
    // None of these rows prints anything on standard output.
    QTest::newRow("missing file") << QStringList{"digest", "/nonexistent/page.html"} << 1 << QByteArray();
    QTest::newRow("no file") << QStringList{"digest"} << 2 << QByteArray();
    QTest::newRow("charset without name") << QStringList{"digest", "--charset"} << 2 << QByteArray();
    QTest::newRow("two files") << QStringList{"digest", page, page} << 2 << QByteArray();
    QTest::newRow("unknown option") << QStringList{"digest", "--x", page} << 2 << QByteArray();
}

void TestDigestCommand::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    const CliResult r = runCli(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, output);
    // One newline in standard error: a single error line.
    if (exitCode == 1)
        QCOMPARE(r.err.count('\n'), 1);
    if (exitCode == 2)
        QVERIFY(r.err.contains("usage"));
}

QTEST_GUILESS_MAIN(TestDigestCommand)
#include "tst_digest_command.moc"
