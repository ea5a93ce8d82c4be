#include "gateway/gateway.h"
#include "gateway/builtin_gateway.h"
#include "gateway/demo_backend.h"
#include "gateway/searxng_backend.h"
#include "gateway/wikipedia_backend.h"
#include "research/search_client.h"
#include "shell/http_request.h"
#include "search_standins.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::gateway;
using namespace velmora::test;

namespace {

// Returns the first n of a list that opens with four fixed entries: a non-ASCII title with a
// percent-encoded address, an address holding a space, and one with a query string. The list is
// then padded with "Tea i" entries. For example, n=6 gives the four fixed entries plus Tea 4 and
// Tea 5, while n=2 gives only the first two.
QList<StandInResult> rankedResults(int n)
{
    QList<StandInResult> results{
        {QStringLiteral("Green tea"), QStringLiteral("https://en.wikipedia.org/wiki/Green_tea")},
        {QStringLiteral("Grüner Tee"), QStringLiteral("https://de.wikipedia.org/wiki/Gr%C3%BCner_Tee")},
        {QStringLiteral("Tea ceremony"), QStringLiteral("http://127.0.0.1:1/wiki/Tea ceremony")},
        {QStringLiteral("Matcha"), QStringLiteral("http://127.0.0.1:1/wiki/Matcha?a=1&b=2")},
    };
    // Padding starts at the current size, so for n of 4 or less the loop does not run at all.
    for (int i = int(results.size()); i < n; ++i)
        results.append(
            {QStringLiteral("Tea %1").arg(i), QStringLiteral("http://127.0.0.1:1/wiki/Tea_%1").arg(i)});
    // mid trims the fixed entries when n is below 4; n=0 gives the empty list that the "empty
    // results" rows use.
    return results.mid(0, n);
}

// Keeps the results' order, because the tests compare answers with this list position by position.
QStringList urlsOf(const QList<StandInResult> &results)
{
    QStringList urls;
    for (const StandInResult &r : results)
        urls.append(r.url);
    return urls;
}

// The address goes into searxngUrl only when the backend is exactly "searxng"; any other name,
// "demo" included, puts it into wikiApiUrl.
SearchChoice choiceFor(const QString &backend, const QString &address)
{
    SearchChoice choice;
    choice.backend = backend;
    (backend == u"searxng" ? choice.searxngUrl : choice.wikiApiUrl) = address;
    return choice;
}

} // namespace

// The search back ends against loopback stand-ins of their services, and the gateway that
// serves them: ranking and counts, failures and their reasons, the path prefix, hostile input.
class TestGatewayBackends : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void rankOrderAndCount_data();
    void rankOrderAndCount();
    void failuresGiveReasons_data();
    void failuresGiveReasons();
    void plainWikiIsSearchedByArticleText_data();
    void plainWikiIsSearchedByArticleText();
    void rateLimitIsHonoured();
    void retryAfterValues_data();
    void retryAfterValues();

    void builtinGatewayAnswersInProcess();
    void requestsOutsideThePrefixAreRefused();
    void failedSearchCarriesTheReason();
    void controlCharactersLeaveAddresses();
    void answersKeepEveryUsableAddress_data();
    void answersKeepEveryUsableAddress();
    void longAddressesNeverCostTheOthers_data();
    void longAddressesNeverCostTheOthers();
    void bodiesAreLimitedAndSlowClientsDoNotBlock();

    void choiceIsKeptInServicesIni();
    void headingLanguagePicksTheEdition();

private:
    MediaWikiStandIn m_wiki;
    SearxngStandIn m_searx;
};

void TestGatewayBackends::initTestCase()
{
    QVERIFY(m_wiki.start());
    QVERIFY(m_searx.start());
}

void TestGatewayBackends::cleanup()
{
    for (SearchStandIn *s : std::initializer_list<SearchStandIn *>{&m_wiki, &m_searx}) {
        s->setFaults({});
        s->setResults({});
    }
    m_wiki.setArticleTexts({});
    QNetworkAccessManager().clearConnectionCache();
}

