/*
 * Runs the built velmora-cli through runCli with its show command and checks the exit code,
 * standard output and standard error of each run. A readable project must print as text or, with
 * --json, as one JSON object. Malformed argument lists must exit with 2 and a usage message, and a
 * corrupt file, a missing file or a folder must exit with 1 and one error line. initTestCase skips
 * every test when the executable is absent.
 */
#include "cli_process.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora::test;

namespace {

// The fixture that every successful run prints; its folder comes from VELMORA_TESTS_DIR at compile
// time.
const QString kProject = QStringLiteral(VELMORA_TESTS_DIR "/store/data/original_platform.vlm");

} // namespace

// Runs the built velmora-cli on project files.
class TestShowCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsProject();
    void showsJson();
    void badArguments_data();
    void badArguments();
    void unreadableFile();
};

void TestShowCommand::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a build without the command-line
    // tool skips them instead of failing each one.
    if (!QFileInfo(cliPath()).isExecutable())
        QSKIP("velmora-cli is not built in this build folder");
}

void TestShowCommand::showsProject()
{
    const CliResult r = runCli({QStringLiteral("show"), kProject});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QString out = QString::fromUtf8(r.out);
    QVERIFY(out.startsWith(QLatin1String("Keyword: green tea\n")));
    QVERIFY(out.contains(QLatin1String("  Health Benefits\n")));
    // The euro sign and the ampersand must come out as characters, not entities, and a sentence's
    // URL follows on its own line, indented five spaces under its number.
    QVERIFY(out.contains(QStringLiteral("  2. It costs € 5 & more.\n     http://example.org/price\n")));
    QVERIFY(out.contains(QStringLiteral("Article:\n(Words  12 )\n\nIntroduction\n")));
}

void TestShowCommand::showsJson()
{
    const CliResult r = runCli({QStringLiteral("show"), QStringLiteral("--json"), kProject});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject o = doc.object();
    QCOMPARE(o.keys().size(), 4);
    QCOMPARE(o.value(QLatin1String("keyword")).toString(), QStringLiteral("green tea"));
    QCOMPARE(o.value(QLatin1String("subtopics")).toArray().size(), 3);
    const QJsonArray sentences = o.value(QLatin1String("sentences")).toArray();
    QCOMPARE(sentences.size(), 3);
    QCOMPARE(sentences.at(2).toObject().value(QLatin1String("text")).toString(),
             QStringLiteral("Tea <3 people."));
    QCOMPARE(sentences.at(0).toObject().value(QLatin1String("url")).toString(),
             QStringLiteral("http://example.com/tea?a=1&b=2"));
    // The JSON article keeps its CRLF line ends, while the text output checked above shows the
    // same article with plain newlines.
    QCOMPARE(
        o.value(QLatin1String("article")).toString(),
        QStringLiteral(
            "(Words  12 )\r\n\r\nIntroduction\r\n\r\nGreen tea is a café favourite. It costs € 5 & more. "));
    // Checks the raw bytes too: the keyword member must come first, followed by a colon and one
    // space.
    QVERIFY(r.out.startsWith("{\"keyword\": "));
}

void TestShowCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no file") << QStringList{"show"};
    QTest::newRow("only --json") << QStringList{"show", "--json"};
    QTest::newRow("two files") << QStringList{"show", "a.vlm", "b.vlm"};
    QTest::newRow("unknown option") << QStringList{"show", "--xml", "a.vlm"};
    QTest::newRow("--json twice") << QStringList{"show", "--json", "--json", "a.vlm"};
}

void TestShowCommand::badArguments()
{
    QFETCH(QStringList, args);
    const CliResult r = runCli(args);
    // Usage errors exit with 2, apart from the 1 of unreadable files, and print nothing on
    // standard output.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains("usage:"));
}

void TestShowCommand::unreadableFile()
{
    QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.vlm"));
    QFile f(corrupt);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An XML head whose Article element never closes, so reading the project fails.
    f.write("<?xml version=\"1.0\"?>\r\n<VLM><Keywords>__kw</Keywords><Article>");
    f.close();
    for (const QString &path : {corrupt, dir.filePath(QStringLiteral("missing.vlm")), dir.path()}) {
        const CliResult r = runCli({QStringLiteral("show"), path});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // Each failure is exactly one newline-terminated line that names the path with the
        // platform's separators.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.endsWith('\n'));
        QVERIFY(r.err.contains(QDir::toNativeSeparators(path).toUtf8()));
    }
}

QTEST_GUILESS_MAIN(TestShowCommand)
#include "tst_show_command.moc"
