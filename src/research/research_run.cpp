#include "research/research_run.h"

#include "research/connectivity.h"
#include "research/ranking.h"
#include "research/response_file.h"
#include "research/search_client.h"
#include "shell/app_paths.h"
#include "shell/error_log.h"
#include "shell/logging.h"
#include "shell/process_tuning.h"
#include "shell/user_prompts.h"
#include "text/string_rules.h"
#include "workspace/harvest_lists.h"
#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

#include <QDateTime>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <exception>

namespace velmora {

namespace {

// Runs one step of the run. A step that fails is left where it failed and the run goes on with
// the next one; a failure never ends the run. The failure is logged (velmora.research).
template <typename Step> void guarded(Step &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        qCDebug(lcResearch, "a step failed and was skipped: %s", e.what());
    } catch (...) {
        qCDebug(lcResearch, "a step failed and was skipped: an unknown exception");
    }
}

// The time limit of a run: VELMORA_RESEARCH_TIME_LIMIT seconds when that is a number, else the
// default.
qint64 timeLimitFromEnvironment()
{
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable(kResearchTimeLimitVariable).trimmed().toLongLong(&ok);
    if (!ok)
        return kDefaultResearchTimeLimitMs;
    return seconds <= 0 ? 0 : qMin<qint64>(seconds, 24 * 3600) * 1000;
}

QString pagesText(int n)
{
    return n == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(n);
}

// "4 of 6 pages".
QString pagesOfText(int n, int total)
{
    return QStringLiteral("%1 of %2").arg(n).arg(pagesText(total));
}

QString secondsText(qint64 ms)
{
    return QString::number(ms / 1000.0);
}

// A reason as the second line of a message: a capital first letter and a full stop.
QString asSentence(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text.at(0).toUpper();
    if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    return text;
}

} // namespace

QString researchNoticeText(const ResearchOutcome &outcome)
{
    return QString::fromLatin1(outcome.stopped || outcome.deadlinePassed ? kSearchStoppedText
                                                                         : kSearchCompletedText);
}

QString researchStatusText(const ResearchOutcome &outcome)
{
    if (!outcome.stopped && !outcome.deadlinePassed)
        return QString();
    const QString why = outcome.stopped ? QStringLiteral("Stopped: ") : QStringLiteral("Time limit: ");
    if (outcome.pagesTotal == 0)
        return why + QStringLiteral("no page was fetched");
    return why + pagesOfText(outcome.pagesNotFetched, outcome.pagesTotal) + QStringLiteral(" not fetched");
}