// Four rows per backend: fewer results than asked for (3 of 20), the count cutting the list (2 of
// 4), none at all, and a long answer (100 of 400).
void TestGatewayBackends::rankOrderAndCount_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("count");
    for (const char *backend : {"wikipedia", "searxng"}) {
        QTest::addRow("%s: fewer than asked", backend) << backend << 3 << 20;
        QTest::addRow("%s: count cuts", backend) << backend << 4 << 2;
        QTest::addRow("%s: empty results", backend) << backend << 0 << 20;
        QTest::addRow("%s: very long answer", backend) << backend << 400 << 100;
    }
}

void TestGatewayBackends::rankOrderAndCount()
{
    QFETCH(QString, backend);
    QFETCH(int, available);
    QFETCH(int, count);
    const QList<StandInResult> results = rankedResults(available);
    std::shared_ptr<SearchBackend> b;
    if (backend == u"wikipedia") {
        m_wiki.setResults(results);
        b = std::make_shared<WikipediaBackend>(QUrl(m_wiki.apiUrl()));
    } else {
        m_searx.setResults(results);
        b = std::make_shared<SearxngBackend>(QUrl(m_searx.baseUrl()));
    }
    // The expected list is urlsOf(results).mid(0, count), so for 3 available and count 20 all
    // three come back, and for 4 available and count 2 only the first two.
    const SearchAnswer answer = b->search(QStringLiteral("green tea"), count, QString(), nullptr);
    QVERIFY2(answer.ok, qPrintable(answer.failure));
    // Non-ASCII titles, spaces and query parts in addresses come through as the service gave them.
    QCOMPARE(answer.urls, urlsOf(results).mid(0, count));

    SearchStandIn &service = backend == u"wikipedia" ? static_cast<SearchStandIn &>(m_wiki) : m_searx;
    const httplib::Params params = service.lastParams();
    const auto value = [&params](const char *key) {
        const auto it = params.find(key);
        return it == params.end() ? std::string("<none>") : it->second;
    };
    QCOMPARE(QString::fromStdString(value(backend == u"wikipedia" ? "gsrsearch" : "q")),
             QStringLiteral("green tea"));
    // Only the Wikipedia request is checked for its limit parameter; for SearXNG just the query
    // text is checked.
    if (backend == u"wikipedia")
        QCOMPARE(value("gsrlimit"), std::to_string(count));
    const QString agent = QString::fromStdString(service.lastUserAgent());
    // The User-Agent must begin with the product name and version and end with the closing
    // parenthesis of its comment part.
    QVERIFY2(agent.startsWith(QStringLiteral("Velmora/3.0 (")) && agent.endsWith(u')'), qPrintable(agent));
}

// Each row pairs a status and body with a substring that the failure text must contain. A 403 is
// reported differently per backend: SearXNG names JSON output as turned off, while Wikipedia gives
// the generic HTTP error. The oversized row is 3 MiB of letters inside a valid JSON string, so its
// reason concerns size, not parsing.
void TestGatewayBackends::failuresGiveReasons_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    for (const char *backend : {"wikipedia", "searxng"}) {
        const bool searx = QByteArray(backend) == "searxng";
        QTest::addRow("%s: 403", backend) << backend << 403 << QByteArray()
                                          << (searx ? QStringLiteral("JSON output is turned off")
                                                    : QStringLiteral("HTTP error (status 403)"));
        QTest::addRow("%s: 500", backend) << backend << 500 << QByteArray() << "HTTP error (status 500)";
        QTest::addRow("%s: 503", backend) << backend << 503 << QByteArray() << "HTTP error (status 503)";
        QTest::addRow("%s: not JSON", backend)
            << backend << 200 << QByteArray("<html><body>Maintenance</body></html>") << "not JSON";
        QTest::addRow("%s: JSON but not an object", backend)
            << backend << 200 << QByteArray("[1,2]") << "not JSON";
        QTest::addRow("%s: cut-off JSON", backend)
            << backend << 200 << QByteArray("{\"query\":{\"pages\":[") << "not JSON";
        QTest::addRow("%s: empty", backend) << backend << 200 << QByteArray("") << "empty answer";
        QTest::addRow("%s: larger than any search answer", backend)
            << backend << 200 << QByteArray("{\"x\":\"" + QByteArray(3 * 1024 * 1024, 'a') + "\"}")
            << "answer larger than";
    }
    // The MediaWiki error object is Wikipedia-only; its "info" text must appear in the failure.
    QTest::addRow("wikipedia: API error")
        << "wikipedia" << 200 << QByteArray(R"({"error":{"code":"maxlag","info":"Waiting for a database"}})")
        << "reported an error: Waiting for a database";
}

