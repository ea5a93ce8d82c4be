// Research runs under faults: the data folder cannot take the page files, the disk fills up in
// the middle of a run, a server sends its answer a byte at a time for ever.
#include "common/file_size_limit.h"
#include "common/test_files.h"
#include "extract/page_store.h"
#include "research/connectivity.h"
#include "research/page_fetcher.h"
#include "research/research_run.h"
#include "run_fixture.h"
#include "shell/app_paths.h"
#include "test_server.h"
#include "workspace/harvest_lists.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

using namespace velmora;
using velmora::test::FileSizeLimit;
using velmora::test::readAll;
using velmora::test::ScriptedPrompts;
using velmora::test::TestServer;
using velmora::test::writeAll;

namespace {

// A page whose digest is far larger than gardenPage's: its page file is about 10 KB.
std::string bigPage(const std::string &name)
{
    std::string body =
        "<html><head><meta name=\"keywords\" content=\"green tea, " + name + " hills\"></head><body><p>";
    for (int i = 0; i < 120; ++i)
        body += "Pickers on the " + name + " hills carry the fresh tea leaves down to the drying shed. ";
    return body + "</p></body></html>";
}

// Every row's source address names the page its sentence came from.
void verifyRowsMatchPages(const Workspace &ws)
{
    QCOMPARE(ws.sentences.urls().size(), ws.sentences.count());
    for (int i = 0; i < ws.sentences.count(); ++i) {
        const QString url = ws.sentences.url(i);
        const QString name = url.section(u'/', -1);
        QVERIFY2(ws.sentences.text(i).contains(name), qPrintable(ws.sentences.text(i) + " / " + url));
    }
}

} // namespace

class TestFaultInjection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void trickleEndsDownload_data();
    void trickleEndsDownload();
    void understatedContentLength();
    void trickleDuringRun_data();
    void trickleDuringRun();
    void unwritablePageFolder_data();
    void unwritablePageFolder();
    void diskFillsDuringRun();

private:
    QString primaryWith(const QStringList &paths) const;
    void setPrimary(const std::string &body, bool trickle = false);
    std::unique_ptr<ResearchRun> makeRun(Workspace &ws, ScriptedPrompts &prompts, const QString &dataFolder);

    TestServer m_server;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::string m_primary;
    bool m_primaryTrickles = false;
};

namespace {

// Sends one byte every 100 ms until the client goes away or the server stops.
bool trickle(std::atomic<bool> &stopping, httplib::DataSink &sink)
{
    if (stopping)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return sink.write(" ", 1);
}

} // namespace

