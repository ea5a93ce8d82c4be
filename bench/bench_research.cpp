// Times whole research runs against local servers and reports their memory:
//  - 20 pages spread over 10 loopback hosts (127.0.0.2 to 127.0.0.11), each held 300 ms by its
//    server: one download at a time against the default (16 in all, 6 per host), output compared;
//  - 20 pages on one host: the most requests that host saw at once (the limit is 6);
//  - a search answer listing many pages of about 190 KB each with the limit Maximum, in a child
//    process of its own, at two sizes: peak resident memory and time;
//  - the page loop over 20 pages of 100 KB from one host: nginx from Debian over TLS, with a
//    certificate made for the run and trusted by this process only, behind a relay that holds
//    every burst of bytes 25 ms each way. One page on a fresh connection, then the 20 pages with a
//    connection per download (as before the run shared a network session) and through the run's
//    session, with the time and the TLS handshakes (connections) of each; over HTTP/2 and, with
//    http2 off, HTTP/1.1. Skipped where nginx or openssl is missing.
//  - 20 pages of about 1 MB each (beyond the original rules' page limit, digested under today's
//    web rules; half of them without meta keywords, so their headings are read), in a child
//    process: time and peak resident memory under each rule set.
// Also times the duplicate removal of a large sentence list and subtopic list.
#include "delay_proxy.h"
#include "nginx_server.h"
#include "research/page_fetcher.h"
#include "research/ranking.h"
#include "research/research_run.h"
#include "shell/process_tuning.h"
#include "shell/user_prompts.h"
#include "workspace/harvest_lists.h"
#include "workspace/subtopic_list.h"
#include "workspace/workspace.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

constexpr int kPages = 20;
constexpr int kHosts = 10;
constexpr int kSentencesPerPage = 400;
constexpr int kHoldMs = 300;