void TestGatewayBackends::failuresGiveReasons()
{
    QFETCH(QString, backend);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    StandInFault fault;
    fault.status = status;
    if (status == 200 || !body.isEmpty())
        fault.body = body.toStdString();
    const bool wiki = backend == u"wikipedia";
    (wiki ? static_cast<SearchStandIn &>(m_wiki) : m_searx).setFaults({fault});
    // Goes through testSearchService, which reports a result count and a failure reason rather
    // than URLs.
    const SearchTest test = testSearchService(choiceFor(backend, wiki ? m_wiki.apiUrl() : m_searx.baseUrl()),
                                              QStringLiteral("English"));
    QCOMPARE(test.count, 0);
    QVERIFY2(test.failure.contains(reason), qPrintable(test.failure));
    // The failure must be a single line.
    QVERIFY(!test.failure.contains(u'\n'));

    // Nothing listens here: no network.
    const SearchTest offline = testSearchService(
        choiceFor(backend, QStringLiteral("http://127.0.0.1:1/w/api.php")), QStringLiteral("English"));
    // Whatever the backend, a connection that cannot be made is reported as starting with "no
    // network".
    QVERIFY2(offline.failure.startsWith(QStringLiteral("no network")), qPrintable(offline.failure));
}

void TestGatewayBackends::plainWikiIsSearchedByArticleText_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    const QString base = QStringLiteral("http://127.0.0.1:1/wiki/");
    // No title holds "software"; the text of the first and the third page does.
    QTest::newRow("only in article text") << "software" << QStringList{base + "Editors", base + "Compilers"};
    QTest::newRow("two words, in any case") << "FREE Software" << QStringList{base + "Compilers"};
    QTest::newRow("nowhere") << "hardware" << QStringList();
}

// A MediaWiki without a search extension searches titles unless the request asks for text.
void TestGatewayBackends::plainWikiIsSearchedByArticleText()
{
    // None of the three titles holds the keyword, so only the article texts decide. "FREE
    // Software" matches only Compilers because both words must appear, in any case: Editors
    // contains "software" but not "free".
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    const QString base = QStringLiteral("http://127.0.0.1:1/wiki/");
    m_wiki.setResults({{QStringLiteral("Editors"), base + "Editors"},
                       {QStringLiteral("Keyboards"), base + "Keyboards"},
                       {QStringLiteral("Compilers"), base + "Compilers"}});
    m_wiki.setArticleTexts({{QStringLiteral("Editors"), QStringLiteral("Text editors are software for plain text.")},
                            {QStringLiteral("Keyboards"), QStringLiteral("A keyboard has keys.")},
                            {QStringLiteral("Compilers"), QStringLiteral("Many compilers are free software.")}});
    WikipediaBackend backend{QUrl(m_wiki.apiUrl())};
    const SearchAnswer answer = backend.search(keyword, 20, QString(), nullptr);
    QVERIFY2(answer.ok, qPrintable(answer.failure));
    QCOMPARE(answer.urls, expected);
    const httplib::Params params = m_wiki.lastParams();
    const auto what = params.find("gsrwhat");
    // The backend must ask for text search (gsrwhat=text); otherwise a plain MediaWiki would
    // search titles and find nothing here.
    QVERIFY(what != params.end());
    QCOMPARE(what->second, std::string("text"));
}

