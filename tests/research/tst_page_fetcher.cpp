/*
 * Tests the page fetcher, which downloads search result pages, repairs their URLs, turns each page
 * into a digest file and tracks progress. A cpp-httplib server started in initTestCase serves
 * fixed routes, each modelling one outcome: redirect chains, gzip, an error status, a hang, a
 * cut-off body, chosen charsets and slow pages. Single pages go through Start, and lists go
 * through fetchResultPages with different job counts. The tests then check the stored temp files,
 * the FetchSummary counts and the FetchProgress percentages. Extra servers built per test count
 * concurrent requests or connections, to check the per-host limit and connection reuse.
 */
#include "delay_proxy.h"
#include "extract/page_store.h"
#include "nginx_server.h"
#include "research/connectivity.h"
#include "research/page_fetcher.h"
#include "test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace velmora;
using velmora::test::DelayProxy;
using velmora::test::NginxServer;

// Lets TextRules be used as a QTest data column in pageOutcomes_data.
Q_DECLARE_METATYPE(velmora::TextRules)
using velmora::test::TestServer;

namespace {

// A page whose digest is stored: meta keywords and sentences that pass the digest's rules.
std::string storablePage(const std::string &topic)
{
    // The topic appears in the title, in the keywords and in the paragraph, so a test can find it
    // again in the stored file.
    return "<html><head><title>" + topic + "</title><meta name=\"keywords\" content=\"" + topic +
           ", garden tools\"></head><body><p>The " + topic +
           " page explains how a careful reader can look after garden tools through the whole year. "
           "Clean blades and dry handles keep every tool ready for the next morning of "
           "work.</p></body></html>";
}

// Compresses the whole string in one call with the last-chunk flag set, so the output is a
// complete gzip stream. The callback appends each chunk and returns true to keep going.
std::string gzipped(const std::string &data)
{
    httplib::detail::gzip_compressor compressor;
    std::string out;
    compressor.compress(data.data(), data.size(), true, [&out](const char *chunk, size_t n) {
        out.append(chunk, n);
        return true;
    });
    return out;
}

// A 400 ms timeout makes /hang fail long before its 5-second hold ends. The 1 MiB cap is below the
// more than 2 MiB body of /oversized. Rules default to today's web.
FetchOptions quickOptions(TextRules rules = TextRules::TodaysWeb)
{
    FetchOptions options;
    options.http.timeoutMs = 400;
    options.http.maxBytes = 1024 * 1024;
    options.textRules = rules;
    return options;
}

// Maps file name to contents for every regular file in the folder, sorted by name. Files that
// cannot be opened are left out. A missing folder gives an empty map, which compares unequal to
// any map of stored files.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

} // namespace

class TestPageFetcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void percentFor_data();
    void percentFor();
    void progressSequence();
    void repairResultUrl_data();
    void repairResultUrl();

    void startFetchesRepairedUrlAndStores();
    void pageOutcomes_data();
    void pageOutcomes();
    void pageCharsets_data();
    void pageCharsets();
    void parallelFetchMatchesSequential();
    void perHostLimit_data();
    void perHostLimit();
    void downloadsShareConnections_data();
    void downloadsShareConnections();
    void stopSkipsAndAborts_data();
    void stopSkipsAndAborts();
    void connectivityOverride();

private:
    TestServer m_server;
    // Ends the /hang handler's wait early; cleanupTestCase sets it so a handler that is still
    // holding returns within 10 ms.
    std::atomic<bool> m_release{false};
    // Counts requests that reached /hang, so stopSkipsAndAborts can tell when the hanging download
    // is under way.
    std::atomic<int> m_hangHits{0};
    // Guards m_lastTarget, which is written on a server thread and read by the test thread.
    std::mutex m_mutex;
    std::string m_lastTarget;
};

