#pragma once

#include "research/http_request.h"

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
};

inline constexpr int kProgressFastIntervalMs = 80;

// Download settings of the page step: 20 s without progress, 60 s in all, 5 redirects (never https to
// http), gzip accepted, a body over 4 MB fails the download (such a page is far beyond the
// 200000-character digest limit anyway).
struct FetchOptions
{
    HttpOptions http;
};

// Replaces the first "&amp;" by "&" as long as one is left.
QString repairResultUrl(const QString &url);

// Downloads a page and decodes it with decodePage (BOM, HTTP charset, meta charset, UTF-8,
// Windows-1252). Returns false when the download failed (network error, time-out, too many or
// unsafe redirects, too large, broken compression, or an HTTP error status).
bool downloadPageText(const QString &url, QString *text, const FetchOptions &options = {});

// What happened to one page.
enum class PageOutcome {
    Stored,    // the page file temp<pageIndex>.xml was written
    NotStored, // too long, digest too short
    Failed,    // download, digest or store failed
};

// The page step for one result URL: repairs the URL, downloads it, digests it (page limit,
// 30-character threshold, marker cut) and stores the parts with SavePageXML as page
// pageIndex in pageFolder; then, whatever happened, progress.pageProcessed(). Blocking;
// callable from any thread. Never throws.
PageOutcome Start(const QString &URL, int pageIndex, const QString &pageFolder, FetchProgress &progress,
                  const FetchOptions &options = {});

// The page loop: sets progress's ResultUrlCount to resultUrls.size(), then calls Start for
// every URL that does not contain blockedDomain (plain case-sensitive test; an empty
// blockedDomain blocks nothing), with page number = position + 1 (only the first 32767 URLs
// are taken: page numbers are 16-bit). Skipped URLs are not counted in PagesDone. jobs pages
// are fetched at a time (values below 1 mean 1; 1 fetches one after another in the calling
// thread); the page files are the same whatever jobs is. Blocking until every page is done.
void fetchResultPages(const QStringList &resultUrls, const QString &blockedDomain, const QString &pageFolder,
                      int jobs, FetchProgress &progress, const FetchOptions &options = {});

inline constexpr int kDefaultFetchJobs = 6;

} // namespace velmora
