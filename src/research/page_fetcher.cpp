#include "research/page_fetcher.h"

#include "extract/page_decoder.h"
#include "extract/page_digest.h"
#include "extract/page_store.h"
#include "research/search_client.h"
#include "shell/bounded_file.h"
#include "shell/logging.h"

#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace velmora {

namespace {

const char *outcomeName(PageOutcome outcome)
{
    switch (outcome) {
    case PageOutcome::Stored:
        return "stored";
    case PageOutcome::NotStored:
        return "not stored (too long or too short)";
    case PageOutcome::Failed:
        return "failed";
    case PageOutcome::Unwritable:
        return "could not be written";
    case PageOutcome::Stopped:
        return "stopped";
    case PageOutcome::Refused:
        return "refused";
    }
    return "?";
}

constexpr int kMaxPageIndex = 32767; // page numbers are 16-bit signed

} // namespace

void FetchProgress::reset()
{
    std::lock_guard lock(m_mutex);
    m_pagesDone.store(0);
    m_percentDone.store(0);
}

std::int16_t FetchProgress::percentFor(int pagesDone, int resultUrlCount)
{
    if (resultUrlCount <= 0)
        return 0;
    const qint64 numerator = 100 * (qint64(pagesDone) + 1);
    qint64 quotient = numerator / resultUrlCount;
    const qint64 twiceRemainder = 2 * (numerator % resultUrlCount);
    if (twiceRemainder > resultUrlCount || (twiceRemainder == resultUrlCount && (quotient % 2) != 0))
        ++quotient;
    return std::int16_t(qBound(qint64(-32768), quotient, qint64(32767)));
}

std::int16_t FetchProgress::pageProcessed()
{
    std::lock_guard lock(m_mutex);
    const int done = m_pagesDone.load() + 1;
    m_pagesDone.store(done);
    const std::int16_t percent = percentFor(done, m_resultUrlCount.load());
    m_percentDone.store(percent);
    if (percent == 100)
        m_fastTimer.store(true);
    return percent;
}

QString repairResultUrl(const QString &url)
{
    return collapseAmpEntities(url);
}

namespace {

// Reads a page named by file:// address: only a regular file inside folder.
bool readPageFile(const QUrl &url, const QString &folder, qint64 maxBytes, QByteArray *bytes,
                  DownloadFailure *failure)
{
    const auto refuse = [&](const QString &why) {
        if (failure) {
            failure->refused = true;
            failure->why = url.toString(QUrl::FullyEncoded).left(120) + QStringLiteral(" refused: ") + why;
        }
        return false;
    };
    const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !url.isLocalFile() || !url.host().isEmpty())
        return refuse(QStringLiteral("not an http or https address"));
    const QFileInfo file(url.toLocalFile());
    const QString path = file.canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(root + u'/'))
        return refuse(QStringLiteral("not a page of the search service's folder"));
    // A regular file only: a pipe or a device would block or never end.
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("not a regular file"));
    std::optional<QByteArray> content = readFileCapped(path, maxBytes);
    if (!content)
        return false;
    *bytes = std::move(*content);
    return true;
}

} // namespace

bool downloadPageText(const QString &url, QString *text, const FetchOptions &options, DownloadFailure *failure)
{
    const QUrl address(url, QUrl::TolerantMode);
    if (address.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        QByteArray bytes;
        if (!readPageFile(address, options.pageFolder, options.http.maxBytes, &bytes, failure))
            return false;
        if (text)
            *text = decodePage(bytes, QString());
        return true;
    }
    const HttpResult result = httpRequest("GET", address, options.http);
    if (failure) {
        failure->stopped = result.stopped;
        failure->refused = result.refused;
        failure->why = result.refused ? result.error : QString();
    }
    // An error page (4xx, 5xx) is not the result page: nothing of it is kept.
    if (!result.ok || result.status >= 400)
        return false;
    if (text)
        *text = decodePage(result.body, result.charset);
    return true;
}

