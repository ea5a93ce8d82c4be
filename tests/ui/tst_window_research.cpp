// Research in the real window on the gateway it hosts itself, and stopping a run: Esc before and
// during the downloads, and the close button while a run is under way.

#include "image_button.h"
#include "search_complete_notice.h"
#include "subtopic_list_view.h"
#include "ui_fixture.h"

#include "common/listening_sockets.h"

#include "gateway/builtin_gateway.h"
#include "gateway/demo_backend.h"
#include "research/connectivity.h"
#include "research/test_server.h"
#include "shell/error_log.h"
#include "workspace/sentence_list.h"
#include "workspace/subtopic_list.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace velmora;
using velmora::test::TestServer;
using velmora::test::WindowFixture;

namespace {

// A page whose sentences all name it, so each sentence tells which page it came from.
std::string teaPage(const std::string &name)
{
    return "<html><head><meta name=\"keywords\" content=\"green tea, " + name +
           " garden, leaf drying\"></head><body><p>Green tea from the " + name +
           " garden is picked by hand in the early morning hours. Workers at " + name +
           " dry the green tea leaves slowly so that the flavour stays fresh. Visitors to the " + name +
           " estate often ask how long green tea should steep in water.</p></body></html>";
}

// The name on page n.
std::string estate(int n)
{
    static const char *const names[] = {"Amber", "Birch", "Cedar", "Daisy",
                                        "Ember", "Fern",  "Grove", "Hazel"};
    return names[(n - 1) % 8];
}

// Search endpoints and result pages on loopback. The first `fastPages` pages answer at once;
// the others, and the search itself when `searchHeld` is set, are held until the test lets go
// (or 30 s pass), so a run can be caught before or in the middle of its downloads.
class SlowWeb
{
public:
    explicit SlowWeb(int pages, int fastPages, bool searchHeld)
        : m_fastPages(fastPages), m_searchHeld(searchHeld)
    {
        QStringList urls;
        for (int i = 1; i <= pages; ++i)
            urls << QStringLiteral("/page/%1").arg(i);
        auto &http = m_server.http();
        const auto appId = [](const httplib::Request &, httplib::Response &res) {
            res.set_content("APPID", "text/plain");
        };
        const auto primary = [this, urls](const httplib::Request &, httplib::Response &res) {
            ++searches;
            if (m_searchHeld)
                hold();
            QStringList full;
            for (const QString &u : urls)
                full << m_server.url(u);
            res.set_content(TestServer::primaryAnswer(full), "text/xml; charset=utf-8");
        };
        const auto fallback = [](const httplib::Request &, httplib::Response &res) {
            res.set_content(TestServer::fallbackAnswer({}), "text/xml; charset=utf-8");
        };
        http.Get("/GetAppID.asp", appId);
        http.Post("/GetAppID.asp", appId);
        http.Get(R"(/ysearch/web/v1/.*)", primary);
        http.Post(R"(/ysearch/web/v1/.*)", primary);
        http.Get("/xml.aspx", fallback);
        http.Post("/xml.aspx", fallback);
        http.Get(R"(/page/(\d+))", [this](const httplib::Request &req, httplib::Response &res) {
            ++pageHits;
            const int n = std::stoi(req.matches[1]);
            if (n > m_fastPages)
                hold();
            res.set_content(teaPage(estate(n)), "text/html; charset=utf-8");
        });
        m_server.http().new_task_queue = [] { return new httplib::ThreadPool(24); };
        QVERIFY(m_server.start());
    }
    ~SlowWeb()
    {
        m_release = true;
        QNetworkAccessManager().clearConnectionCache();
        m_server.stop();
    }

    ServiceSettings services() const { return ServiceSettings::forGateway(QUrl(m_server.url())); }
    QString pageUrl(int n) const { return m_server.url(QStringLiteral("/page/%1").arg(n)); }