void TestPageFetcher::initTestCase()
{
    httplib::Server &http = m_server.http();
    // Records the target exactly as the server received it, path plus query, so
    // startFetchesRepairedUrlAndStores can check the URL after repair.
    http.Get("/page", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(m_mutex);
            m_lastTarget = req.target;
        }
        res.set_content(storablePage("pruning"), "text/html; charset=utf-8");
    });
    http.Get("/no-keywords", [](const httplib::Request &, httplib::Response &res) {
        std::string page = storablePage("plain");
        // Erases everything from "<meta" up to just before "</head>", which removes the keywords
        // while leaving the title.
        page.replace(page.find("<meta"), page.find("</head>") - page.find("<meta"), "");
        res.set_content(page, "text/html");
    });
    http.Get("/outline", [](const httplib::Request &, httplib::Response &res) {
        std::string page = storablePage("outline");
        page.replace(page.find("<meta"), page.find("</head>") - page.find("<meta"), "");
        // Puts headings before the paragraph; the stored headings at 627 show that "See also" is
        // left out under today's web rules.
        page.replace(page.find("<p>"), 3, "<h1>Garden tools</h1><h2>See also</h2><h2>Care of blades</h2><p>");
        res.set_content(page, "text/html");
    });
    http.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        // A 404 with a full storable body, so only the status can make this page fail.
        res.set_content(storablePage("not found"), "text/html");
    });
    http.Get("/hang", [this](const httplib::Request &, httplib::Response &res) {
        ++m_hangHits;
        // Holds for at most 500 × 10 ms = 5 s, or until m_release is set.
        for (int i = 0; i < 500 && !m_release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content(storablePage("late"), "text/html");
    });
    http.Get("/loop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop"); });
    // /rN redirects to /r(N−1), and /r0 redirects to /page, so /rN takes N+1 redirects. For
    // example, /r4 takes 5 redirects and is stored, while /r5 takes 6 and fails.
    http.Get(R"(/r(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        const int left = std::stoi(req.matches[1]);
        res.set_redirect(left == 0 ? "/page" : "/r" + std::to_string(left - 1));
    });
    http.Get("/to-file", [](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("file:///etc/hostname");
    });
    http.Get("/short", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html><body><p>Tiny.</p></body></html>", "text/html");
    });
    http.Get("/too-long", [](const httplib::Request &, httplib::Response &res) {
        // 200000 spaces after a storable page. Under the original rules the page is not stored;
        // under today's web rules it is.
        res.set_content(storablePage("long") + std::string(200000, ' '), "text/html");
    });
    http.Get("/oversized", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(storablePage("big") + std::string(2 * 1024 * 1024, 'x'), "text/html");
    });
    http.Get("/gzip", [](const httplib::Request &, httplib::Response &res) {
        // The content type says nothing about HTML, so the fetcher has to rely on the
        // Content-Encoding header to decompress.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzipped(storablePage("compressed")), "application/octet-stream");
    });
    http.Get("/broken-gzip", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Content-Encoding", "gzip");
        std::string broken = gzipped(storablePage("broken"));
        // Flips one byte in the middle of the stream and drops the last 8 bytes, which are the
        // gzip trailer's CRC and length, so the stream cannot decode cleanly.
        broken[broken.size() / 2] ^= 0x55;
        broken.resize(broken.size() - 8);
        res.set_content(broken, "application/octet-stream");
    });
    http.Get("/cut-off", [](const httplib::Request &, httplib::Response &res) {
        // Announces more bytes than it sends, then drops the connection.
        const std::string page = storablePage("cut");
        // Announces the page size plus 5000 bytes. The provider writes the page on its first call
        // (offset 0) and returns false on the next one, which makes httplib abort the response
        // short of its declared length.
        res.set_content_provider(page.size() + 5000, "text/html",
                                 [page](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0)
                                         sink.write(page.data(), page.size());
                                     return offset == 0;
                                 });
    });
    // The body and the Content-Type both come from query parameters, so each charset row controls
    // both.
    http.Get("/charset", [](const httplib::Request &req, httplib::Response &res) {
        const std::string type = req.get_param_value("type");
        const std::string body = req.get_param_value("body");
        res.set_content(body, type.c_str());
    });
    http.Get(R"(/slow/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        // A 30 ms delay per page, so downloads that run in parallel overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        res.set_content(storablePage("topic " + std::string(req.matches[1])), "text/html");
    });
    QVERIFY(m_server.start());
}

