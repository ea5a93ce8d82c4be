// Soak: many research runs in one workspace, as a writer who keeps the program open all day.
// The searches go to the search gateway serving the demo corpus; every answer also lists a few
// randomised hostile pages from a second local server (huge runs of tags, unclosed comments and
// scripts, binary bytes, invalid UTF-8, enormous words, endless redirects, oversized and
// compressed bodies, trickles). Every tenth run the project is saved and opened again.
// Prints runs per minute, peak memory and the memory growth between run 20 and the last run.
//
// Usage: bench_soak [RUNS] [CORPUS_FOLDER]   (defaults: 200, data/corpus of the source tree)

#include "research/connectivity.h"
#include "research/research_run.h"
#include "shell/user_prompts.h"
#include "store/project_commands.h"
#include "store/project_file.h"
#include "workspace/workspace.h"

#include "gateway/gateway.h"

#include "shell/process_tuning.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// Answers every message box with No (so the save question lets the run go on without saving)
// and counts the boxes; the Open dialog names the soak's project file.
class SoakPrompts : public UserPrompts
{
public:
    QString projectPath;
    int zeroResults = 0;
    int otherMessages = 0;
    QString lastOther;

    Answer ask(const QString &text, const QString &, Icon, Buttons buttons) override
    {
        if (text == QLatin1String(kZeroResultText))
            ++zeroResults;
        else if (buttons == Buttons::Ok) {
            ++otherMessages;
            lastOther = text;
        }
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return projectPath; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return projectPath; }
};

double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Bytes the allocator has handed out and not got back, in MB: live heap, without the free
// memory that the allocator keeps for later.
double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// VmRSS once the allocator has given its free memory back to the system.
double trimmedRssMegabytes()
{
    malloc_trim(0);
    return statusMegabytes("VmRSS:");
}

// 64 MB of blanks, gzip-compressed to about 64 KB.
std::string gzipBomb()
{
    httplib::detail::gzip_compressor compressor;
    std::string out;
    const std::string blanks(1024 * 1024, ' ');
    for (int i = 0; i < 64; ++i) {
        compressor.compress(blanks.data(), blanks.size(), i == 63, [&out](const char *chunk, size_t n) {
            out.append(chunk, n);
            return true;
        });
    }
    return out;
}

const char *const kWords[] = {"garden", "kettle", "morning", "leaf",   "brew",    "valley",  "harvest",
                              "stone",  "river",  "winter",  "bread",  "wheel",   "compost", "leash",
                              "quiet",  "copper", "market",  "window", "station", "orchard"};

// A few sentences that pass the digest's filters, so hostile pages also feed the lists.
std::string sentences(std::mt19937 &rng, int count)
{
    std::string out;
    for (int s = 0; s < count; ++s) {
        out += "The";
        const int words = 8 + int(rng() % 10);
        for (int w = 0; w < words; ++w) {
            out += ' ';
            out += kWords[rng() % std::size(kWords)];
        }
        out += ". ";
    }
    return out;
}

