// The Brave Search back end against a loopback stand-in of the Web Search API: order, count and
// offset paging, each failure in one line without the key, a missing "web" object, an answer
// that is not JSON, the key in its header only, redirects, and the rate limit.

#include "search_standins.h"

#include "gateway/brave_backend.h"
#include "gateway/builtin_gateway.h"
#include "research/search_client.h"

#include <QTcpServer>
#include <QTest>

using namespace velmora;
using namespace velmora::gateway;
using namespace velmora::test;

namespace {

QList<StandInResult> numberedResults(int n)
{
    QList<StandInResult> results;
    for (int i = 1; i <= n; ++i)
        results.append({QStringLiteral("Result %1").arg(i), QStringLiteral("https://site%1.example/page").arg(i)});
    return results;
}

// Gives the addresses from..to inclusive, in the form numberedResults uses. A from greater than to
// gives an empty list, as the "nothing found" row needs for numberedUrls(1, 0).
QStringList numberedUrls(int from, int to)
{
    QStringList urls;
    for (int i = from; i <= to; ++i)
        urls << QStringLiteral("https://site%1.example/page").arg(i);
    return urls;
}

// Gives "(none)" for a missing parameter, so that a first page without an offset can be compared
// as text with the -1 entries of orderCountAndOffsetPaging.
std::string paramOf(const httplib::Params &params, const char *key)
{
    const auto it = params.find(key);
    return it == params.end() ? std::string("(none)") : it->second;
}

// Gives an empty string when the header was not sent, so a missing key header fails the comparison
// instead of throwing.
std::string headerOf(const httplib::Headers &headers, const char *name)
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

} // namespace

// Runs BraveBackend against one BraveStandIn, m_api, which is started once for all test functions.
// Each test sets the results it needs, and cleanup clears the faults and the overlap a test may
// leave behind.
class TestBraveBackend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void orderCountAndOffsetPaging_data();
    void orderCountAndOffsetPaging();
    void overlappingPagesGiveEachAddressOnce();
    void keyTravelsInItsHeaderOnly();
    void failuresInOneLineWithoutTheKey_data();
    void failuresInOneLineWithoutTheKey();
    void noNetwork();
    void laterPageFailureKeepsTheEarlierPages();
    void rateLimitIsHonoured();
    void keyNeverFollowsARedirectToAnotherHost();
    void queryFitsTheApi_data();
    void queryFitsTheApi();
    void keysThatCannotBeSent_data();
    void keysThatCannotBeSent();
    void throughTheBuiltinGateway();

private:
    // Builds a back end aimed at m_api with a sleeper that returns at once, so Retry-After waits
    // cost no time. An empty key argument means m_api's own key, which is why the tests of keys
    // that cannot be sent build BraveBackend directly.
    std::shared_ptr<BraveBackend> backend(const QString &key = QString()) const
    {
        auto b = std::make_shared<BraveBackend>(QUrl(m_api.apiUrl()), key.isEmpty() ? m_api.key() : key, 5000);
        b->setSleeper([](int) {});
        return b;
    }

    // Shared by every test function. Its records of parameters, headers and requests keep growing
    // across tests, so each test counts from a size taken before its own search.
    BraveStandIn m_api;
};

void TestBraveBackend::initTestCase()
{
    QVERIFY(m_api.start());
}

void TestBraveBackend::cleanup()
{
    // Faults and overlap set by one test would otherwise reach the next, since m_api lives for the
    // whole test case. Results are not reset here because each test sets its own.
    m_api.setFaults({});
    m_api.setOverlap(false);
}

// Page size is the smaller of the count asked and 20. The first page carries no offset, and later
// pages carry 1, 2, ..., counting pages. For example, with 45 available and 30 asked, count=20
// with no offset gives sites 1..20, then count=20 with offset=1 gives 21..40, and the answer is
// cut to 30. With 300 available and 250 asked, the back end stops after ten pages, at 200.
void TestBraveBackend::orderCountAndOffsetPaging_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QList<int>>("offsets"); // -1: no offset parameter
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("got");
    QTest::newRow("fewer than one page") << 5 << 20 << QList<int>{-1} << 20 << 5;
    QTest::newRow("a small count asks for no more") << 50 << 7 << QList<int>{-1} << 7 << 7;
    QTest::newRow("one full page, nothing more available") << 20 << 40 << QList<int>{-1} << 20 << 20;
    QTest::newRow("two pages, the second cut") << 45 << 30 << QList<int>{-1, 1} << 20 << 30;
    QTest::newRow("three pages until none are left") << 45 << 100 << QList<int>{-1, 1, 2} << 20 << 45;
    QTest::newRow("ten pages at most") << 300 << 250 << QList<int>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 20 << 200;
    QTest::newRow("nothing found") << 0 << 20 << QList<int>{-1} << 20 << 0;
}