// The release is set before stopping, so a /hang handler that is still waiting ends its loop.
void TestPageFetcher::cleanupTestCase()
{
    m_release = true;
    m_server.stop();
}

// The rows fit 100 × (pagesDone + 1) / count with halves rounded to even. For example, 0 of 40
// gives 2.5, which becomes 2; 2 of 40 gives 7.5, which becomes 8; and 1 of 1 gives 200. A count of
// 0 gives 0.
void TestPageFetcher::percentFor_data()
{
    QTest::addColumn<int>("pagesDone");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("percent");
    QTest::newRow("4 urls, page 1") << 1 << 4 << 50;
    QTest::newRow("4 urls, page 3") << 3 << 4 << 100;
    QTest::newRow("4 urls, page 4") << 4 << 4 << 125;
    QTest::newRow("20 urls, last") << 20 << 20 << 105;
    QTest::newRow("half goes down to even") << 0 << 40 << 2;
    QTest::newRow("half goes up to even") << 2 << 40 << 8;
    QTest::newRow("99.5 rounds to 100") << 198 << 200 << 100;
    QTest::newRow("one url") << 1 << 1 << 200;
    QTest::newRow("no urls") << 1 << 0 << 0;
}

void TestPageFetcher::percentFor()
{
    QFETCH(int, pagesDone);
    QFETCH(int, count);
    QFETCH(int, percent);
    QCOMPARE(int(FetchProgress::percentFor(pagesDone, count)), percent);
}

// With four URLs the percent runs 50, 75, 100, 125. The fast timer switches on with the call that
// reaches 100 and stays on.
void TestPageFetcher::progressSequence()
{
    FetchProgress progress;
    progress.setResultUrlCount(4);
    QList<int> seen;
    QList<bool> fast;
    for (int i = 0; i < 4; ++i) {
        seen.append(progress.pageProcessed());
        fast.append(progress.fastTimer());
    }
    QCOMPARE(seen, (QList<int>{50, 75, 100, 125}));
    QCOMPARE(fast, (QList<bool>{false, false, true, true}));
    QCOMPARE(progress.pagesDone(), 4);

    // A new run starts the counters again but the timer stays fast.
    progress.reset();
    QCOMPARE(progress.pagesDone(), 0);
    QCOMPARE(int(progress.percentDone()), 0);
    QVERIFY(progress.fastTimer());
}

// Only &amp; is repaired, repeatedly, so a doubly escaped one also becomes a plain &. Other
// entities such as &lt; are kept.
void TestPageFetcher::repairResultUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("repaired");
    QTest::newRow("two entities") << "http://h/p?a=1&amp;b=2&amp;c=3"
                                  << "http://h/p?a=1&b=2&c=3";
    QTest::newRow("doubly escaped") << "http://h/p?a&amp;amp;b"
                                    << "http://h/p?a&b";
    QTest::newRow("nothing to do") << "http://h/p?a&b"
                                   << "http://h/p?a&b";
    QTest::newRow("other entity kept") << "http://h/&lt;"
                                       << "http://h/&lt;";
}

void TestPageFetcher::repairResultUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, repaired);
    QCOMPARE(velmora::repairResultUrl(url), repaired);
}

