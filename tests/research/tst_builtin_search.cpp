// Research runs through the built-in gateway, called in process: the keyword reaches the back
// end as typed, the demo pages are read from their files, a stop ends the back end's own
// request, and nothing listens.
#include "common/listening_sockets.h"
#include "common/test_files.h"
#include "gateway/builtin_gateway.h"
#include "gateway/demo_backend.h"
#include "research/connectivity.h"
#include "research/response_file.h"
#include "run_fixture.h"
#include "search_standins.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace velmora;
using namespace velmora::gateway;
using namespace velmora::test;

namespace {

// Puts address in searxngUrl for "searxng" and in wikiApiUrl for any other back end, "wikipedia"
// and "demo" alike. For "demo" the default empty address is what gets assigned.
SearchChoice choiceFor(const QString &backend, const QString &address = QString())
{
    SearchChoice choice;
    choice.backend = backend;
    (backend == u"searxng" ? choice.searxngUrl : choice.wikiApiUrl) = address;
    return choice;
}

// A SearXNG instance that takes its time: every search waits until released (at most 20 s).
class SlowSearxng
{
public:
    // The handler runs on the server's thread and checks m_released every 10 ms, so a search
    // blocks for up to 20000 ms unless released. m_requests counts a search as it arrives, before
    // the wait. A failed start marks the test failed, but the object is still built.
    SlowSearxng()
    {
        m_server.http().Get("/search", [this](const httplib::Request &, httplib::Response &res) {
            ++m_requests;
            for (int waited = 0; waited < 20000 && !m_released; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("{\"results\":[]}", "application/json");
        });
        QVERIFY(m_server.start());
    }
    // Release comes first, in the destructor body, before m_server is destroyed, so a handler
    // still waiting returns and the server can stop.
    ~SlowSearxng()
    {
        m_released = true;
        QNetworkAccessManager().clearConnectionCache();
    }
    QString baseUrl() const { return m_server.url(QStringLiteral("/")); }
    int requests() const { return m_requests; }

private:
    TestServer m_server;
    // Both counters are atomic because the server thread writes them while the test thread reads
    // them.
    std::atomic<bool> m_released{false};
    std::atomic<int> m_requests{0};
};

} // namespace

class TestBuiltinSearch : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs with the connectivity override set to connected. cleanup unsets it again and
    // clears the connection cache of a new QNetworkAccessManager.
    void init() { setInternetConnectedOverride(true); }
    void cleanup()
    {
        setInternetConnectedOverride(std::nullopt);
        QNetworkAccessManager().clearConnectionCache();
    }

    void keywordsReachTheBackEndAsTyped_data();
    void keywordsReachTheBackEndAsTyped();
    void demoPagesAreReadFromTheirFiles();
    void fileAddressesFromOtherServicesAreRefused();
    void onlyDemoPagesCountAsDemoPages_data();
    void onlyDemoPagesCountAsDemoPages();
    void backEndFailureReachesTheOutcome();
    void stopEndsTheBackEndsRequest_data();
    void stopEndsTheBackEndsRequest();
    void aRunListensOnNothing();
};

// Each row is added for both back ends. Blanks around and between words are trimmed and collapsed,
// while plus, percent, ampersand and hash signs must arrive unchanged.
void TestBuiltinSearch::keywordsReachTheBackEndAsTyped_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("arrives");
    for (const char *backend : {"wikipedia", "searxng"}) {
        QTest::addRow("%s: plus signs", backend) << backend << "C++ templates"
                                                 << "C++ templates";
        QTest::addRow("%s: Polish letter", backend) << backend << "Gdańsk"
                                                    << "Gdańsk";
        QTest::addRow("%s: Japanese", backend) << backend << "東京"
                                               << "東京";
        QTest::addRow("%s: runs of blanks", backend) << backend << "  green   tea "
                                                     << "green tea";
        QTest::addRow("%s: percent, ampersand, hash", backend) << backend << "100% rye & wheat #1"
                                                               << "100% rye & wheat #1";
    }
}