PageOutcome Start(const QString &URL, int pageIndex, const QString &pageFolder, FetchProgress &progress,
                  const FetchOptions &options, QString *why)
{
    PageOutcome outcome = PageOutcome::Failed;
    try {
        QString page;
        DownloadFailure failure;
        if (downloadPageText(repairResultUrl(URL), &page, options, &failure)) {
            const PageDigestResult digest = digestForStore(page, options.textRules);
            page = QString();
            switch (digest.outcome) {
            case PageDigestResult::Outcome::Store:
                outcome = SavePageXML(pageFolder, pageIndex, digest.parts.keywordPart, digest.parts.bodyPart,
                                      why, digest.headings)
                              ? PageOutcome::Stored
                              : PageOutcome::Unwritable;
                break;
            case PageDigestResult::Outcome::TooLong:
            case PageDigestResult::Outcome::TooShort:
                outcome = PageOutcome::NotStored;
                break;
            case PageDigestResult::Outcome::Failed:
                outcome = PageOutcome::Failed;
                break;
            }
        } else if (failure.stopped) {
            outcome = PageOutcome::Stopped;
        } else if (failure.refused) {
            outcome = PageOutcome::Refused;
            if (why)
                *why = failure.why;
        }
    } catch (const std::exception &e) {
        qCDebug(lcFetch, "page %d: %s", pageIndex, e.what());
        outcome = PageOutcome::Failed;
    } catch (...) {
        qCDebug(lcFetch, "page %d: an unknown exception", pageIndex);
        outcome = PageOutcome::Failed;
    }
    if ((outcome == PageOutcome::Unwritable || outcome == PageOutcome::Refused) && why)
        qCDebug(lcFetch).noquote() << "page" << pageIndex << URL
                                   << QString::fromLatin1(outcomeName(outcome)) + QLatin1String(": ") +
                                          *why;
    else
        qCDebug(lcFetch).noquote() << "page" << pageIndex << URL << outcomeName(outcome);
    progress.pageProcessed();
    return outcome;
}

QString fetchHostOf(const QString &url)
{
    return QUrl(repairResultUrl(url), QUrl::TolerantMode).host().toLower();
}

namespace {

// Hands out the pages of a run to the download threads: the lowest page number whose host may
// take one more download. A host takes kMaxFetchesPerHost downloads at once, except that the
// pages of a server known to speak HTTP/2 (they share one connection) are not limited per host.
// Each host keeps its pages in order; the hosts are kept ordered by their next page, and only
// hosts at their limit are passed over (few: the limits add up to more than the jobs), so that
// every pick costs about a logarithm of the number of hosts.
class PageScheduler
{
public:
    PageScheduler(const QStringList &resultUrls, const std::vector<int> &pages, const StopFlag *stop,
                  const NetworkSession *session)
        : m_urls(resultUrls), m_stop(stop), m_session(session)
    {
        QHash<QString, int> hostIndex;
        for (const int n : pages) {
            const QString host = fetchHostOf(resultUrls.at(n - 1));
            auto it = hostIndex.constFind(host);
            if (it == hostIndex.constEnd()) {
                it = hostIndex.insert(host, int(m_hosts.size()));
                m_hosts.emplace_back();
            }
            m_hosts[size_t(*it)].pages.push_back(n);
        }
        for (size_t h = 0; h < m_hosts.size(); ++h)
            m_waiting.insert({m_hosts[h].pages.front(), int(h)});
        m_left = pages.size();
    }

    // A download handed out: its page, its host, and whether it counts against the host's limit.
    struct Slot
    {
        int page = 0;
        int host = 0;
        bool limited = true;
    };

    // The next download; false when there is none left or the run was stopped.
    bool take(Slot *slot)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_left == 0 || (m_stop && m_stop->isStopped()))
                return false;
            for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
                const auto [n, h] = *it;
                Host &entry = m_hosts[size_t(h)];
                const bool multiplexed =
                    m_session &&
                    m_session->speaksHttp2(QUrl(repairResultUrl(m_urls.at(n - 1)), QUrl::TolerantMode));
                if (!multiplexed && entry.limited >= kMaxFetchesPerHost)
                    continue;
                m_waiting.erase(it);
                entry.pages.pop_front();
                entry.limited += multiplexed ? 0 : 1;
                --m_left;
                if (!entry.pages.empty())
                    m_waiting.insert({entry.pages.front(), h});
                *slot = {n, h, !multiplexed};
                return true;
            }
            // Every host with pages left is at its limit; a download ending, or a server found
            // to speak HTTP/2, makes room. The timed wait also notices a stop while every
            // download is still under way.
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    void done(const Slot &slot)
    {
        {
            std::lock_guard lock(m_mutex);
            if (slot.limited)
                --m_hosts[size_t(slot.host)].limited;
        }
        m_wake.notify_all();
    }

    // A server was found to speak HTTP/2: its hosts may take more downloads now.
    void wake() { m_wake.notify_all(); }

    // Pages never handed out (the run was stopped).
    size_t left() const
    {
        std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    struct Host
    {
        std::deque<int> pages;
        int limited = 0; // downloads under way that count against the limit
    };
    const QStringList &m_urls;
    const StopFlag *m_stop;
    const NetworkSession *m_session;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Host> m_hosts;
    std::set<std::pair<int, int>> m_waiting; // (next page, host) of the hosts with pages left
    size_t m_left = 0;
};

