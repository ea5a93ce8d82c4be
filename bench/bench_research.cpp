// Times a whole research run against a local server that holds each of 20 pages for 300 ms,
// one page at a time and several at a time, and reports the run's peak memory with the limit
// Maximum. Also times the duplicate removal of a large sentence list and subtopic list.
#include "extract/harvest.h"
#include "research/ranking.h"
#include "research/research_run.h"
#include "workspace/subtopic_list.h"
#include "workspace/user_prompts.h"
#include "workspace/workspace.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace velmora;

namespace {

constexpr int kPages = 20;
constexpr int kSentencesPerPage = 400;
constexpr int kHoldMs = 300;

class SilentPrompts : public UserPrompts
{
public:
    Answer ask(const QString &, const QString &, Icon, Buttons) override { return Answer::Ok; }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &) override { return {}; }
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

std::string page(int index)
{
    std::string body =
        "<html><head><title>Tea garden</title><meta name=\"keywords\" content=\"green tea, garden " +
        word(index) + ", brewing\"></head><body><h1>Garden " + word(index) + "</h1><p>";
    for (int s = 0; s < kSentencesPerPage; ++s) {
        body += "The garden " + word(index) + " grows green tea on the slope called " + word(s) +
                " and dries the leaves in the shade. ";
        // Every page shares some sentences with the others, so duplicates are removed too.
        if (s % 10 == 0)
            body += "Green tea tastes best when the water has cooled for a short while after boiling. ";
    }
    body += "</p></body></html>";
    return body;
}

struct RunResult
{
    double seconds = 0;
    QStringList texts, urls, subtopics;
};

RunResult research(const QString &base, int jobs, int limit)
{
    QTemporaryDir dir;
    Workspace ws;
    ws.keyword = QStringLiteral("green tea");
    ws.options.resultLimit = limit;
    SilentPrompts prompts;
    ResearchRun run(ws, prompts, dir.path());
    run.setServices(ServiceSettings::forGateway(QUrl(base)));
    run.setJobs(jobs);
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    std::vector<std::string> pages;
    for (int i = 0; i < kPages; ++i)
        pages.push_back(page(i));

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.Post("/GetAppID.asp", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("BENCH", "text/plain");
    });
    int port = 0;
    server.Post(R"(/ysearch/web/v1/.*)", [&port](const httplib::Request &, httplib::Response &res) {
        std::string xml = "<?xml version=\"1.0\"?><ysearchresponse><resultset_web>";
        for (int i = 0; i < kPages; ++i)
            xml += "<result><url>http://127.0.0.1:" + std::to_string(port) + "/page/" + std::to_string(i) +
                   "</url></result>";
        res.set_content(xml + "</resultset_web></ysearchresponse>", "text/xml");
    });
    server.Get(R"(/page/(\d+))", [&pages](const httplib::Request &req, httplib::Response &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
        // Not a text/* type: the test server would otherwise brotli-compress every page at the
        // highest quality (the client offers br), which costs it ~200 ms of CPU per page and
        // would measure the server instead of the run. The page declares no charset and is
        // decoded as UTF-8, as a text/html page without one would be.
        res.set_content(pages.at(std::stoul(req.matches[1])), "application/octet-stream");
    });
    port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    std::printf("research run: %d pages of %d sentences, each held %d ms by the server\n", kPages,
                kSentencesPerPage, kHoldMs);
    const RunResult one = research(base, 1, 30000);
    std::printf("  --jobs 1          %7.2f s  (%lld sentences, %lld subtopics)\n", one.seconds,
                qlonglong(one.texts.size()), qlonglong(one.subtopics.size()));
    const RunResult many = research(base, kDefaultFetchJobs, 30000);
    std::printf("  --jobs %d (default) %6.2f s\n", kDefaultFetchJobs, many.seconds);
    std::printf("  ratio             %7.2f x  (target >= 4)\n", one.seconds / many.seconds);
    const bool identical =
        one.texts == many.texts && one.urls == many.urls && one.subtopics == many.subtopics;
    std::printf("  identical output  %s\n", identical ? "yes" : "NO");
    std::printf("  peak memory       %7ld MB (limit Maximum; target < 150)\n", peakMegabytes());

    QNetworkAccessManager().clearConnectionCache();
    server.stop();
    serving.join();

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
    return identical ? 0 : 1;
}
