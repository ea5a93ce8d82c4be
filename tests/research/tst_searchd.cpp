/*
 * Runs the search gateway end to end. The query-decoding helpers are checked row by row. Each HTTP
 * test builds a Gateway from options, calls prepare() and then start(), and talks to it through
 * SearchClient or raw httpRequest calls. The fixture corpus backs the ranking, charset and
 * page-serving tests. A local TestServer answers as the SearXNG back end, sharing its reply and
 * the last query it saw with the test under a mutex. The demo corpus is loaded directly through
 * CorpusIndex and digested page by page, and the built velmora-searchd binary is run as a child
 * process to check its exit codes and error output.
 */
#include "extract/page_digest.h"
#include "gateway/corpus_index.h"
#include "gateway/gateway.h"
#include "gateway/gateway_query.h"
#include "research/search_client.h"
#include "test_server.h"
#include "velmora_config.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>

#include <mutex>

using namespace velmora;
using namespace velmora::gateway;
using velmora::test::TestServer;

namespace {

// The small corpus the gateway tests search; kDemoCorpus below is the larger one that
// demoCorpusYieldsSentences loads without a gateway.
const QString kFixtureCorpus = QStringLiteral(VELMORA_TEST_DATA "/searchd_corpus");
const QString kDemoCorpus = QStringLiteral(VELMORA_SOURCE_DIR "/data/corpus");

// Only corpusDir is set; searxngBackEnd sets searxngUrl instead, and commandLine shows the two are
// not accepted together.
GatewayOptions fixtureOptions()
{
    GatewayOptions options;
    options.corpusDir = kFixtureCorpus;
    return options;
}

QStringList pageNames(const QStringList &urls)
{
    QStringList names;
    for (const QString &url : urls)
        names.append(QUrl(url).path().section(u'/', -1));
    return names;
}

} // namespace

class TestSearchd : public QObject
{
    Q_OBJECT

private slots:
    void decodeQuery_data();
    void decodeQuery();
    void rawQueryValue_data();
    void rawQueryValue();

    void appIdEndpoint();
    void primaryEndpointRanksCorpus();
    void fallbackEndpointDecodesWindows1252();
    void wrongApplicationIdsGiveNoResults();
    void servesPagesWithTheirCharset();
    void searxngBackEnd();
    void demoCorpusYieldsSentences();
    void commandLine();
};

// %2B stays a literal plus while a bare plus becomes a blank. %XX escapes and raw high bytes are
// read as windows-1252, so %80 gives the euro sign. Malformed escapes such as %zz, %4 or a
// trailing % pass through unchanged.
void TestSearchd::decodeQuery_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("joined words") << QByteArray("dog%2Btraining") << "dog+training";
    QTest::newRow("plus is a blank") << QByteArray("dog+training") << "dog training";
    QTest::newRow("windows-1252 byte") << QByteArray("caf%E9") << QStringLiteral("caf\u00e9");
    QTest::newRow("lower-case hex") << QByteArray("caf%e9") << QStringLiteral("caf\u00e9");
    QTest::newRow("euro") << QByteArray("%80") << QStringLiteral("\u20ac");
    QTest::newRow("bad hex kept") << QByteArray("%zz%4") << "%zz%4";
    QTest::newRow("lone percent at end") << QByteArray("a%") << "a%";
    QTest::newRow("raw high byte") << QByteArray("\xe9") << QStringLiteral("\u00e9");
    // The length is passed explicitly because the literal holds a NUL; with the default length the
    // string would end after "a".
    QTest::newRow("nul byte") << QByteArray("a%00b") << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("empty") << QByteArray() << "";
}

void TestSearchd::decodeQuery()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QString, decoded);
    QCOMPARE(decodeGatewayQuery(encoded), decoded);
    // What the client encodes, the gateway decodes back ("+" between words aside).
    if (!decoded.contains(u'\0'))
        QCOMPARE(decodeGatewayQuery(EncodeQuery(decoded).toLatin1()), decoded);
}

// The value comes back still percent-encoded, from the first matching key only, with keys matched
// case-sensitively. A key without "=" gives an empty array, and only the first "=" separates key
// from value.
void TestSearchd::rawQueryValue_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("middle") << QByteArray("Appid=X&query=a%2Bb&sources=web") << QByteArray("query")
                            << QByteArray("a%2Bb");
    QTest::newRow("key is case-sensitive") << QByteArray("appid=x") << QByteArray("Appid") << QByteArray();
    QTest::newRow("first of two") << QByteArray("q=1&q=2") << QByteArray("q") << QByteArray("1");
    QTest::newRow("no value") << QByteArray("a&q") << QByteArray("q") << QByteArray();
    QTest::newRow("value with equals") << QByteArray("q=a=b") << QByteArray("q") << QByteArray("a=b");
    QTest::newRow("empty query") << QByteArray() << QByteArray("q") << QByteArray();
}