// Counts a page's outcome. Of the pages that could not be stored, the reason given is that of
// the lowest page number, whatever order the downloads ended in.
void count(FetchSummary &summary, int page, int &firstUnwritable, int &firstRefused, PageOutcome outcome,
           const QString &why)
{
    switch (outcome) {
    case PageOutcome::Stored:
        ++summary.stored;
        break;
    case PageOutcome::NotStored:
        ++summary.notStored;
        break;
    case PageOutcome::Failed:
        ++summary.failed;
        break;
    case PageOutcome::Unwritable:
        if (summary.unwritable++ == 0 || page < firstUnwritable) {
            firstUnwritable = page;
            summary.unwritableWhy = why;
        }
        break;
    case PageOutcome::Stopped:
        ++summary.notFetched;
        break;
    case PageOutcome::Refused:
        if (summary.refused++ == 0 || page < firstRefused) {
            firstRefused = page;
            summary.refusedWhy = why;
        }
        break;
    }
}

} // namespace

FetchSummary fetchResultPages(const QStringList &resultUrls, const QString &blockedDomain,
                              const QString &pageFolder, int jobs, FetchProgress &progress,
                              const FetchOptions &options)
{
    progress.setResultUrlCount(int(qMin<qsizetype>(resultUrls.size(), std::numeric_limits<int>::max())));

    std::vector<int> pages; // 1-based page numbers to fetch, in order
    const int last = int(qMin<qsizetype>(resultUrls.size(), kMaxPageIndex));
    for (int n = 1; n <= last; ++n) {
        const QString &url = resultUrls.at(n - 1);
        if (!blockedDomain.isEmpty() && url.contains(blockedDomain, Qt::CaseSensitive))
            continue;
        pages.push_back(n);
    }

    // The run's downloads share one network session, unless the caller gave one or asked for a
    // connection per download.
    FetchOptions shared = options;
    std::unique_ptr<NetworkSession> session;
    if (!shared.http.session && !shared.separateConnections) {
        session = std::make_unique<NetworkSession>();
        shared.http.session = session.get();
    }

    FetchSummary summary;
    std::mutex summaryMutex;
    int firstUnwritable = 0;
    int firstRefused = 0;
    const StopFlag *stop = shared.http.stop;
    const auto fetch = [&](int n) {
        QString why;
        const PageOutcome outcome = Start(resultUrls.at(n - 1), n, pageFolder, progress, shared, &why);
        std::lock_guard lock(summaryMutex);
        count(summary, n, firstUnwritable, firstRefused, outcome, why);
    };

    const int workers = qMin<int>(qMax(jobs, 1), int(pages.size()));
    if (workers <= 1) {
        for (size_t k = 0; k < pages.size(); ++k) {
            if (stop && stop->isStopped()) {
                summary.notFetched += int(pages.size() - k);
                break;
            }
            fetch(pages[k]);
        }
        return summary;
    }

    PageScheduler scheduler(resultUrls, pages, stop, shared.http.session);
    // The scheduler lives until the session's last request has ended; a session given by the
    // caller stops calling it when the page loop returns.
    const auto http2Found = std::make_shared<std::atomic<PageScheduler *>>(&scheduler);
    if (shared.http.session)
        shared.http.session->setHttp2Listener([http2Found] {
            if (PageScheduler *s = http2Found->load())
                s->wake();
        });
    std::vector<std::unique_ptr<QThread>> threads;
    threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back(QThread::create([&] {
            PageScheduler::Slot slot;
            while (scheduler.take(&slot)) {
                fetch(slot.page);
                scheduler.done(slot);
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    http2Found->store(nullptr);
    summary.notFetched += int(scheduler.left());
    return summary;
}

} // namespace velmora