void TestFaultInjection::initTestCase()
{
    httplib::Server &http = m_server.http();
    http.Post("/GetAppID.asp", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("APPID", "text/plain");
    });
    http.Post(R"(/ysearch/web/v1/.*)", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        if (m_primaryTrickles) {
            res.set_chunked_content_provider(
                "text/xml", [this](size_t, httplib::DataSink &sink) { return trickle(m_stopping, sink); });
            return;
        }
        res.set_content(m_primary, "text/xml; charset=utf-8");
    });
    http.Get("/xml.aspx", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        // The fallback answers with the primary's addresses.
        std::string body = m_primary;
        for (size_t at = 0; (at = body.find("url>", at)) != std::string::npos; at += 12)
            body.replace(at, 4, "web:CacheUrl>");
        res.set_content(body, "text/xml; charset=utf-8");
    });
    http.Get(R"(/page/(\w+))", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(velmora::test::gardenPage(req.matches[1]), "text/html; charset=utf-8");
    });
    http.Get(R"(/big/(\w+))", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(bigPage(req.matches[1]), "text/html; charset=utf-8");
    });
    http.Get("/trickle/chunked", [this](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider(
            "text/html", [this](size_t, httplib::DataSink &sink) { return trickle(m_stopping, sink); });
    });
    http.Get("/trickle/announced", [this](const httplib::Request &, httplib::Response &res) {
        // Announces 10 MB and sends a byte at a time: the byte cap is far away and the
        // no-progress time-out never fires.
        res.set_content_provider(
            10 * 1024 * 1024, "text/html",
            [this](size_t, size_t, httplib::DataSink &sink) { return trickle(m_stopping, sink); });
    });
    http.Get("/steady", [](const httplib::Request &, httplib::Response &res) {
        // A slow page that does end: ten pieces 100 ms apart, under its Content-Length (Qt
        // passes on the pieces of a chunked body only at its end).
        const std::string page = velmora::test::gardenPage("Steady");
        res.set_content_provider(page.size(), "text/html",
                                 [page](size_t offset, size_t length, httplib::DataSink &sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                     const size_t piece = std::min(length, page.size() / 10 + 1);
                                     return sink.write(page.data() + offset, piece);
                                 });
    });
    http.Get("/understated", [](const httplib::Request &, httplib::Response &res) {
        // Announces fewer bytes than it sends; what follows looks like a second answer, for a
        // client that would read it from the same connection later.
        const std::string page = velmora::test::gardenPage("Short");
        const std::string extra = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  std::to_string(velmora::test::gardenPage("Forged").size()) + "\r\n\r\n" +
                                  velmora::test::gardenPage("Forged");
        res.set_content_provider(page.size(), "text/html",
                                 [page, extra](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset != 0)
                                         return false;
                                     const std::string all = page + extra;
                                     return sink.write(all.data(), all.size());
                                 });
    });
    QVERIFY(m_server.start());
}

void TestFaultInjection::cleanupTestCase()
{
    m_stopping = true;
    QNetworkAccessManager().clearConnectionCache();
    m_server.stop();
}

void TestFaultInjection::init()
{
    setInternetConnectedOverride(true);
    setPrimary(std::string());
}

void TestFaultInjection::cleanup()
{
    setInternetConnectedOverride(std::nullopt);
}

QString TestFaultInjection::primaryWith(const QStringList &paths) const
{
    QStringList urls;
    for (const QString &p : paths)
        urls << m_server.url(p);
    return QString::fromStdString(TestServer::primaryAnswer(urls));
}

void TestFaultInjection::setPrimary(const std::string &body, bool trickles)
{
    std::lock_guard lock(m_mutex);
    m_primary = body;
    m_primaryTrickles = trickles;
}

std::unique_ptr<ResearchRun> TestFaultInjection::makeRun(Workspace &ws, ScriptedPrompts &prompts,
                                                         const QString &dataFolder)
{
    auto run = std::make_unique<ResearchRun>(ws, prompts, dataFolder);
    run->setServices(m_server.services());
    HttpOptions http;
    http.timeoutMs = 5000;
    http.totalTimeoutMs = 1500;
    run->setHttpOptions(http);
    FetchOptions fetch;
    fetch.http = http;
    run->setFetchOptions(fetch);
    return run;
}

void TestFaultInjection::trickleEndsDownload_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<PageOutcome>("outcome");
    QTest::newRow("chunked trickle") << "/trickle/chunked" << PageOutcome::Failed;
    QTest::newRow("trickle under a large Content-Length") << "/trickle/announced" << PageOutcome::Failed;
    QTest::newRow("slow page that ends in time") << "/steady" << PageOutcome::Stored;
}

void TestFaultInjection::trickleEndsDownload()
{
    QFETCH(QString, path);
    QFETCH(PageOutcome, outcome);
    QTemporaryDir dir;
    FetchProgress progress;
    progress.setResultUrlCount(1);
    FetchOptions options;
    options.http.timeoutMs = 1000; // bytes keep coming: this alone never fires
    options.http.totalTimeoutMs = 2500;

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Start(m_server.url(path), 1, dir.filePath("pages"), progress, options), outcome);
    QVERIFY2(timer.elapsed() < 4500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(QFile::exists(pageFilePath(dir.filePath("pages"), 1)), outcome == PageOutcome::Stored);
    QCOMPARE(progress.pagesDone(), 1);

    // A request that trickles is given up by default too, only later.
    QVERIFY(HttpOptions().totalTimeoutMs > 0);
}