void TestSearchd::rawQueryValue()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QCOMPARE(gateway::rawQueryValue(query, key), value);
}

void TestSearchd::appIdEndpoint()
{
    Gateway gateway(fixtureOptions());
    QVERIFY(gateway.prepare());
    // start() must report a value above zero before baseUrl() is used.
    QVERIFY(gateway.start() > 0);
    // The configured password is percent-encoded so any reserved characters in it survive the
    // query string.
    const QString password =
        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(VELMORA_DEFAULT_APPID_PASSWORD)));

    const HttpResult right =
        httpRequest("POST", QUrl(gateway.baseUrl() + QStringLiteral("/GetAppID.asp?password=") + password));
    QVERIFY(right.ok);
    QCOMPARE(right.status, 200);
    QCOMPARE(right.body, QByteArray(kGatewayAppId));

    // A wrong password must get a 403 whose body is not empty and does not contain the app id.
    const HttpResult wrong =
        httpRequest("POST", QUrl(gateway.baseUrl() + QStringLiteral("/GetAppID.asp?password=x")));
    QVERIFY(wrong.ok);
    QCOMPARE(wrong.status, 403);
    QVERIFY(!wrong.body.contains(kGatewayAppId));
    QVERIFY(!wrong.body.isEmpty());
}

void TestSearchd::primaryEndpointRanksCorpus()
{
    Gateway gateway(fixtureOptions());
    QVERIFY(gateway.prepare());
    QVERIFY(gateway.start() > 0);
    const SearchClient client(ServiceSettings::forGateway(QUrl(gateway.baseUrl())));

    // Title and keyword hits rank alpha above gamma, which mentions compost once.
    QCOMPARE(pageNames(ExtractResultUrls(
                 client.GetPrimaryResults(QStringLiteral("compost"), QStringLiteral("20")))),
             (QStringList{"alpha.html", "gamma.html"}));
    // The second argument caps the count: with "1" only the top-ranked page, alpha, is returned.
    QCOMPARE(pageNames(
                 ExtractResultUrls(client.GetPrimaryResults(QStringLiteral("compost"), QStringLiteral("1")))),
             QStringList{"alpha.html"});
    // When some page holds every word, pages holding only some are left out; otherwise pages
    // holding any word are found.
    QCOMPARE(pageNames(ExtractResultUrls(
                 client.GetPrimaryResults(QStringLiteral("compost+bicycle"), QStringLiteral("20")))),
             QStringList{"gamma.html"});
    // No page contains "submarine" (see the no-match case below), so no page holds both words and
    // pages with either word are returned.
    QCOMPARE(pageNames(ExtractResultUrls(
                 client.GetPrimaryResults(QStringLiteral("compost+submarine"), QStringLiteral("20")))),
             (QStringList{"alpha.html", "gamma.html"}));
    // No match: a valid answer without addresses.
    const QString none = client.GetPrimaryResults(QStringLiteral("submarine"), QStringLiteral("20"));
    QVERIFY(none.contains(QStringLiteral("<ysearchresponse")));
    QVERIFY(ExtractResultUrls(none).isEmpty());
    // Hostile queries are answered, not crashed on.
    QVERIFY(
        ExtractResultUrls(client.GetPrimaryResults(QString(10000, u'a'), QStringLiteral("20"))).isEmpty());
    // A count of "x" that is not a number, together with percent, markup and path characters in
    // the query, must still give an answer with no addresses.
    QVERIFY(ExtractResultUrls(client.GetPrimaryResults(QStringLiteral("%%<>&\"'/.."), QStringLiteral("x")))
                .isEmpty());
}

void TestSearchd::fallbackEndpointDecodesWindows1252()
{
    Gateway gateway(fixtureOptions());
    QVERIFY(gateway.prepare());
    QVERIFY(gateway.start() > 0);
    const SearchClient client(ServiceSettings::forGateway(QUrl(gateway.baseUrl())));
    // The fallback endpoint answers with cache URLs, not result URLs. Matching beta.html, the page
    // served as windows-1252, shows that "é" is decoded the same way in the query and in the page.
    const QString answer = client.GetFallbackResults(QStringLiteral("caf\u00e9"));
    QCOMPARE(pageNames(ExtractCacheUrls(answer)), QStringList{"beta.html"});
    QVERIFY(ExtractResultUrls(answer).isEmpty());
}