void TestPageFetcher::startFetchesRepairedUrlAndStores()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("pages"));
    FetchProgress progress;
    progress.setResultUrlCount(2);

    // The URL carries both a single and a double &amp;. The target recorded by /page proves both
    // were reduced to & before the request went out.
    const PageOutcome outcome = Start(m_server.url(QStringLiteral("/page?a=1&amp;b=2&amp;amp;c=3")), 7,
                                      folder, progress, quickOptions());
    QCOMPARE(outcome, PageOutcome::Stored);
    {
        std::lock_guard lock(m_mutex);
        QCOMPARE(m_lastTarget, std::string("/page?a=1&b=2&c=3"));
    }
    QCOMPARE(progress.pagesDone(), 1);
    // With a count of 2, one page gives 100 × (1 + 1) / 2 = 100.
    QCOMPARE(int(progress.percentDone()), 100);
    QVERIFY(progress.fastTimer());

    const std::optional<PageFile> page = loadPageFile(pageFilePath(folder, 7));
    QVERIFY(page);
    QVERIFY2(page->keyword.contains(QStringLiteral("pruning")), qPrintable(page->keyword));
    QVERIFY2(page->paragraph.contains(QStringLiteral("Clean blades and dry handles")),
             qPrintable(page->paragraph));

    // A page without meta keywords is stored with an empty keyword part.
    QCOMPARE(Start(m_server.url(QStringLiteral("/no-keywords")), 8, folder, progress, quickOptions()),
             PageOutcome::Stored);
    const std::optional<PageFile> plain = loadPageFile(pageFilePath(folder, 8));
    QVERIFY(plain);
    QCOMPARE(plain->keyword, QString());
    QVERIFY(!plain->paragraph.isEmpty());

    // Such a page's headings go into its file under today's web rules only.
    QCOMPARE(Start(m_server.url(QStringLiteral("/outline")), 9, folder, progress, quickOptions()),
             PageOutcome::Stored);
    // Today's web rules keep the h1 and the second h2 but drop "See also"; the original rules at
    // 632 keep no headings.
    QCOMPARE(loadPageFile(pageFilePath(folder, 9))->headings,
             (QStringList{"Garden tools", "Care of blades"}));
    QCOMPARE(Start(m_server.url(QStringLiteral("/outline")), 10, folder, progress,
                   quickOptions(TextRules::Original)),
             PageOutcome::Stored);
    QCOMPARE(loadPageFile(pageFilePath(folder, 10))->headings, QStringList());
}

void TestPageFetcher::pageOutcomes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<PageOutcome>("outcome");
    QTest::addColumn<TextRules>("rules");
    // The original rules unless a row says otherwise.
    const auto row = [](const char *name, const char *url, PageOutcome outcome,
                        TextRules rules = TextRules::Original) {
        QTest::newRow(name) << QString::fromUtf8(url) << outcome << rules;
    };
    row("plain page", "/page", PageOutcome::Stored);
    row("three redirects", "/r2", PageOutcome::Stored);
    row("five redirects", "/r4", PageOutcome::Stored);
    row("six redirects", "/r5", PageOutcome::Failed);
    row("redirect loop", "/loop", PageOutcome::Failed);
    row("gzip", "/gzip", PageOutcome::Stored);
    row("broken gzip", "/broken-gzip", PageOutcome::Failed);
    row("error status", "/missing", PageOutcome::Failed);
    row("never answers", "/hang", PageOutcome::Failed);
    row("larger than the byte limit", "/oversized", PageOutcome::Failed);
    row("200000 characters, original rules", "/too-long", PageOutcome::NotStored);
    row("200000 characters, today's web rules", "/too-long", PageOutcome::Stored, TextRules::TodaysWeb);
    row("digest too short", "/short", PageOutcome::NotStored);
    row("connection dropped mid-body", "/cut-off", PageOutcome::Failed);
    row("empty address", "", PageOutcome::Failed);
    row("not http", "ftp://127.0.0.1/x", PageOutcome::Failed);
    // A file URL given directly is Refused when no demo folder is set, whereas the same kind of
    // URL reached by a redirect (/to-file) only counts as Failed.
    row("local file, no demo folder", "file:///etc/hostname", PageOutcome::Refused);
    row("redirect to a local file", "/to-file", PageOutcome::Failed);
    // Port 1 on loopback, where the test expects nothing to listen, so the connection is refused
    // and the page fails.
    row("refused", "http://127.0.0.1:1/", PageOutcome::Failed);
}

