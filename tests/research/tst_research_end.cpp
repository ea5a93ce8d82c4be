// What a research run tells the writer when it ends: the completion notice, the status line
// under the bar and the zero-result message with its reason, for searches that failed, runs that
// were stopped and runs that passed their time limit.
#include "gateway/builtin_gateway.h"
#include "research/connectivity.h"
#include "research/search_client.h"
#include "run_fixture.h"
#include "search_standins.h"

#include <QFileInfo>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

enum class Setup {
    NoNetwork,        // the back end's service cannot be reached
    Http500,          // the back end's service answers HTTP 500
    NotJson,          // the back end's service answers with a page that is not JSON
    RateLimit,        // the back end's service limits the rate (HTTP 429, long Retry-After)
    EndpointHttp500,  // a search endpoint of services.ini answers HTTP 500 itself
    EndpointRefuses,  // a search endpoint of services.ini is not there
    StopBeforePages,  // Esc while the search request waits
    StopPartFound,    // Esc during the downloads, sentences found on the pages in
    StopPartNothing,  // Esc during the downloads, nothing found on the pages in
    TimeLimitPart,    // the time limit passes during the downloads
    TimeLimitNoPages, // the time limit passes while the search request waits
    Found,            // an ordinary run
    NothingFound,     // an ordinary run whose pages hold no sentence
};

gateway::SearchChoice searxngAt(const QString &url)
{
    gateway::SearchChoice choice;
    choice.backend = QStringLiteral("searxng");
    choice.searxngUrl = url;
    return choice;
}

} // namespace

class TestResearchEnd : public QObject
{
    Q_OBJECT
private slots:
    void init() { setInternetConnectedOverride(true); }
    void cleanup() { setInternetConnectedOverride(std::nullopt); }

    void whatTheWriterIsTold_data();
    void whatTheWriterIsTold();
    void reasonOfAGatewayErrorAnswer_data();
    void reasonOfAGatewayErrorAnswer();
};

void TestResearchEnd::whatTheWriterIsTold_data()
{
    QTest::addColumn<Setup>("setup");
    // The message box; "" for none. A text ending in "*" is compared up to the "*".
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("status");

    const QString completed = QStringLiteral("Search Completed!...");
    const QString stopped = QStringLiteral("Search Stopped!...");
    QTest::newRow("no network")
        << Setup::NoNetwork
        << "Zero Result Found...\nNo network: the SearXNG instance at 127.0.0.1 could not be reached (*"
        << completed << QString();
    QTest::newRow("HTTP 500") << Setup::Http500
                              << "Zero Result Found...\nThe SearXNG instance at 127.0.0.1 answered with an "
                                 "HTTP error (status 500)."
                              << completed << QString();
    QTest::newRow("not JSON")
        << Setup::NotJson
        << "Zero Result Found...\nThe SearXNG instance at 127.0.0.1 sent an answer that is not JSON."
        << completed << QString();
    QTest::newRow("rate limit")
        << Setup::RateLimit
        << "Zero Result Found...\nThe SearXNG instance at 127.0.0.1 limits the rate of requests*" << completed
        << QString();
    QTest::newRow("endpoint HTTP 500")
        << Setup::EndpointHttp500 << "Zero Result Found...\nThe search service (127.0.0.1:*" << completed
        << QString();
    QTest::newRow("endpoint refuses")
        << Setup::EndpointRefuses << "Zero Result Found...\nThe search service (127.0.0.1:*" << completed
        << QString();
    QTest::newRow("stopped before the pages")
        << Setup::StopBeforePages << QString() << stopped << QStringLiteral("Stopped: no page was fetched");
    QTest::newRow("stopped with partial pages") << Setup::StopPartFound << QString() << stopped
                                                << QStringLiteral("Stopped: 3 of 5 pages not fetched");
    QTest::newRow("stopped with partial pages, nothing found")
        << Setup::StopPartNothing
        << "Zero Result Found...\nThe search was stopped: 1 of 2 pages were not fetched." << stopped
        << QStringLiteral("Stopped: 1 of 2 pages not fetched");
    QTest::newRow("time limit") << Setup::TimeLimitPart << QString() << stopped
                                << QStringLiteral("Time limit: 2 of 3 pages not fetched");
    QTest::newRow("time limit before the answer")
        << Setup::TimeLimitNoPages
        << "Zero Result Found...\nThe search service did not answer within the time limit of 1 s." << stopped
        << QStringLiteral("Time limit: no page was fetched");
    QTest::newRow("found") << Setup::Found << QString() << completed << QString();
    QTest::newRow("nothing found") << Setup::NothingFound << "Zero Result Found..." << completed << QString();
}