void TestFaultInjection::understatedContentLength()
{
    // The page is read up to its Content-Length; the bytes after it never pass for the next
    // page fetched from the same server.
    QString text;
    QVERIFY(downloadPageText(m_server.url("/understated"), &text));
    QVERIFY(text.contains(QLatin1String("Short")));
    QVERIFY(!text.contains(QLatin1String("Forged")));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(downloadPageText(m_server.url("/page/Amber"), &text));
        QVERIFY2(text.contains(QLatin1String("Amber")) && !text.contains(QLatin1String("Forged")),
                 qPrintable(text.left(200)));
    }
}

void TestFaultInjection::trickleDuringRun_data()
{
    QTest::addColumn<bool>("searchTrickles");
    QTest::newRow("a result page trickles") << false;
    QTest::newRow("the primary search trickles") << true;
}

void TestFaultInjection::trickleDuringRun()
{
    QFETCH(bool, searchTrickles);
    setPrimary(primaryWith({"/page/Amber", "/trickle/chunked", "/page/Birch"}).toStdString(), searchTrickles);
    QTemporaryDir dir;
    Workspace ws;
    ws.setKeyword(QStringLiteral("green tea"));
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    auto run = makeRun(ws, prompts, dir.path());

    QElapsedTimer timer;
    timer.start();
    const ResearchOutcome outcome = run->run();
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QCOMPARE(outcome.resultUrlCount, 3);
    QVERIFY(prompts.texts().isEmpty());
    QCOMPARE(ws.sentences.count(), 6);
    verifyRowsMatchPages(ws);
    QVERIFY(!QDir(run->pageFolder()).exists());
}

void TestFaultInjection::unwritablePageFolder_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("data folder is a file") << "data";
    QTest::newRow("a file has the page folder's name") << "pages";
    QTest::newRow("page folder under a file") << "under";
}

void TestFaultInjection::unwritablePageFolder()
{
    QFETCH(QString, blocked);
    setPrimary(primaryWith({"/page/Amber", "/page/Birch"}).toStdString());
    QTemporaryDir dir;
    QString dataFolder = dir.filePath("data");
    QVERIFY(QDir().mkpath(dataFolder));
    QString blocker;
    QString pageFolder;
    if (blocked == u"data") {
        QVERIFY(QDir(dataFolder).removeRecursively());
        blocker = dataFolder;
    } else if (blocked == u"pages") {
        blocker = pageFolderIn(dataFolder);
    } else {
        blocker = QDir(dataFolder).filePath("plain");
        pageFolder = blocker + "/pages";
    }
    writeAll(blocker, "keep me");

    // A workspace with work in it: the failed run must leave it as it was.
    Workspace ws;
    ws.setKeyword(QStringLiteral("green tea"));
    ws.subtopics.append(QStringLiteral("Brewing"));
    AddFirstFiveItems(ws.subtopics, HeadingLanguage::English);
    const QStringList subtopicsBefore = ws.subtopics.texts();
    ws.sentences.append(QStringLiteral("First sentence kept."), QStringLiteral("http://a.example/"));
    ws.sentences.append(QStringLiteral("Second sentence kept."), QStringLiteral("http://b.example/"));
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    auto run = makeRun(ws, prompts, dataFolder);
    if (!pageFolder.isEmpty())
        run->setPageFolder(pageFolder);

    const ResearchOutcome outcome = run->run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QCOMPARE(outcome.resultUrlCount, 2);
    QVERIFY(!outcome.resultsFound);
    // No page could be kept: the run says it found nothing, and why.
    QCOMPARE(prompts.texts().size(), 1);
    QVERIFY2(prompts.texts().first().startsWith(QString::fromLatin1(kZeroResultText) +
                                                QStringLiteral("\n2 of 2 pages could not be stored: ")),
             qPrintable(prompts.texts().first()));
    QCOMPARE(ws.sentences.texts(), (QStringList{"First sentence kept.", "Second sentence kept."}));
    QCOMPARE(ws.sentences.urls(), (QStringList{"http://a.example/", "http://b.example/"}));
    QCOMPARE(ws.subtopics.texts(), subtopicsBefore);
    QCOMPARE(readAll(blocker), QByteArray("keep me"));
    QVERIFY(!run->isRunning());
    // ...and says why no page was kept (into the error log, where the data folder allows one).
    QCOMPARE(outcome.pagesUnwritable, 2);
    QCOMPARE(outcome.reports.size(), 1);
    QVERIFY2(outcome.reports.at(0).startsWith("2 pages of 2 could not be stored: cannot create the folder "),
             qPrintable(outcome.reports.at(0)));
    if (blocked != u"data")
        QVERIFY(
            readAll(QDir(dataFolder).filePath("errorLog.txt")).contains("2 pages of 2 could not be stored"));

    // Once the folder is usable again the next run works.
    QFile::remove(blocker);
    QVERIFY(QDir().mkpath(dataFolder));
    ScriptedPrompts again{UserPrompts::Answer::Cancel};
    auto second = makeRun(ws, again, dataFolder);
    QCOMPARE(second->run().end, ResearchOutcome::End::Completed);
    QVERIFY(again.texts().isEmpty());
    QCOMPARE(ws.sentences.count(), 2 + 6);
}

