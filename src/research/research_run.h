#pragma once

#include "extract/sentence_pool.h"
#include "research/page_fetcher.h"
#include "shell/in_process_search.h"
#include "shell/service_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace velmora {

class UserPrompts;
class Workspace;

// What only a window has during a research run. Every method has a no-op default, so the
// command-line tool and the tests pass nothing or only what they look at.
class ResearchView
{
public:
    virtual ~ResearchView() = default;

    // Disables (true) or enables again (false) the controls that could start other work.
    virtual void lockControls(bool lock) { Q_UNUSED(lock); }
    // On: shows the progress frame, the bar at 0 and the "Search Status" caption. Off: hides them.
    virtual void setProgressVisible(bool visible) { Q_UNUSED(visible); }
    // The status text under the bar.
    virtual void setProgressText(const QString &text) { Q_UNUSED(text); }
    // The progress timer that moves the bar from ResearchRun::progress().
    virtual void startProgressTimer() {}
    virtual void stopProgressTimer() {}
    // The completion notice, saying "Search Completed!..." or "Search Stopped!...".
    virtual void showCompletionNotice(const QString &text) { Q_UNUSED(text); }
    // The picture of the Research button: a file name in the images folder.
    virtual void setResearchPicture(const QString &file) { Q_UNUSED(file); }
    virtual void setResearchEnabled(bool enabled) { Q_UNUSED(enabled); }
    // The Research button no longer counts as hovered.
    virtual void clearResearchHover() {}
    // Puts the focus into the keyword box.
    virtual void focusKeyword() {}
};

// Pictures of the Research button.
inline constexpr const char *kResearchPicture = "search_web_btn.gif";
inline constexpr const char *kResearchPictureHover = "search_web_btn_ovr.gif";
inline constexpr const char *kResearchPictureDisabled = "search_web_btn_disable.gif";

// Messages of a run.
inline constexpr const char *kEnterKeywordText = "Please enter the keyword.";
inline constexpr const char *kNotConnectedText =
    "You are not connected to the Internet, checkout your Internet Connection.";
inline constexpr const char *kNotConnectedTitle = "Internet Connection Status!";
inline constexpr const char *kZeroResultText = "Zero Result Found...";
inline constexpr const char *kZeroResultTitle = "Search Result";
inline constexpr const char *kSearchingText = "Please Wait, while searching...";
inline constexpr const char *kSearchCompletedText = "Search Completed!...";
inline constexpr const char *kSearchStoppedText = "Search Stopped!...";

// How a run ended.
struct ResearchOutcome
{
    enum class End {
        Refused,      // another run was under way; nothing was done
        Cancelled,    // Cancel at the save question; nothing was changed
        EmptyKeyword, // the keyword box was empty
        NoConnection, // no internet connection
        Completed,    // the run went through its pages and ranking
    };
    End end = End::Refused;
    bool resultsFound = false; // the run found at least one candidate sentence
    int resultUrlCount = 0;    // result URLs collected
    int sentencesAdded = 0;    // rows appended before duplicates were removed
    bool zeroResultShown = false;
    // Neither search request got an answer (refused, timed out): the searches were made and
    // both failed, as opposed to answers that held no address. Never set for a stopped run.
    bool searchUnanswered = false;
    // stop() ended the searches or downloads early; the run completed with the pages it had.
    bool stopped = false;
    // The run's time limit passed before its searches and downloads were done; it completed
    // with the pages it had.
    bool deadlinePassed = false;
    int pagesTotal = 0;      // result pages of the page loop, fetched or not
    int pagesNotFetched = 0; // pages skipped or cut short by the stop or the time limit
    qint64 timeLimitMs = 0;  // the run's time limit (0: none)
    // Why the search service gave no address, one line for the user: the built-in back end's own
    // reason (no network, an HTTP error, a rate limit, an answer that is not JSON), or for search
    // endpoints reached over HTTP why the request failed. Empty when it answered, and for a run
    // that was stopped or passed its time limit.
    QString searchFailure;
    int pagesUnwritable = 0; // pages whose page file could not be written
    QString unwritableWhy;   // why, for the first of them
    // Pages not fetched because their address (or a redirect) led to a network more private
    // than the search service's own, and why for the first of them.
    int pagesRefused = 0;
    QString refusedWhy;
    // What the run reported to its report sink (see ResearchRun::setReportSink), in order.
    QStringList reports;
};

// What the window says at the end of a run, from its outcome.
// The completion notice: "Search Stopped!..." for a run that was stopped or passed its time
// limit before its pages were in, else "Search Completed!...".
QString researchNoticeText(const ResearchOutcome &outcome);
// The status line under the progress bar once the run is over: how many pages were not fetched
// when the run was cut short, else empty.
QString researchStatusText(const ResearchOutcome &outcome);
// The message of a run that found nothing: "Zero Result Found..." with the reason on a second
// line where there is one (the search failed, the time limit passed, the run was stopped part-way,
// pages could not be fetched or stored).
// Empty for a run stopped before any page was fetched: the status line says so instead.
QString zeroResultMessage(const ResearchOutcome &outcome);

// How long a run may search and download by default, in all, before it completes with what it
// has. The environment variable VELMORA_RESEARCH_TIME_LIMIT (seconds) overrides it.
inline constexpr int kDefaultResearchTimeLimitMs = 5 * 60 * 1000;
inline constexpr const char *kResearchTimeLimitVariable = "VELMORA_RESEARCH_TIME_LIMIT";