void TestResearchEnd::whatTheWriterIsTold()
{
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    QFETCH(QString, notice);
    QFETCH(QString, status);

    FakeGateway fake;
    SearxngStandIn searx;
    QVERIFY(searx.start());
    std::shared_ptr<gateway::BuiltinGateway> builtin; // the built-in search, when the row uses one
    ServiceSettings services = fake.services();
    switch (setup) {
    case Setup::NoNetwork: {
        int closedPort = 0;
        {
            TestServer closed;
            QVERIFY(closed.start());
            closedPort = closed.port();
        }
        builtin = std::make_shared<gateway::BuiltinGateway>(
            searxngAt(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
        break;
    }
    case Setup::Http500:
    case Setup::NotJson:
    case Setup::RateLimit: {
        StandInFault fault;
        if (setup == Setup::Http500)
            fault.status = 500;
        if (setup == Setup::NotJson)
            fault.body = "<html><body>Maintenance</body></html>";
        if (setup == Setup::RateLimit) {
            fault.status = 429;
            fault.retryAfter = "3600";
        }
        searx.setFaults({fault});
        builtin = std::make_shared<gateway::BuiltinGateway>(searxngAt(searx.baseUrl()));
        break;
    }
    case Setup::EndpointHttp500:
        fake.setPrimary("<html>Internal Server Error</html>", 500);
        break;
    case Setup::EndpointRefuses: {
        TestServer closed;
        QVERIFY(closed.start());
        services = ServiceSettings::forGateway(QUrl(closed.url()));
        break;
    }
    case Setup::StopBeforePages:
    case Setup::TimeLimitNoPages:
        fake.setPrimary(FakeGateway::urls({"/page/Amber"}));
        fake.primaryDelayMs = 10000;
        break;
    case Setup::StopPartFound:
        fake.setPrimary(FakeGateway::urls(
            {"/page/Amber", "/page/Birch", "/trickle/Cedar", "/page/Daisy", "/page/Ember"}));
        break;
    case Setup::StopPartNothing:
        fake.setPrimary(FakeGateway::urls({"/empty/Amber", "/trickle/Birch"}));
        break;
    case Setup::TimeLimitPart:
        fake.setPrimary(FakeGateway::urls({"/page/Amber", "/trickle/Birch", "/page/Cedar"}));
        break;
    case Setup::Found:
        fake.setPrimary(FakeGateway::urls({"/page/Amber"}));
        break;
    case Setup::NothingFound:
        fake.setPrimary(FakeGateway::urls({"/empty/Amber"}));
        break;
    }
    Bench b(services, 1);
    b.run.setSearchGateway(builtin);
    b.workspace.keyword = QStringLiteral("tea");
    if (setup == Setup::StopBeforePages)
        stopWhen(b.run, [&] { return fake.primaryHits > 0; });
    if (setup == Setup::StopPartFound || setup == Setup::StopPartNothing)
        stopWhen(b.run, [&] { return fake.trickleHits > 0; });
    if (setup == Setup::TimeLimitPart || setup == Setup::TimeLimitNoPages)
        b.run.setTimeLimit(1000);
    const ResearchOutcome outcome = b.run.run();
    fake.released = true;

    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    const QStringList texts = b.prompts.texts();
    if (message.isEmpty()) {
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QStringLiteral(" | "))));
    } else {
        QCOMPARE(texts.size(), 1);
        if (message.endsWith(u'*'))
            QVERIFY2(texts.first().startsWith(message.chopped(1)), qPrintable(texts.first()));
        else
            QCOMPARE(texts.first(), message);
        QCOMPARE(b.prompts.messages.first().title, QStringLiteral("Search Result"));
        // The reason is one line, whole.
        QVERIFY(texts.first().count(u'\n') <= 1);
        QVERIFY(!texts.first().endsWith(u'\n'));
    }
    QCOMPARE(b.view.noticeText, notice);
    QCOMPARE(researchNoticeText(outcome), notice);
    // The status line keeps the last text the run gave it once the bar is gone.
    const QStringList statusTexts = b.view.events.filter(QStringLiteral("text:"));
    QVERIFY(!statusTexts.isEmpty());
    QCOMPARE(statusTexts.last(), QStringLiteral("text:") + status);
    QCOMPARE(outcome.searchFailure.isEmpty(), setup >= Setup::StopBeforePages);
}

void TestResearchEnd::reasonOfAGatewayErrorAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure");

    QTest::newRow("gateway reason")
        << 502
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Message>"
                      "no network: Wikipedia (en.wikipedia.org) could not be "
                      "reached &amp; &lt;more&gt;</Message></Error>\n")
        << "no network: Wikipedia (en.wikipedia.org) could not be reached & <more>";
    QTest::newRow("plain error page") << 503 << QByteArray("<html><body>Busy</body></html>")
                                      << "the search service (example.org) answered with an HTTP error "
                                         "(status 503)";
    QTest::newRow("broken XML") << 500 << QByteArray("<Error><Message>half")
                                << "the search service "
                                   "(example.org) answered with "
                                   "an HTTP error (status 500)";
    QTest::newRow("answer") << 200 << QByteArray("<url>http://a.example/</url>") << QString();
}

void TestResearchEnd::reasonOfAGatewayErrorAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    HttpResult answer;
    answer.ok = true;
    answer.status = status;
    answer.body = body;
    QCOMPARE(
        searchRequestFailure(answer, QUrl(QStringLiteral("http://example.org/prefix/search?password=x"))),
        failure);

    // No answer at all names the host only: a hosted gateway's private path stays out of sight.
    HttpResult refused;
    refused.error = QStringLiteral("Connection refused");
    const QString why =
        searchRequestFailure(refused, QUrl(QStringLiteral("http://127.0.0.1:9/abc123/x?p=secret")));
    QCOMPARE(why,
             QStringLiteral("the search service (127.0.0.1:9) could not be reached (Connection refused)"));
    HttpResult stopped;
    stopped.stopped = true;
    QVERIFY(searchRequestFailure(stopped, QUrl(QStringLiteral("http://127.0.0.1:9/"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestResearchEnd)
#include "tst_research_end.moc"