std::string repeat(const std::string &piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

const char *const kHostileKinds[] = {"tags",     "comments", "scripts", "binary", "badutf8",  "bigword",
                                     "redirect", "spaces",   "amps",    "strays", "oversize", "gzipbomb",
                                     "deep",     "charset",  "empty",   "trickle"};

// Serves /hostile/<kind>/<seed>: a page of that kind, sized and filled by the seed.
void serveHostile(httplib::Server &http, std::atomic<bool> &stopping)
{
    http.Get(R"(/hostile/(\w+)/(\d+))", [&stopping](const httplib::Request &req, httplib::Response &res) {
        const std::string kind = req.matches[1];
        const unsigned seed = unsigned(std::stoul(req.matches[2]));
        // Sizes follow the seed; the text comes from one of 40 sets, so the pages' sentences
        // recur over the runs as real ones do, and the lists level off.
        const size_t n = 20000 + std::mt19937(seed)() % 180000;
        std::mt19937 rng(seed % 40);
        const std::string head = "<html><head><title>Hostile " + kind +
                                 "</title><meta name=\"keywords\" content=\"hostile " + kind +
                                 ", garden kettle\"></head><body><p>";
        const std::string tail = "</p></body></html>";
        // Not a text/* type, so the server sends the bytes as they are (no compression).
        const char *type = "application/octet-stream; charset=utf-8";
        std::string body;
        if (kind == "tags") {
            body = head + sentences(rng, 5) + repeat("<b>", n / 3) + sentences(rng, 5) +
                   repeat("</i>", n / 4) + tail;
        } else if (kind == "comments") {
            body = head + sentences(rng, 5) + repeat("<!-- open ", n / 10) + sentences(rng, 5);
        } else if (kind == "scripts") {
            body = head + sentences(rng, 5) + repeat("<script>var a = '<p>';", n / 20) + sentences(rng, 3);
        } else if (kind == "binary") {
            body.resize(n);
            for (char &c : body)
                c = char(rng() & 0xff);
        } else if (kind == "badutf8") {
            body = head;
            for (int i = 0; i < 40; ++i)
                body += sentences(rng, 2) + "\xc3\x28\xff\xfe\xed\xa0\x80 ";
            body += tail;
        } else if (kind == "bigword") {
            body = head + sentences(rng, 5) + "The " + std::string(n, 'a') + " word. " + sentences(rng, 5) +
                   tail;
        } else if (kind == "redirect") {
            res.set_redirect("/hostile/redirect/" + std::to_string(seed + 1));
            return;
        } else if (kind == "spaces") {
            body = head + sentences(rng, 5) + "<div" + std::string(n, ' ') + "class=\"x\">" + "<span" +
                   std::string(n / 2, '\t') + "style='color:red'>" + sentences(rng, 5) + tail;
        } else if (kind == "amps") {
            body = head + sentences(rng, 5) + std::string(n, '&') + sentences(rng, 5) + tail;
        } else if (kind == "strays") {
            body = head + repeat("< a ", n / 4) + sentences(rng, 5) + repeat("<", n / 2) + tail;
        } else if (kind == "oversize" || kind == "gzipbomb") {
            // Made once: the server's own memory is not what is measured.
            static const std::string oversize = std::string(5 * 1024 * 1024, 'x');
            static const std::string bomb = gzipBomb();
            const std::string &data = kind == "oversize" ? oversize : bomb;
            if (kind == "gzipbomb")
                res.set_header("Content-Encoding", "gzip");
            res.set_content_provider(
                data.size(), type, [&data](size_t offset, size_t length, httplib::DataSink &sink) {
                    return sink.write(data.data() + offset, std::min<size_t>(length, 65536));
                });
            return;
        } else if (kind == "deep") {
            body = head + repeat("<div>", n / 5) + sentences(rng, 10) + tail;
        } else if (kind == "charset") {
            type = "application/octet-stream; charset=no-such-charset";
            body = "<meta charset=\"shift_jis\">" + head + sentences(rng, 10);
            for (int i = 0; i < 2000; ++i)
                body += char(0x80 + rng() % 0x80);
            body += tail;
        } else if (kind == "trickle") {
            res.set_chunked_content_provider(type, [&stopping](size_t, httplib::DataSink &sink) {
                if (stopping)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return sink.write("<", 1);
            });
            return;
        } // "empty": nothing at all
        res.set_content(body, type);
    });
}

// Inserts `extra` before the last occurrence of `closeTag` in `xml`.
std::string insertBefore(std::string xml, const std::string &closeTag, const std::string &extra)
{
    const size_t at = xml.rfind(closeTag);
    if (at != std::string::npos)
        xml.insert(at, extra);
    return xml;
}

QStringList trimmedBlanks(QStringList list)
{
    for (QString &text : list) {
        qsizetype from = 0, to = text.size();
        while (from < to && text.at(from) == u' ')
            ++from;
        while (to > from && text.at(to - 1) == u' ')
            --to;
        text = text.mid(from, to - from);
    }
    return list;
}

// Prints the first entry where a list read back from the project differs from the saved one.
void reportDifference(const QStringList &saved, const QStringList &read, const char *what)
{
    for (qsizetype i = 0; i < std::max(saved.size(), read.size()); ++i) {
        if (i >= saved.size() || i >= read.size() || saved.at(i) != read.at(i)) {
            std::printf("reopened %s %lld of %lld/%lld differs:\n  saved [%s]\n  read  [%s]\n", what,
                        (long long)i, (long long)saved.size(), (long long)read.size(),
                        qPrintable(saved.value(i)), qPrintable(read.value(i)));
            return;
        }
    }
}

struct Figures
{
    int runs = 0;
    int completed = 0;
    int sentences = 0;
    int subtopics = 0;
    int resultUrls = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // The programs limit their allocator arenas at start-up; the soak measures the same set-up.
    velmora::limitAllocatorArenas();
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const QString corpus =
        argc > 2 ? QString::fromLocal8Bit(argv[2])
                 : QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data/corpus"));

    gateway::GatewayOptions options;
    options.corpusDir = corpus;
    gateway::Gateway gateway(options);
    QString error;
    if (!gateway.prepare(&error)) {
        std::fprintf(stderr, "bench_soak: %s\n", qPrintable(error));
        return 1;
    }
    const int gatewayPort = gateway.start();
    if (gatewayPort <= 0) {
        std::fprintf(stderr, "bench_soak: the gateway could not start\n");
        return 1;
    }

    // The front: passes the search requests to the gateway and adds hostile addresses to each
    // answer; serves the hostile pages.
    httplib::Server front;
    front.new_task_queue = [] { return new httplib::ThreadPool(24); };
    std::atomic<bool> stopping{false};
    std::mutex rngMutex;
    std::mt19937 rng(20261213);
    int frontPort = 0;
    const auto hostileUrls = [&](const char *open, const char *close) {
        std::lock_guard lock(rngMutex);
        std::string out;
        const int count = 3 + int(rng() % 4);
        for (int i = 0; i < count; ++i) {
            const char *kind = kHostileKinds[rng() % std::size(kHostileKinds)];
            // Trickles cost the run their whole deadline: only now and then.
            if (std::string(kind) == "trickle" && rng() % 4 != 0)
                kind = "tags";
            out += std::string("<result>") + open + "http://127.0.0.1:" + std::to_string(frontPort) +
                   "/hostile/" + kind + "/" + std::to_string(rng() % 1000000) + close + "</result>\n";
        }
        return out;
    };
    const auto forward = [&](const httplib::Request &req, bool post) {
        httplib::Client client("127.0.0.1", gatewayPort);
        client.set_read_timeout(30, 0);
        const auto answer = post ? client.Post(req.target.c_str()) : client.Get(req.target.c_str());
        return answer ? answer->body : std::string();
    };
    front.Post("/GetAppID.asp", [&](const httplib::Request &req, httplib::Response &res) {
        res.set_content(forward(req, true), "application/octet-stream");
    });
    front.Post(R"(/ysearch/web/v1/.*)", [&](const httplib::Request &req, httplib::Response &res) {
        res.set_content(insertBefore(forward(req, true), "</resultset_web>", hostileUrls("<url>", "</url>")),
                        "application/xml; charset=utf-8");
    });
    front.Get("/xml.aspx", [&](const httplib::Request &req, httplib::Response &res) {
        res.set_content(insertBefore(forward(req, false), "</web:Results>",
                                     hostileUrls("<web:CacheUrl>", "</web:CacheUrl>")),
                        "application/xml; charset=utf-8");
    });
    serveHostile(front, stopping);
    frontPort = front.bind_to_any_port("127.0.0.1");
    std::thread frontThread([&] { front.listen_after_bind(); });
    while (!front.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    setInternetConnectedOverride(true);
    QTemporaryDir dir;
    const QString projectPath = dir.filePath(QStringLiteral("soak.vlm"));
    Workspace ws;
    SoakPrompts prompts;
    prompts.projectPath = projectPath;
    ResearchRun run(ws, prompts, dir.path());
    run.setServices(ServiceSettings::forGateway(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(frontPort))));
    FetchOptions fetch;
    fetch.http.timeoutMs = 2000;
    fetch.http.totalTimeoutMs = 3000;
    run.setFetchOptions(fetch);
    // The save question before each run: No.
    run.setPromptSaveProject([&] { return PromptSaveProject(ws, prompts); });

    const QStringList keywords{QStringLiteral("green tea"),     QStringLiteral("bicycle chain"),
                               QStringLiteral("composting"),    QStringLiteral("dog training"),
                               QStringLiteral("bread"),         QStringLiteral("Fahrrad Kette"),
                               QStringLiteral("té verde"),      QStringLiteral("compost maison"),
                               QStringLiteral("tyre pressure"), QStringLiteral("sourdough starter"),
                               QStringLiteral("matcha"),        QStringLiteral("worm bin"),
                               QStringLiteral("recall"),        QStringLiteral("winter storage")};

    Figures figures;
    int saveFailures = 0, openFailures = 0, mismatches = 0, inconsistent = 0;
    double rssAt20 = 0, rssEnd = 0, heapAt20 = 0, heapEnd = 0, trimmedAt20 = 0, trimmedEnd = 0;
    const int measureFrom = std::min(20, runs);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= runs; ++i) {
        ws.setKeyword(keywords.at((i - 1) % keywords.size()));
        const ResearchOutcome outcome = run.run();
        ++figures.runs;
        if (outcome.end == ResearchOutcome::End::Completed)
            ++figures.completed;
        figures.resultUrls += outcome.resultUrlCount;
        if (ws.sentences.urls().size() != ws.sentences.count())
            ++inconsistent;

        if (i % 10 == 0) {
            // Save, then open: the save question is answered No, the Open dialog names the file.
            // The project format keeps list entries trimmed of blanks.
            const QStringList texts = trimmedBlanks(ws.sentences.texts()),
                              urls = trimmedBlanks(ws.sentences.urls());
            const QStringList subtopics = trimmedBlanks(ws.subtopics.texts());
            ws.projectPath = projectPath;
            saveProjectCommand(ws, prompts);
            if (!ws.projectSaved)
                ++saveFailures;
            const int before = prompts.otherMessages;
            openProjectCommand(ws, prompts);
            if (prompts.otherMessages != before)
                ++openFailures;
            if (ws.sentences.texts() != texts || ws.sentences.urls() != urls ||
                ws.subtopics.texts() != subtopics) {
                if (++mismatches == 1) {
                    reportDifference(texts, ws.sentences.texts(), "sentence");
                    reportDifference(urls, ws.sentences.urls(), "address");
                    reportDifference(subtopics, ws.subtopics.texts(), "subtopic");
                }
            }
        }
        if (i == measureFrom) {
            rssAt20 = statusMegabytes("VmRSS:");
            heapAt20 = heapInUseMegabytes();
            trimmedAt20 = trimmedRssMegabytes();
        }
        if (i % 20 == 0 || i == runs) {
            std::printf(
                "run %4d  %6.1f s  %5d sentences  %4d subtopics  RSS %7.1f MB  heap in use %7.1f MB\n", i,
                timer.elapsed() / 1000.0, ws.sentences.count(), ws.subtopics.count(),
                statusMegabytes("VmRSS:"), heapInUseMegabytes());
            std::fflush(stdout);
        }
    }
    const double minutes = timer.elapsed() / 60000.0;
    rssEnd = statusMegabytes("VmRSS:");
    heapEnd = heapInUseMegabytes();
    trimmedEnd = trimmedRssMegabytes();
    figures.sentences = ws.sentences.count();
    figures.subtopics = ws.subtopics.count();

    stopping = true;
    QNetworkAccessManager().clearConnectionCache();
    front.stop();
    frontThread.join();
    gateway.stop();

    std::printf("\nruns                 %d (%d completed)\n", figures.runs, figures.completed);
    std::printf("runs per minute      %.1f\n", figures.runs / minutes);
    std::printf("result addresses     %d in all\n", figures.resultUrls);
    std::printf("final lists          %d sentences, %d subtopics\n", figures.sentences, figures.subtopics);
    std::printf("messages             %d \"%s\", %d others%s%s\n", prompts.zeroResults, kZeroResultText,
                prompts.otherMessages, prompts.otherMessages ? ", last: " : "",
                qPrintable(prompts.lastOther));
    std::printf("save / open          %d saves failed, %d opens failed, %d reopened lists differed\n",
                saveFailures, openFailures, mismatches);
    std::printf("lists out of step    %d runs\n", inconsistent);
    std::printf("peak memory (VmHWM)  %.1f MB\n", statusMegabytes("VmHWM:"));
    std::printf("memory (VmRSS)       %.1f MB after run %d, %.1f MB after run %d: %+.1f%%\n", rssAt20,
                measureFrom, rssEnd, runs, rssAt20 > 0 ? 100.0 * (rssEnd - rssAt20) / rssAt20 : 0.0);
    std::printf("VmRSS after trim     %.1f MB after run %d, %.1f MB after run %d: %+.1f%%\n", trimmedAt20,
                measureFrom, trimmedEnd, runs,
                trimmedAt20 > 0 ? 100.0 * (trimmedEnd - trimmedAt20) / trimmedAt20 : 0.0);
    std::printf("heap in use          %.1f MB after run %d, %.1f MB after run %d: %+.1f%%\n", heapAt20,
                measureFrom, heapEnd, runs, heapAt20 > 0 ? 100.0 * (heapEnd - heapAt20) / heapAt20 : 0.0);
    return 0;
}