void TestPageFetcher::pageOutcomes()
{
    QFETCH(QString, url);
    QFETCH(PageOutcome, outcome);
    QFETCH(TextRules, rules);
    // Row paths that start with / are served by the shared test server; the other rows are used as
    // complete addresses.
    const QString address = url.startsWith(u'/') ? m_server.url(url) : url;
    // On a connection of its own, and through a network session as the page loop downloads:
    // the same redirect rules, time-outs and size limit.
    NetworkSession session;
    for (NetworkSession *through : {static_cast<NetworkSession *>(nullptr), &session}) {
        const char *way = through ? "through a session" : "on its own";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("pages"));
        FetchProgress progress;
        progress.setResultUrlCount(3);
        FetchOptions options = quickOptions(rules);
        options.http.session = through;

        QElapsedTimer timer;
        timer.start();
        QVERIFY2(Start(address, 2, folder, progress, options) == outcome, way);
        // 4 s is well above the 400 ms timeout, so a fetch that ignored the timeout would be
        // caught here. /hang would otherwise hold for 5 s.
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        // A file exists for exactly the Stored outcome. Failed, NotStored and Refused leave no
        // partial file behind.
        QVERIFY2(QFile::exists(pageFilePath(folder, 2)) == (outcome == PageOutcome::Stored), way);
        // Whatever happened, the page counts as processed.
        QCOMPARE(progress.pagesDone(), 1);
        // With a count of 3, one processed page gives 100 × 2 / 3 = 66.7, which rounds to 67.
        QCOMPARE(int(progress.percentDone()), 67);
    }
}

void TestPageFetcher::pageCharsets_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // latin holds é as one byte and utf8 holds the same letter as two bytes. Every row must decode
    // to the same text.
    const QByteArray latin = "<html><body>caf\xe9</body></html>";
    const QByteArray utf8 = "<html><body>caf\xc3\xa9</body></html>";
    QTest::newRow("http charset iso-8859-1") << QByteArray("text/html; charset=iso-8859-1") << latin;
    QTest::newRow("http charset windows-1252") << QByteArray("text/html; charset=windows-1252") << latin;
    QTest::newRow("meta charset only")
        << QByteArray("text/html") << QByteArray("<meta charset=\"windows-1252\">") + latin;
    // Without any label, bytes that are not valid UTF-8 must still decode to é, so the fetcher has
    // a fallback when UTF-8 fails.
    QTest::newRow("no label, not utf-8") << QByteArray("text/html") << latin;
    QTest::newRow("no label, utf-8") << QByteArray("text/html") << utf8;
    // A UTF-8 byte order mark overrides the HTTP header's iso-8859-1 label.
    QTest::newRow("utf-8 bom beats http label")
        << QByteArray("text/html; charset=iso-8859-1") << QByteArray("\xef\xbb\xbf") + utf8;
}

void TestPageFetcher::pageCharsets()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    // Both parameters are percent-encoded, so the raw single byte and the ';' and '=' of the type
    // survive the query string.
    const QString url =
        m_server.url(QStringLiteral("/charset?type=%1&body=%2")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(contentType))),
                              QString::fromLatin1(body.toPercentEncoding())));
    QString text;
    QVERIFY(downloadPageText(url, &text, quickOptions()));
    QVERIFY2(text.contains(QStringLiteral("caf\u00e9</body>")), qPrintable(text));
}