QString zeroResultMessage(const ResearchOutcome &outcome)
{
    // Esc before any page came in: the writer asked for it, and the status line says what it cost.
    if (outcome.stopped && outcome.pagesTotal == 0)
        return QString();
    QString reason;
    if (!outcome.searchFailure.isEmpty())
        reason = asSentence(outcome.searchFailure);
    else if (outcome.deadlinePassed && outcome.pagesTotal == 0)
        reason = QStringLiteral("The search service did not answer within the time limit of %1 s.")
                     .arg(secondsText(outcome.timeLimitMs));
    else if (outcome.deadlinePassed)
        reason = QStringLiteral("The time limit of %1 s passed: %2 were not fetched.")
                     .arg(secondsText(outcome.timeLimitMs),
                          pagesOfText(outcome.pagesNotFetched, outcome.pagesTotal));
    else if (outcome.stopped)
        reason = QStringLiteral("The search was stopped: %1 were not fetched.")
                     .arg(pagesOfText(outcome.pagesNotFetched, outcome.pagesTotal));
    else if (outcome.searchUnanswered)
        reason = QStringLiteral("The search service did not answer.");
    else if (outcome.pagesRefused > 0)
        reason = asSentence(QStringLiteral("%1 could not be fetched: %2")
                                .arg(pagesOfText(outcome.pagesRefused, outcome.pagesTotal), outcome.refusedWhy));
    else if (outcome.pagesUnwritable > 0)
        reason = asSentence(
            QStringLiteral("%1 could not be stored: %2")
                .arg(pagesOfText(outcome.pagesUnwritable, outcome.pagesTotal), outcome.unwritableWhy));
    const QString text = QString::fromLatin1(kZeroResultText);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// What the worker thread works on. Written by the worker only while it runs; read by the
// user-interface thread after it has finished.
struct ResearchRun::Job
{
    QString keywordText;   // the keyword box text as the run left it
    QString searchKeyword; // SearchKeyword, for ranking
    ServiceSettings services;
    std::shared_ptr<InProcessSearch> gateway;
    HttpOptions httpOptions;
    FetchOptions fetchOptions;
    int jobs = 1;
    QString dataFolder;
    QString pageFolder;
    FetchProgress *progress = nullptr;
    ResearchRun *run = nullptr;
    StopFlag *stop = nullptr;

    QStringList resultUrls;
    bool searchUnanswered = false;
    QString searchFailure; // why the service gave no address (see ResearchOutcome)
    FetchSummary fetched;
    bool stopped = false;        // stop() cut the searches or downloads short
    bool deadlinePassed = false; // the time limit did
    SentencePool pool;
    // Ranks the harvest's records as they come, keeping what any sentence limit can use.
    std::unique_ptr<CandidateRanker> ranker;
    HarvestPages harvest;
};

ResearchRun::ResearchRun(Workspace &workspace, UserPrompts &prompts, const QString &dataFolder,
                         QObject *parent)
    : QObject(parent), m_workspace(workspace), m_prompts(prompts), m_services(ServiceSettings::load()),
      m_dataFolder(dataFolder.isEmpty() ? applicationDataFolder() : dataFolder),
      m_pageFolder(pageFolderIn(m_dataFolder))
{
    m_timeLimitMs = timeLimitFromEnvironment();
    m_reportSink = [this](const QString &line) {
        WriteLog(line + QStringLiteral("\r\ndate: ") + errorLogDateText(QDateTime::currentDateTime()),
                 m_dataFolder);
    };
}

void ResearchRun::stop()
{
    if (m_running)
        m_stop.stop();
}

void ResearchRun::report(const QString &line)
{
    m_outcome.reports.append(line);
    guarded([&] {
        if (m_reportSink)
            m_reportSink(line);
    });
}

ResearchRun::~ResearchRun()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool ResearchRun::start()
{
    if (m_running)
        return false;
    m_running = true;
    m_outcome = ResearchOutcome();
    m_stop.reset();

    // The save question, when there is something to lose. Cancel ends the run at once.
    bool cancelled = false;
    guarded([&] {
        if (m_workspace.sentences.count() > 0 && m_promptSaveProject && !m_promptSaveProject())
            cancelled = true;
    });
    if (cancelled) {
        finish(ResearchOutcome::End::Cancelled);
        return true;
    }

    // The next save asks for a file name.
    guarded([&] { m_workspace.projectPath.clear(); });

    // The research button shows that a run is on; the last run's keyword is forgotten.
    guarded([&] {
        m_view->clearResearchHover();
        m_resultsFound = false;
        m_view->setResearchPicture(QString::fromLatin1(kResearchPictureDisabled));
        m_searchKeyword.clear();
    });

    // An empty keyword box (blanks count as text).
    if (m_workspace.keyword.isEmpty()) {
        guarded([&] {
            m_prompts.ask(QString::fromLatin1(kEnterKeywordText), QString(), UserPrompts::Icon::Question,
                          UserPrompts::Buttons::Ok);
            m_view->focusKeyword();
            m_view->setResearchPicture(QString::fromLatin1(kResearchPictureHover));
            m_view->setResearchEnabled(true);
        });
        finish(ResearchOutcome::End::EmptyKeyword);
        return true;
    }

    // Without a connection the user is told, and the lists get only the standard subtopics.
    bool connected = true;
    guarded([&] { connected = IsInternetConnected(); });
    if (!connected) {
        guarded([&] {
            m_prompts.ask(QString::fromLatin1(kNotConnectedText), QString::fromLatin1(kNotConnectedTitle),
                          UserPrompts::Icon::Question, UserPrompts::Buttons::Ok);
        });
        restoreButtonAndAddStandardSubtopics();
        finish(ResearchOutcome::End::NoConnection);
        return true;
    }

    // The controls are locked for the length of the run, and the progress timer starts.
    guarded([&] {
        m_view->lockControls(true);
        m_view->startProgressTimer();
    });

    // The user sees the cleaned keyword.
    guarded([&] { m_workspace.setKeyword(ReplaceInvalidCharacterFromSearchTextBox(m_workspace.keyword)); });

    // The progress bar shows from zero, with the searching text.
    guarded([&] {
        m_progress.reset();
        // Until the page loop begins, the bar shows that the search request is waiting.
        m_progress.setSearching(true);
        m_view->setProgressVisible(true);
        m_view->setProgressText(QString::fromLatin1(kSearchingText));
    });

    // The keyword searched for: the box's text without blanks at its ends.
    guarded([&] { m_searchKeyword = trimBlanks(m_workspace.keyword); });
    qCDebug(lcResearch).noquote() << "run for" << m_searchKeyword << "with" << m_jobs
                                  << "downloads at a time";

    // The searches, the downloads and the reading of the page files run on a worker thread.
    m_job = std::make_unique<Job>();
    m_job->keywordText = m_workspace.keyword;
    m_job->searchKeyword = m_searchKeyword;
    m_job->services = m_services;
    m_job->gateway = m_gateway;
    m_job->httpOptions = m_httpOptions;
    m_job->fetchOptions = m_fetchOptions;
    m_job->jobs = m_jobs;
    m_job->dataFolder = m_dataFolder;
    m_job->pageFolder = m_pageFolder;
    m_job->progress = &m_progress;
    m_job->run = this;
    m_job->stop = &m_stop;
    m_job->httpOptions.stop = &m_stop;
    m_job->fetchOptions.http.stop = &m_stop;
    if (m_timeLimitMs > 0)
        m_stop.setDeadline(StopFlag::Clock::now() + std::chrono::milliseconds(m_timeLimitMs));

    Job *job = m_job.get();
    m_thread = QThread::create([job] { runWorker(*job); });
    connect(m_thread, &QThread::finished, this, &ResearchRun::workerDone);
    m_thread->start();
    return true;
}

namespace {

// One search request of a run and what came of it.
struct SearchStep
{
    bool answered = false;
    QString response;
    QString failure; // why no usable answer came: the built-in back end's reason, or the request's
    QUrl service;    // the service whose addresses these are
    QString pageFolder;
};

// The primary search (20 results) or the fallback search, through the built-in gateway with the
// keyword's words, or else over HTTP with the encoded query.
SearchStep searchStep(const QString &keywordText, bool primary, const ServiceSettings &services,
                      InProcessSearch *gateway, const HttpOptions &httpOptions)
{
    SearchStep step;
    if (gateway) {
        const QString words = searchWords(keywordText);
        const InProcessSearch::Answer a = primary ? gateway->primary(words, 20, httpOptions.stop)
                                                  : gateway->fallback(words, httpOptions.stop);
        step.answered = a.answered;
        step.response = a.text;
        step.failure = a.failure;
        step.service = a.service;
        step.pageFolder = a.pageFolder;
        return step;
    }
    // Runs of blanks give runs of "+"; the client encodes every "+" as %2B.
    const SearchClient client(services, httpOptions);
    const QString query = buildSearchQuery(keywordText);
    step.response = primary ? client.GetPrimaryResults(query, QStringLiteral("20"), nullptr, &step.answered,
                                                       &step.failure)
                            : client.GetFallbackResults(query, nullptr, &step.answered, &step.failure);
    step.service = QUrl(primary ? services.primaryEndpoint : services.fallbackEndpoint);
    return step;
}

// How far the result pages of a service may lead: no further in than the service itself lies.
// A service that cannot be looked up counts as one on the internet.
NetworkScope reachOf(const QUrl &service, const HttpOptions &options)
{
    if (service.host().isEmpty())
        return NetworkScope::Public;
    const HostScope host = lookUpHostScope(service.host(), options.timeoutMs,
                                           [&options] { return options.stop && options.stop->isStopped(); });
    return host.found ? host.scope : NetworkScope::Public;
}

} // namespace

void ResearchRun::runWorker(Job &job)
{
    // Each run starts without result addresses.
    job.resultUrls.clear();
    SearchStep used;

    // Primary search. A request that got no answer fails the step: temp.xml keeps the last
    // answer that came.
    bool primaryAnswered = false;
    guarded([&] {
        const SearchStep step =
            searchStep(job.keywordText, true, job.services, job.gateway.get(), job.httpOptions);
        primaryAnswered = step.answered;
        job.searchFailure = step.failure;
        if (!step.answered)
            return;
        WriteResponseFile(job.dataFolder, step.response);
        if (!step.response.isEmpty())
            job.resultUrls.append(ExtractResultUrls(step.response));
        used = step;
    });

    // Fallback search, when the primary one gave no address (and the run was not stopped).
    if (job.resultUrls.isEmpty() && !job.stop->isStopped()) {
        guarded([&] {
            const SearchStep step =
                searchStep(job.keywordText, false, job.services, job.gateway.get(), job.httpOptions);
            job.searchUnanswered = !primaryAnswered && !step.answered;
            if (!step.failure.isEmpty())
                job.searchFailure = step.failure;
            if (!step.answered)
                return;
            WriteResponseFile(job.dataFolder, step.response);
            job.resultUrls.append(ExtractCacheUrls(step.response));
            used = step;
        });
    }
    if (!job.resultUrls.isEmpty())
        job.searchFailure.clear();

    // Result pages lead no further in than the service that named them; the demo pages are read
    // from their folder.
    guarded([&] {
        if (job.resultUrls.isEmpty())
            return;
        job.fetchOptions.http.reach = reachOf(used.service, job.httpOptions);
        job.fetchOptions.pageFolder = used.pageFolder;
    });

    // The page loop; page numbers are positions, whatever order the pages finish in.
    job.progress->setSearching(false);
    guarded([&] {
        job.fetched = fetchResultPages(job.resultUrls, job.services.blockedDomain, job.pageFolder, job.jobs,
                                       *job.progress, job.fetchOptions);
    });
    // Whether a stop or the time limit cut the searches or downloads short (a stop that came
    // after the last download changed nothing).
    const bool cut = job.fetched.notFetched > 0 || job.resultUrls.isEmpty();
    if (cut && job.stop->stopCalled())
        job.stopped = true;
    else if (cut && job.stop->deadlinePassed())
        job.deadlinePassed = true;
    if (job.stopped || job.deadlinePassed) {
        job.searchUnanswered = false;
        job.searchFailure.clear();
    }
    qCDebug(lcResearch,
            "%d result addresses; pages stored %d, not stored %d, failed %d, unwritable %d, not fetched %d, "
            "refused %d",
            int(job.resultUrls.size()), job.fetched.stored, job.fetched.notStored, job.fetched.failed,
            job.fetched.unwritable, job.fetched.notFetched, job.fetched.refused);

    // The user-interface thread notes the subtopic count before the harvest adds its headings.
    QMetaObject::invokeMethod(job.run, &ResearchRun::pagesFetched, Qt::QueuedConnection);

    // The harvest reads the page files. Its records go straight to ranking rather than piling up
    // in the pool: the pool and the tiers together would hold every page's text again.
    guarded([&] {
        job.ranker = std::make_unique<CandidateRanker>(job.searchKeyword, job.resultUrls.size(),
                                                       kMaximumSentences + 1);
        CandidateRanker *ranker = job.ranker.get();
        job.pool.setConsumer([ranker](QString &&record) { ranker->add(record); });
        const int highestIndex = int(qMin<qsizetype>(job.resultUrls.size(), 32767)) + 1;
        job.harvest = harvestPageFiles(job.keywordText, highestIndex, job.pageFolder, job.pool,
                                       job.fetchOptions.textRules);
    });
}

void ResearchRun::pagesFetched()
{
    // The subtopic count before the run's own, so that a fruitless run can take them back.
    guarded([&] {
        m_workspace.errorReported = false;
        m_subtopicsBefore = m_workspace.subtopics.count();
        m_view->stopProgressTimer();
    });
    // The headings that the harvest appends before any page.
    guarded([&] { appendHarvestHeadings(m_workspace.subtopics, m_workspace.options.language); });
}

void ResearchRun::workerDone()
{
    m_thread->deleteLater();
    m_thread = nullptr;
    m_progress.setSearching(false);
    std::unique_ptr<Job> job = std::move(m_job);
    m_outcome.resultUrlCount = int(job->resultUrls.size());
    m_outcome.searchUnanswered = job->searchUnanswered;
    m_outcome.stopped = job->stopped;
    m_outcome.deadlinePassed = job->deadlinePassed;
    m_outcome.pagesNotFetched = job->fetched.notFetched;
    m_outcome.timeLimitMs = qMax<qint64>(0, m_timeLimitMs);
    {
        const FetchSummary &f = job->fetched;
        m_outcome.pagesTotal = f.stored + f.notStored + f.failed + f.unwritable + f.notFetched + f.refused;
    }
    m_outcome.pagesUnwritable = job->fetched.unwritable;
    m_outcome.unwritableWhy = job->fetched.unwritableWhy;
    m_outcome.pagesRefused = job->fetched.refused;
    m_outcome.refusedWhy = job->fetched.refusedWhy;
    m_outcome.searchFailure = job->searchFailure;
    guarded([&] {
        const FetchSummary &f = job->fetched;
        const int pages = m_outcome.pagesTotal;
        const QString cut =
            pages == 0 ? QStringLiteral(" before any page was fetched.")
                       : QStringLiteral(": %1 of %2 not fetched.").arg(pagesText(f.notFetched)).arg(pages);
        if (job->stopped)
            report(QStringLiteral("Research stopped") + cut);
        else if (job->deadlinePassed)
            report(QStringLiteral("Research time limit of %1 s reached").arg(secondsText(m_timeLimitMs)) +
                   cut);
        if (f.refused > 0)
            report(QStringLiteral("%1 of %2 could not be fetched: %3")
                       .arg(pagesText(f.refused))
                       .arg(pages)
                       .arg(f.refusedWhy));
        if (f.unwritable > 0)
            report(QStringLiteral("%1 of %2 could not be stored: %3")
                       .arg(pagesText(f.unwritable))
                       .arg(pages)
                       .arg(f.unwritableWhy));
    });

    // The subtopics found on the pages.
    guarded([&] {
        appendHarvestSubtopics(m_workspace.subtopics, job->harvest);
        if (job->harvest.recordsAdded > 0)
            m_resultsFound = true;
    });

    // The progress bar goes, the controls are unlocked and the completion notice shows. A run cut
    // short says so in the notice, and the status line says how many pages it missed.
    guarded([&] {
        m_view->setProgressVisible(false);
        m_view->setProgressText(researchStatusText(m_outcome));
        m_view->lockControls(false);
        m_view->clearResearchHover();
        m_view->showCompletionNotice(researchNoticeText(m_outcome));
    });

    // Rank the candidates and fill the sentence list.
    guarded([&] {
        const QList<SentenceList::Row> rows =
            job->ranker ? job->ranker->rows(job->resultUrls, sentenceLimit(m_workspace.options))
                        : QList<SentenceList::Row>();
        m_outcome.sentencesAdded = int(rows.size());
        m_workspace.sentences.append(rows);
    });
    m_searchKeyword = dotlessKeyword(m_searchKeyword);

    // Repeated sentences go, and the list's stripes are drawn again.
    guarded([&] {
        Redundancy(m_workspace.sentences);
        StripeSentenceList(m_workspace.sentences);
    });

    // A fruitless search on an empty sentence list takes back the subtopics it added.
    guarded([&] {
        job->pool.clear();
        job->ranker.reset();
        job->resultUrls.clear();
        if (m_workspace.sentences.count() == 0) {
            for (int i = m_workspace.subtopics.count() - 1; i >= m_subtopicsBefore; --i)
                m_workspace.subtopics.removeAt(i);
            m_resultsFound = false;
        }
        const QString message = zeroResultMessage(m_outcome);
        if (!m_workspace.errorReported && !m_resultsFound && !message.isEmpty()) {
            m_outcome.zeroResultShown = true;
            m_prompts.ask(message, QString::fromLatin1(kZeroResultTitle), UserPrompts::Icon::Information,
                          UserPrompts::Buttons::Ok);
        }
    });

    qCDebug(lcResearch, "%d sentences added, %d subtopics", m_outcome.sentencesAdded,
            m_workspace.subtopics.count());
    restoreButtonAndAddStandardSubtopics();
    finish(ResearchOutcome::End::Completed);
}

void ResearchRun::restoreButtonAndAddStandardSubtopics()
{
    // The research button is back to normal and the standard subtopics head the list.
    guarded([&] { m_view->setResearchPicture(QString::fromLatin1(kResearchPicture)); });
    guarded([&] { AddFirstFiveItems(m_workspace.subtopics, m_workspace.options.language); });
    // The list is filled: its first entry is the selected subtopic.
    m_workspace.subtopics.selectFirst();
}

void ResearchRun::finish(ResearchOutcome::End end)
{
    m_outcome.end = end;
    m_outcome.resultsFound = m_resultsFound;
    m_running = false;
    // The downloads and digests of a run free many large buffers; hand them back to the system
    // so that the program's footprint does not creep up run after run.
    releaseFreedMemory();
    emit finished(m_outcome);
}

ResearchOutcome ResearchRun::run()
{
    ResearchOutcome refused;
    refused.end = ResearchOutcome::End::Refused;
    if (m_running)
        return refused;
    QEventLoop loop;
    const QMetaObject::Connection connection =
        connect(this, &ResearchRun::finished, &loop, &QEventLoop::quit);
    start();
    if (m_running)
        loop.exec();
    disconnect(connection);
    return m_outcome;
}

} // namespace velmora