void TestGatewayBackends::rateLimitIsHonoured()
{
    m_wiki.setResults(rankedResults(2));
    QList<int> waits;
    const auto backendWithRecordedWaits = [&] {
        auto b = std::make_shared<WikipediaBackend>(QUrl(m_wiki.apiUrl()));
        // The sleeper records each requested wait instead of sleeping, so the test takes no real
        // time and can check the seconds asked for.
        b->setSleeper([&waits](int seconds) { waits.append(seconds); });
        return b;
    };
    StandInFault tooMany;
    tooMany.status = 429;

    // A short Retry-After is waited out once, and the retry answers.
    {
        auto b = backendWithRecordedWaits();
        tooMany.retryAfter = "2";
        // One 429 with "Retry-After: 2", then a normal answer. This gives exactly two requests and
        // a single 2-second wait.
        m_wiki.setFaults({tooMany, StandInFault()});
        const int before = m_wiki.requests();
        const SearchAnswer a = b->search(QStringLiteral("tea"), 10, QString(), nullptr);
        QVERIFY2(a.ok, qPrintable(a.failure));
        QCOMPARE(a.urls.size(), 2);
        QCOMPARE(m_wiki.requests() - before, 2);
        QCOMPARE(waits, QList<int>{2});
    }
    // Refused twice: no third request, and the following searches wait for the back-off
    // without asking the service.
    {
        waits.clear();
        auto b = backendWithRecordedWaits();
        // With only the 429 queued, the first request and its one retry are both refused; the
        // count of 2 shows there is no third attempt.
        m_wiki.setFaults({tooMany});
        const int before = m_wiki.requests();
        const SearchAnswer a = b->search(QStringLiteral("tea"), 10, QString(), nullptr);
        QVERIFY(!a.ok);
        QVERIFY2(a.failure.contains(QStringLiteral("limits the rate")), qPrintable(a.failure));
        QCOMPARE(m_wiki.requests() - before, 2);
        m_wiki.setFaults({});
        for (int i = 0; i < 5; ++i)
            QVERIFY(!b->search(QStringLiteral("tea"), 10, QString(), nullptr).ok);
        QCOMPARE(m_wiki.requests() - before, 2);
        QCOMPARE(waits.size(), 1);
    }
    // A long Retry-After (seconds or a date), or none at all, is not waited for.
    for (const std::string &retryAfter :
         {std::string("3600"), std::string("Wed, 21 Oct 2099 07:28:00 GMT"), std::string()}) {
        waits.clear();
        auto b = backendWithRecordedWaits();
        tooMany.retryAfter = retryAfter;
        m_wiki.setFaults({tooMany});
        const int before = m_wiki.requests();
        const SearchAnswer a = b->search(QStringLiteral("tea"), 10, QString(), nullptr);
        QVERIFY(!a.ok);
        QVERIFY2(a.failure.contains(QStringLiteral("HTTP 429")), qPrintable(a.failure));
        QCOMPARE(m_wiki.requests() - before, 1);
        QVERIFY(waits.isEmpty());
        QVERIFY(!b->search(QStringLiteral("tea"), 10, QString(), nullptr).ok);
        QCOMPARE(m_wiki.requests() - before, 1);
    }
}

void TestGatewayBackends::retryAfterValues_data()
{
    // The expected value is -1 for anything unusable: negative numbers, words and an absent
    // header. A date already past gives 0 rather than a negative count.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("seconds") << QByteArray("5") << qint64(5);
    QTest::newRow("blanks around") << QByteArray(" 10 ") << qint64(10);
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("negative") << QByteArray("-3") << qint64(-1);
    QTest::newRow("garbage") << QByteArray("soon") << qint64(-1);
    QTest::newRow("absent") << QByteArray() << qint64(-1);
    QTest::newRow("date 90 s ahead") << QByteArray("Thu, 01 Jan 2026 00:01:30 GMT") << qint64(90);
    QTest::newRow("date in the past") << QByteArray("Wed, 31 Dec 2025 00:00:00 GMT") << qint64(0);
}

void TestGatewayBackends::retryAfterValues()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, seconds);
    // A fixed UTC instant replaces the clock so the date rows are stable. The "90 s ahead" row is
    // one minute thirty after it (90 seconds), and the past row is a day before it (0).
    const QDateTime now(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    QCOMPARE(retryAfterSeconds(value, now), seconds);
}

