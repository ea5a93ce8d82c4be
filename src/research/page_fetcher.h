#pragma once

#include "shell/http_request.h"
#include "text/text_rules.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace velmora {

// Progress counters of one research run's page loop. Written by the page steps (possibly on
// several threads), read by the window's progress timer at any time.
class FetchProgress
{
public:
    // Starts a run: PagesDone and PercentDone become 0. The fast-timer flag is not touched.
    void reset();

    // Whether the run is still waiting for its search requests: no page has been begun yet. The
    // progress display shows a busy bar meanwhile. Not touched by reset().
    void setSearching(bool searching) { m_searching.store(searching); }
    bool searching() const { return m_searching.load(); }

    // Number of result URLs of the run (ResultUrlCount), skipped ones included.
    void setResultUrlCount(int count) { m_resultUrlCount.store(count); }
    int resultUrlCount() const { return m_resultUrlCount.load(); }

    int pagesDone() const { return m_pagesDone.load(); }
    std::int16_t percentDone() const { return m_percentDone.load(); }

    // True once PercentDone was exactly 100 after a page: the progress timer then runs at
    // 80 ms. Never cleared by the counters (the interval stays fast for later runs); the owner
    // may call clearFastTimer() when it starts over with a fresh timer.
    bool fastTimer() const { return m_fastTimer.load(); }
    void clearFastTimer() { m_fastTimer.store(false); }

    // Counts one processed page (fetched or failed): PagesDone + 1, then PercentDone =
    // 100 * (PagesDone + 1) / ResultUrlCount rounded half to even, as a 16-bit signed value;
    // sets the fast-timer flag when that is exactly 100. Returns the new PercentDone.
    // Thread-safe; the values move on in the order the calls are made.
    std::int16_t pageProcessed();

    // The rounding used above: 100 * (pagesDone + 1) / resultUrlCount, halves to even.
    static std::int16_t percentFor(int pagesDone, int resultUrlCount);

private:
    std::mutex m_mutex;
    std::atomic<int> m_resultUrlCount{0};
    std::atomic<int> m_pagesDone{0};
    std::atomic<std::int16_t> m_percentDone{0};
    std::atomic<bool> m_fastTimer{false};
    std::atomic<bool> m_searching{false};
};

inline constexpr int kProgressFastIntervalMs = 80;

// Settings of the page step. Downloads: 20 s without progress, 60 s in all, 5 redirects (never
// https to http), gzip accepted, a body over 4 MB fails the download (such a page is beyond the
// digest's page limit anyway). The text rules of the digest: today's web rules by default.
struct FetchOptions
{
    HttpOptions http; // http.reach: how far result addresses and their redirects may lead
    // The folder whose pages may be named by file:// address (the demo pages of the built-in
    // search); empty: no file:// address is read.
    QString pageFolder;
    // fetchResultPages downloads through one network session (http.session, or one of its own),
    // so that the pages of a host share kept-alive connections, one over HTTP/2. True: each
    // download on a connection of its own instead (to compare with).
    bool separateConnections = false;
    TextRules textRules = TextRules::TodaysWeb;
};

// Replaces the first "&amp;" by "&" as long as one is left.
QString repairResultUrl(const QString &url);

// Why a download failed, for the pages a run reports.
struct DownloadFailure
{
    bool stopped = false; // a stop was the cause
    bool refused = false; // the address or a redirect lies beyond the reach of options.http
    QString why;          // the reason for a refusal
};

// Downloads a page and decodes it with decodePage (BOM, HTTP charset, meta charset, UTF-8,
// Windows-1252). A file:// address is read only when it names a regular file inside
// options.pageFolder (symbolic links resolved), as a download of the same size limit; any other
// is refused. Returns false when the download failed (network error, time-out, too many or
// unsafe redirects, too large, broken compression, an HTTP error status, or a refusal);
// failure, when given, then tells a stop or a refusal from the rest.
bool downloadPageText(const QString &url, QString *text, const FetchOptions &options = {},
                      DownloadFailure *failure = nullptr);

// What happened to one page.
enum class PageOutcome {
    Stored,     // the page file temp<pageIndex>.xml was written
    NotStored,  // too long, digest too short
    Failed,     // download or digest failed
    Unwritable, // the page file could not be written (folder not creatable, disk full...)
    Stopped,    // the download was not made or was cut short by FetchOptions::http.stop
    Refused,    // the address or a redirect led beyond FetchOptions::http.reach
};

// The page step for one result URL: repairs the URL, downloads it, digests it (page limit,
// 30-character threshold, marker cut, under options.textRules) and stores the parts, with the
// headings of a page without meta keywords, with SavePageXML as page pageIndex in pageFolder;
// then, whatever happened, progress.pageProcessed(). Blocking; callable from any thread. Never
// throws. why, when given, receives why the page file could not be written
// (PageOutcome::Unwritable) or the address was refused (PageOutcome::Refused).
PageOutcome Start(const QString &URL, int pageIndex, const QString &pageFolder, FetchProgress &progress,
                  const FetchOptions &options = {}, QString *why = nullptr);

// What the page loop did.
struct FetchSummary
{
    int stored = 0;        // page files written
    int notStored = 0;     // pages too long or with too short a digest
    int failed = 0;        // downloads or digests that failed
    int unwritable = 0;    // pages whose page file could not be written
    QString unwritableWhy; // why, for the first of them
    int notFetched = 0;    // pages skipped or cut short because the run was stopped
    int refused = 0;       // pages whose address or redirect was refused (FetchOptions::http.reach)
    QString refusedWhy;    // why, for the first of them
};

// The page loop: sets progress's ResultUrlCount to resultUrls.size(), then calls Start for
// every URL that does not contain blockedDomain (plain case-sensitive test; an empty
// blockedDomain blocks nothing), with page number = position + 1 (only the first 32767 URLs
// are taken: page numbers are 16-bit). Skipped URLs are not counted in PagesDone.
//
// Up to jobs pages are fetched at a time (values below 1 mean 1; 1 fetches one after another in
// the calling thread), never more than kMaxFetchesPerHost to one host unless that host's server
// speaks HTTP/2 (all of its pages then travel on one connection); pages are begun in page order
// as far as those limits allow. The downloads share one network session (see
// FetchOptions::separateConnections). The page files are the same whatever jobs is.
//
// Once options.http.stop reports a stop, no further page is begun and downloads under way are
// aborted; pages already digested are still stored. Blocking until every page begun is done.
FetchSummary fetchResultPages(const QStringList &resultUrls, const QString &blockedDomain,
                              const QString &pageFolder, int jobs, FetchProgress &progress,
                              const FetchOptions &options = {});

// Pages downloaded at a time by default, in all.
inline constexpr int kDefaultFetchJobs = 16;
// Downloads at a time to one host over HTTP/1.1, whatever the number of jobs (as browsers do).
inline constexpr int kMaxFetchesPerHost = 6;

// The host that a result URL is fetched from, as the per-host limit counts it (lower case; empty
// for an address without one).
QString fetchHostOf(const QString &url);

} // namespace velmora