void TestBraveBackend::orderCountAndOffsetPaging()
{
    QFETCH(int, available);
    QFETCH(int, asked);
    QFETCH(QList<int>, offsets);
    QFETCH(int, pageSize);
    QFETCH(int, got);
    m_api.setResults(numberedResults(available));
    // Only the requests of this row's search are compared, as m_api still holds those of earlier
    // rows and tests.
    const qsizetype before = m_api.requestParams().size();
    const SearchAnswer a = backend()->search(QStringLiteral("green tea"), asked, QString(), nullptr);
    QVERIFY2(a.ok, qPrintable(a.failure));
    QCOMPARE(a.urls, numberedUrls(1, got));

    const QList<httplib::Params> requests = m_api.requestParams().mid(before);
    QCOMPARE(requests.size(), offsets.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QCOMPARE(paramOf(requests[i], "q"), std::string("green tea"));
        QCOMPARE(paramOf(requests[i], "count"), std::to_string(pageSize));
        QCOMPARE(paramOf(requests[i], "offset"), offsets[i] < 0 ? std::string("(none)") : std::to_string(offsets[i]));
    }
}

// With overlap switched on, the answer must still list sites 1 to 50, each once and in order.
void TestBraveBackend::overlappingPagesGiveEachAddressOnce()
{
    m_api.setResults(numberedResults(60));
    m_api.setOverlap(true);
    const SearchAnswer a = backend()->search(QStringLiteral("tea"), 50, QString(), nullptr);
    QVERIFY2(a.ok, qPrintable(a.failure));
    QCOMPARE(a.urls, numberedUrls(1, 50));
}

void TestBraveBackend::keyTravelsInItsHeaderOnly()
{
    m_api.setResults(numberedResults(3));
    const qsizetype before = m_api.requestHeaders().size();
    QVERIFY(backend()->search(QStringLiteral("tea"), 10, QString(), nullptr).ok);
    const httplib::Headers headers = m_api.requestHeaders().at(before);
    QCOMPARE(headerOf(headers, "X-Subscription-Token"), m_api.key().toStdString());
    QCOMPARE(headerOf(headers, "Accept"), std::string("application/json"));
    // Checks that the key is in no query parameter of the last request, only in the
    // X-Subscription-Token header checked above.
    for (const auto &[name, value] : m_api.lastParams())
        QVERIFY(value.find(m_api.key().toStdString()) == std::string::npos);

    // The stand-in checks the key: another one is refused, and the line says it is the key.
    const int refusals = m_api.refusals();
    // A key other than m_api's is refused with HTTP 422 and counted in refusals(). The failure
    // line must name the refusal but must not echo the wrong key.
    const SearchAnswer wrong = backend(QStringLiteral("BSAnotthekey"))->search(QStringLiteral("tea"), 10, QString(), nullptr);
    QVERIFY(!wrong.ok);
    QCOMPARE(m_api.refusals(), refusals + 1);
    QVERIFY2(wrong.failure.contains(QStringLiteral("refused the API key (HTTP 422)")), qPrintable(wrong.failure));
    QVERIFY(!wrong.failure.contains(QStringLiteral("BSAnotthekey")));
}

