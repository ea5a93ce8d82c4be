/*
 * SearchClient talks to two search services, and these tests drive it against local HTTP servers
 * that record each request's method and target. The primary path first POSTs to the application-id
 * endpoint, then POSTs the encoded query with the returned id. The fallback path is a single GET.
 * Free functions carry the shared text rules: EncodeQuery escapes queries, ExtractResultUrls and
 * ExtractCacheUrls scan answers, and decodeResponseText picks the charset. ServiceSettings
 * supplies the endpoints, whether from build defaults, an ini file or a gateway base URL.
 */
#include "research/search_client.h"
#include "shell/service_settings.h"
#include "test_server.h"
#include "velmora_config.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>

using namespace velmora;
using velmora::test::TestServer;

namespace {

// What one request looked like on the wire.
struct Seen
{
    std::string method;
    std::string target;
};

// Handlers run on the server's own threads, so the mutex guards the list. requests() returns a
// copy, taken under the lock.
class RecordingServer : public TestServer
{
public:
    void record(const httplib::Request &req)
    {
        std::lock_guard lock(mutex);
        seen.push_back({req.method, req.target});
    }
    std::vector<Seen> requests()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

private:
    std::mutex mutex;
    std::vector<Seen> seen;
};

// The blank in the password shows how the id request escapes it (%20). The fallback id shows up as
// the Appid parameter.
ServiceSettings settingsFor(const TestServer &server)
{
    ServiceSettings s = ServiceSettings::forGateway(QUrl(server.url()));
    s.appIdPassword = QStringLiteral("pw secret");
    s.fallbackAppId = QStringLiteral("FALLBACKID");
    return s;
}

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

class TestSearchClient : public QObject
{
    Q_OBJECT

private slots:
    void encodeQuery_data();
    void encodeQuery();
    void extractResultUrls_data();
    void extractResultUrls();
    void extractCacheUrlsTakesOnlyCacheElements();
    void scanPositionLimit_data();
    void scanPositionLimit();
    void longAnswers();
    void primaryRequestsAppIdThenSearch();
    void appIdTextIsPlacedAsItIs();
    void fallbackRequest();
    void failedRequestsGiveEmptyAnswer();
    void httpErrorAnswerIsStillText();
    void answerCharset();
    void settingsFromIni();
    void cannedServices();
};

// Letters and digits pass through, and a blank becomes '+'. Every other character becomes %XX of
// its code-page byte, even the unreserved marks. A character outside the code page becomes '?' and
// so %3F. A surrogate pair is two code units, hence "%3F%3F".
void TestSearchClient::encodeQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("joined words") << "dog+training"
                                  << "dog%2Btraining";
    QTest::newRow("blank") << "a b"
                           << "a+b";
    QTest::newRow("tab") << "a\tb"
                         << "a%09b";
    QTest::newRow("alphanumerics stay") << "AZaz09"
                                        << "AZaz09";
    QTest::newRow("unreserved marks escaped") << "-._~"
                                              << "%2D%2E%5F%7E";
    QTest::newRow("e acute") << QStringLiteral("caf\u00e9") << "caf%E9";
    QTest::newRow("euro sign in 1252") << QStringLiteral("\u20ac") << "%80";
    QTest::newRow("not in 1252") << QStringLiteral("\u65e5") << "%3F";
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << "%3F%3F";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("leading plus and double plus") << "+a++b"
                                                  << "%2Ba%2B%2Bb";
    QTest::newRow("percent and ampersand") << "50%&"
                                           << "50%25%26";
}

void TestSearchClient::encodeQuery()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeQuery(text), encoded);
}