// The same 14 URLs are fetched with one job and with the default job count, and the two folders
// must hold identical files.
void TestPageFetcher::parallelFetchMatchesSequential()
{
    QStringList urls;
    for (int i = 1; i <= 14; ++i)
        urls.append(m_server.url(QStringLiteral("/slow/%1").arg(i)));
    // Page 3 carries the blocked text, so it is skipped rather than fetched.
    urls[2] = m_server.url(QStringLiteral("/slow/3?from=blocked.example"));
    urls[5] = m_server.url(QStringLiteral("/missing"));
    urls[8] = m_server.url(QStringLiteral("/slow/9?from=Blocked.Example")); // the test is case-sensitive

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMap<QString, QByteArray> results[2];
    // Files are named temp<N>.xml after each URL's 1-based position, so the two runs can be
    // compared file by file.
    const int jobs[2] = {1, kDefaultFetchJobs};
    for (int run = 0; run < 2; ++run) {
        const QString folder = dir.filePath(QStringLiteral("jobs%1").arg(jobs[run]));
        FetchProgress progress;
        progress.reset();
        fetchResultPages(urls, QStringLiteral("blocked.example"), folder, jobs[run], progress,
                         quickOptions());
        QCOMPARE(progress.resultUrlCount(), 14);
        QCOMPARE(progress.pagesDone(), 13);         // the blocked page is not counted
        QCOMPARE(int(progress.percentDone()), 100); // 100 * 14 / 14
        results[run] = folderContents(folder);
    }
    // 12 files: page 6 (/missing) fails and page 3 is blocked, while page 9 is stored because its
    // differently cased text does not match.
    QCOMPARE(results[0].size(), 12); // 14 - blocked - missing
    QVERIFY(!results[0].contains(QStringLiteral("temp3.xml")));
    QVERIFY(!results[0].contains(QStringLiteral("temp6.xml")));
    QVERIFY(results[0].contains(QStringLiteral("temp9.xml")));
    QVERIFY(results[0].value(QStringLiteral("temp14.xml")).contains("topic 14"));
    QCOMPARE(results[1], results[0]);
}

namespace {

// A server on one loopback address that counts the page requests it holds at once, here and
// over all servers of a test.
struct CountingHost
{
    CountingHost(const char *address, std::atomic<int> &allNow, std::atomic<int> &allMax, int holdMs)
    {
        // More threads than any limit, so that a broken limit shows in the counts.
        server.http().new_task_queue = [] { return new httplib::ThreadPool(24); };
        server.http().Get(R"(/p/(\d+))", [&, holdMs](const httplib::Request &req, httplib::Response &res) {
            // Lifts peak to value unless another thread has already stored a larger one. On
            // failure compare_exchange_weak reloads seen, so the loop ends when seen is at least
            // value or the store succeeds.
            const auto raise = [](std::atomic<int> &peak, int value) {
                for (int seen = peak.load(); value > seen && !peak.compare_exchange_weak(seen, value);) {
                }
            };
            raise(hostMax, ++hostNow);
            raise(allMax, ++allNow);
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            res.set_content(storablePage("topic " + std::string(req.matches[1])), "text/html");
            // Both counters drop only after the hold, so hostMax and allMax count requests whose
            // holds overlapped.
            --allNow;
            --hostNow;
        });
        // ok stays false if the server cannot start on the address; perHostLimit checks it for
        // each host.
        ok = server.start(address);
    }
    ~CountingHost()
    {
        QNetworkAccessManager().clearConnectionCache();
        server.stop();
    }
    TestServer server;
    std::atomic<int> hostNow{0};
    // The most requests this host held at once, compared against kMaxFetchesPerHost.
    std::atomic<int> hostMax{0};
    bool ok = false;
};

} // namespace

void TestPageFetcher::perHostLimit_data()
{
    QTest::addColumn<int>("hosts");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("jobs");
    QTest::newRow("20 pages on one host") << 1 << 20 << kDefaultFetchJobs;
    // 30 pages on three hosts: pages 1 to 15 go to the first host, and pages 16 to 30 go by index
    // modulo 3. The first host therefore gets 20 pages and the others get 5 each.
    QTest::newRow("30 pages on three hosts, the first holding half") << 3 << 30 << kDefaultFetchJobs;
    QTest::newRow("fewer jobs than the host limit") << 3 << 12 << 4;
}