// Each row makes the first request answer with the status and body given, and the failure line
// must contain the reason. For example, in the row "422 echoing the key" the server's message
// carries the key, and the line must show "[key]" in its place. A body of a single blank counts as
// an empty answer, not as text that is not JSON.
void TestBraveBackend::failuresInOneLineWithoutTheKey_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: the stand-in's short text
    QTest::addColumn<QString>("reason");
    // Taken from a temporary BraveStandIn. The "[key]" row holds only because this equals
    // m_api.key(), the key the back end actually sends.
    const std::string key = BraveStandIn().key().toStdString();
    QTest::newRow("401") << 401 << QByteArray::fromStdString(BraveStandIn::errorBody(401, "UNAUTHORIZED", "Unauthorized"))
                         << "refused the API key (HTTP 401): the key is wrong or not allowed";
    QTest::newRow("403") << 403 << QByteArray() << "refused the API key (HTTP 403)";
    QTest::newRow("422 refused query")
        << 422 << QByteArray::fromStdString(BraveStandIn::errorBody(422, "VALIDATION", "Unable to validate request parameter(s)"))
        << "refused the query (HTTP 422): Unable to validate request parameter(s)";
    QTest::newRow("422 echoing the key")
        << 422 << QByteArray::fromStdString(BraveStandIn::errorBody(422, "VALIDATION", "bad token " + key))
        << "refused the query (HTTP 422): bad token [key]";
    QTest::newRow("422 without a body") << 422 << QByteArray() << "refused the query (HTTP 422)";
    QTest::newRow("429 plan limit")
        << 429 << QByteArray::fromStdString(BraveStandIn::errorBody(429, "RATE_LIMITED", "Request rate limit exceeded"))
        << "limits the rate of requests (HTTP 429): the plan's limit";
    QTest::newRow("server error") << 503 << QByteArray() << "HTTP error (status 503)";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>Search</html>") << "not JSON";
    QTest::newRow("JSON but not an object") << 200 << QByteArray("[1,2]") << "not JSON";
    QTest::newRow("empty answer") << 200 << QByteArray(" ") << "empty answer";
}

void TestBraveBackend::failuresInOneLineWithoutTheKey()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    m_api.setResults(numberedResults(3));
    // A default fault with only the status changed. Its body stays as BraveStandIn sets it unless
    // the row gives one.
    StandInFault fault;
    fault.status = status;
    if (!body.isEmpty())
        fault.body = body.toStdString();
    m_api.setFaults({fault});
    const SearchAnswer a = backend()->search(QStringLiteral("tea"), 10, QString(), nullptr);
    QVERIFY(!a.ok);
    QVERIFY(a.urls.isEmpty());
    QVERIFY2(a.failure.contains(reason), qPrintable(a.failure));
    QVERIFY2(a.failure.startsWith(QStringLiteral("Brave Search (127.0.0.1)")), qPrintable(a.failure));
    QVERIFY(!a.failure.contains(u'\n'));
    QVERIFY(!a.failure.contains(m_api.key()));
}

void TestBraveBackend::noNetwork()
{
    // Listening on port 0 takes a free port. Closing it at once leaves an address on which nothing
    // listens for the search to try.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("http://127.0.0.1:%1%2").arg(probe.serverPort()).arg(BraveStandIn::kPath);
    probe.close();
    BraveBackend b{QUrl(closed), m_api.key(), 5000};
    const SearchAnswer a = b.search(QStringLiteral("tea"), 10, QString(), nullptr);
    QVERIFY(!a.ok);
    QVERIFY2(a.failure.startsWith(QStringLiteral("no network: Brave Search (127.0.0.1) could not be reached")),
             qPrintable(a.failure));
    QVERIFY(!a.failure.contains(u'\n'));
}

void TestBraveBackend::laterPageFailureKeepsTheEarlierPages()
{
    m_api.setResults(numberedResults(60));
    // A missing "web" object on the first page: an answer that found nothing, not a failure.
    StandInFault noWeb;
    noWeb.body = R"({"type":"search","query":{"original":"tea","more_results_available":false}})";
    // Faults are used one per request, in order. The first page gets the body without "web", and
    // the expected answer is ok and empty.
    m_api.setFaults({noWeb, StandInFault()});
    SearchAnswer a = backend()->search(QStringLiteral("tea"), 40, QString(), nullptr);
    QVERIFY2(a.ok, qPrintable(a.failure));
    QVERIFY(a.urls.isEmpty());

    // The second page fails: the first page's addresses stay.
    StandInFault broken;
    broken.status = 500;
    // Asking for 40 means two pages of 20. The first is served normally and the second gets HTTP
    // 500, so the answer stays ok and keeps sites 1 to 20.
    m_api.setFaults({StandInFault(), broken});
    a = backend()->search(QStringLiteral("tea"), 40, QString(), nullptr);
    QVERIFY2(a.ok, qPrintable(a.failure));
    QCOMPARE(a.urls, numberedUrls(1, 20));
}