// Only the exact lowercase <url>…</url> pair is matched. Runs of "&amp;" inside a value collapse
// down to a single '&'. The first row shows this: "&amp;amp;amp;" becomes "&".
void TestSearchClient::extractResultUrls_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("three in order, entities")
        << "<r><url>http://a/1?x=1&amp;y=2</url><x/><url>http://b/</url>"
           "<url>http://c/?p=&amp;amp;amp;q</url></r>"
        << QStringList{"http://a/1?x=1&y=2", "http://b/", "http://c/?p=&q"};
    QTest::newRow("longer tag name not matched")
        << "<clickurl>http://x/</clickurl><imageurl>i</imageurl><url>u</url>" << QStringList{"u"};
    QTest::newRow("tags are case-sensitive") << "<URL>http://x/</URL>" << QStringList{};
    QTest::newRow("empty answer") << "" << QStringList{};
    QTest::newRow("non-XML text") << "Internal error <<< >>> </url> & garbage" << QStringList{};
    QTest::newRow("empty value kept") << "<url></url><url>b</url>" << QStringList{"", "b"};
    // An opening tag that is never closed makes the whole call return nothing. The complete
    // element before it is lost as well.
    QTest::newRow("unclosed tag drops everything") << "<url>a</url><url>b" << QStringList{};
    QTest::newRow("closing before opening is ignored") << "</url><url>a</url>" << QStringList{"a"};
    QTest::newRow("value spanning lines kept raw") << "<url> a\r\nb </url>" << QStringList{" a\r\nb "};
    // After "<url>" the scan looks only for the next "</url>". An inner opening tag therefore
    // stays in the text.
    QTest::newRow("nested opening tag is part of the value")
        << "<url>a<url>b</url>" << QStringList{"a<url>b"};
}

void TestSearchClient::extractResultUrls()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, urls);
    QCOMPARE(ExtractResultUrls(answer), urls);
}

// Cache extraction matches only <web:CacheUrl> elements. The <web:Url> values are ignored, and so
// is a plain <url> element. An unclosed cache element gives an empty list, as it does for result
// URLs.
void TestSearchClient::extractCacheUrlsTakesOnlyCacheElements()
{
    const QString answer = QStringLiteral(
        "<SearchResponse><web:Web><web:Results>"
        "<web:WebResult><web:Url>http://orig/1</web:Url><web:CacheUrl>http://cc/?d=1&amp;w=2</web:CacheUrl>"
        "</web:WebResult><web:WebResult><web:Url>http://orig/2</web:Url>"
        "<web:CacheUrl>http://cc/?d=2</web:CacheUrl></web:WebResult></web:Results></web:Web></"
        "SearchResponse>");
    QCOMPARE(ExtractCacheUrls(answer), (QStringList{"http://cc/?d=1&w=2", "http://cc/?d=2"}));
    QVERIFY(ExtractResultUrls(answer).isEmpty());
    QVERIFY(ExtractCacheUrls(QStringLiteral("<url>http://x/</url>")).isEmpty());
    QVERIFY(ExtractCacheUrls(QStringLiteral("<web:CacheUrl>http://x/")).isEmpty());
}

// Worked row: with padding 32757, "<url>" starts at 32758, so "</url>" starts at 32765. The scan
// then resumes at 32767 and still succeeds. With padding 32758 the resume lands on 32768, and no
// URL is returned.
void TestSearchClient::scanPositionLimit_data()
{
    // padding = characters before the first opening tag; the element is "<url>ab</url>".
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<int>("found");
    // Closing tag at 1-based position padding + 8; the scan resumes at that + 2.
    QTest::newRow("resume at 32767") << 32757 << 0 << 1;
    QTest::newRow("resume at 32768 fails") << 32758 << 0 << 0;
    QTest::newRow("opening tag beyond limit") << 32767 << 0 << 0;
    // The limit is on scan positions, not on answer length. A URL found early survives 40000
    // trailing characters.
    QTest::newRow("40000 characters, url early") << 10 << 40000 << 1;
}

void TestSearchClient::scanPositionLimit()
{
    QFETCH(int, padding);
    QFETCH(int, trailing);
    QFETCH(int, found);
    const QString answer = QString(padding, u'x') + QStringLiteral("<url>ab</url>") + QString(trailing, u'y');
    QCOMPARE(ExtractResultUrls(answer).size(), found);

    // A second url beyond the limit drops the first one too.
    const QString late =
        QStringLiteral("<url>first</url>") + QString(40000, u' ') + QStringLiteral("<url>late</url>");
    QVERIFY(ExtractResultUrls(late).isEmpty());
}