void TestSearchd::wrongApplicationIdsGiveNoResults()
{
    Gateway gateway(fixtureOptions());
    QVERIFY(gateway.prepare());
    QVERIFY(gateway.start() > 0);
    // Both the password for fetching the primary app id and the fallback app id are wrong, so each
    // endpoint must return no addresses.
    ServiceSettings settings = ServiceSettings::forGateway(QUrl(gateway.baseUrl()));
    settings.appIdPassword = QStringLiteral("wrong");
    settings.fallbackAppId = QStringLiteral("wrong");
    const SearchClient client(settings);
    QVERIFY(ExtractResultUrls(client.GetPrimaryResults(QStringLiteral("compost"), QStringLiteral("20")))
                .isEmpty());
    QVERIFY(ExtractCacheUrls(client.GetFallbackResults(QStringLiteral("compost"))).isEmpty());
}

void TestSearchd::servesPagesWithTheirCharset()
{
    Gateway gateway(fixtureOptions());
    QVERIFY(gateway.prepare());
    QVERIFY(gateway.start() > 0);
    QFile file(kFixtureCorpus + QStringLiteral("/beta.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));

    // The body must match the file byte for byte. Beta reports windows-1252, alpha utf-8, and
    // gamma an empty charset.
    const HttpResult beta = httpRequest("GET", QUrl(gateway.baseUrl() + QStringLiteral("/pages/beta.html")));
    QVERIFY(beta.ok);
    QCOMPARE(beta.body, file.readAll());
    QCOMPARE(beta.charset, QStringLiteral("windows-1252"));
    const HttpResult alpha =
        httpRequest("GET", QUrl(gateway.baseUrl() + QStringLiteral("/pages/alpha.html")));
    QCOMPARE(alpha.charset, QStringLiteral("utf-8"));
    const HttpResult gamma =
        httpRequest("GET", QUrl(gateway.baseUrl() + QStringLiteral("/pages/gamma.html")));
    QVERIFY(gamma.ok);
    QCOMPARE(gamma.charset, QString());

    // A missing page, an encoded "../" that would climb out of the pages folder, and the bare
    // folder itself must each give 404.
    for (const char *path : {"/pages/missing.html", "/pages/..%2Fsearchd_corpus%2Falpha.html", "/pages/"}) {
        const HttpResult r = httpRequest("GET", QUrl(gateway.baseUrl() + QString::fromLatin1(path)));
        QVERIFY2(r.status == 404, path);
    }
}

void TestSearchd::searxngBackEnd()
{
    TestServer searx;
    // The handler runs on the server's thread, so lastQuery and answer are only touched while
    // holding this mutex.
    std::mutex mutex;
    std::string lastQuery;
    // The middle result has no url and must be dropped. The first url's "&" must survive the trip
    // through the gateway's answer unchanged.
    std::string answer = R"({"query":"x","results":[{"url":"http://a.test/?x=1&y=2","title":"A"},)"
                         R"({"title":"no address"},{"url":"https://b.test/"}]})";
    searx.http().Get("/search", [&](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(mutex);
        lastQuery = req.get_param_value("q");
        // A request that does not ask for JSON is marked 400, although the body is still sent.
        if (req.get_param_value("format") != "json")
            res.status = 400;
        res.set_content(answer, "application/json");
    });
    QVERIFY(searx.start());

    GatewayOptions options;
    options.searxngUrl = QUrl(searx.url(QStringLiteral("/")));
    Gateway gateway(options);
    QVERIFY(gateway.prepare());
    QVERIFY(gateway.start() > 0);
    const SearchClient client(ServiceSettings::forGateway(QUrl(gateway.baseUrl())));

    const QStringList expected{"http://a.test/?x=1&y=2", "https://b.test/"};
    QCOMPARE(
        ExtractResultUrls(client.GetPrimaryResults(QStringLiteral("dog+caf\u00e9"), QStringLiteral("20"))),
        expected);
    {
        std::lock_guard lock(mutex);
        // The "+" between words reaches SearXNG as a blank and "é" arrives as itself, so the
        // gateway decodes the query before forwarding it.
        QCOMPARE(QString::fromStdString(lastQuery), QStringLiteral("dog caf\u00e9"));
    }
    QCOMPARE(ExtractResultUrls(client.GetPrimaryResults(QStringLiteral("dog"), QStringLiteral("1"))),
             QStringList{expected.first()});
    // The fallback endpoint gives the same addresses, as cache URLs.
    QCOMPARE(ExtractCacheUrls(client.GetFallbackResults(QStringLiteral("dog"))), expected);

    {
        std::lock_guard lock(mutex);
        // Replacing the reply with HTML checks that a back-end answer that cannot be parsed still
        // yields a non-empty response with no addresses.
        answer = "<html>not json</html>";
    }
    const QString broken = client.GetPrimaryResults(QStringLiteral("dog"), QStringLiteral("20"));
    QVERIFY(!broken.isEmpty());
    QVERIFY(ExtractResultUrls(broken).isEmpty());
}

void TestSearchd::demoCorpusYieldsSentences()
{
    CorpusIndex corpus;
    QString error;
    QVERIFY2(corpus.load(kDemoCorpus, &error), qPrintable(error));
    // At least 24 pages must load; then every .html file in the folder must be found under its
    // file name.
    QVERIFY(corpus.size() >= 24);

    const QDir dir(kDemoCorpus);
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const CorpusPage *page = corpus.page(name);
        QVERIFY(page);
        // Each page's charset must be one QStringDecoder accepts, because the page bytes are
        // decoded with it before digesting.
        QVERIFY2(!page->charset.isEmpty() && QStringDecoder(page->charset.toLatin1().constData()).isValid(),
                 qPrintable(name));
        const PageDigestResult digest = digestForStore(
            QStringDecoder(page->charset.toLatin1().constData())(page->bytes), TextRules::TodaysWeb);
        QVERIFY2(digest.shouldStore(), qPrintable(name));
        QVERIFY2(!digest.parts.keywordPart.trimmed().isEmpty(), qPrintable(name));
        // Kept sentences are counted by the pilcrow (U+00B6) marks in the body part. Fewer than
        // three fails and prints that body.
        const qsizetype sentences = digest.parts.bodyPart.count(QChar(0x00B6));
        QVERIFY2(sentences >= 3, qPrintable(name + QStringLiteral(": ") + digest.parts.bodyPart));
        // At least one meta keyword shows up in the kept sentences, so subtopics tick sentences.
        bool keywordInText = false;
        for (const QString &keyword : digest.parts.keywordPart.split(u','))
            keywordInText |= !keyword.trimmed().isEmpty() &&
                             digest.parts.bodyPart.contains(keyword.trimmed(), Qt::CaseInsensitive);
        QVERIFY2(keywordInText, qPrintable(name));
    }

    // Each everyday topic finds several pages, in the singular or the plural.
    for (const char *topic : {"green tea", "bicycle", "compost", "dog training", "bread", "bicycles",
                              "green teas", "dogs", "breads"}) {
        // Each topic needs at least 4 of at most 20 hits; singular and plural forms of the same
        // words are both listed.
        const QStringList hits = corpus.search(queryWords(QString::fromLatin1(topic)), 20);
        QVERIFY2(hits.size() >= 4, topic);
    }
    // A plural fold that would merge words it should not: "ss" and short words stay.
    QCOMPARE(queryWords(QStringLiteral("Glass bus Bicycles IS")),
             QStringList({QStringLiteral("glass"), QStringLiteral("bus"), QStringLiteral("bicycle"),
                          QStringLiteral("is")}));
}

void TestSearchd::commandLine()
{
    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/velmora-searchd");
    // Skipped, not failed, when the binary was not built alongside the tests.
    if (!QFile::exists(program))
        QSKIP("velmora-searchd is not built");

    QProcess wrong;
    wrong.start(program, {QStringLiteral("--port"), QStringLiteral("notanumber")});
    QVERIFY(wrong.waitForFinished(10000));
    // Exit code 2 marks rejected arguments: a port that is not a number, or --corpus together with
    // --searxng.
    QCOMPARE(wrong.exitCode(), 2);
    QVERIFY(wrong.readAllStandardError().contains("usage:"));

    QProcess both;
    both.start(program, {QStringLiteral("--corpus"), kFixtureCorpus, QStringLiteral("--searxng"),
                         QStringLiteral("http://x/")});
    QVERIFY(both.waitForFinished(10000));
    QCOMPARE(both.exitCode(), 2);

    // A port that is already served.
    TestServer taken;
    QVERIFY(taken.start());
    QProcess busy;
    busy.start(program, {QStringLiteral("--port"), QString::number(taken.port()), QStringLiteral("--corpus"),
                         kFixtureCorpus});
    QVERIFY(busy.waitForFinished(10000));
    // Exit code 1 marks a failure after the arguments are accepted. A busy port gives exactly one
    // stderr line that names the port, and a corpus folder that does not exist also gives 1.
    QCOMPARE(busy.exitCode(), 1);
    const QByteArray line = busy.readAllStandardError();
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.contains(QByteArray::number(taken.port())));

    QProcess empty;
    empty.start(program, {QStringLiteral("--corpus"), QStringLiteral(VELMORA_TEST_DATA "/no-such-folder")});
    QVERIFY(empty.waitForFinished(10000));
    QCOMPARE(empty.exitCode(), 1);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestSearchd)
#include "tst_searchd.moc"
