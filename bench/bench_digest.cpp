// Digest speed and memory: every page of a corpus folder and one generated worst-case page, under
// the original rules and under today's web rules.
// Usage: bench_digest [CORPUS_WEB_FOLDER]   (default ../shared/corpus/web)
// Times are this thread's CPU time (wall-clock figures are printed beside them).
//
// The page step (digestForStore) is timed under each rule set: under the original rules pages of
// 200,000 characters or more are skipped, under today's web rules they are digested and pages
// without meta keywords give their headings. So that the rules that change the digest itself
// (citation marks removed, letters of every language kept) are compared on the same work, the
// digest of every page (GetPageDigest) is also timed under each rule set.
//
// Where libxml2 was found at build time, its HTML parser reads the same pages as a peer, from
// the page's bytes as a download brings them: each page parsed into a tree and its text nodes
// collected (what lxml does), and, as fast as libxml2 can go, the same parse as a stream of
// events keeping only the text. The digest is timed the same way beside them (decoding the bytes
// included), and each prints its peak memory from a fresh start of the peak.

#include "bench_memory.h"

#include "extract/page_decoder.h"
#include "extract/page_digest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#ifdef VELMORA_BENCH_LIBXML2
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace velmora;
using velmora::bench::peakMegabytes;
using velmora::bench::resetPeak;

namespace {

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Time spent on this thread's own work, in milliseconds. The machine is shared, so wall-clock
// time includes waiting for a core; both are printed, the figures use thread CPU time.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// 199,999 characters with 4,000 tags and 1,500 sentences.
QString generatedPage()
{
    static const char *const words[] = {"river",   "mill",   "bridge", "morning", "winter",
                                        "harbour", "market", "garden", "letter",  "window",
                                        "station", "quiet",  "early",  "old"};
    QRandomGenerator rng(20240611);
    QString body;
    int tags = 0;
    const int sentences = 1500;
    for (int s = 0; s < sentences; ++s) {
        QString sentence = QStringLiteral("The");
        const int count = 10 + rng.bounded(12);
        for (int w = 0; w < count; ++w) {
            sentence += QLatin1Char(' ');
            sentence += QLatin1String(words[rng.bounded(int(std::size(words)))]);
        }
        sentence += QLatin1String(". ");
        body += sentence;
        while (tags < (s + 1) * 4000 / sentences) {
            switch (tags % 5) {
            case 0:
                body += QStringLiteral("<p class=\"c%1\">").arg(tags % 37);
                break;
            case 1:
                body += QLatin1String("</p>");
                break;
            case 2:
                body += QStringLiteral("<a href=\"/page/%1.html\">").arg(tags);
                break;
            case 3:
                body += QLatin1String("</a>");
                break;
            default:
                body += QLatin1String("<br>");
                break;
            }
            ++tags;
        }
    }
    QString page = QStringLiteral("<html><head><title>Generated page</title>"
                                  "<meta name=\"keywords\" content=\"river, mill\"></head><body>") +
                   body;
    const QString tail = QStringLiteral("</body></html>");
    const qsizetype room = 199999 - tail.size();
    if (page.size() > room)
        page.truncate(room);
    else
        page += QString(room - page.size(), u' ');
    return page + tail;
}

QString findCorpus(const QStringList &args)
{
    if (args.size() > 1)
        return args[1];
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        QDir::current().filePath(QStringLiteral("../shared/corpus/web")),
        QDir(appDir).filePath(QStringLiteral("../../../shared/corpus/web")), // build-x/bench -> project root
        QDir(appDir).filePath(QStringLiteral("../../shared/corpus/web")),
    };
    for (const QString &c : candidates) {
        if (QDir(c).exists())
            return QDir(c).canonicalPath();
    }
    return candidates.first();
}

// Throughput of work(page) over every page, three rounds, in this thread's CPU time.
struct Throughput
{
    double mbps = 0;
    double wallMbps = 0;
    double medianMs = 0; // of each page's median round
};