void TestBuiltinSearch::keywordsReachTheBackEndAsTyped()
{
    QFETCH(QString, backend);
    QFETCH(QString, keyword);
    QFETCH(QString, arrives);
    TestServer pages;
    pages.serve("/page/Amber", gardenPage("Amber"));
    QVERIFY(pages.start());
    MediaWikiStandIn wiki;
    SearxngStandIn searx;
    QVERIFY(wiki.start());
    QVERIFY(searx.start());
    // One result pointing at the page served by pages, so a completed run can fetch it and keep
    // sentences. Both services get it, and only the chosen one is asked.
    const QList<StandInResult> results{{QStringLiteral("Amber"), pages.url(QStringLiteral("/page/Amber"))}};
    wiki.setResults(results);
    searx.setResults(results);
    const bool wikipedia = backend == u"wikipedia";

    Bench b(ServiceSettings::defaults());
    b.run.setSearchGateway(std::make_shared<BuiltinGateway>(
        choiceFor(backend, wikipedia ? wiki.apiUrl() : searx.baseUrl())));
    b.workspace.keyword = keyword;
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);

    // The cast gives both branches the shared base type SearchStandIn&. MediaWiki receives the
    // keyword in "gsrsearch", SearXNG in "q".
    SearchStandIn &service = wikipedia ? static_cast<SearchStandIn &>(wiki) : searx;
    const httplib::Params params = service.lastParams();
    const auto it = params.find(wikipedia ? "gsrsearch" : "q");
    QVERIFY(it != params.end());
    QCOMPARE(QString::fromStdString(it->second), arrives);
    // The answer the client read is the one kept in temp.xml, and its page was fetched.
    QCOMPARE(outcome.resultUrlCount, 1);
    QVERIFY(readAll(b.dir.filePath(QStringLiteral("temp.xml"))).contains("<url>" + results.first().url.toUtf8()));
    QVERIFY(b.workspace.sentences.count() > 0);
}

void TestBuiltinSearch::demoPagesAreReadFromTheirFiles()
{
    Bench b(ServiceSettings::defaults());
    b.run.setSearchGateway(std::make_shared<BuiltinGateway>(choiceFor(QStringLiteral("demo"))));
    b.workspace.keyword = QStringLiteral("green tea");
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    // At least three demo results, none refused, with sentences kept.
    QVERIFY(outcome.resultUrlCount >= 3);
    QCOMPARE(outcome.pagesRefused, 0);
    QVERIFY(b.workspace.sentences.count() > 0);
    const QString corpus = QFileInfo(defaultCorpusDir()).canonicalFilePath();
    for (const QString &url : b.workspace.sentences.urls()) {
        const QUrl address(url);
        // Every sentence's address must be a local file inside the canonical demo folder. The
        // added '/' stops a sibling folder whose name starts the same way from passing.
        QVERIFY2(address.isLocalFile() && address.toLocalFile().startsWith(corpus + u'/'), qPrintable(url));
        QVERIFY(isDemoPageAddress(address));
    }
}

void TestBuiltinSearch::fileAddressesFromOtherServicesAreRefused()
{
    // A service that names files: the demo page it names is no demo page of this run, and the
    // others are not pages at all. None is read; each is counted with the reason.
    QDir corpus(defaultCorpusDir());
    const QString demoPage = QUrl::fromLocalFile(corpus.filePath(corpus.entryList({"*.html"}).first())).toString();
    SearxngStandIn searx;
    QVERIFY(searx.start());
    searx.setResults({{QStringLiteral("passwd"), QStringLiteral("file:///etc/passwd")},
                      {QStringLiteral("demo"), demoPage},
                      {QStringLiteral("dev"), QStringLiteral("file:///dev/zero")}});
    Bench b(ServiceSettings::defaults());
    b.run.setSearchGateway(std::make_shared<BuiltinGateway>(choiceFor(QStringLiteral("searxng"), searx.baseUrl())));
    QStringList reported;
    b.run.setReportSink([&reported](const QString &line) { reported << line; });
    b.workspace.keyword = QStringLiteral("green tea");
    const ResearchOutcome outcome = b.run.run();
    // All three addresses count as results and all three are refused, so no sentence is kept. The
    // report sink gets a single line that starts with the counts and the first refused address.
    QCOMPARE(outcome.resultUrlCount, 3);
    QCOMPARE(outcome.pagesRefused, 3);
    QCOMPARE(b.workspace.sentences.count(), 0);
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().startsWith(QStringLiteral("3 pages of 3 could not be fetched: file:///etc/passwd refused")),
             qPrintable(reported.first()));
}

void TestBuiltinSearch::onlyDemoPagesCountAsDemoPages_data()
{
    // What the source label may open as a file: "C" stands for the demo folder.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("demoPage");
    QDir corpus(defaultCorpusDir());
    const QString page = corpus.entryList({QStringLiteral("*.html")}).first();
    QTest::newRow("a demo page") << "file://C/" + page << true;
    // toPercentEncoding leaves unreserved characters such as '-' unchanged, and '/' is excluded
    // here. '-' is therefore replaced by hand, so the address differs from the plain one only in
    // its encoding.
    QTest::newRow("a demo page, percent-encoded")
        << "file://C/" + QString::fromLatin1(QUrl::toPercentEncoding(page, "/")).replace(u'-', QStringLiteral("%2D"))
        << true;
    QTest::newRow("no such page") << "file://C/no-such-page.html" << false;
    // Paths climbing out with ".." must not count, even when they end at an existing file.
    QTest::newRow("out of the folder") << "file://C/../../../../../../etc/passwd" << false;
    QTest::newRow("out of the folder, then an html name") << "file://C/../CMakeLists.txt" << false;
    QTest::newRow("the folder itself") << "file://C/" << false;
    QTest::newRow("another file") << "file:///etc/passwd" << false;
    QTest::newRow("a file on another host") << "file://example.org/C/" + page << false;
    QTest::newRow("the page over http") << "http://127.0.0.1/C/" + page << false;
}