void TestPageFetcher::perHostLimit()
{
    QFETCH(int, hosts);
    QFETCH(int, pages);
    QFETCH(int, jobs);
    std::atomic<int> allNow{0};
    std::atomic<int> allMax{0};
    std::vector<std::unique_ptr<CountingHost>> servers;
    for (int h = 0; h < hosts; ++h) {
        const std::string address = "127.0.0." + std::to_string(h + 1);
        servers.push_back(std::make_unique<CountingHost>(address.c_str(), allNow, allMax, 150));
        QVERIFY2(servers.back()->ok, address.c_str());
    }
    // The first half of the pages on the first host, the rest dealt out over all hosts.
    QStringList urls;
    for (int i = 0; i < pages; ++i) {
        const int h = i < pages / 2 ? 0 : i % hosts;
        urls.append(servers[size_t(h)]->server.url(QStringLiteral("/p/%1").arg(i + 1)));
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("many"));
    FetchProgress progress;
    progress.reset();
    const FetchSummary summary = fetchResultPages(urls, QString(), folder, jobs, progress, quickOptions());
    QCOMPARE(summary.stored, pages);
    QCOMPARE(progress.pagesDone(), pages);
    for (const auto &server : servers)
        QVERIFY2(server->hostMax <= kMaxFetchesPerHost, qPrintable(QString::number(server->hostMax)));
    QVERIFY2(allMax <= jobs, qPrintable(QString::number(allMax)));
    // The downloads did overlap: the limits are reached, not just kept.
    QCOMPARE(servers[0]->hostMax.load(), qMin(jobs, kMaxFetchesPerHost));

    // The same files as one download after another.
    const QString one = dir.filePath(QStringLiteral("one"));
    // A second run with one job must write the same files, which shows that parallel fetching
    // changes neither the names nor the contents.
    fetchResultPages(urls, QString(), one, 1, progress, quickOptions());
    QCOMPARE(folderContents(folder), folderContents(one));
    QCOMPARE(folderContents(one).size(), pages);
}

void TestPageFetcher::downloadsShareConnections_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("connections"); // at most, through the session
    QTest::newRow("HTTP/1.1 stand-in") << "stand-in" << kMaxFetchesPerHost;
    QTest::newRow("nginx, HTTP/2 over TLS") << "nginx-h2" << 1;
    QTest::newRow("nginx, HTTP/1.1 over TLS") << "nginx" << kMaxFetchesPerHost;
}

void TestPageFetcher::downloadsShareConnections()
{
    // 20 pages of one host: the run's downloads reuse kept-alive connections, at most 6 of them
    // over HTTP/1.1 and one over HTTP/2. A relay in front of the server counts the connections.
    QFETCH(QString, server);
    QFETCH(int, connections);
    constexpr int kPages = 20;
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (int i = 1; i <= kPages; ++i) {
        QFile page(root.filePath(QStringLiteral("p%1.html").arg(i)));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QByteArray::fromStdString(storablePage("topic " + std::to_string(i))));
    }
    TestServer standIn;
    NginxServer nginx;
    std::uint16_t port = 0;
    QString scheme = QStringLiteral("https");
    if (server == u"stand-in") {
        // Lets one kept-alive connection serve all 20 pages, so the server does not force extra
        // connections.
        standIn.http().set_keep_alive_max_count(kPages);
        standIn.http().set_mount_point("/", root.path().toStdString());
        QVERIFY(standIn.start());
        port = std::uint16_t(standIn.port());
        scheme = QStringLiteral("http");
    } else {
        // Skips these rows when nginx cannot be run here.
        if (const QString missing = NginxServer::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QString why;
        QVERIFY2(nginx.start(root.path(), server == u"nginx-h2", &why), qPrintable(why));
        // Makes TLS verification accept the certificate of this nginx instance.
        nginx.trustCertificate();
        port = nginx.port();
    }

    // Through the page loop's session, then with a connection per download as a check that the
    // relay counts them all.
    for (const bool separate : {false, true}) {
        // A new relay for each pass, so its connection count starts from zero; the zero delay only
        // counts and forwards.
        DelayProxy relay(port, std::chrono::milliseconds(0));
        QVERIFY(relay.start());
        QStringList urls;
        for (int i = 1; i <= kPages; ++i)
            urls.append(QStringLiteral("%1://127.0.0.1:%2/p%3.html").arg(scheme).arg(relay.port()).arg(i));
        QTemporaryDir dir;
        FetchProgress progress;
        FetchOptions options;
        options.separateConnections = separate;
        const FetchSummary summary = fetchResultPages(urls, QString(), dir.filePath(QStringLiteral("pages")),
                                                      kDefaultFetchJobs, progress, options);
        QCOMPARE(summary.stored, kPages);
        // With separate connections there must be exactly one per page, which shows that the relay
        // sees each connection. Over HTTP/2 everything shares one connection.
        if (separate)
            QCOMPARE(relay.connections(), kPages);
        else if (connections == 1)
            QCOMPARE(relay.connections(), 1);
        else
            QVERIFY2(relay.connections() <= connections, qPrintable(QString::number(relay.connections())));
    }
}