template <typename Work> Throughput throughputOf(const std::vector<QByteArray> &pages, Work work)
{
    const int rounds = 3;
    double bytes = 0;
    double totalMs = 0;
    double totalWallMs = 0;
    std::vector<std::vector<double>> perPage(pages.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < pages.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = threadCpuMs();
            work(pages[i]);
            const double ms = threadCpuMs() - cpu;
            perPage[i].push_back(ms);
            totalMs += ms;
            totalWallMs += timer.nsecsElapsed() / 1e6;
            bytes += double(pages[i].size());
        }
    }
    std::vector<double> medians;
    for (const auto &times : perPage)
        medians.push_back(medianOf(times));
    return {bytes / 1e6 / (totalMs / 1000.0), bytes / 1e6 / (totalWallMs / 1000.0), medianOf(medians)};
}

#ifdef VELMORA_BENCH_LIBXML2
constexpr int kLibxmlOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_COMPACT;

void ignoreMessage(void *, const char *, ...) {}

// The text nodes under `node`, in document order, appended to `out`.
void collectText(xmlNode *node, std::string &out)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE && node->content)
            out += reinterpret_cast<const char *>(node->content);
        if (node->children)
            collectText(node->children, out);
    }
}

size_t libxmlTreeText(const QByteArray &page)
{
    htmlDocPtr doc = htmlReadMemory(page.constData(), int(page.size()), nullptr, nullptr, kLibxmlOptions);
    std::string text;
    if (doc) {
        collectText(xmlDocGetRootElement(doc), text);
        xmlFreeDoc(doc);
    }
    return text.size();
}

void keepCharacters(void *user, const xmlChar *chars, int len)
{
    static_cast<std::string *>(user)->append(reinterpret_cast<const char *>(chars), size_t(len));
}

void skipCharacters(void *, const xmlChar *, int) {}

