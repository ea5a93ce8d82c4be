#include "cli_process.h"
#include "common/file_size_limit.h"
#include "research/run_fixture.h"
#include "research/search_standins.h"
#include "store/project_file.h"
#include "text/heading_languages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace velmora;
using namespace velmora::test;

namespace {

CliResult research(const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    // Every call runs the research subcommand, so callers pass only its options and keyword.
    return runCli(QStringList{"research"} + args, env);
}

// The addresses of the sentences in plain output, one per page.
QStringList pagesInOutput(const QByteArray &out)
{
    QStringList pages;
    for (const QByteArray &line : out.split('\n')) {
        const QString text = QString::fromUtf8(line);
        // Source lines are indented by five spaces. The last path segment, e.g. "Cedar" from
        // ".../page/Cedar", is kept once, so three sentences from one page give one entry in
        // first-seen order.
        if (text.startsWith(QLatin1String("     http")) && !pages.contains(text.section(u'/', -1)))
            pages << text.section(u'/', -1);
    }
    return pages;
}

} // namespace

// velmora-cli research as a program: arguments, output formats, exit statuses.
class TestResearchCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void jsonOutput();
    void plainOutputAndProjectFile();
    void wrongArguments_data();
    void wrongArguments();
    void zeroResults();
    void gatewayRefuses();
    void interruptStopsRun_data();
    void interruptStopsRun();
    void timeLimitFromEnvironment();
    void unstoredPagesReported();
    void mediaWikiArticle_data();
    void mediaWikiArticle();
};

void TestResearchCli::initTestCase()
{
    // Skipping here skips every test, since none can run without the program.
    if (!QFileInfo(cliPath()).isExecutable())
        QSKIP("velmora-cli is not built");
}

void TestResearchCli::jsonOutput()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/page/Birch"}));
    // The mixed-case "gErMaN" must still select the German headings expected below.
    const CliResult r = research({"--gateway", gw.base(), "--json", "--limit", "50", "--language", "gErMaN",
                                  "--jobs", "1", "green tea"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    // The keys in their documented order.
    QVERIFY(r.out.startsWith("{\"keyword\": \"green tea\", \"subtopics\": [\"Einführung\""));
    QVERIFY(r.out.contains("], \"sentences\": [{\"text\": "));
    QVERIFY(r.out.endsWith("]}\n"));

    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json.keys(), (QStringList{"keyword", "sentences", "subtopics"}));
    QStringList subtopics;
    for (const QJsonValue &v : json.value("subtopics").toArray())
        subtopics << v.toString();
    const QStringList expected =
        standardHeadings(HeadingLanguage::German) + QStringList{"Amber garden", "Birch garden"};
    QCOMPARE(subtopics, expected);
    const QJsonArray sentences = json.value("sentences").toArray();
    // Three sentences from each of the two pages.
    QCOMPARE(sentences.size(), 6);
    for (const QJsonValue &v : sentences) {
        const QJsonObject sentence = v.toObject();
        QCOMPARE(sentence.keys(), (QStringList{"text", "url"}));
        // Each sentence names its page, so its text tells which URL it must carry.
        const QString page = sentence.value("text").toString().contains("Amber") ? "Amber" : "Birch";
        QCOMPARE(sentence.value("url").toString(), gw.base() + "/page/" + page);
    }
}

void TestResearchCli::plainOutputAndProjectFile()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Cedar"}));
    QTemporaryDir dir;
    const QString project = dir.filePath("cedar.vlm");
    // The "--" makes "tea/cedar" the keyword and not an option; the output shows the slash turned
    // into a space.
    const CliResult r = research({"--gateway", gw.base(), "--save", project, "--", "tea/cedar"});
    QCOMPARE(r.exitCode, 0);
    const QString out = QString::fromUtf8(r.out);
    QVERIFY2(out.startsWith("Keyword: tea cedar\nSubtopics (7):\n  Introduction\n"), qPrintable(out));
    QVERIFY(out.contains("Sentences (3):\n  1. "));
    QVERIFY(out.contains("\n     " + gw.base() + "/page/Cedar\n"));

    ProjectData data;
    QString error;
    QVERIFY2(readProjectFile(project, &data, &error), qPrintable(error));
    QCOMPARE(data.keyword, QStringLiteral("tea cedar"));
    QCOMPARE(data.sentences.size(), 3);
    // One URL per sentence, all three from the single page.
    QCOMPARE(data.urls, QStringList(3, gw.base() + "/page/Cedar"));
    QCOMPARE(data.subtopics.size(), 7);
}