void TestGatewayBackends::builtinGatewayAnswersInProcess()
{
    const QList<StandInResult> results = rankedResults(4);
    m_wiki.setResults(results);
    m_searx.setResults(results);
    // As an answer carries them: percent-encoded, so that no quote or bracket needs escaping.
    QStringList encoded;
    for (const QString &url : urlsOf(results))
        encoded.append(QString::fromLatin1(QUrl(url).toEncoded()));
    for (const SearchChoice &choice : {choiceFor(QStringLiteral("wikipedia"), m_wiki.apiUrl()),
                                       choiceFor(QStringLiteral("searxng"), m_searx.baseUrl())}) {
        BuiltinGateway builtin(choice);
        // primary is asked for 3 and must return the top three. The fallback takes no count and
        // returns all four.
        const InProcessSearch::Answer primary = builtin.primary(QStringLiteral("green tea"), 3, nullptr);
        QVERIFY(primary.answered);
        QVERIFY2(primary.failure.isEmpty(), qPrintable(primary.failure));
        // "&" in an address is escaped in the XML and comes back whole.
        QCOMPARE(ExtractResultUrls(primary.text), encoded.mid(0, 3));
        QCOMPARE(ExtractCacheUrls(builtin.fallback(QStringLiteral("green tea"), nullptr).text), encoded);
        QCOMPARE(primary.service.host(), QStringLiteral("127.0.0.1"));
        // A networked backend reports its service host and no page folder; the demo case below
        // reports the reverse.
        QVERIFY(primary.pageFolder.isEmpty());
    }

    // The choice changes between searches; the demo pages are their files' file:// addresses.
    BuiltinGateway builtin(choiceFor(QStringLiteral("wikipedia"), m_wiki.apiUrl()));
    SearchChoice demo;
    demo.backend = QStringLiteral("demo");
    builtin.setChoice(demo);
    const InProcessSearch::Answer answer = builtin.primary(QStringLiteral("green tea"), 20, nullptr);
    const QStringList pages = ExtractResultUrls(answer.text);
    QVERIFY(pages.size() >= 4);
    // The folder is compared in canonical form, so each page path must start with that exact
    // folder plus a slash.
    QCOMPARE(answer.pageFolder, QFileInfo(defaultCorpusDir()).canonicalFilePath());
    for (const QString &page : pages) {
        const QUrl url(page);
        QVERIFY2(url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile(), qPrintable(page));
        QVERIFY2(url.toLocalFile().startsWith(answer.pageFolder + u'/'), qPrintable(page));
        QVERIFY(isDemoPageAddress(url));
    }
    QVERIFY(answer.service.isEmpty());
}

void TestGatewayBackends::requestsOutsideThePrefixAreRefused()
{
    GatewayOptions options;
    // Two gateways, each with its own random prefix, so the test can check that one's prefix does
    // not open the other.
    options.pathPrefix = randomPathPrefix();
    Gateway one(options);
    options.pathPrefix = randomPathPrefix();
    Gateway two(options);
    QVERIFY(one.prepare());
    QVERIFY(two.prepare());
    QVERIFY(one.start() > 0);
    QVERIFY(two.start() > 0);
    const QUrl base(one.baseUrl());
    QCOMPARE(base.host(), QStringLiteral("127.0.0.1"));
    const QString prefix = base.path();
    // The prefix is a slash followed by 32 lowercase hex digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^/[0-9a-f]{32}$")).match(prefix).hasMatch(),
             qPrintable(prefix));
    QVERIFY(QUrl(two.baseUrl()).path() != prefix);

    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(base.port());
    const QString password =
        QStringLiteral("/GetAppID.asp?password=") +
        QString::fromLatin1(QUrl::toPercentEncoding(ServiceSettings::defaults().appIdPassword));
    // Only this gateway's prefix followed by the right password answers 200.
    QCOMPARE(httpRequest("POST", QUrl(one.baseUrl() + password)).status, 200);
    // Each of these must get 404: a wrong password, the right password with no prefix, the root, a
    // page with no prefix, the prefix cut by one character, the prefix with one extra character,
    // and the other gateway's prefix.
    for (const QString &path :
         {QStringLiteral("/GetAppID.asp?password=x"), password, QStringLiteral("/"),
          QStringLiteral("/pages/bread-crust.html"), prefix.left(31) + password,
          prefix + QStringLiteral("0") + password, QUrl(two.baseUrl()).path() + password}) {
        const HttpResult r = httpRequest("POST", QUrl(root + path));
        QVERIFY2(r.status == 404, qPrintable(path + QStringLiteral(" gave %1").arg(r.status)));
    }
}