// Traced: with 30 asked, page one (count 20) is served. Page two gets 429 with Retry-After 1, so
// the sleeper records 1 and the page is asked again. Three requests then give sites 1 to 30.
void TestBraveBackend::rateLimitIsHonoured()
{
    m_api.setResults(numberedResults(30));
    QList<int> waits;
    auto b = backend();
    b->setSleeper([&waits](int seconds) { waits.append(seconds); });
    StandInFault tooMany;
    tooMany.status = 429;

    // The free plan's one request a second: a short Retry-After between pages is waited out.
    tooMany.retryAfter = "1";
    m_api.setFaults({StandInFault(), tooMany, StandInFault()});
    int before = m_api.requests();
    SearchAnswer a = b->search(QStringLiteral("tea"), 30, QString(), nullptr);
    QVERIFY2(a.ok, qPrintable(a.failure));
    QCOMPARE(a.urls, numberedUrls(1, 30));
    QCOMPARE(m_api.requests() - before, 3);
    QCOMPARE(waits, QList<int>{1});

    // The month's quota: a long wait is not waited for, and the service is left alone until then.
    waits.clear();
    tooMany.retryAfter = "86400";
    m_api.setFaults({tooMany});
    before = m_api.requests();
    a = b->search(QStringLiteral("tea"), 30, QString(), nullptr);
    QVERIFY(!a.ok);
    QVERIFY2(a.failure.contains(QStringLiteral("try again in 86400 s")), qPrintable(a.failure));
    m_api.setFaults({});
    // m_api answers normally again, yet this second search on the same back end b also fails and
    // sends nothing. The request count therefore grows by one across both searches, because b
    // keeps the 86400 s wait.
    QVERIFY(!b->search(QStringLiteral("tea"), 30, QString(), nullptr).ok);
    QCOMPARE(m_api.requests() - before, 1);
    QVERIFY(waits.isEmpty());
}

void TestBraveBackend::keyNeverFollowsARedirectToAnotherHost()
{
    // Another host (127.0.0.2 is this machine, but another origin) that records what it is sent.
    BraveStandIn elsewhere;
    QVERIFY(elsewhere.start());
    TestServer redirecting;
    const std::string target = elsewhere.apiUrl().toStdString();
    redirecting.http().Get("/away", [target](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(target + "?q=tea&count=5");
    });
    redirecting.http().Get("/home", [](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(std::string(BraveStandIn::kPath) + "?q=tea&count=5");
    });
    // Answers with a result only when the request carried the right key, so a result reached
    // through "/home" shows the key was sent again after the redirect.
    redirecting.http().Get(BraveStandIn::kPath, [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.get_header_value("X-Subscription-Token") == BraveStandIn().key().toStdString()
                            ? R"({"type":"search","web":{"results":[{"url":"https://a.example/"}]}})"
                            : "{}",
                        "application/json");
    });
    QVERIFY(redirecting.start("127.0.0.2"));

    BraveBackend away(QUrl(redirecting.url(QStringLiteral("/away"))), BraveStandIn().key(), 5000);
    const SearchAnswer a = away.search(QStringLiteral("tea"), 5, QString(), nullptr);
    QVERIFY(!a.ok);
    QVERIFY2(a.failure.contains(QStringLiteral("redirected to another host")), qPrintable(a.failure));
    // Neither a request nor a refusal reached elsewhere, so the key never went to the other host.
    QCOMPARE(elsewhere.requests(), 0);
    QCOMPARE(elsewhere.refusals(), 0);

    // A redirect within the same host keeps the key.
    BraveBackend home(QUrl(redirecting.url(QStringLiteral("/home"))), BraveStandIn().key(), 5000);
    const SearchAnswer b = home.search(QStringLiteral("tea"), 5, QString(), nullptr);
    QVERIFY2(b.ok, qPrintable(b.failure));
    QCOMPARE(b.urls, QStringList{QStringLiteral("https://a.example/")});
}

void TestBraveBackend::queryFitsTheApi_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("sent");
    // Sixty words, w1 to w60, of which only w1 to w50 may be sent. Five words of 99 letters with
    // their four blanks make 499 characters.
    QStringList sixty;
    for (int i = 1; i <= 60; ++i)
        sixty << QStringLiteral("w%1").arg(i);
    const QString word99 = QString(99, u'x');
    QTest::newRow("words as typed") << "  green   tea  " << "green tea";
    QTest::newRow("letters beyond ASCII") << "Gdańsk 東京 C++" << "Gdańsk 東京 C++";
    QTest::newRow("50 words at most") << sixty.join(u' ') << sixty.mid(0, 50).join(u' ');
    // Four words of 99 letters and their blanks make 399 characters; a fifth does not fit.
    QTest::newRow("400 characters at most")
        << QStringList(5, word99).join(u' ') << QStringList(4, word99).join(u' ');
}