void TestResearchCli::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no keyword") << QStringList{"--json"};
    // An empty string given as the only keyword is refused just like no keyword at all.
    QTest::newRow("empty keyword") << QStringList{""};
    QTest::newRow("two keywords") << QStringList{"green", "tea"};
    // A limit of 7 is refused, while 50 is accepted in jsonOutput.
    QTest::newRow("limit") << QStringList{"--limit", "7", "tea"};
    QTest::newRow("language") << QStringList{"--language", "Klingon", "tea"};
    QTest::newRow("jobs") << QStringList{"--jobs", "0", "tea"};
    QTest::newRow("jobs not a number") << QStringList{"--jobs", "six", "tea"};
    QTest::newRow("gateway scheme") << QStringList{"--gateway", "ftp://127.0.0.1/", "tea"};
    QTest::newRow("gateway and services")
        << QStringList{"--gateway", "http://127.0.0.1:1", "--services", "x.ini", "tea"};
    QTest::newRow("unknown option") << QStringList{"--fast", "tea"};
    QTest::newRow("option twice") << QStringList{"--limit", "50", "--limit", "100", "tea"};
    // --save as the last argument has no path after it.
    QTest::newRow("missing value") << QStringList{"tea", "--save"};
}

void TestResearchCli::wrongArguments()
{
    QFETCH(QStringList, args);
    const CliResult r = research(args);
    // Usage errors exit with 2 and write only to standard error, which holds the usage text.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains("usage: velmora-cli"));
}

void TestResearchCli::zeroResults()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/empty/one"}));
    const CliResult r = research({"--gateway", gw.base(), "--json", "dog"});
    QCOMPARE(r.exitCode, 0);
    // Finding nothing is not a failure: status 0, the notice on standard error, and an empty JSON
    // object with the keys in their usual order.
    QCOMPARE(r.err, QByteArray("Zero Result Found...\n"));
    QCOMPARE(r.out, QByteArray("{\"keyword\": \"dog\", \"subtopics\": [], \"sentences\": []}\n"));
}

void TestResearchCli::gatewayRefuses()
{
    // The server is destroyed at the end of the block, so the port it held no longer accepts
    // connections.
    int port = 0;
    {
        test::TestServer closed;
        QVERIFY(closed.start());
        port = closed.port();
    }
    const CliResult r = research({"--gateway", QStringLiteral("http://127.0.0.1:%1").arg(port), "tea"});
    // Status 1 tells an unreachable service apart from the zero results case, which exits with 0.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    // Two lines: the zero result notice, then the reason.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QByteArray("Zero Result Found..."));
    QVERIFY(lines.at(1).startsWith("velmora-cli: the search service did not answer"));

    // A services file that does not exist also fails with status 1 and a single line on standard
    // error.
    const CliResult missing = research({"--services", "/nonexistent/services.ini", "tea"});
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.err.count('\n'), 1);
}

void TestResearchCli::interruptStopsRun_data()
{
    QTest::addColumn<bool>("duringSearch");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("pages");
    // Cedar is served under /trickle/, so the signal arrives while it downloads: Amber and Birch
    // are in, Cedar and Daisy make the 2 of 4 not fetched.
    QTest::newRow("during the downloads")
        << false << QByteArray("velmora-cli: Research stopped: 2 pages of 4 not fetched.\n")
        << QStringList{"Amber", "Birch"};
    // The delayed search answer keeps the run waiting on the search, so no page has been requested
    // yet when the signal comes.
    QTest::newRow("during the search")
        << true << QByteArray("velmora-cli: Research stopped before any page was fetched.\n")
        << QStringList{};
}

void TestResearchCli::interruptStopsRun()
{
    QFETCH(bool, duringSearch);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, pages);
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/page/Birch", "/trickle/Cedar", "/page/Daisy"}));
    if (duringSearch)
        gw.primaryDelayMs = 10000;
    QProcess process;
    // A QProcess is started directly because the signal needs the child's process id.
    process.start(cliPath(), {"research", "--gateway", gw.base(), "--jobs", "1", "tea"});
    QVERIFY(process.waitForStarted());
    if (duringSearch)
        QTRY_VERIFY_WITH_TIMEOUT(gw.primaryHits > 0, 20000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(gw.trickleHits > 0, 20000);
    ::kill(pid_t(process.processId()), SIGINT);
    const CliResult r = finishCli(process);
    // The run completes with the pages it has and says that it was stopped.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, err);
    QCOMPARE(pagesInOutput(r.out), pages);
    // Three sentences per fetched page, so 6 for the first row and 0 for the second.
    QVERIFY(r.out.contains(QByteArray("Sentences (") + QByteArray::number(3 * pages.size()) + "):"));
    // The interrupted run asks no fallback search, and only the pages shown in the output were
    // requested.
    QCOMPARE(gw.fallbackHits.load(), 0);
    QCOMPARE(gw.pageHits.load(), int(pages.size()));
}

void TestResearchCli::timeLimitFromEnvironment()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/trickle/Birch", "/page/Cedar"}));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With a limit of one second the run stops during the trickling Birch page, so Birch and Cedar
    // count as the 2 of 3 not fetched.
    env.insert("VELMORA_RESEARCH_TIME_LIMIT", "1");
    const CliResult r = research({"--gateway", gw.base(), "--jobs", "1", "tea"}, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err,
             QByteArray("velmora-cli: Research time limit of 1 s reached: 2 pages of 3 not fetched.\n"));
    QCOMPARE(pagesInOutput(r.out), QStringList{"Amber"});
}