void TestPageFetcher::stopSkipsAndAborts_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("several at a time") << 3;
}

void TestPageFetcher::stopSkipsAndAborts()
{
    // Pages 1 and 2 answer at once, page 3 never does; the stop comes while page 3 is under way.
    QFETCH(int, jobs);
    // Page 3 (/hang) holds for up to 5 s. Pages 4 and 5 come after it in the list.
    QStringList urls{m_server.url(QStringLiteral("/slow/1")), m_server.url(QStringLiteral("/slow/2")),
                     m_server.url(QStringLiteral("/hang")), m_server.url(QStringLiteral("/slow/4")),
                     m_server.url(QStringLiteral("/slow/5"))};
    StopFlag stop;
    FetchOptions options = quickOptions();
    // Far above the 5-second hold, so the stop is what ends the hanging page.
    options.http.timeoutMs = 60000; // only the stop ends the hanging page
    options.http.stop = &stop;
    QTemporaryDir dir;
    FetchProgress progress;
    progress.reset();
    const int hangsBefore = m_hangHits.load();
    // Waits until /hang has been reached, then a further 100 ms, so the stop arrives while that
    // download is in progress.
    std::thread stopper([&] {
        while (m_hangHits.load() == hangsBefore)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.stop();
    });
    const FetchSummary summary = fetchResultPages(urls, QString(), dir.path(), jobs, progress, options);
    stopper.join();
    const QMap<QString, QByteArray> files = folderContents(dir.path());
    QVERIFY(files.contains(QStringLiteral("temp1.xml")));
    QVERIFY(files.contains(QStringLiteral("temp2.xml")));
    QVERIFY(!files.contains(QStringLiteral("temp3.xml")));
    // Whatever was fetched alongside the hanging page is complete; the rest was left out.
    QCOMPARE(summary.stored, files.size());
    // Each of the five pages is either stored or not fetched, and the hanging page always counts
    // as not fetched.
    QCOMPARE(summary.stored + summary.notFetched, 5);
    QVERIFY(summary.notFetched >= 1);
    // With a single job, pages 4 and 5 never start once page 3 is stopped; with several jobs they
    // may finish alongside it.
    if (jobs == 1)
        QCOMPARE(files.keys(), (QStringList{"temp1.xml", "temp2.xml"}));
}

void TestPageFetcher::connectivityOverride()
{
    // The override forces the answer in either direction, and nullopt returns to the system's own
    // check.
    setInternetConnectedOverride(false);
    QVERIFY(!IsInternetConnected());
    setInternetConnectedOverride(true);
    QVERIFY(IsInternetConnected());
    setInternetConnectedOverride(std::nullopt);
    IsInternetConnected(); // the system's answer, whatever it is here; it must not hang or crash
}

QTEST_GUILESS_MAIN(TestPageFetcher)
#include "tst_page_fetcher.moc"