// There are 1300 elements of 25 characters each, about 32500 characters, so every resume position
// stays under the limit.
void TestSearchClient::longAnswers()
{
    const QString answer = repeated(QStringLiteral("<url>http://h/&amp;</url>"), 1300);
    const QStringList urls = ExtractResultUrls(answer);
    QCOMPARE(urls.size(), 1300);
    QCOMPARE(urls.last(), QStringLiteral("http://h/&"));

    // A chain of entities long enough to be slow if collapsed one replacement at a time.
    const QString chain =
        QStringLiteral("<url>&") + repeated(QStringLiteral("amp;"), 8000) + QStringLiteral("</url>");
    QCOMPARE(ExtractResultUrls(chain), QStringList{"&"});
    // "&amp;amp;" and "&amp;" each collapse to '&'. "&am;p" is not an entity and stays as it is.
    QCOMPARE(collapseAmpEntities(QStringLiteral("&amp;amp;&amp;x&am;p")), QStringLiteral("&&x&am;p"));

    // A second url beyond the limit drops the first one too.
    const QString late =
        QStringLiteral("<url>first</url>") + QString(40000, u' ') + QStringLiteral("<url>late</url>");
    QVERIFY(ExtractResultUrls(late).isEmpty());
}

// The id answer "APPID42" is used as the appid parameter of the second request. The search path is
// the endpoint plus the encoded query.
void TestSearchClient::primaryRequestsAppIdThenSearch()
{
    RecordingServer server;
    server.http().Post("/GetAppID.asp", [&](const httplib::Request &req, httplib::Response &res) {
        server.record(req);
        res.set_content("APPID42", "text/plain");
    });
    server.http().Post("/ysearch/web/v1/.*", [&](const httplib::Request &req, httplib::Response &res) {
        server.record(req);
        res.set_content("<url>http://r/1</url>", "text/xml");
    });
    QVERIFY(server.start());

    const SearchClient client(settingsFor(server));
    QString encoded;
    bool ok = false;
    const QString answer =
        client.GetPrimaryResults(QStringLiteral("dog+training-tips"), QStringLiteral("20"), &encoded, &ok);
    QVERIFY(ok);
    QCOMPARE(answer, QStringLiteral("<url>http://r/1</url>"));
    // The out-parameter holds EncodeQuery's form, with %2D. On the wire the target shows '-'
    // instead.
    QCOMPARE(encoded, QStringLiteral("dog%2Btraining%2Dtips"));

    const std::vector<Seen> seen = server.requests();
    QCOMPARE(seen.size(), size_t(2));
    QCOMPARE(seen[0].method, std::string("POST"));
    QCOMPARE(seen[0].target, std::string("/GetAppID.asp?password=pw%20secret"));
    QCOMPARE(seen[1].method, std::string("POST"));
    // Percent-encoded unreserved characters (- . _ ~) are equivalent to the characters
    // themselves in an address, and the network layer sends them unescaped.
    QCOMPARE(seen[1].target,
             std::string("/ysearch/web/v1/dog%2Btraining-tips?appid=APPID42&format=xml&start=1&count=20"));
}

// The id route uses serve(), which does not record requests, so only the search request is
// counted. The 403 status does not stop its body from being used as the id.
void TestSearchClient::appIdTextIsPlacedAsItIs()
{
    RecordingServer server;
    server.serve("/GetAppID.asp", " Id-9_x.~ ", "text/plain", 403);
    server.http().Post("/ysearch/web/v1/.*", [&](const httplib::Request &req, httplib::Response &res) {
        server.record(req);
        res.set_content("", "text/xml");
    });
    QVERIFY(server.start());

    const SearchClient client(settingsFor(server));
    bool ok = false;
    QCOMPARE(client.GetPrimaryResults(QStringLiteral("tea"), QStringLiteral("5"), nullptr, &ok), QString());
    QVERIFY(ok); // an empty answer is still an answer
    const std::vector<Seen> seen = server.requests();
    QCOMPARE(seen.size(), size_t(1));
    // Not trimmed; only the blanks that cannot travel in an address are escaped.
    QCOMPARE(seen[0].target,
             std::string("/ysearch/web/v1/tea?appid=%20Id-9_x.~%20&format=xml&start=1&count=5"));
}