void TestGatewayBackends::failedSearchCarriesTheReason()
{
    BuiltinGateway builtin(choiceFor(QStringLiteral("searxng"), m_searx.baseUrl()));
    StandInFault fault;
    fault.status = 502;
    m_searx.setFaults({fault});
    // A 502 from SearXNG still counts as answered. The text is the error XML the gateway would
    // send, and the failure reason names the status.
    const InProcessSearch::Answer failed = builtin.primary(QStringLiteral("tea"), 20, nullptr);
    // An answer came: the error, as the gateway sends it over HTTP, with the reason beside it.
    QVERIFY(failed.answered);
    QVERIFY(ExtractResultUrls(failed.text).isEmpty());
    QVERIFY2(failed.text.contains(QStringLiteral("<Error>")), qPrintable(failed.text));
    QVERIFY2(failed.failure.contains(QStringLiteral("status 502")), qPrintable(failed.failure));
    // The next search that works has no failure.
    m_searx.setFaults({});
    m_searx.setResults(rankedResults(1));
    // The failure is not kept from one search to the next: after the fault is cleared, the
    // fallback succeeds with no failure text.
    const InProcessSearch::Answer worked = builtin.fallback(QStringLiteral("tea"), nullptr);
    QCOMPARE(ExtractCacheUrls(worked.text).size(), 1);
    QVERIFY(worked.failure.isEmpty());

    // A choice that cannot be used: the gateway says why at once, and every search fails so.
    BuiltinGateway unusable(choiceFor(QStringLiteral("searxng"), QString()));
    QVERIFY2(unusable.setupFailure().contains(QStringLiteral("SearXNG address")),
             qPrintable(unusable.setupFailure()));
    const InProcessSearch::Answer none = unusable.primary(QStringLiteral("tea"), 20, nullptr);
    QVERIFY(ExtractResultUrls(none.text).isEmpty());
    QCOMPARE(none.failure, unusable.setupFailure());
}

void TestGatewayBackends::controlCharactersLeaveAddresses()
{
    // The explicit length of 21 keeps the embedded NUL from ending the string.
    m_searx.setResults(
        {{QStringLiteral("nul"), QString::fromUtf16(u"http://a.test/x\u0000y\u001fz\u007f", 21)},
         {QStringLiteral("tab"), QStringLiteral("http://b.test/\t\r\n")},
         {QStringLiteral("only controls"), QStringLiteral("\u0001\u0002")}});
    BuiltinGateway builtin(choiceFor(QStringLiteral("searxng"), m_searx.baseUrl()));
    const QString xml = builtin.primary(QStringLiteral("tea"), 20, nullptr).text;
    // Every character of the XML must be at least 0x20 or a newline.
    for (const QChar c : xml)
        QVERIFY2(c.unicode() >= 0x20 || c == u'\n',
                 qPrintable(QStringLiteral("control character %1").arg(c.unicode())));
    // Controls inside an address are removed (the first becomes "xyz"), trailing tab, CR and LF
    // go, and an entry made only of controls is dropped.
    QCOMPARE(ExtractResultUrls(xml), (QStringList{"http://a.test/xyz", "http://b.test/"}));
    // Straight through the answer builders too.
    QVERIFY(!fallbackXml(QString::fromUtf16(u"q\u0000", 2), {QString::fromUtf16(u"http://c.test/\u0000", 15)})
                 .contains(QChar(0)));
}

