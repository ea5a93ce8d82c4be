#include "research/page_fetcher.h"

#include "extract/page_decoder.h"
#include "extract/page_digest.h"
#include "extract/page_store.h"
#include "research/search_client.h"

#include <QThread>
#include <QUrl>

#include <limits>
#include <memory>
#include <vector>

namespace velmora {

namespace {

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

bool downloadPageText(const QString &url, QString *text, const FetchOptions &options)
{
    const HttpResult result = httpRequest("GET", QUrl(url, QUrl::TolerantMode), options.http);
    // An error page (4xx, 5xx) is not the result page: nothing of it is kept.
    if (!result.ok || result.status >= 400)
        return false;
    if (text)
        *text = decodePage(result.body, result.charset);
    return true;
}

PageOutcome Start(const QString &URL, int pageIndex, const QString &pageFolder, FetchProgress &progress,
                  const FetchOptions &options)
{
    PageOutcome outcome = PageOutcome::Failed;
    try {
        QString page;
        if (downloadPageText(repairResultUrl(URL), &page, options)) {
            const PageDigestResult digest = digestForStore(page);
            switch (digest.outcome) {
            case PageDigestResult::Outcome::Store:
                outcome = SavePageXML(pageFolder, pageIndex, digest.parts.keywordPart, digest.parts.bodyPart)
                              ? PageOutcome::Stored
                              : PageOutcome::Failed;
                break;
            case PageDigestResult::Outcome::TooLong:
            case PageDigestResult::Outcome::TooShort:
                outcome = PageOutcome::NotStored;
                break;
            case PageDigestResult::Outcome::Failed:
                outcome = PageOutcome::Failed;
                break;
            }
        }
    } catch (...) {
        outcome = PageOutcome::Failed;
    }
    progress.pageProcessed();
    return outcome;
}

void fetchResultPages(const QStringList &resultUrls, const QString &blockedDomain, const QString &pageFolder,
                      int jobs, FetchProgress &progress, const FetchOptions &options)
{
    progress.setResultUrlCount(int(qMin<qsizetype>(resultUrls.size(), std::numeric_limits<int>::max())));

    std::vector<int> pages; // 1-based page numbers still to fetch, in order
    const int last = int(qMin<qsizetype>(resultUrls.size(), kMaxPageIndex));
    for (int n = 1; n <= last; ++n) {
        const QString &url = resultUrls.at(n - 1);
        if (!blockedDomain.isEmpty() && url.contains(blockedDomain, Qt::CaseSensitive))
            continue;
        pages.push_back(n);
    }

    const auto fetch = [&](int n) { Start(resultUrls.at(n - 1), n, pageFolder, progress, options); };

    const int workers = qMin<int>(qMax(jobs, 1), int(pages.size()));
    if (workers <= 1) {
        for (const int n : pages)
            fetch(n);
        return;
    }

    std::atomic<size_t> next{0};
    std::vector<std::unique_ptr<QThread>> threads;
    threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back(QThread::create([&] {
            for (size_t k = next.fetch_add(1); k < pages.size(); k = next.fetch_add(1))
                fetch(pages[k]);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
}

} // namespace velmora
