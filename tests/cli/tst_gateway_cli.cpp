#include "cli_process.h"
#include "common/listening_sockets.h"
#include "research/search_standins.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>

#include <csignal>

using namespace velmora;
using namespace velmora::test;

namespace {

// velmora-cli research in a fresh home: its services.ini is the one configHome holds.
CliResult research(const QString &configHome, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both XDG folders point into the temporary home, so the user's own configuration and data are
    // neither read nor written.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), configHome + QStringLiteral("/data"));
    // --json is always passed so that sentenceUrls can parse standard output.
    return runCli(QStringList{"research", "--json"} + args, env);
}

// The distinct sentence addresses in order of first appearance.
QStringList sentenceUrls(const QByteArray &json)
{
    // Output that is not a JSON object, or has no sentences array, gives an empty list.
    QStringList urls;
    for (const QJsonValue &s : QJsonDocument::fromJson(json).object().value("sentences").toArray()) {
        const QString url = s.toObject().value("url").toString();
        // A page yields several sentences, so only the first appearance of each address counts,
        // which keeps page order.
        if (!urls.contains(url))
            urls.append(url);
    }
    return urls;
}

std::string pageAbout(const std::string &topic)
{
    // Three sentences that each name the topic, with the topic also in the title and keywords, so
    // each page's text differs from the others.
    return "<html><head><title>" + topic + "</title><meta name=\"keywords\" content=\"green tea, " + topic +
           "\"></head><body><p>Green tea is brewed from leaves that were never oxidised in " + topic +
           ". Many people drink green tea in the morning because of " + topic +
           ". The taste of green tea changes with the water temperature and " + topic + ".</p></body></html>";
}

} // namespace

// velmora-cli research through the gateway it hosts itself, one run per back end.
class TestGatewayCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void demoBackEnd();
    void webBackEnds_data();
    void webBackEnds();
    void failingBackEndGivesOneLine_data();
    void failingBackEndGivesOneLine();
    void servicesIniDecides();
    void listensOnNothingAndStopsTheBackEnd();

private:
    TestServer m_pages;
    QList<StandInResult> m_results;
};

void TestGatewayCli::initTestCase()
{
    if (!QFileInfo(cliPath()).isExecutable())
        QSKIP("velmora-cli is not built");
    m_pages.serve("/wiki/Green_tea", pageAbout("Japan"));
    // The server matches decoded paths.
    m_pages.serve("/wiki/Gr\xC3\xBCner_Tee", pageAbout("Germany"));
    m_pages.serve("/wiki/Tea ceremony", pageAbout("ceremonies"));
    QVERIFY(m_pages.start());
    // Addresses as the services give them: percent-encoded non-ASCII, and a raw space.
    m_results = {{QStringLiteral("Grüner Tee"), m_pages.url(QStringLiteral("/wiki/Gr%C3%BCner_Tee"))},
                 {QStringLiteral("Green tea"), m_pages.url(QStringLiteral("/wiki/Green_tea"))},
                 {QStringLiteral("Tea ceremony"), m_pages.url(QStringLiteral("/wiki/Tea ceremony"))}};
}

void TestGatewayCli::demoBackEnd()
{
    QTemporaryDir home;
    const CliResult r = research(
        home.path(), {QStringLiteral("--backend"), QStringLiteral("demo"), QStringLiteral("green tea")});
    // On failure the program's standard error is shown as the message.
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QStringList urls = sentenceUrls(r.out);
    QVERIFY(urls.size() >= 3);
    QVERIFY2(urls.first().contains(QStringLiteral("/corpus/green-tea-")), qPrintable(urls.first()));
    // The demo pages' own files, read from the data folder: no gateway serves them.
    for (const QString &url : urls)
        QVERIFY2(QUrl(url).isLocalFile() && QFileInfo(QUrl(url).toLocalFile()).isFile(), qPrintable(url));
}

void TestGatewayCli::webBackEnds_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("wikipedia") << "wikipedia";
    QTest::newRow("searxng") << "searxng";
}