void TestFaultInjection::diskFillsDuringRun()
{
    // The big page's file (about 10 KB) does not fit; the garden pages' files (under 1 KB) and
    // the search response do.
    setPrimary(primaryWith({"/page/Amber", "/big/Cedar", "/page/Birch"}).toStdString());
    QTemporaryDir dir;
    Workspace ws;
    ws.setKeyword(QStringLiteral("green tea"));
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    auto run = makeRun(ws, prompts, dir.path());
    run->setJobs(1);

    ResearchOutcome outcome;
    {
        FileSizeLimit full(8 * 1024);
        QVERIFY(full.ok());
        outcome = run->run();
    }
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QCOMPARE(outcome.resultUrlCount, 3);
    QVERIFY(prompts.texts().isEmpty());
    // The pages that were stored give their sentences; the one that did not fit gives none, and
    // nothing half-written is read.
    QCOMPARE(ws.sentences.count(), 6);
    verifyRowsMatchPages(ws);
    for (int i = 0; i < ws.sentences.count(); ++i)
        QVERIFY(!ws.sentences.url(i).contains(QLatin1String("Cedar")));
    // The lost page is not passed over in silence: the error log says how many and why.
    QCOMPARE(outcome.pagesUnwritable, 1);
    QVERIFY2(outcome.unwritableWhy.contains(QLatin1String("temp2.xml")), qPrintable(outcome.unwritableWhy));
    const QByteArray log = readAll(QDir(dir.path()).filePath("errorLog.txt"));
    QVERIFY2(log.contains("1 page of 3 could not be stored: cannot write "), log.constData());
    // No half-written file is left behind: only the search response and the log remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList{"errorLog.txt", "temp.xml"}));

    // With room again, the big page is kept as well.
    Workspace ws2;
    ws2.setKeyword(QStringLiteral("green tea"));
    ScriptedPrompts prompts2{UserPrompts::Answer::Cancel};
    auto run2 = makeRun(ws2, prompts2, dir.path());
    QCOMPARE(run2->run().end, ResearchOutcome::End::Completed);
    QVERIFY(ws2.sentences.count() > 6);
}

QTEST_GUILESS_MAIN(TestFaultInjection)
#include "tst_fault_injection.moc"