// The research run: from the keyword box to new subtopics and ranked sentences in the workspace.
//
// The dialogs and every change to the workspace's lists happen on the thread this object lives
// on (the user-interface thread). The searches, the page downloads with their digests and page
// files, and the reading of the page files run on a worker thread; the window keeps painting and
// its progress timer reads progress(). Only one run is under way at a time.
class ResearchRun : public QObject
{
    Q_OBJECT
public:
    // dataFolder holds temp.xml (the last search response) and, unless setPageFolder() says
    // otherwise, the page folder. An empty dataFolder means applicationDataFolder().
    ResearchRun(Workspace &workspace, UserPrompts &prompts, const QString &dataFolder = QString(),
                QObject *parent = nullptr);
    ~ResearchRun() override;

    void setView(ResearchView *view) { m_view = view; }
    // The save question asked when the sentence list has rows; returns false for Cancel. Without
    // one the run goes on as after No.
    void setPromptSaveProject(std::function<bool()> prompt) { m_promptSaveProject = std::move(prompt); }
    // The search endpoints, reached over HTTP unless a built-in gateway is set; their blocked
    // domain applies in either case.
    void setServices(const ServiceSettings &services) { m_services = services; }
    const ServiceSettings &services() const { return m_services; }
    // The gateway called in process for the searches instead of the endpoints of services();
    // null: the endpoints over HTTP.
    void setSearchGateway(std::shared_ptr<InProcessSearch> gateway) { m_gateway = std::move(gateway); }
    std::shared_ptr<InProcessSearch> searchGateway() const { return m_gateway; }
    void setHttpOptions(const HttpOptions &options) { m_httpOptions = options; }
    void setFetchOptions(const FetchOptions &options) { m_fetchOptions = options; }
    // The text rules of the page step and the harvest (today's web rules unless told otherwise).
    void setTextRules(TextRules rules) { m_fetchOptions.textRules = rules; }
    TextRules textRules() const { return m_fetchOptions.textRules; }
    // Pages downloaded at a time in all (1: one after another); never more than
    // kMaxFetchesPerHost to one host.
    void setJobs(int jobs) { m_jobs = jobs; }
    // How long the searches and downloads of a run may take in all (milliseconds, counted from
    // the first search request; 0 or less: no limit). When it passes, the downloads under way are
    // aborted and the run completes with the pages it has. Default: kDefaultResearchTimeLimitMs,
    // or VELMORA_RESEARCH_TIME_LIMIT seconds when that is set.
    void setTimeLimit(qint64 ms) { m_timeLimitMs = ms; }
    qint64 timeLimit() const { return m_timeLimitMs; }
    // Where the run's reports go: one line each for a stop, a passed time limit, pages that
    // could not be fetched because their addresses were refused, and pages that could not be
    // stored. Called on this object's thread before finished(). By default each
    // report is appended to errorLog.txt in the data folder.
    void setReportSink(std::function<void(const QString &)> sink) { m_reportSink = std::move(sink); }
    void setPageFolder(const QString &pageFolder) { m_pageFolder = pageFolder; }
    QString pageFolder() const { return m_pageFolder; }
    QString dataFolder() const { return m_dataFolder; }

    // Starts a run. Returns false, doing nothing, while another run is under way. A run that
    // ends before its searches (Cancel, empty keyword, no connection) emits finished() before
    // this returns; otherwise finished() follows once the lists are filled. Every started run
    // emits finished() exactly once.
    bool start();

    // Starts a run and waits for its end, processing events meanwhile. Returns an outcome with
    // End::Refused while another run is under way.
    ResearchOutcome run();

    bool isRunning() const { return m_running; }

    // Stops a run under way: no further search request or download is begun, those under way
    // (the built-in back end's own request included) are aborted (within about 50 ms), and the run completes through its normal steps (harvest,
    // ranking, lists, notice) with the pages already stored; finished() follows as usual, with
    // ResearchOutcome::stopped set. Call on this object's thread; does nothing when no run is
    // under way or the run is already past its downloads.
    void stop();

    // PagesDone and PercentDone of the page loop, for the progress timer.
    const FetchProgress &progress() const { return m_progress; }

    // SearchKeyword: the keyword of the last run, trimmed; its dots become blanks when ranking
    // starts.
    QString searchKeyword() const { return m_searchKeyword; }
    bool resultsFound() const { return m_resultsFound; }
    ResearchOutcome lastOutcome() const { return m_outcome; }

signals:
    void finished(const velmora::ResearchOutcome &outcome);

private:
    struct Job;

    // Once the pages are stored, on the user-interface thread: the subtopic count is noted and the
    // harvest's headings are added.
    void pagesFetched();
    // Once the worker is done: reports, the harvest's subtopics, the ranked sentences, the
    // zero-result message, then the end of the run.
    void workerDone();
    void finish(ResearchOutcome::End end);
    void restoreButtonAndAddStandardSubtopics();
    void report(const QString &line);
    static void runWorker(Job &job);

    Workspace &m_workspace;
    UserPrompts &m_prompts;
    ResearchView m_noView;
    ResearchView *m_view = &m_noView;
    std::function<bool()> m_promptSaveProject;
    ServiceSettings m_services;
    std::shared_ptr<InProcessSearch> m_gateway;
    HttpOptions m_httpOptions;
    FetchOptions m_fetchOptions;
    int m_jobs = kDefaultFetchJobs;
    qint64 m_timeLimitMs = kDefaultResearchTimeLimitMs;
    std::function<void(const QString &)> m_reportSink;
    StopFlag m_stop;
    QString m_dataFolder;
    QString m_pageFolder;

    FetchProgress m_progress;
    bool m_running = false;
    bool m_resultsFound = false;
    QString m_searchKeyword;
    int m_subtopicsBefore = 0;
    ResearchOutcome m_outcome;
    std::unique_ptr<Job> m_job;
    QThread *m_thread = nullptr;
};

} // namespace velmora