void TestGatewayBackends::answersKeepEveryUsableAddress_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("read"); // what the client reads from the answer
    const QString path2000 = QStringLiteral("http://a.test/") + QString(2000 - 14, u'x');
    QTest::newRow("quotes and angle brackets are percent-encoded")
        << QStringList{"http://a.test/x'y\"z<w>v", "http://b.test/?q=a&b=<c>"}
        << QStringList{"http://a.test/x%27y%22z%3Cw%3Ev", "http://b.test/?q=a&b=%3Cc%3E"};
    // The space and non-ASCII path letter are percent-encoded, and the non-ASCII host comes back
    // in its ASCII-compatible form.
    QTest::newRow("blanks and non-ASCII")
        << QStringList{"http://a.test/Gdańsk tea", "http://東京.test/"}
        << QStringList{"http://a.test/Gda%C5%84sk%20tea", "http://xn--1lqs71d.test/"};
    QTest::newRow("2,000 characters are kept, 2,001 are not")
        << QStringList{path2000, path2000 + u'x', "http://c.test/"} << QStringList{path2000, "http://c.test/"};
    // Empty, blank, scheme-less and unparseable entries are dropped while the usable one after
    // them stays.
    QTest::newRow("what is no address goes")
        << QStringList{"", "   ", "no scheme at all", "http://[::1/", "http://d.test/"}
        << QStringList{"http://d.test/"};
}

void TestGatewayBackends::answersKeepEveryUsableAddress()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, read);
    // The primary and fallback builders must keep and drop the same addresses in the same order.
    QCOMPARE(ExtractResultUrls(primaryXml(QStringLiteral("tea"), given)), read);
    QCOMPARE(ExtractCacheUrls(fallbackXml(QStringLiteral("tea"), given)), read);
}

void TestGatewayBackends::longAddressesNeverCostTheOthers_data()
{
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("longLength");
    QTest::newRow("one of 20 is 32,000 characters") << 20 << 32000;
    QTest::newRow("one of 20 is 320,000 characters") << 20 << 320000;
    QTest::newRow("one of 100 is 32,000 characters") << 100 << 32000;
}

void TestGatewayBackends::longAddressesNeverCostTheOthers()
{
    // The red team's shape: one huge address among the results of a real search.
    QFETCH(int, results);
    QFETCH(int, longLength);
    QList<StandInResult> given = rankedResults(results);
    // The long address replaces the middle entry, for example index 10 of 20, so usable results
    // sit on both sides of it.
    given[results / 2].url = QStringLiteral("http://long.test/") + QString(longLength, u'a');
    m_searx.setResults(given);
    BuiltinGateway builtin(choiceFor(QStringLiteral("searxng"), m_searx.baseUrl()));
    const InProcessSearch::Answer answer = builtin.primary(QStringLiteral("tea"), results, nullptr);
    // However long one address is, the whole answer stays within kMaxAnswerLength.
    QVERIFY(answer.text.size() <= kMaxAnswerLength);
    given.removeAt(results / 2);
    QStringList expected;
    for (const StandInResult &r : given)
        expected.append(answerAddress(r.url));
    const QStringList read = ExtractResultUrls(answer.text);
    // Every other address, in order, as far as an answer the client can read holds them.
    QVERIFY(read.size() >= qMin<qsizetype>(given.size(), 50));
    // Whatever is read must be a leading run of the others in their original order, so nothing is
    // skipped or reordered.
    QCOMPARE(read, expected.mid(0, read.size()));
}

void TestGatewayBackends::bodiesAreLimitedAndSlowClientsDoNotBlock()
{
    GatewayOptions options;
    options.pathPrefix = randomPathPrefix();
    Gateway served(options);
    QVERIFY(served.prepare());
    QVERIFY(served.start() > 0);
    const QUrl base(served.baseUrl());

    // Twelve clients that have sent one byte of a request line and then stay quiet.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 12; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(base.port()));
        QVERIFY(socket->waitForConnected(5000));
        // Each socket sends one byte of a request line and then nothing, which keeps its
        // connection open in the gateway.
        socket->write("G");
        QVERIFY(socket->waitForBytesWritten(5000));
        slow.push_back(std::move(socket));
    }
    httplib::Client client("127.0.0.1", base.port());
    // Well below the time the quiet clients could hold workers for (the read time-out).
    client.set_read_timeout(4, 0);
    const std::string prefix = base.path().toStdString();
    // The page request must succeed while the twelve quiet connections are still open.
    const auto answer = client.Get((prefix + "/pages/bread-crust.html").c_str());
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);

    // A body larger than the endpoints can use is refused, not read.
    const std::string big(1024 * 1024, 'x');
    const auto refused = client.Post((prefix + "/GetAppID.asp").c_str(), big, "text/plain");
    // The answer may be lost when the gateway closes while the client is still sending.
    QVERIFY2(!refused || refused->status == 413, refused ? qPrintable(QString::number(refused->status)) : "");
    // The gateway must still serve normally after refusing the large body.
    const auto after = client.Get((prefix + "/").c_str());
    QVERIFY(after);
    QCOMPARE(after->status, 200);
}