void TestBraveBackend::queryFitsTheApi()
{
    QFETCH(QString, query);
    QFETCH(QString, sent);
    // braveQuery is checked on its own first. The search then must succeed, and the "q" parameter
    // m_api received must be exactly the shortened text.
    QCOMPARE(braveQuery(query), sent);
    // The stand-in refuses what the API refuses: the query as sent is taken.
    m_api.setResults(numberedResults(2));
    const SearchAnswer a = backend()->search(query, 10, QString(), nullptr);
    QVERIFY2(a.ok, qPrintable(a.failure));
    QCOMPARE(QString::fromStdString(paramOf(m_api.lastParams(), "q")), sent);
}

void TestBraveBackend::keysThatCannotBeSent_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("none") << "";
    QTest::newRow("a blank inside") << "BSA abc";
    QTest::newRow("a line break (a second header)") << "BSAabc\r\nX-Other: 1";
    QTest::newRow("beyond ASCII") << "BSAäbc";
}

// Each key is rejected by apiKeyProblem before any request is made: the sum of requests and
// refusals on m_api stays as it was, and the failure says the search "cannot be asked". The last
// check shows the rejection depends on the key, since m_api's own key passes.
void TestBraveBackend::keysThatCannotBeSent()
{
    QFETCH(QString, key);
    QVERIFY(!apiKeyProblem(key).isEmpty());
    const int before = m_api.requests() + m_api.refusals();
    BraveBackend b(QUrl(m_api.apiUrl()), key, 5000);
    const SearchAnswer a = b.search(QStringLiteral("tea"), 10, QString(), nullptr);
    QVERIFY(!a.ok);
    QVERIFY2(a.failure.contains(QStringLiteral("cannot be asked")), qPrintable(a.failure));
    QCOMPARE(m_api.requests() + m_api.refusals(), before);
    QVERIFY(apiKeyProblem(m_api.key()).isEmpty());
}

void TestBraveBackend::throughTheBuiltinGateway()
{
    // The way a run takes: the built-in gateway with the Brave choice, in process.
    m_api.setResults(numberedResults(25));
    SearchChoice choice;
    choice.backend = QStringLiteral("brave");
    choice.braveApiUrl = m_api.apiUrl();
    choice.braveKey = m_api.key();
    QVERIFY(searchChoiceProblem(choice).isEmpty());
    BuiltinGateway builtin(choice);
    // With 25 results available and 20 asked, one page of count 20 gives sites 1 to 20. They are
    // read back from the answer text by ExtractResultUrls, and that text must not carry the key.
    const InProcessSearch::Answer answer = builtin.primary(QStringLiteral("green tea"), 20, nullptr);
    QVERIFY(answer.answered);
    QVERIFY2(answer.failure.isEmpty(), qPrintable(answer.failure));
    QCOMPARE(ExtractResultUrls(answer.text), numberedUrls(1, 20));
    QVERIFY(!answer.text.contains(m_api.key()));
    // Result pages are held to the network of the service that named them: here the stand-in's
    // loopback; by default the API's public address, so that it cannot send Velmora to a private host.
    QCOMPARE(answer.service, QUrl(m_api.apiUrl()));
    // With no API address chosen, the back end made by createBackend points at Brave's public
    // endpoint. The loopback address is put back afterwards for the rest of the test.
    choice.braveApiUrl.clear();
    QCOMPARE(createBackend(choice, QStringLiteral("en"))->serviceUrl(),
             QUrl(QStringLiteral("https://api.search.brave.com/res/v1/web/search")));
    choice.braveApiUrl = m_api.apiUrl();

    // The Test button's search, and a key refused on the way.
    QCOMPARE(testSearchService(choice, QStringLiteral("English")).count, 20);
    choice.braveKey = QStringLiteral("BSAwrong");
    const SearchTest refused = testSearchService(choice, QStringLiteral("English"));
    QCOMPARE(refused.count, 0);
    QVERIFY2(refused.failure.contains(QStringLiteral("refused the API key")), qPrintable(refused.failure));
    // A gateway built after the key changed carries the refusal into its answer's failure, and the
    // wrong key stays out of the answer text.
    BuiltinGateway refusing(choice);
    const InProcessSearch::Answer failed = refusing.primary(QStringLiteral("green tea"), 20, nullptr);
    QVERIFY2(failed.failure.contains(QStringLiteral("refused the API key")), qPrintable(failed.failure));
    QVERIFY(!failed.text.contains(QStringLiteral("BSAwrong")));
}

QTEST_GUILESS_MAIN(TestBraveBackend)
#include "tst_brave_backend.moc"