size_t libxmlStreamText(const QByteArray &page)
{
    htmlSAXHandler handler{};
    handler.characters = keepCharacters;
    handler.ignorableWhitespace = keepCharacters;
    handler.cdataBlock = skipCharacters; // script and style bodies, which the tree keeps apart too
    std::string text;
    htmlParserCtxtPtr ctxt =
        htmlCreatePushParserCtxt(&handler, &text, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
    if (!ctxt)
        return 0;
    htmlCtxtUseOptions(ctxt, kLibxmlOptions);
    htmlParseChunk(ctxt, page.constData(), int(page.size()), 1);
    htmlFreeParserCtxt(ctxt);
    return text.size();
}
#endif

// The digest beside libxml2's HTML parser, each from the page's bytes.
void comparePeers(const std::vector<QByteArray> &pages)
{
    resetPeak();
    const Throughput ours = throughputOf(pages, [](const QByteArray &page) {
        const PageDigestResult r = digestForStore(decodePage(page), TextRules::TodaysWeb);
        (void)r;
    });
    const double ourPeak = peakMegabytes();
    std::printf("peers, from the bytes: digest %.1f MB/s, median %.2f ms per page (wall clock %.1f MB/s), "
                "peak memory %.1f MB\n",
                ours.mbps, ours.medianMs, ours.wallMbps, ourPeak);
#ifdef VELMORA_BENCH_LIBXML2
    xmlInitParser();
    // Pages whose bytes fail to convert are read as far as they go, without a message.
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    struct Peer
    {
        const char *name;
        size_t (*work)(const QByteArray &);
    };
    for (const Peer &peer :
         {Peer{"libxml2-tree", libxmlTreeText}, Peer{"libxml2-stream", libxmlStreamText}}) {
        resetPeak();
        const Throughput theirs = throughputOf(pages, [&](const QByteArray &page) { (void)peer.work(page); });
        const double peak = peakMegabytes();
        std::printf("  %-15s %.1f MB/s, median %.2f ms per page (wall clock %.1f MB/s), peak memory %.1f MB; "
                    "digest %.2fx its throughput\n",
                    peer.name, theirs.mbps, theirs.medianMs, theirs.wallMbps, peak, ours.mbps / theirs.mbps);
        std::printf(
            "peer-corpus name=%s mbps=%.1f digest_mbps=%.1f ratio=%.2f peak_mb=%.1f digest_peak_mb=%.1f\n",
            peer.name, theirs.mbps, ours.mbps, ours.mbps / theirs.mbps, peak, ourPeak);
    }
    xmlCleanupParser();
#else
    std::printf("  libxml2 was not found at build time (libxml2-dev): no peer measured\n");
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString corpus = findCorpus(app.arguments());
    const QDir dir(corpus);
    const QStringList names = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "bench_digest: no pages in %s\n", qPrintable(corpus));
        return 1;
    }

    const TextRules ruleSets[] = {TextRules::Original, TextRules::TodaysWeb};
    const auto rulesName = [](TextRules rules) {
        return rules == TextRules::Original ? "original" : "todays-web";
    };

    // Generated worst-case page.
    const QString generated = generatedPage();
    for (const TextRules rules : ruleSets) {
        std::vector<double> generatedMs;
        std::vector<double> generatedWallMs;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = threadCpuMs();
            const PageDigestResult r = digestForStore(generated, rules);
            generatedMs.push_back(threadCpuMs() - cpu);
            generatedWallMs.push_back(timer.nsecsElapsed() / 1e6);
            if (run == 0)
                std::printf("generated (%s rules): %lld characters, outcome %d, body %lld characters\n",
                            rulesName(rules), qint64(generated.size()), int(r.outcome),
                            qint64(r.parts.bodyPart.size()));
        }
        std::printf("generated page (%s rules): median %.2f ms (wall clock %.2f ms)\n", rulesName(rules),
                    medianOf(generatedMs), medianOf(generatedWallMs));
    }

    // Corpus: each page decoded and put through the page step, three rounds; a page's time is
    // its median round.
    std::vector<QByteArray> pages;
    double totalBytes = 0;
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        pages.push_back(file.readAll());
        totalBytes += double(pages.back().size());
    }
    const double mb = totalBytes / 1e6;
    for (const TextRules rules : ruleSets) {
        const int rounds = 3;
        std::vector<std::vector<double>> perPage(pages.size());
        double totalMs = 0;
        double totalWallMs = 0;
        int digested = 0;
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < pages.size(); ++i) {
                QElapsedTimer timer;
                timer.start();
                const double cpu = threadCpuMs();
                const PageDigestResult r = digestForStore(decodePage(pages[i]), rules);
                const double ms = threadCpuMs() - cpu;
                perPage[i].push_back(ms);
                totalMs += ms;
                totalWallMs += timer.nsecsElapsed() / 1e6;
                if (round == 0 && r.outcome != PageDigestResult::Outcome::TooLong)
                    ++digested;
            }
        }
        std::vector<double> pageMedians;
        for (size_t i = 0; i < pages.size(); ++i) {
            pageMedians.push_back(medianOf(perPage[i]));
            if (rules == TextRules::TodaysWeb)
                std::printf("%s: median %.2f ms\n", qPrintable(names[int(i)]), pageMedians.back());
        }
        const double mbps = mb * rounds / (totalMs / 1000.0);
        const double median = medianOf(pageMedians);
        const double peak = peakMegabytes();
        std::printf(
            "corpus, page step, %s rules: %zu pages (%d digested), %.2f MB, %.1f MB/s, median %.2f ms "
            "per page (wall clock %.1f MB/s)\n",
            rulesName(rules), pages.size(), digested, mb, mbps, median, mb * rounds / (totalWallMs / 1000.0));
        std::printf("digest-corpus rules=%s pages=%zu mb=%.2f mbps=%.1f median_ms=%.2f peak_mb=%.1f\n",
                    rulesName(rules), pages.size(), mb, mbps, median, peak);
    }
    std::printf("peak memory: %.1f MB\n", peakMegabytes());

    // The digest of every page under each rule set: the same pages, so the difference is what
    // removing citation marks and keeping letters of every language cost.
    double digestMbps[2] = {};
    for (int k = 0; k < 2; ++k) {
        const TextRules rules = ruleSets[k];
        const Throughput t = throughputOf(pages, [rules](const QByteArray &page) {
            const QString digest = GetPageDigest(decodePage(page), rules);
            (void)digest;
        });
        digestMbps[k] = t.mbps;
        std::printf("corpus, digest of every page, %s rules: %.1f MB/s, median %.2f ms per page (wall clock "
                    "%.1f MB/s)\n",
                    rulesName(rules), t.mbps, t.medianMs, t.wallMbps);
    }
    std::printf("citation marks removed and letters of every language kept: %+.1f%% of the digest's time\n",
                (digestMbps[0] / digestMbps[1] - 1.0) * 100.0);
    comparePeers(pages);
    return 0;
}