    std::atomic<int> searches{0};
    std::atomic<int> pageHits{0};

private:
    void hold()
    {
        for (int i = 0; i < 3000 && !m_release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    TestServer m_server;
    int m_fastPages;
    bool m_searchHeld;
    std::atomic<bool> m_release{false};
};

gateway::SearchChoice choiceOf(const QString &backend, const QString &searxng = QString())
{
    gateway::SearchChoice c;
    c.backend = backend;
    c.searxngUrl = searxng;
    return c;
}

} // namespace

class TestWindowResearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void demoBackEndWithNoOtherProcessFillsTheLists();
    void failingBackEndTakesNoAnswerPathAndLogsWhy();
    void escStopsTheRun_data();
    void escStopsTheRun();
    void closeDuringRunEndsItQuietly_data();
    void closeDuringRunEndsItQuietly();
    void escInSubtopicRenameCancelsOnlyTheRename();
    void closeDuringASlowBuiltinSearchEndsAtOnce();

private:
    void prepare(WindowFixture &f);
    void typeKeyword(WindowFixture &f, const QString &keyword);
};

void TestWindowResearch::initTestCase()
{
    velmora::test::usePrivateHome();
    setInternetConnectedOverride(true);
}

void TestWindowResearch::cleanupTestCase()
{
    setInternetConnectedOverride(std::nullopt);
}

void TestWindowResearch::prepare(WindowFixture &f)
{
    f.window->completionNotice()->setIntervals(1, 50);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
}

void TestWindowResearch::typeKeyword(WindowFixture &f, const QString &keyword)
{
    auto *box = f.control<QLineEdit>("txtSearchKeyword");
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, keyword);
}