// The fallback is one GET that carries Appid, the query and sources=web. The query is escaped the
// same way as the primary one: é becomes %E9 and a blank becomes '+'.
void TestSearchClient::fallbackRequest()
{
    RecordingServer server;
    server.http().Get("/xml.aspx", [&](const httplib::Request &req, httplib::Response &res) {
        server.record(req);
        res.set_content("<web:CacheUrl>http://c/</web:CacheUrl>", "text/xml");
    });
    QVERIFY(server.start());

    const SearchClient client(settingsFor(server));
    QString encoded;
    const QString answer = client.GetFallbackResults(QStringLiteral("caf\u00e9 au lait"), &encoded);
    QCOMPARE(ExtractCacheUrls(answer), QStringList{"http://c/"});
    QCOMPARE(encoded, QStringLiteral("caf%E9+au+lait"));
    const std::vector<Seen> seen = server.requests();
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].method, std::string("GET"));
    QCOMPARE(seen[0].target, std::string("/xml.aspx?Appid=FALLBACKID&query=caf%E9+au+lait&sources=web"));
}

// ok starts out true before each call, so the check proves that the failure sets it to false.
void TestSearchClient::failedRequestsGiveEmptyAnswer()
{
    // Nothing listens on the port of a stopped server.
    int deadPort = 0;
    {
        // The scope ends the server, so its port is free when the later requests are made to it.
        TestServer gone;
        QVERIFY(gone.start());
        deadPort = gone.port();
    }
    ServiceSettings dead =
        ServiceSettings::forGateway(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(deadPort)));
    bool ok = true;
    QCOMPARE(SearchClient(dead).GetPrimaryResults(QStringLiteral("a"), QStringLiteral("20"), nullptr, &ok),
             QString());
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(SearchClient(dead).GetFallbackResults(QStringLiteral("a"), nullptr, &ok), QString());
    QVERIFY(!ok);
    // Failure messages never carry the application-id password.
    const HttpResult refused =
        httpRequest("POST", QUrl(dead.appIdEndpoint + QStringLiteral("?password=s3cret")));
    QVERIFY(!refused.ok);
    QVERIFY(!refused.error.isEmpty());
    QVERIFY2(!refused.error.contains(QStringLiteral("s3cret")), qPrintable(refused.error));

    // A failed application-id request ends the call before any search.
    RecordingServer server;
    server.http().Post("/ysearch/web/v1/.*", [&](const httplib::Request &req, httplib::Response &res) {
        server.record(req);
        res.set_content("<url>x</url>", "text/xml");
    });
    QVERIFY(server.start());
    // Only the id endpoint points at the dead port. The empty request list then shows that no
    // search was sent after the id request failed.
    ServiceSettings noAppId = settingsFor(server);
    noAppId.appIdEndpoint = QStringLiteral("http://127.0.0.1:%1/GetAppID.asp").arg(deadPort);
    QCOMPARE(SearchClient(noAppId).GetPrimaryResults(QStringLiteral("a"), QStringLiteral("20")), QString());
    QVERIFY(server.requests().empty());

    // A search that hangs ends at the time-out.
    std::atomic<bool> release{false};
    TestServer slow;
    slow.serve("/GetAppID.asp", "ID");
    // The handler waits up to 3 s (300 × 10 ms) unless release is set. The 300 ms time-out must
    // end the call well before that, and the 2500 ms bound checks it.
    slow.http().Post("/ysearch/web/v1/.*", [&](const httplib::Request &, httplib::Response &res) {
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("<url>late</url>", "text/xml");
    });
    QVERIFY(slow.start());
    HttpOptions quick;
    quick.timeoutMs = 300;
    QElapsedTimer timer;
    timer.start();
    ok = true;
    QCOMPARE(SearchClient(settingsFor(slow), quick)
                 .GetPrimaryResults(QStringLiteral("a"), QStringLiteral("1"), nullptr, &ok),
             QString());
    QVERIFY(!ok);
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    // This lets the waiting handler return, so the server can shut down without sitting out the
    // full 3 s.
    release = true;
}