void TestGatewayCli::webBackEnds()
{
    QFETCH(QString, backend);
    MediaWikiStandIn wiki;
    SearxngStandIn searx;
    QVERIFY(wiki.start());
    QVERIFY(searx.start());
    wiki.setResults(m_results);
    searx.setResults(m_results);
    QTemporaryDir home;
    const QStringList address = backend == u"wikipedia"
                                    ? QStringList{QStringLiteral("--wiki-api"), wiki.apiUrl()}
                                    : QStringList{QStringLiteral("--searxng"), searx.baseUrl()};
    const CliResult r = research(home.path(), QStringList{QStringLiteral("--backend"), backend} + address +
                                                  QStringList{QStringLiteral("green tea")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Every page gave sentences, kept in rank order; the addresses as the answer carried them,
    // percent-encoded.
    QStringList expected;
    // The expected addresses are encoded forms: the raw space in "/wiki/Tea ceremony" becomes %20,
    // and the already encoded %C3%BC stays as it is.
    for (const StandInResult &result : m_results)
        expected.append(QString::fromLatin1(QUrl(result.url).toEncoded()));
    QCOMPARE(sentenceUrls(r.out), expected);
}

void TestGatewayCli::failingBackEndGivesOneLine_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("searxng without JSON") << "searxng" << 403 << "JSON output is turned off";
    QTest::newRow("wikipedia rate limit") << "wikipedia" << 429 << "limits the rate of requests";
    QTest::newRow("wikipedia server error") << "wikipedia" << 500 << "status 500";
}

void TestGatewayCli::failingBackEndGivesOneLine()
{
    QFETCH(QString, backend);
    QFETCH(int, status);
    QFETCH(QString, reason);
    MediaWikiStandIn wiki;
    SearxngStandIn searx;
    QVERIFY(wiki.start());
    QVERIFY(searx.start());
    StandInFault fault;
    fault.status = status;
    fault.retryAfter = status == 429 ? "600" : "";
    wiki.setFaults({fault});
    searx.setFaults({fault});
    QTemporaryDir home;
    const QStringList address = backend == u"wikipedia"
                                    ? QStringList{QStringLiteral("--wiki-api"), wiki.apiUrl()}
                                    : QStringList{QStringLiteral("--searxng"), searx.baseUrl()};
    const CliResult r = research(home.path(), QStringList{QStringLiteral("--backend"), backend} + address +
                                                  QStringList{QStringLiteral("green tea")});
    // A failing service means exit 1 with nothing on standard output.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    // Trimming drops the trailing newline, so no empty line is counted. Exactly one line must
    // carry both the program prefix and the reason.
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    int withReason = 0;
    for (const QByteArray &line : lines)
        withReason += line.startsWith("velmora-cli: ") && line.contains(reason.toUtf8());
    QVERIFY2(withReason == 1, r.err.constData());
    // One request to the rate-limited service, not a storm.
    if (status == 429)
        QCOMPARE(wiki.requests(), 1);
}

void TestGatewayCli::servicesIniDecides()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("velmora")));
    QFile ini(home.filePath(QStringLiteral("velmora/services.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The first run has only a [Search] section choosing the demo back end, and no back-end option
    // on the command line.
    ini.write("[Search]\nBackend=demo\n");
    ini.close();
    const CliResult demo = research(home.path(), {QStringLiteral("green tea")});
    QVERIFY2(demo.exitCode == 0, demo.err.constData());
    QVERIFY(sentenceUrls(demo.out).first().contains(QStringLiteral("/corpus/green-tea-")));

    // Endpoints in [Services] are used as they are, and nothing is hosted.
    TestServer services;
    // The primary answer lists only the Green tea address and the fallback lists none, so the
    // second run must return exactly that one address.
    services.serveSearchServices(TestServer::primaryAnswer({m_results.at(1).url}),
                                 TestServer::fallbackAnswer({}));
    QVERIFY(services.start());
    // Opening in append mode keeps the [Search] section in the file while the [Services] section
    // is added.
    QVERIFY(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("[Services]\nAppIdEndpoint=%1\nPrimaryEndpoint=%2\nFallbackEndpoint=%3\n")
                  .arg(services.services().appIdEndpoint, services.services().primaryEndpoint,
                       services.services().fallbackEndpoint)
                  .toUtf8());
    ini.close();
    const CliResult endpoints = research(home.path(), {QStringLiteral("green tea")});
    QVERIFY2(endpoints.exitCode == 0, endpoints.err.constData());
    QCOMPARE(sentenceUrls(endpoints.out), QStringList{m_results.at(1).url});
}

void TestGatewayCli::listensOnNothingAndStopsTheBackEnd()
{
    // A SearXNG instance that holds the search until Ctrl+C has stopped the program.
    std::atomic<bool> release{false};
    std::atomic<int> searches{0};
    TestServer searx;
    searx.http().Get("/search", [&](const httplib::Request &, httplib::Response &res) {
        ++searches;
        // The handler holds the request for up to 3000 × 10 ms (30 s), or until release is set.
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("{\"results\":[]}", "application/json");
    });
    QVERIFY(searx.start());
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(cliPath(), {"research", "--backend", "searxng", "--searxng", searx.url(QStringLiteral("/")),
                              "green tea"});
    QVERIFY(process.waitForStarted());
    const qint64 pid = process.processId();
    // Waits up to 20 s for the program to reach the search, so the signal arrives while the
    // request is held.
    QTRY_COMPARE_WITH_TIMEOUT(searches.load(), 1, 20000);
    // The program searches in process: none of its sockets listens.
    QVERIFY(!socketInodes(pid).isEmpty());
    QCOMPARE(listeningSockets(pid), QStringList());

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(pid), SIGINT);
    const CliResult r = finishCli(process);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Released only after the timing check, so the handler thread can finish and the server can
    // shut down.
    release = true;
    // An interrupted run still exits with 0 and reports on standard error that it stopped before
    // fetching any page.
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.startsWith("velmora-cli: Research stopped before any page was fetched.\n"), r.err.constData());
    // No second search was started after the interrupt.
    QCOMPARE(searches.load(), 1);
}

QTEST_GUILESS_MAIN(TestGatewayCli)
#include "tst_gateway_cli.moc"