void TestWindowResearch::demoBackEndWithNoOtherProcessFillsTheLists()
{
    WindowFixture f;
    f.window->setBuiltinGateway(std::make_shared<gateway::BuiltinGateway>(choiceOf(QStringLiteral("demo"))),
                                choiceOf(QStringLiteral("demo")));
    prepare(f);

    typeKeyword(f, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QVERIFY(finished.wait(60000));

    QVERIFY(f.ws.sentences.count() > 0);
    QVERIFY(f.ws.subtopics.count() > 5);
    QCOMPARE(f.ws.sentences.urls().size(), f.ws.sentences.count());
    // Every address is a demo page's file, which the source label opens.
    for (const QString &url : f.ws.sentences.urls())
        QVERIFY2(gateway::isDemoPageAddress(QUrl(url)), qPrintable(url));
    QVERIFY(!f.askedTexts().contains(QStringLiteral("Zero Result Found...")));
    QVERIFY(!QFile::exists(errorLogPath(f.data.path())));
}

void TestWindowResearch::failingBackEndTakesNoAnswerPathAndLogsWhy()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    probe.close();

    WindowFixture f;
    f.window->setBuiltinGateway(
        std::make_shared<gateway::BuiltinGateway>(choiceOf(QStringLiteral("searxng"), closed)),
        choiceOf(QStringLiteral("searxng"), closed));
    prepare(f);
    typeKeyword(f, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    QVERIFY(finished.wait(60000));

    // The reason is on screen, on the second line of the zero-result box.
    const QStringList asked = f.askedTexts();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(
        asked.first().startsWith(QStringLiteral("Zero Result Found...\nNo network: the SearXNG instance at "
                                                "127.0.0.1 could not be reached")),
        qPrintable(asked.first()));
    QCOMPARE(f.ws.sentences.count(), 0);
    QFile log(errorLogPath(f.data.path()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("Search service (searxng): ")), qPrintable(text));
    // The reason itself follows, not just the label.
    const qsizetype at = text.indexOf(QStringLiteral("Search service (searxng): "));
    QVERIFY(text.indexOf(QStringLiteral("\r\n"), at) - at > 30);
}

void TestWindowResearch::escStopsTheRun_data()
{
    QTest::addColumn<bool>("beforeDownloads");
    QTest::newRow("while searching") << true;
    QTest::newRow("during the downloads") << false;
}

void TestWindowResearch::escStopsTheRun()
{
    QFETCH(bool, beforeDownloads);
    const int fastPages = beforeDownloads ? 0 : 2;
    SlowWeb web(8, fastPages, beforeDownloads);
    WindowFixture f;
    f.window->researchRun().setServices(web.services());
    prepare(f);
    typeKeyword(f, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QVERIFY(f.window->researchRun().isRunning());

    // While it runs, the greyed Research button says how to stop it.
    auto *research = f.control<ImageButton>("imgResearch");
    QVERIFY(!research->isEnabled());
    QVERIFY2(research->toolTip().contains(QStringLiteral("Esc")), qPrintable(research->toolTip()));

    if (beforeDownloads) {
        QTRY_COMPARE(web.searches.load(), 1);
        // While the search request waits, the bar runs as busy.
        auto *bar = f.control<QProgressBar>("ProgressBar1");
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(bar->maximum(), 0);
    } else
        QTRY_VERIFY_WITH_TIMEOUT(f.window->researchRun().progress().pagesDone() >= fastPages, 20000);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The pages held by the server are not waited for.
    QVERIFY(finished.wait(10000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    const auto outcome = finished.first().first().value<ResearchOutcome>();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(outcome.stopped);

    // The run went through its completion: window unlocked, button back, no page folder left.
    QVERIFY(research->isEnabled());
    QCOMPARE(research->picture(), QStringLiteral("search_web_btn.gif"));
    QCOMPARE(research->toolTip(), QStringLiteral("Click to Search the entered Keyword..."));
    QVERIFY(!f.window->stopResearchAction()->isEnabled());
    QVERIFY(!f.control<QLineEdit>("txtSearchKeyword")->isReadOnly());
    QVERIFY(!QDir(f.window->researchRun().pageFolder()).exists());
    QCOMPARE(f.ws.sentences.urls().size(), f.ws.sentences.count());

    // The notice and the status line say that the run stopped, and what it missed.
    QCOMPARE(f.window->completionNotice()->text(), QStringLiteral("Search Stopped!..."));
    const QString status = f.control<QLabel>("lblProgressBar")->text();
    if (beforeDownloads) {
        // Nothing was downloaded, and the window says so rather than "Zero Result Found...".
        QCOMPARE(web.pageHits.load(), 0);
        QCOMPARE(f.ws.sentences.count(), 0);
        QVERIFY2(f.askedTexts().isEmpty(), qPrintable(f.askedTexts().join(QStringLiteral(" | "))));
        QCOMPARE(status, QStringLiteral("Stopped: no page was fetched"));
    } else {
        QCOMPARE(status, QStringLiteral("Stopped: %1 of 8 pages not fetched").arg(outcome.pagesNotFetched));
        QVERIFY(outcome.pagesNotFetched >= 6);
        // Exactly the pages that were in: their sentences, none of the held pages'.
        QVERIFY(f.ws.sentences.count() > 0);
        const QStringList fast = {web.pageUrl(1), web.pageUrl(2)};
        for (const QString &url : f.ws.sentences.urls())
            QVERIFY2(fast.contains(url), qPrintable(url));
        for (const QString &text : f.ws.sentences.texts())
            QVERIFY2(text.contains(QStringLiteral("Amber")) || text.contains(QStringLiteral("Birch")),
                     qPrintable(text));
    }

    // Esc with no run under way does nothing.
    const int runs = int(finished.count());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(int(finished.count()), runs);
}

void TestWindowResearch::escInSubtopicRenameCancelsOnlyTheRename()
{
    SlowWeb web(8, 0, true);
    WindowFixture f;
    f.ws.subtopics.append(QStringLiteral("brewing"));
    f.window->researchRun().setServices(web.services());
    prepare(f);
    typeKeyword(f, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QTRY_COMPARE(web.searches.load(), 1);
    QVERIFY(f.window->researchRun().isRunning());

    // A rename started while the search runs: Esc leaves the rename, the search goes on.
    auto *list = f.control<SubtopicListView>("lvSubTopicKeyword");
    list->setFocus();
    f.ws.subtopics.setSelected(0);
    QTest::keyClick(list, Qt::Key_F2);
    auto *editor = list->findChild<QLineEdit *>(QStringLiteral("subtopicNameEditor"));
    QVERIFY(editor);
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!list->findChild<QLineEdit *>(QStringLiteral("subtopicNameEditor")) ||
                !list->findChild<QLineEdit *>(QStringLiteral("subtopicNameEditor"))->isVisible());
    QVERIFY(f.window->researchRun().isRunning());
    QCOMPARE(finished.count(), 0);

    // Esc outside the editor stops it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().first().value<ResearchOutcome>().stopped);
}

void TestWindowResearch::closeDuringRunEndsItQuietly_data()
{
    QTest::addColumn<bool>("withSentences");
    QTest::newRow("empty list: nothing to ask") << false;
    QTest::newRow("sentences: the save question first") << true;
}

void TestWindowResearch::closeDuringRunEndsItQuietly()
{
    QFETCH(bool, withSentences);
    // No page comes in before the close: a run left to finish would say "Zero Result Found...".
    SlowWeb web(6, 0, false);
    WindowFixture f;
    f.window->researchRun().setServices(web.services());
    prepare(f);
    if (withSentences) {
        f.ws.sentences.append(QStringLiteral("Kept from an earlier search."),
                              QStringLiteral("http://a.example/"));
        f.prompts.queueAnswer(UserPrompts::Answer::No); // the run's own save question
    }
    typeKeyword(f, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QSignalSpy closed(f.window.get(), &MainWindow::closedForGood);
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(web.pageHits.load() >= 1, 20000);
    f.prompts.clearAsked();
    // The close button stays live during a run.
    QVERIFY(f.control("imgCrossButton")->isEnabled());

    if (withSentences) {
        // Cancel at the question: the window stays and so does the run.
        f.prompts.queueAnswer(UserPrompts::Answer::Cancel);
        QTest::mouseClick(f.control("imgCrossButton"), Qt::LeftButton);
        QCOMPARE(f.askedTexts().size(), 1);
        QVERIFY2(f.askedTexts().first().contains(QStringLiteral("save")), qPrintable(f.askedTexts().first()));
        QCOMPARE(closed.count(), 0);
        QVERIFY(f.window->researchRun().isRunning());
        f.prompts.clearAsked();
        f.prompts.queueAnswer(UserPrompts::Answer::No);
    }

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(f.control("imgCrossButton"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(clock.elapsed() < 10000);
    // The run had ended before the window closed, once, and without a message of its own
    // (no "Zero Result Found...", no notice).
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().first().value<ResearchOutcome>().stopped);
    QVERIFY(!f.window->researchRun().isRunning());
    QCOMPARE(f.askedTexts().size(), withSentences ? 1 : 0);
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.window->completionNotice() || !f.window->completionNotice()->isVisible());
}

void TestWindowResearch::closeDuringASlowBuiltinSearchEndsAtOnce()
{
    // A SearXNG instance that holds every search for up to 30 s.
    std::atomic<bool> release{false};
    std::atomic<int> searches{0};
    TestServer searx;
    searx.http().Get("/search", [&](const httplib::Request &, httplib::Response &res) {
        ++searches;
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("{\"results\":[]}", "application/json");
    });
    QVERIFY(searx.start());
    const QStringList before = velmora::test::listeningSockets();

    WindowFixture f;
    const gateway::SearchChoice choice = choiceOf(QStringLiteral("searxng"), searx.url(QStringLiteral("/")));
    f.window->setBuiltinGateway(std::make_shared<gateway::BuiltinGateway>(choice), choice);
    prepare(f);
    typeKeyword(f, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QSignalSpy closed(f.window.get(), &MainWindow::closedForGood);
    QTest::keyClick(f.control("txtSearchKeyword"), Qt::Key_Return);
    QTRY_COMPARE(searches.load(), 1);
    // The window searches in process: it listens on nothing, during the search as before it.
    QCOMPARE(velmora::test::listeningSockets(), before);

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(f.control("imgCrossButton"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(finished.count(), 1);
    // The back end's own request was aborted, not waited for.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(finished.first().first().value<ResearchOutcome>().stopped);
    QCOMPARE(searches.load(), 1);
    release = true;
}

QTEST_MAIN(TestWindowResearch)
#include "tst_window_research.moc"
