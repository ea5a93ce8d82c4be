/*
 * Shared fixtures for research-run tests. RecordingView logs each view call as a string, so a test
 * can compare the whole sequence. Bench joins a ResearchRun to a fresh workspace, scripted
 * prompts, that view and a temporary data folder, with 5 s HTTP timeouts. FakeGateway serves the
 * search endpoints and the garden pages from a TestServer on another thread; the test sets the
 * bodies, status and delay and reads back hit counters. stopWhen stops a run from inside its own
 * event loop once a condition holds.
 */
#pragma once

#include "common/scripted_prompts.h"
#include "research/research_run.h"
#include "shell/user_prompts.h"
#include "test_server.h"
#include "workspace/workspace.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::test {

// Records what the run does to the window.
class RecordingView : public ResearchView
{
public:
    // Each view call appends one entry, so lockControls(true) followed by setProgressText("x")
    // gives "lock", "text:x".
    QStringList events;
    QString noticeText; // what the last completion notice said
    void lockControls(bool lock) override { events << (lock ? "lock" : "unlock"); }
    void setProgressVisible(bool visible) override { events << (visible ? "progress on" : "progress off"); }
    void setProgressText(const QString &text) override { events << "text:" + text; }
    void startProgressTimer() override { events << "timer start"; }
    void stopProgressTimer() override { events << "timer stop"; }
    void showCompletionNotice(const QString &text) override
    {
        events << "notice";
        noticeText = text;
    }
    void setResearchPicture(const QString &file) override { events << "picture:" + file; }
    void setResearchEnabled(bool enabled) override { events << (enabled ? "enabled" : "disabled"); }
    void focusKeyword() override { events << "focus"; }
};

// A workspace, its prompts and view, and a run on a temporary data folder.
struct Bench
{
    // run is built in the initializer list, but members are built in declaration order, so dir,
    // workspace and prompts already exist when run receives them.
    explicit Bench(const ServiceSettings &services, int jobs = kDefaultFetchJobs)
        : run(workspace, prompts, dir.path())
    {
        run.setView(&view);
        run.setServices(services);
        run.setJobs(jobs);
        // Short timeouts make a test against a stalled or unreachable server fail within seconds.
        HttpOptions quick;
        quick.timeoutMs = 5000;
        run.setHttpOptions(quick);
        FetchOptions fetch;
        fetch.http.timeoutMs = 5000;
        run.setFetchOptions(fetch);
        // Counts how often the run asks about saving the project and answers with saveAnswer as it
        // is at call time, so a test may change saveAnswer before running.
        run.setPromptSaveProject([this] {
            ++saveQuestions;
            return saveAnswer;
        });
    }

    QTemporaryDir dir;
    Workspace workspace;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    RecordingView view;
    ResearchRun run;
    int saveQuestions = 0;
    bool saveAnswer = true;
};

// Calls stop() as soon as `ready` holds, looking every 5 ms from the run's own event loop.
inline void stopWhen(ResearchRun &run, std::function<bool()> ready)
{
    // The timer is parented to run, so it goes away with run even if ready never holds.
    auto *timer = new QTimer(&run);
    // ready is copied into the slot; run is captured by reference, which holds because the timer
    // dies no later than run. deleteLater after stop() makes stop() fire only once.
    QObject::connect(timer, &QTimer::timeout, &run, [timer, &run, ready] {
        if (!ready())
            return;
        run.stop();
        timer->deleteLater();
    });
    timer->start(5);
}

inline const QStringList kGardenWords{"Amber", "Birch", "Cedar", "Daisy", "Ember", "Fern", "Grove", "Hazel"};

// A page whose three sentences all name the page (so a sentence tells which page it came from).
inline std::string gardenPage(const std::string &name)
{
    // gardenPage("Fern") names Fern in the keywords and in all three sentences.
    const std::string n = name;
    return "<html><head><meta name=\"keywords\" content=\"green tea, " + n +
           " garden, leaf drying\"></head><body><p>Green tea from the " + n +
           " garden is picked by hand in the early morning hours. Workers at " + n +
           " dry the tea leaves slowly so that the flavour stays fresh. Visitors to the " + n +
           " estate often ask how long the leaves should steep in water.</p></body></html>";
}

// A page with meta keywords but no sentence that passes the digest's filters.
inline const std::string kEmptyPage =
    "<html><head><meta name=\"keywords\" content=\"leash, collar\"></head><body><p>Short.</p></body></html>";