// A 503 body is still returned as the answer, and ok stays true. Only a failure at the transport
// level counts as no answer.
void TestSearchClient::httpErrorAnswerIsStillText()
{
    TestServer server;
    server.serve("/xml.aspx", "<Error>quota</Error>", "text/xml", 503);
    QVERIFY(server.start());
    bool ok = false;
    QCOMPARE(SearchClient(settingsFor(server)).GetFallbackResults(QStringLiteral("x"), nullptr, &ok),
             QStringLiteral("<Error>quota</Error>"));
    QVERIFY(ok);
}

// All three bodies must decode to the same "café". A declared ISO-8859-1 charset is honoured,
// undeclared text is read as UTF-8, and bytes that are not valid UTF-8 still decode through the
// decoder's fallback.
void TestSearchClient::answerCharset()
{
    TestServer server;
    server.serve("/latin", "<url>caf\xe9</url>", "text/xml; charset=ISO-8859-1");
    server.serve("/utf8", "<url>caf\xc3\xa9</url>", "text/xml");
    server.serve("/bad-utf8", "<url>caf\xe9</url>", "text/xml");
    QVERIFY(server.start());
    const QString cafe = QStringLiteral("caf\u00e9");
    for (const char *path : {"/latin", "/utf8", "/bad-utf8"}) {
        const HttpResult r = httpRequest("GET", QUrl(server.url(QString::fromLatin1(path))));
        QVERIFY(r.ok);
        QCOMPARE(ExtractResultUrls(decodeResponseText(r)), QStringList{cafe});
    }
}

// Defaults come from the build-time macros. load() overrides only the keys present in the file,
// and a missing file gives the defaults.
void TestSearchClient::settingsFromIni()
{
    const ServiceSettings defaults = ServiceSettings::defaults();
    QCOMPARE(defaults.appIdPassword, QStringLiteral(VELMORA_DEFAULT_APPID_PASSWORD));
    QCOMPARE(defaults.fallbackAppId, QStringLiteral(VELMORA_DEFAULT_FALLBACK_APPID));
    QCOMPARE(defaults.primaryEndpoint, QStringLiteral(VELMORA_DEFAULT_PRIMARY_ENDPOINT));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("services.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Services]\nPrimaryEndpoint=http://search.test/ysearch/web/v1/\nBlockedDomain=spam.test\n");
    file.close();
    const ServiceSettings loaded = ServiceSettings::load(ini);
    QCOMPARE(loaded.primaryEndpoint, QStringLiteral("http://search.test/ysearch/web/v1/"));
    QCOMPARE(loaded.blockedDomain, QStringLiteral("spam.test"));
    QCOMPARE(loaded.appIdEndpoint, defaults.appIdEndpoint);
    QCOMPARE(loaded.appIdPassword, defaults.appIdPassword);
    QCOMPARE(ServiceSettings::load(dir.filePath(QStringLiteral("missing.ini"))).fallbackEndpoint,
             defaults.fallbackEndpoint);

    // forGateway appends the three fixed service paths to the base URL, keeping its trailing
    // "/base/".
    const ServiceSettings gw = ServiceSettings::forGateway(QUrl(QStringLiteral("http://127.0.0.1:9/base/")));
    QCOMPARE(gw.appIdEndpoint, QStringLiteral("http://127.0.0.1:9/base/GetAppID.asp"));
    QCOMPARE(gw.primaryEndpoint, QStringLiteral("http://127.0.0.1:9/base/ysearch/web/v1/"));
    QCOMPARE(gw.fallbackEndpoint, QStringLiteral("http://127.0.0.1:9/base/xml.aspx"));
}

// This is a round trip through the canned answers. The '&' in the first URL must survive the
// server's escaping and the extractors' entity collapse.
void TestSearchClient::cannedServices()
{
    const QStringList urls{QStringLiteral("http://a/?x=1&y=2"), QStringLiteral("http://b/")};
    TestServer server;
    server.serveSearchServices(TestServer::primaryAnswer(urls), TestServer::fallbackAnswer(urls));
    QVERIFY(server.start());
    const SearchClient client(server.services());
    QCOMPARE(ExtractResultUrls(client.GetPrimaryResults(QStringLiteral("x"), QStringLiteral("20"))), urls);
    QCOMPARE(ExtractCacheUrls(client.GetFallbackResults(QStringLiteral("x"))), urls);
}

QTEST_GUILESS_MAIN(TestSearchClient)
#include "tst_search_client.moc"