void TestBuiltinSearch::onlyDemoPagesCountAsDemoPages()
{
    QFETCH(QString, address);
    QFETCH(bool, demoPage);
    address.replace(QStringLiteral("/C/"), QFileInfo(defaultCorpusDir()).canonicalFilePath() + u'/');
    QCOMPARE(isDemoPageAddress(QUrl(address)), demoPage);
}

void TestBuiltinSearch::backEndFailureReachesTheOutcome()
{
    SearxngStandIn searx;
    QVERIFY(searx.start());
    StandInFault fault;
    fault.status = 503;
    searx.setFaults({fault});
    Bench b(ServiceSettings::defaults());
    b.run.setSearchGateway(std::make_shared<BuiltinGateway>(choiceFor(QStringLiteral("searxng"), searx.baseUrl())));
    b.workspace.keyword = QStringLiteral("green tea");
    const ResearchOutcome outcome = b.run.run();
    // A 503 from SearXNG still ends the run as Completed. searchFailure names the status, the
    // search counts as answered, and the zero-result case is shown.
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY2(outcome.searchFailure.contains(QStringLiteral("status 503")), qPrintable(outcome.searchFailure));
    QVERIFY(!outcome.searchUnanswered);
    QVERIFY(outcome.zeroResultShown);
    // Both searches were asked, as over HTTP; temp.xml holds the error answer.
    QCOMPARE(searx.requests(), 2);
    QVERIFY(readAll(b.dir.filePath(QStringLiteral("temp.xml"))).contains("<Error>"));
}

void TestBuiltinSearch::stopEndsTheBackEndsRequest_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("slow SearXNG answer") << "searxng";
    QTest::newRow("Wikipedia's Retry-After wait") << "wikipedia";
}

void TestBuiltinSearch::stopEndsTheBackEndsRequest()
{
    QFETCH(QString, backend);
    // Both servers are made for every row, and only the one the chosen back end points at is
    // asked.
    SlowSearxng slow;
    MediaWikiStandIn wiki;
    QVERIFY(wiki.start());
    StandInFault limited;
    limited.status = 429;
    limited.retryAfter = "5"; // short enough to be waited out
    wiki.setFaults({limited});
    const bool wikipedia = backend == u"wikipedia";

    Bench b(ServiceSettings::defaults());
    b.run.setSearchGateway(
        std::make_shared<BuiltinGateway>(choiceFor(backend, wikipedia ? wiki.apiUrl() : slow.baseUrl())));
    b.workspace.keyword = QStringLiteral("green tea");
    QElapsedTimer clock;
    // The stop fires 400 ms into run(), so run() must keep handling events. The clock starts at
    // the stop, and elapsed measures only how long the run takes to end after it. Either wait,
    // SlowSearxng's 20 s or the 5 s Retry-After, would exceed 1000 ms if it ran its course.
    QTimer::singleShot(400, &b.run, [&] {
        clock.start();
        b.run.stop();
    });
    const ResearchOutcome outcome = b.run.run();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(outcome.stopped);
    QVERIFY(outcome.searchFailure.isEmpty());
    // The fallback search is not asked after a stop.
    QCOMPARE(wikipedia ? wiki.requests() : slow.requests(), 1);
}

void TestBuiltinSearch::aRunListensOnNothing()
{
    // Every listening socket of this process is the stand-ins'; a run adds none.
    SlowSearxng slow;
    const QStringList before = listeningSockets();
    QVERIFY2(!before.isEmpty(), "the stand-in's socket should be found");
    Bench b(ServiceSettings::defaults());
    b.run.setSearchGateway(std::make_shared<BuiltinGateway>(choiceFor(QStringLiteral("searxng"), slow.baseUrl())));
    b.workspace.keyword = QStringLiteral("green tea");
    QStringList during;
    QTimer look;
    // Every 20 ms the timer records each listening socket that was not in the earlier list. Once
    // SlowSearxng has its request, the timer stops the run, as the search would otherwise wait up
    // to 20 s.
    connect(&look, &QTimer::timeout, this, [&] {
        for (const QString &socket : listeningSockets())
            if (!before.contains(socket) && !during.contains(socket))
                during << socket;
        if (slow.requests() > 0)
            b.run.stop();
    });
    look.start(20);
    b.run.run();
    QVERIFY2(during.isEmpty(), qPrintable(during.join(u',')));
    QCOMPARE(slow.requests(), 1);
}

QTEST_GUILESS_MAIN(TestBuiltinSearch)
#include "tst_builtin_search.moc"