void TestGatewayBackends::choiceIsKeptInServicesIni()
{
    QTemporaryDir dir;
    // The services.ini path is in a subfolder that does not exist yet.
    const QString ini = dir.filePath(QStringLiteral("velmora/services.ini"));
    // Nothing there yet: the defaults.
    QCOMPARE(SearchChoice::load(ini).backend, QStringLiteral("wikipedia"));
    QVERIFY(!servicesIniNamesEndpoints(ini));

    // A comma in the address checks that the saved value reads back unchanged.
    SearchChoice choice = choiceFor(QStringLiteral("searxng"), QStringLiteral("https://searx.example/a,b"));
    QString error;
    QVERIFY2(choice.save(ini, &error), qPrintable(error));
    QCOMPARE(SearchChoice::load(ini), choice);
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Services/AppIdPassword"), QStringLiteral("secret"));
        settings.setValue(QStringLiteral("Services/PrimaryEndpoint"),
                          QStringLiteral("http://127.0.0.1:9/ysearch/web/v1/"));
    }
    QVERIFY(servicesIniNamesEndpoints(ini));
    choice.backend = QStringLiteral("demo");
    // Saving the choice again must keep the Services keys written directly above.
    QVERIFY(choice.save(ini));
    QCOMPARE(SearchChoice::load(ini).backend, QStringLiteral("demo"));
    QCOMPARE(ServiceSettings::load(ini).appIdPassword, QStringLiteral("secret"));
    QCOMPARE(ServiceSettings::load(ini).primaryEndpoint,
             QStringLiteral("http://127.0.0.1:9/ysearch/web/v1/"));

    // An unknown back end reads as the default.
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Search/Backend"), QStringLiteral("altavista"));
    }
    QCOMPARE(SearchChoice::load(ini).backend, QStringLiteral("wikipedia"));

    // A file that cannot be written.
    const QString blocked = dir.filePath(QStringLiteral("file"));
    // Creates a plain file at this path, so using it as a folder makes the save fail with an error
    // text.
    QFile(blocked).open(QIODevice::WriteOnly);
    QVERIFY(!choice.save(blocked + QStringLiteral("/services.ini"), &error));
    QVERIFY(!error.isEmpty());
}

void TestGatewayBackends::headingLanguagePicksTheEdition()
{
    SearchChoice wikipedia;
    // Returns the API address of the Wikipedia backend that createBackend builds for an edition,
    // or an empty string when it builds none.
    const auto hostFor = [&wikipedia](const QString &edition) {
        const auto backend = std::dynamic_pointer_cast<WikipediaBackend>(createBackend(wikipedia, edition));
        return backend ? backend->api().toString() : QString();
    };
    // With no address set, the "de" edition selects that language's Wikipedia API.
    QCOMPARE(hostFor(QStringLiteral("de")), QStringLiteral("https://de.wikipedia.org/w/api.php"));
    // An explicit API address overrides the edition.
    wikipedia.wikiApiUrl = m_wiki.apiUrl();
    QCOMPARE(hostFor(QStringLiteral("de")), m_wiki.apiUrl());
    // A file URL as API address gives no Wikipedia backend, so hostFor returns an empty string.
    wikipedia.wikiApiUrl = QStringLiteral("file:///etc/passwd");
    QCOMPARE(hostFor(QStringLiteral("de")), QString());
}

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestGatewayBackends)
#include "tst_gateway_backends.moc"
