// Research runs that end early: stop() before and during the downloads, and the run's time limit.
// Each completes through its normal steps with the pages it has.
#include "extract/page_store.h"
#include "research/connectivity.h"
#include "research/response_file.h"
#include "run_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

QStringList pagesOfRows(const SentenceList &list)
{
    QStringList pages;
    for (const QString &url : list.urls()) {
        const QString page = url.section(u'/', -1);
        if (!pages.contains(page))
            pages << page;
    }
    return pages;
}

QByteArray errorLogOf(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("errorLog.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestResearchStop : public QObject
{
    Q_OBJECT
private slots:
    void init() { setInternetConnectedOverride(true); }
    void cleanup() { setInternetConnectedOverride(std::nullopt); }

    void stopDuringDownloads_data();
    void stopDuringDownloads();
    void stopDuringSearch();
    void timeLimitPasses();
    void stopWhenIdleChangesNothing();
};

void TestResearchStop::stopDuringDownloads_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("default") << int(kDefaultFetchJobs);
}

void TestResearchStop::stopDuringDownloads()
{
    QFETCH(int, jobs);
    FakeGateway gw;
    // With one download at a time, Daisy and Ember wait behind the page that never ends.
    gw.setPrimary(FakeGateway::urls(
        {"/page/Amber", "/page/Birch", "/trickle/Cedar", "/page/Daisy?delay=300", "/page/Ember?delay=300"}));
    Bench b(gw.services(), jobs);
    b.workspace.keyword = "tea";
    const QString pageFolder = b.run.pageFolder();
    // The stop comes once the fast pages are stored and the trickling one is under way.
    stopWhen(b.run, [&] {
        return gw.trickleHits > 0 && QFileInfo::exists(pageFilePath(pageFolder, 1)) &&
               QFileInfo::exists(pageFilePath(pageFolder, 2));
    });
    const ResearchOutcome outcome = b.run.run();

    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(outcome.stopped);
    QVERIFY(!outcome.deadlinePassed);
    QVERIFY(!outcome.searchUnanswered);
    QVERIFY(outcome.resultsFound);
    QCOMPARE(outcome.resultUrlCount, 5);
    QVERIFY(outcome.pagesNotFetched >= 1);
    // The pages stored before the stop make the lists; rows and addresses still pair up.
    const QStringList pages = pagesOfRows(b.workspace.sentences);
    QVERIFY2(pages.mid(0, 2) == QStringList({"Amber", "Birch"}), qPrintable(pages.join(',')));
    QVERIFY(!pages.contains("Cedar"));
    QCOMPARE(b.workspace.sentences.count(), 3 * int(pages.size()));
    QCOMPARE(b.workspace.sentences.urls().size(), b.workspace.sentences.count());
    if (jobs == 1) {
        QCOMPARE(pages, (QStringList{"Amber", "Birch"}));
        QCOMPARE(outcome.pagesNotFetched, 3);
    }
    QVERIFY(b.workspace.subtopics.texts().contains("Amber garden"));
    QVERIFY(!b.workspace.subtopics.texts().contains("Cedar garden"));
    // The normal end: the harvest removed the page folder, the window is unlocked, the notice
    // shown, nothing asked.
    QVERIFY(!QFileInfo::exists(pageFolder));
    QVERIFY(b.view.events.contains("unlock"));
    QVERIFY(b.view.events.contains("notice"));
    QCOMPARE(b.view.events.last(), QStringLiteral("picture:search_web_btn.gif"));
    QVERIFY(b.prompts.messages.isEmpty());
    QVERIFY(!b.run.isRunning());
    // The stop is on record.
    QCOMPARE(outcome.reports.size(), 1);
    QVERIFY2(outcome.reports.at(0).startsWith("Research stopped: "), qPrintable(outcome.reports.at(0)));
    QVERIFY(errorLogOf(b.dir.path()).contains("Research stopped: "));

    // The next run is not stopped by the last one's stop.
    gw.setPrimary(FakeGateway::urls({"/page/Fern"}));
    const ResearchOutcome next = b.run.run();
    QVERIFY(!next.stopped);
    QVERIFY(pagesOfRows(b.workspace.sentences).contains("Fern"));
}

void TestResearchStop::stopDuringSearch()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber"}));
    gw.primaryDelayMs = 5000;
    Bench b(gw.services());
    QVERIFY(WriteResponseFile(b.dir.path(), QStringLiteral("earlier answer")));
    b.workspace.keyword = "tea";
    b.workspace.sentences.append(QStringLiteral("Kept from before."), QStringLiteral("http://a.example/"));
    b.saveAnswer = true;
    stopWhen(b.run, [&] { return gw.primaryHits > 0; });
    const ResearchOutcome outcome = b.run.run();

    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(outcome.stopped);
    // Stopped is not "the service did not answer", and no fallback is asked for.
    QVERIFY(!outcome.searchUnanswered);
    QCOMPARE(gw.fallbackHits.load(), 0);
    QCOMPARE(gw.pageHits.load(), 0);
    QCOMPARE(outcome.resultUrlCount, 0);
    QCOMPARE(b.workspace.sentences.texts(), QStringList{"Kept from before."});
    QCOMPARE(b.workspace.sentences.urls(), QStringList{"http://a.example/"});
    // The aborted request was no answer: temp.xml keeps the last one.
    QFile response(responseFilePath(b.dir.path()));
    QVERIFY(response.open(QIODevice::ReadOnly));
    QCOMPARE(response.readAll(), QByteArray("earlier answer\r\n"));
    // The writer asked for the stop: no "Zero Result Found...", the status line says what it cost.
    QVERIFY(b.prompts.texts().isEmpty());
    QCOMPARE(b.view.noticeText, QStringLiteral("Search Stopped!..."));
    QCOMPARE(b.view.events.filter("text:").last(), QStringLiteral("text:Stopped: no page was fetched"));
    QVERIFY(b.view.events.contains("unlock"));
    QCOMPARE(outcome.reports, QStringList{"Research stopped before any page was fetched."});
}

void TestResearchStop::timeLimitPasses()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/trickle/Birch", "/page/Cedar?delay=200"}));
    Bench b(gw.services(), 1);
    b.run.setTimeLimit(1500);
    QStringList reported;
    b.run.setReportSink([&](const QString &line) { reported << line; });
    b.workspace.keyword = "tea";
    const ResearchOutcome outcome = b.run.run();

    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(outcome.deadlinePassed);
    QVERIFY(!outcome.stopped);
    QCOMPARE(outcome.pagesNotFetched, 2);
    QCOMPARE(pagesOfRows(b.workspace.sentences), QStringList{"Amber"});
    QCOMPARE(b.workspace.sentences.count(), 3);
    QVERIFY(!QFileInfo::exists(b.run.pageFolder()));
    QCOMPARE(reported, outcome.reports);
    QCOMPARE(reported, QStringList{"Research time limit of 1.5 s reached: 2 pages of 3 not fetched."});
    // With a sink of its own, the run leaves the error log alone.
    QVERIFY(errorLogOf(b.dir.path()).isEmpty());
}

void TestResearchStop::stopWhenIdleChangesNothing()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/page/Birch"}));
    Bench b(gw.services());
    b.run.stop();
    b.workspace.keyword = "tea";
    const ResearchOutcome outcome = b.run.run();
    QVERIFY(!outcome.stopped);
    QVERIFY(outcome.reports.isEmpty());
    QCOMPARE(b.workspace.sentences.count(), 6);
    b.run.stop();
    QVERIFY(!b.run.isRunning());
}

QTEST_GUILESS_MAIN(TestResearchStop)
#include "tst_research_stop.moc"