class SilentPrompts : public UserPrompts
{
public:
    Answer ask(const QString &, const QString &, Icon, Buttons) override { return Answer::Ok; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

// A word for a number, in letters only (the digest drops sentences with digits).
std::string word(int n)
{
    static const char *syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "zu", "pe"};
    std::string out;
    do {
        out += syllables[n % 10];
        n /= 10;
    } while (n > 0);
    return out;
}

std::string page(int index, int sentences)
{
    std::string body =
        "<html><head><title>Tea garden</title><meta name=\"keywords\" content=\"green tea, garden " +
        word(index) + ", brewing\"></head><body><h1>Garden " + word(index) + "</h1><p>";
    for (int s = 0; s < sentences; ++s) {
        body += "The garden " + word(index) + " grows green tea on the slope called " + word(s) +
                " and dries the leaves in the shade. ";
        // Every page shares some sentences with the others, so duplicates are removed too.
        if (s % 10 == 0)
            body += "Green tea tastes best when the water has cooled for a short while after boiling. ";
    }
    body += "</p></body></html>";
    return body;
}

// A server on one loopback address that counts the requests it holds at once.
struct Host
{
    explicit Host(const std::string &address)
    {
        server.new_task_queue = [] { return new httplib::ThreadPool(24); };
        port = server.bind_to_any_port(address);
        base = QStringLiteral("http://%1:%2").arg(QString::fromStdString(address)).arg(port);
    }
    void serve()
    {
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~Host()
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    void enter()
    {
        const int n = ++now;
        for (int seen = most.load(); n > seen && !most.compare_exchange_weak(seen, n);) {
        }
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
    QString base;
    std::atomic<int> now{0};
    std::atomic<int> most{0};
};

// The search endpoints on 127.0.0.1, answering with the given page addresses.
void serveSearch(Host &host, const QStringList *urls)
{
    host.server.Post("/GetAppID.asp", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("BENCH", "text/plain");
    });
    host.server.Post(R"(/ysearch/web/v1/.*)", [urls](const httplib::Request &, httplib::Response &res) {
        std::string xml = "<?xml version=\"1.0\"?><ysearchresponse><resultset_web>";
        for (const QString &url : *urls)
            xml += "<url>" + url.toStdString() + "</url>"; // short: 700 fit in the scan limit
        res.set_content(xml + "</resultset_web></ysearchresponse>", "text/xml");
    });
}

struct RunResult
{
    double seconds = 0;
    QStringList texts, urls, subtopics;
    bool operator==(const RunResult &o) const
    {
        return texts == o.texts && urls == o.urls && subtopics == o.subtopics;
    }
};

RunResult research(const QString &base, int jobs, int limit, TextRules rules = TextRules::TodaysWeb)
{
    QTemporaryDir dir;
    Workspace ws;
    ws.keyword = QStringLiteral("green tea");
    ws.options.resultLimit = limit;
    SilentPrompts prompts;
    ResearchRun run(ws, prompts, dir.path());
    run.setServices(ServiceSettings::forGateway(QUrl(base)));
    run.setJobs(jobs);
    run.setTextRules(rules);
    run.setReportSink([](const QString &line) { std::printf("  report: %s\n", qPrintable(line)); });
    QElapsedTimer timer;
    timer.start();
    run.run();
    RunResult result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.texts = ws.sentences.texts();
    result.urls = ws.sentences.urls();
    result.subtopics = ws.subtopics.texts();
    return result;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

template <typename F> double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// A page of about 1 MB: sections under h2 headings; even pages carry meta keywords, odd ones
// offer their headings instead.
std::string largePage(int index)
{
    std::string body = "<html><head><title>Tea garden " + word(index) + "</title>";
    if (index % 2 == 0)
        body += "<meta name=\"keywords\" content=\"green tea, garden " + word(index) + ", brewing\">";
    body += "</head><body><nav><h2>Navigation menu</h2></nav><h1>Garden " + word(index) + "</h1>";
    for (int s = 0; body.size() < 1000000; ++s) {
        if (s % 40 == 0)
            body += "<h2>Section " + word(s) + "<span class=\"mw-editsection\">[edit]</span></h2>";
        body += "<p>The garden " + word(index) + " grows green tea on the slope called " + word(s) +
                "<sup class=\"reference\">[" + std::to_string(s % 90) + "]</sup> and dries the leaves in " +
                "the shade of the Stra\xC3\x9F"
                "e. </p>";
    }
    return body + "</body></html>";
}

// One research run over 20 pages of about 1 MB each under the given rules, alone in this process.
int largeRun(TextRules rules)
{
    limitAllocatorArenas();
    Host search("127.0.0.1");
    QStringList urls;
    for (int i = 0; i < 20; ++i)
        urls << search.base + QStringLiteral("/l/%1").arg(i);
    serveSearch(search, &urls);
    search.server.Get(R"(/l/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        // Not a text type: the server library would compress a text/html answer with brotli at
        // its highest quality (about 1 s of its CPU per page), and the run would time the server.
        res.set_content(largePage(std::stoi(req.matches[1])), "application/octet-stream");
    });
    search.serve();
    const long before = peakMegabytes();
    const RunResult run = research(search.base, kDefaultFetchJobs, 30000, rules);
    std::printf("20 %.2f %ld %ld %lld %lld\n", run.seconds, before, peakMegabytes(),
                qlonglong(run.texts.size()), qlonglong(run.subtopics.size()));
    QNetworkAccessManager().clearConnectionCache();
    return 0;
}

// One research run over `pages` pages of about 190 KB each (the limit Maximum), alone in this
// process so that its peak memory is the run's. The pages are made on request, not kept.
int memoryRun(int pages)
{
    limitAllocatorArenas();
    Host search("127.0.0.1");
    QStringList urls;
    for (int i = 0; i < pages; ++i)
        urls << search.base + QStringLiteral("/b/%1").arg(i);
    serveSearch(search, &urls);
    search.server.Get(R"(/b/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        // About 1,900 sentences: a page of about 190 KB, under the 200,000-character limit.
        res.set_content(page(std::stoi(req.matches[1]), 1900), "application/octet-stream");
    });
    search.serve();
    const long before = peakMegabytes();
    const RunResult run = research(search.base, kDefaultFetchJobs, 30000);
    std::printf("%d %.2f %ld %ld %lld\n", pages, run.seconds, before, peakMegabytes(),
                qlonglong(run.texts.size()));
    QNetworkAccessManager().clearConnectionCache();
    return 0;
}

// The page loop over `urls` (default jobs); its time in ms and the connections the relay took.
struct LoopFigures
{
    double ms = 0;
    int connections = 0;
    int fetched = 0;
};

LoopFigures pageLoop(std::uint16_t serverPort, int pages, bool separateConnections)
{
    velmora::test::DelayProxy relay(serverPort, std::chrono::milliseconds(25));
    if (!relay.start())
        return {};
    QStringList urls;
    for (int i = 0; i < pages; ++i)
        urls << QStringLiteral("https://127.0.0.1:%1/p%2.html").arg(relay.port()).arg(i);
    QTemporaryDir dir;
    FetchProgress progress;
    FetchOptions options;
    options.separateConnections = separateConnections;
    QElapsedTimer timer;
    timer.start();
    const FetchSummary summary = fetchResultPages(urls, QString(), dir.filePath(QStringLiteral("pages")),
                                                  kDefaultFetchJobs, progress, options);
    LoopFigures figures;
    figures.ms = timer.nsecsElapsed() / 1e6;
    relay.stop();
    figures.connections = relay.connections();
    figures.fetched = summary.stored + summary.notStored;
    return figures;
}

// The median time of a few rounds (the machine is shared), with the connections of the last.
LoopFigures medianLoop(std::uint16_t serverPort, int pages, bool separateConnections)
{
    std::vector<LoopFigures> rounds;
    for (int round = 0; round < 5; ++round)
        rounds.push_back(pageLoop(serverPort, pages, separateConnections));
    std::sort(rounds.begin(), rounds.end(),
              [](const LoopFigures &a, const LoopFigures &b) { return a.ms < b.ms; });
    return rounds[rounds.size() / 2];
}

void downloadFigures()
{
    constexpr int kOneHostPages = 20;
    const QString missing = velmora::test::NginxServer::missing();
    if (!missing.isEmpty()) {
        std::printf("downloads through nginx: skipped, %s\n", qPrintable(missing));
        return;
    }
    // 20 pages of 100 KB. They have no body element, so that their digest costs next to nothing
    // and the figures are those of the downloads.
    QTemporaryDir root;
    for (int i = 0; i < kOneHostPages; ++i) {
        QFile file(QDir(root.path()).filePath(QStringLiteral("p%1.html").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            return;
        std::string text = "<html><head><title>Page " + word(i) + "</title></head><div>";
        while (text.size() < 100000 - 6)
            text += "The garden " + word(int(text.size())) + " grows green tea on the slope. ";
        text.resize(100000 - 6);
        text += "</div>";
        file.write(text.data(), qint64(text.size()));
    }
    for (const bool http2 : {true, false}) {
        velmora::test::NginxServer nginx;
        QString why;
        if (!nginx.start(root.path(), http2, &why)) {
            std::printf("downloads through nginx: skipped, %s\n", qPrintable(why));
            return;
        }
        nginx.trustCertificate();
        std::printf(
            "page loop, %d pages of 100 KB on one host, nginx over TLS with %s, every burst held 25 ms "
            "each way (median of 5):\n",
            kOneHostPages, http2 ? "HTTP/2" : "HTTP/1.1 only (http2 off)");
        const LoopFigures one = medianLoop(nginx.port(), 1, false);
        std::printf("  1 page, fresh connection           %7.1f ms  %2d handshake(s)\n", one.ms,
                    one.connections);
        const LoopFigures before = medianLoop(nginx.port(), kOneHostPages, true);
        std::printf(
            "  %d pages, a connection each        %7.1f ms  %2d handshakes  %.2fx one page  (%d fetched)\n",
            kOneHostPages, before.ms, before.connections, before.ms / one.ms, before.fetched);
        const LoopFigures session = medianLoop(nginx.port(), kOneHostPages, false);
        std::printf(
            "  %d pages, one session              %7.1f ms  %2d handshake(s) %.2fx one page  (%d fetched; "
            "target %s)\n",
            kOneHostPages, session.ms, session.connections, session.ms / one.ms, session.fetched,
            http2 ? "<= 1.5x" : "<= 6 handshakes");
        std::printf(
            "downloads-one-host protocol=%s one_ms=%.1f before_ms=%.1f before_handshakes=%d session_ms=%.1f "
            "session_handshakes=%d ratio=%.2f\n",
            http2 ? "h2" : "http1.1", one.ms, before.ms, before.connections, session.ms, session.connections,
            session.ms / one.ms);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--memory-run")
        return memoryRun(std::atoi(argv[2]));
    if (argc == 2 && std::string(argv[1]) == "--downloads") {
        downloadFigures();
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--large-run")
        return largeRun(std::string(argv[2]) == "original" ? TextRules::Original : TextRules::TodaysWeb);

    std::vector<std::string> pages;
    for (int i = 0; i < kPages; ++i)
        pages.push_back(page(i, kSentencesPerPage));

    std::vector<std::unique_ptr<Host>> hosts;
    for (int h = 0; h < kHosts; ++h) {
        hosts.push_back(std::make_unique<Host>("127.0.0." + std::to_string(h + 2)));
        if (hosts.back()->port <= 0) {
            std::printf("cannot listen on 127.0.0.%d\n", h + 2);
            return 1;
        }
        Host *host = hosts.back().get();
        host->server.Get(
            R"(/page/(\d+))", [&pages, host](const httplib::Request &req, httplib::Response &res) {
                host->enter();
                std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
                // Not a text/* type: the test server would otherwise brotli-compress every page at the
                // highest quality (the client offers br), which costs it ~200 ms of CPU per page and
                // would measure the server instead of the run. The page declares no charset and is
                // decoded as UTF-8, as a text/html page without one would be.
                res.set_content(pages.at(std::stoul(req.matches[1])), "application/octet-stream");
                --host->now;
            });
        host->serve();
    }
    Host search("127.0.0.1");
    QStringList spread;
    QStringList oneHost;
    for (int i = 0; i < kPages; ++i) {
        spread << hosts[size_t(i % kHosts)]->base + QStringLiteral("/page/%1").arg(i);
        oneHost << hosts[0]->base + QStringLiteral("/page/%1").arg(i);
    }
    serveSearch(search, &spread);
    search.serve();

    std::printf("research run: %d pages of %d sentences over %d hosts, each page held %d ms\n", kPages,
                kSentencesPerPage, kHosts, kHoldMs);
    const RunResult one = research(search.base, 1, 30000);
    std::printf("  --jobs 1            %7.2f s  (%lld sentences, %lld subtopics)\n", one.seconds,
                qlonglong(one.texts.size()), qlonglong(one.subtopics.size()));
    const RunResult many = research(search.base, kDefaultFetchJobs, 30000);
    std::printf("  --jobs %d (default) %7.2f s\n", kDefaultFetchJobs, many.seconds);
    // 16 at a time take 20 pages in two rounds of 300 ms, so no run can be more than 10x faster
    // than one page at a time.
    const double ideal = double(kPages) / ((kPages + kDefaultFetchJobs - 1) / kDefaultFetchJobs);
    std::printf("  ratio               %7.2f x  (at most %.0f x with %d at a time; target >= %.0f x)\n",
                one.seconds / many.seconds, ideal, kDefaultFetchJobs, 0.8 * ideal);
    const bool identical = one == many;
    std::printf("  identical output    %s\n", identical ? "yes" : "NO");
    int mostPerHost = 0;
    for (const auto &host : hosts)
        mostPerHost = std::max(mostPerHost, host->most.load());
    std::printf("  most at once on one host  %d (2 pages each)\n", mostPerHost);

    for (const auto &host : hosts)
        host->most = 0;
    // 16 would fit the total, but not the host limit.
    static_assert(kPages > kMaxFetchesPerHost);
    spread = oneHost;
    const RunResult single = research(search.base, kDefaultFetchJobs, 30000);
    std::printf("research run: %d pages on one host, default jobs: %.2f s, most at once %d (limit %d)%s\n",
                kPages, single.seconds, hosts[0]->most.load(), kMaxFetchesPerHost,
                hosts[0]->most.load() <= kMaxFetchesPerHost ? "" : "  EXCEEDED");
    // The same pages from one host give the same sentences.
    const bool sameAgain = single.texts == one.texts && single.subtopics == one.subtopics;

    QNetworkAccessManager().clearConnectionCache();
    search.server.stop();
    hosts.clear();

    downloadFigures();

    // Many large pages, each size in a fresh process.
    std::printf("research run over many ~190 KB pages, limit Maximum, default jobs:\n");
    std::printf("  %6s %9s %10s %10s\n", "pages", "seconds", "peak MB", "sentences");
    for (const int n : {100, 700}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--memory-run", QString::number(n)});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() == 5)
            std::printf("  %6s %9s %10s %10s\n", f[0].constData(), f[1].constData(), f[3].constData(),
                        f[4].constData());
        else
            std::printf("  %d pages: child failed\n", n);
    }

    // 20 pages of about 1 MB each, each rule set in a fresh process.
    std::printf("research run over 20 pages of about 1 MB, limit Maximum, default jobs:\n");
    std::printf("  %-12s %9s %10s %10s %10s\n", "rules", "seconds", "peak MB", "sentences", "subtopics");
    for (const char *rules : {"todays-web", "original"}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--large-run", QString::fromLatin1(rules)});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() == 6)
            std::printf("  %-12s %9s %10s %10s %10s\n", rules, f[1].constData(), f[3].constData(),
                        f[4].constData(), f[5].constData());
        else
            std::printf("  %s: child failed\n", rules);
    }

    // Duplicate removal on a workspace after many runs: 30,000 sentences, many of them copies.
    QRandomGenerator rng(7);
    QList<SentenceList::Row> rows;
    for (int i = 0; i < 30000; ++i)
        rows.append(
            {QStringLiteral("Sentence %1 about green tea and the way it is brewed.").arg(rng.bounded(12000)),
             QStringLiteral("http://example.com/%1").arg(i), false, 0});
    SentenceList sentences;
    sentences.append(rows);
    const double redundancyMs = millis([&] { Redundancy(sentences); });
    std::printf("Redundancy on 30000 sentences: %.1f ms (%d left)\n", redundancyMs, sentences.count());

    SubtopicList subtopics;
    for (int i = 0; i < 30000; ++i)
        subtopics.append(QStringLiteral("Subtopic %1").arg(rng.bounded(10000)) +
                         (rng.bounded(2) ? QString() : QStringLiteral(" ")));
    const double listViewMs = millis([&] { RedundancyInListView(subtopics); });
    std::printf("RedundancyInListView on 30000 subtopics: %.1f ms (%d left)\n", listViewMs,
                subtopics.count());
    return identical && sameAgain && hosts.empty() ? 0 : 1;
}