// A gateway answering the three endpoints from settable bodies, and serving pages.
class FakeGateway
{
public:
    FakeGateway()
    {
        // Handlers run on the server's thread, so counters are atomics and the bodies are read
        // under m_mutex.
        auto &http = m_server.http();
        http.Post("/GetAppID.asp", [this](const httplib::Request &, httplib::Response &res) {
            ++appIdHits;
            res.set_content("APPID", "text/plain");
        });
        // Sleeps in 10 ms steps until primaryDelayMs is reached or released is set; a delay of 300
        // means up to 30 steps.
        http.Post(R"(/ysearch/web/v1/.*)", [this](const httplib::Request &req, httplib::Response &res) {
            ++primaryHits;
            for (int waited = 0; waited < primaryDelayMs && !released; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The lock is taken only after the delay, so setPrimary is not blocked while a request
            // waits.
            std::lock_guard lock(m_mutex);
            lastPrimaryTarget = req.target;
            res.status = primaryStatus;
            res.set_content(expand(primaryBody), "text/xml");
        });
        http.Get("/xml.aspx", [this](const httplib::Request &, httplib::Response &res) {
            ++fallbackHits;
            std::lock_guard lock(m_mutex);
            res.set_content(expand(fallbackBody), "text/xml");
        });
        http.Get(R"(/page/(\w+))", [this](const httplib::Request &req, httplib::Response &res) {
            ++pageHits;
            // A query such as /page/Fern?delay=200 waits 200 ms before answering.
            if (req.has_param("delay"))
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::stoi(req.get_param_value("delay"))));
            res.set_content(gardenPage(req.matches[1]), "text/html; charset=utf-8");
        });
        // A page that sends a blank every 50 ms and never ends (until the gateway goes).
        http.Get(R"(/trickle/(\w+))", [this](const httplib::Request &, httplib::Response &res) {
            ++trickleHits;
            // offset counts the bytes sent so far: the first call sends "<html>" (6 bytes), then
            // each call sends one blank, so about 3995 blanks, roughly 200 s, pass before the
            // offset exceeds 4000 and the stream ends.
            res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink &sink) {
                if (released || offset > 4000)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sink.write(offset == 0 ? "<html>" : " ", offset == 0 ? 6 : 1);
                return true;
            });
        });
        http.Get(R"(/empty/(\w+))", [this](const httplib::Request &, httplib::Response &res) {
            // Empty pages count under pageHits, together with garden pages.
            ++pageHits;
            res.set_content(kEmptyPage, "text/html; charset=utf-8");
        });
        // Fetches of the domain named blocked in services() are counted apart, so a test can see
        // whether the run fetched it.
        http.Get(R"(/blocked\.example/.*)", [this](const httplib::Request &, httplib::Response &res) {
            ++blockedHits;
            res.set_content(gardenPage("Blocked"), "text/html");
        });
        // QVERIFY in a constructor only returns from the constructor on failure, leaving a gateway
        // whose server did not start.
        QVERIFY(m_server.start());
    }
    ~FakeGateway()
    {
        // Setting released first ends the trickling pages and the primary delay, so
        // m_server.stop() can join its thread without waiting them out.
        released = true;
        QNetworkAccessManager().clearConnectionCache();
        m_server.stop();
    }

    QString base() const { return m_server.url(); }
    ServiceSettings services() const
    {
        ServiceSettings s = ServiceSettings::forGateway(QUrl(base()));
        s.blockedDomain = QStringLiteral("blocked.example");
        return s;
    }
    // "<url>" elements for the given paths ("@" stands for the server's base address).
    static std::string urls(const QStringList &paths, const char *open = "<url>",
                            const char *close = "</url>")
    {
        // "@" is a placeholder that expand() turns into the base address when serving:
        // urls({"/page/Fern"}) yields "<result><url>@/page/Fern</url></result>", which is served
        // with the server's address in place of "@".
        std::string out = "<?xml version=\"1.0\"?><ysearchresponse><resultset_web>";
        for (const QString &p : paths)
            out += std::string("<result>") + open + "@" + p.toStdString() + close + "</result>";
        return out + "</resultset_web></ysearchresponse>";
    }
    void setPrimary(const std::string &body, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        primaryBody = body;
        primaryStatus = status;
    }
    void setFallback(const std::string &body)
    {
        std::lock_guard lock(m_mutex);
        fallbackBody = body;
    }
    std::string primaryTarget()
    {
        std::lock_guard lock(m_mutex);
        return lastPrimaryTarget;
    }
    // trickleHits is not part of this sum.
    int hits() const { return appIdHits + primaryHits + fallbackHits + pageHits + blockedHits; }

    std::atomic<int> appIdHits{0}, primaryHits{0}, fallbackHits{0}, pageHits{0}, blockedHits{0};
    std::atomic<int> trickleHits{0};
    std::atomic<int> primaryDelayMs{0}; // the primary search answers this much later
    std::atomic<bool> released{false};  // ends the trickling pages and the primary delay

private:
    // Replaces every '@' in body with the server's base URL; other characters pass unchanged.
    std::string expand(const std::string &body) const
    {
        std::string out;
        const std::string b = m_server.url().toStdString();
        for (char c : body) {
            if (c == '@')
                out += b;
            else
                out += c;
        }
        return out;
    }

    test::TestServer m_server;
    // Guards the three strings and primaryStatus; the counters are atomics and need no lock.
    std::mutex m_mutex;
    std::string primaryBody, fallbackBody, lastPrimaryTarget;
    int primaryStatus = 200;
};

} // namespace velmora::test