void TestResearchCli::unstoredPagesReported()
{
    // No room for a page file (nor for temp.xml, which the run passes over): the program, which
    // inherits the limit, says how many pages were lost and why instead of quietly finding nothing.
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/page/Birch"}));
    QProcess process;
    {
        // The 100 byte limit lasts only for this block; the child started inside it inherits the
        // limit, while the test process gets its own limit back when the block ends.
        test::FileSizeLimit full(100);
        QVERIFY(full.ok());
        process.start(cliPath(), {"research", "--gateway", gw.base(), "tea"});
        QVERIFY(process.waitForStarted());
    }
    const CliResult r = finishCli(process);
    // Lost pages do not change the status; the run still ends with 0.
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    QVERIFY2(lines.size() == 2, r.err.constData());
    QVERIFY2(lines.at(0).startsWith("velmora-cli: 2 pages of 2 could not be stored: cannot write "),
             lines.at(0).constData());
    // The first page file the program tries to write is temp1.xml.
    QVERIFY2(lines.at(0).contains("temp1.xml"), lines.at(0).constData());
    QCOMPARE(lines.at(1), QByteArray("Zero Result Found..."));
}

void TestResearchCli::mediaWikiArticle_data()
{
    // "@api" stands for the stand-in's api.php; the expected files hold "@" for its base address.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("servicesIni"); // empty: none
    QTest::addColumn<QString>("expected");
    const QStringList wiki{"--backend", "wikipedia", "--wiki-api", "@api"};
    const QByteArray iniSearch = "[Search]\nBackend=wikipedia\nWikiApiUrl=@api\n";
    QTest::newRow("today's web rules") << wiki << QByteArray() << "mediawiki_watermill.todays_web.txt";
    QTest::newRow("--original-rules")
        << wiki + QStringList{"--original-rules"} << QByteArray() << "mediawiki_watermill.original.txt";
    QTest::newRow("services.ini decides the original rules")
        << QStringList() << iniSearch + "[Research]\nOriginalRules=true\n"
        << "mediawiki_watermill.original.txt";
    QTest::newRow("services.ini decides today's web rules")
        << QStringList() << iniSearch + "[Research]\nOriginalRules=false\n"
        << "mediawiki_watermill.todays_web.txt";
    // An explicit --backend on the command line makes the program ignore the OriginalRules setting
    // in services.ini, giving today's web rules.
    QTest::newRow("services.ini does not decide with --backend")
        << wiki << iniSearch + "[Research]\nOriginalRules=true\n"
        << "mediawiki_watermill.todays_web.txt";
}

void TestResearchCli::mediaWikiArticle()
{
    // A MediaWiki article page with the Vector skin's mark-up: a table of contents, citation
    // marks, edit links, the "Navigation menu" heading and a sidebar with headings of its own.
    QFETCH(QStringList, args);
    QFETCH(QByteArray, servicesIni);
    QFETCH(QString, expected);
    QFile page(QStringLiteral(VELMORA_TEST_DATA "/mediawiki_watermill.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const std::string html = page.readAll().toStdString();
    MediaWikiStandIn wiki;
    // The handler captures html by reference; wiki is declared after html, so it is destroyed
    // first and never serves a freed string.
    wiki.server.http().Get("/wiki/Watermill", [&html](const httplib::Request &, httplib::Response &res) {
        res.set_content(html, "text/html; charset=UTF-8");
    });
    QVERIFY(wiki.start());
    // The single search result points at the article served above.
    wiki.setResults({{QStringLiteral("Watermill"), wiki.server.url(QStringLiteral("/wiki/Watermill"))}});

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The configuration directory becomes an empty temporary one, so rows with no servicesIni find
    // no services.ini there.
    env.insert("XDG_CONFIG_HOME", home.path());
    if (!servicesIni.isEmpty()) {
        QDir().mkpath(home.filePath("velmora"));
        QFile ini(home.filePath("velmora/services.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A copy is edited because the fetched value is const.
        ini.write(QByteArray(servicesIni).replace("@api", wiki.apiUrl().toUtf8()));
    }
    args.replaceInStrings("@api", wiki.apiUrl());
    const CliResult r = research(args + QStringList{"--jobs", "1", "mill"}, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QFile file(QStringLiteral(VELMORA_TEST_DATA "/") + expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected files hold "@" for the server's base address, filled in here before comparing.
    const QByteArray want = file.readAll().replace("@", wiki.server.url().toUtf8());
    // Comparing as QString makes a failure show readable text and not bytes.
    QCOMPARE(QString::fromUtf8(r.out), QString::fromUtf8(want));
}

QTEST_GUILESS_MAIN(TestResearchCli)
#include "tst_research_cli.moc"
