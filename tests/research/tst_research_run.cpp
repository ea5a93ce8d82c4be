/*
 * Drives whole ResearchRun passes through the Bench fixture against a FakeGateway. The gateway
 * serves search answers, pages and hit counters. The tests cover the primary answer and the
 * fallback when it gives no address, and blocked or refused addresses. They also cover the early
 * endings (empty keyword, no connection, a cancelled save question, a second start) and sentences
 * accumulating over runs. Other checks are keyword cleaning, the limit-plus-one fill, job-count
 * independence and malformed answers. rowsMatchTheirPages ties each row to the page it names.
 * cleanup clears the connectivity override that noConnection sets.
 */
#include "research/connectivity.h"
#include "research/ranking.h"
#include "research/research_run.h"
#include "research/response_file.h"
#include "run_fixture.h"
#include "shell/user_prompts.h"
#include "test_server.h"
#include "text/heading_languages.h"
#include "velmora_config.h"
#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

// Every row names its own page in its text, and its address is that page's.
bool rowsMatchTheirPages(const SentenceList &list, const QString &base)
{
    // Texts and addresses must stay parallel before any row is checked.
    if (list.urls().size() != list.count())
        return false;
    for (int i = 0; i < list.count(); ++i) {
        bool found = false;
        // Each page's sentences name its garden word. A row fails if it names no word, or if any
        // word it names is not in its own address.
        for (const QString &word : kGardenWords) {
            if (list.text(i).contains(word)) {
                if (!list.url(i).startsWith(base + "/page/" + word) &&
                    !list.url(i).startsWith(base + "/p/" + word))
                    return false;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

class TestResearchRun : public QObject
{
    Q_OBJECT
private slots:
    // Without this reset the forced offline state of noConnection would leak into later tests.
    void cleanup() { setInternetConnectedOverride(std::nullopt); }

    void primaryAnswerUsed();
    void fallbackWhenPrimaryHasNoAddress_data();
    void fallbackWhenPrimaryHasNoAddress();
    void blockedDomainSkipped();
    void twoRunsAccumulate();
    void zeroResults_data();
    void zeroResults();
    void cancelAtSaveQuestion();
    void emptyKeyword();
    void noConnection();
    void keywordCleanedAndQueried_data();
    void keywordCleanedAndQueried();
    void singleRunRule();
    void limitPlusOne();
    void jobsGiveIdenticalResults();
    void hostileAnswers_data();
    void hostileAnswers();
    void gatewayRefusesConnections();
    void oddKeywords_data();
    void oddKeywords();
};

void TestResearchRun::primaryAnswerUsed()
{
    FakeGateway gw;
    // Three pages of three sentences each, given in the primary answer's url form.
    const std::string primary = FakeGateway::urls({"/page/Amber", "/page/Birch", "/page/Cedar"});
    gw.setPrimary(primary);
    Bench b(gw.services());
    b.workspace.keyword = "green tea";

    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QCOMPARE(outcome.resultUrlCount, 3);
    QVERIFY(outcome.resultsFound);
    // The fallback service is not asked when the primary answer already has addresses.
    QCOMPARE(gw.fallbackHits.load(), 0);
    QCOMPARE(gw.pageHits.load(), 3);
    QCOMPARE(b.run.progress().pagesDone(), 3);
    QVERIFY(b.prompts.messages.isEmpty());

    // Nine sentences (three per page), in page order, each with its page's address.
    const SentenceList &s = b.workspace.sentences;
    QCOMPARE(s.count(), 9);
    QVERIFY(rowsMatchTheirPages(s, gw.base()));
    QVERIFY(s.text(0).contains("Amber"));
    QVERIFY(s.text(8).contains("Cedar"));
    // Stripe colours alternate from row 0, which takes the even colour.
    QCOMPARE(s.colour(0), kStripeEvenColour);
    QCOMPARE(s.colour(1), kStripeOddColour);
    for (const QString &text : s.texts())
        QVERIFY2(text.endsWith('.') && !text.contains(QChar(0x00B6)), qPrintable(text));

    // Subtopics: the headings above what the pages' keywords gave.
    QCOMPARE(b.workspace.subtopics.texts(),
             (QStringList{"Introduction", "Conclusion", "Result", "Brief", "Description", "Amber garden",
                          "Birch garden", "Cedar garden"}));
    QCOMPARE(b.workspace.subtopics.selected(), 0);

    // The response is kept in the data folder, in the system code page with CR LF.
    QFile response(responseFilePath(b.dir.path()));
    QVERIFY(response.open(QIODevice::ReadOnly));
    const QByteArray kept = response.readAll();
    // The kept answer ends with the closing tag and a CR LF.
    QVERIFY(kept.endsWith("</ysearchresponse>\r\n"));
    QVERIFY(kept.contains(gw.base().toLatin1() + "/page/Amber"));

    // The page folder is gone; the window was locked and released in order.
    QVERIFY(!QFileInfo::exists(b.run.pageFolder()));
    // The button picture and lock come before the timer and bar, and the unlock and notice come
    // after the status text is cleared.
    QCOMPARE(b.view.events,
             (QStringList{"picture:search_web_btn_disable.gif", "lock", "timer start", "progress on",
                          "text:Please Wait, while searching...", "timer stop", "progress off",
                          "text:", "unlock", "notice", "picture:search_web_btn.gif"}));
    QCOMPARE(b.run.searchKeyword(), QStringLiteral("green tea"));
    QVERIFY(!b.run.isRunning());
}

void TestResearchRun::fallbackWhenPrimaryHasNoAddress_data()
{
    QTest::addColumn<QByteArray>("primary");
    QTest::addColumn<int>("status");
    // None of these yields an address. A tag whose name only ends in "url" does not count, and
    // neither does an error status.
    QTest::newRow("empty answer") << QByteArray() << 200;
    QTest::newRow("answer without url")
        << QByteArray("<ysearchresponse><resultset_web/></ysearchresponse>") << 200;
    QTest::newRow("longer tag name only") << QByteArray("<clickurl>@/page/Daisy</clickurl>") << 200;
    QTest::newRow("error status") << QByteArray("Internal error") << 500;
}

void TestResearchRun::fallbackWhenPrimaryHasNoAddress()
{
    QFETCH(QByteArray, primary);
    QFETCH(int, status);
    FakeGateway gw;
    gw.setPrimary(primary.toStdString(), status);
    // The fallback answer's two CacheUrl addresses are used. The web:Url address counts neither as
    // a result nor as a row.
    gw.setFallback(FakeGateway::urls({"/page/Ember", "/page/Fern"}, "<web:CacheUrl>", "</web:CacheUrl>") +
                   "<web:Url>@/page/Grove</web:Url>");
    Bench b(gw.services());
    b.workspace.keyword = "tea";
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QCOMPARE(gw.fallbackHits.load(), 1);
    // Two addresses of three sentences each; the last row is Fern's.
    QCOMPARE(outcome.resultUrlCount, 2);
    QCOMPARE(b.workspace.sentences.count(), 6);
    QVERIFY(rowsMatchTheirPages(b.workspace.sentences, gw.base()));
    QVERIFY(b.workspace.sentences.text(5).contains("Fern"));
}

void TestResearchRun::blockedDomainSkipped()
{
    FakeGateway gw;
    // The blocked address still counts as a result but is never requested, so only two pages are
    // done.
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/blocked.example/page/Birch", "/page/Cedar"}));
    Bench b(gw.services());
    b.workspace.keyword = "tea";
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.resultUrlCount, 3);
    QCOMPARE(gw.blockedHits.load(), 0);
    QCOMPARE(b.run.progress().pagesDone(), 2);
    // Page 3 keeps its number: its sentences carry the third address.
    const SentenceList &s = b.workspace.sentences;
    QCOMPARE(s.count(), 6);
    QVERIFY(rowsMatchTheirPages(s, gw.base()));
    // Rows 3 to 5 are Cedar's: skipping page 2 does not shift later pages onto its address.
    QCOMPARE(s.url(5), gw.base() + "/page/Cedar");
}

void TestResearchRun::twoRunsAccumulate()
{
    FakeGateway gw;
    Bench b(gw.services());
    b.workspace.projectPath = "/somewhere/old.vlm";
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/page/Birch"}));
    b.workspace.keyword = "tea";
    QCOMPARE(b.run.run().end, ResearchOutcome::End::Completed);
    // No save question is asked when the list starts empty. The project path is still cleared, as
    // the next check shows.
    QCOMPARE(b.saveQuestions, 0);
    QCOMPARE(b.workspace.sentences.count(), 6);
    QVERIFY(b.workspace.projectPath.isEmpty());

    // Birch comes again: its sentences now stand twice and lose their second copy.
    b.workspace.projectPath = "/somewhere/saved.vlm";
    b.workspace.subtopics.setSelected(b.workspace.subtopics.count() - 1);
    gw.setPrimary(FakeGateway::urls({"/page/Birch", "/page/Cedar"}));
    const ResearchOutcome second = b.run.run();
    QCOMPARE(second.end, ResearchOutcome::End::Completed);
    // sentencesAdded counts before duplicate removal: Birch's 3 plus Cedar's 3. The list goes from
    // 6 to 12, then loses Birch's three second copies, leaving 9.
    QCOMPARE(second.sentencesAdded, 6);
    // With sentences already in the list the run asks once about saving.
    QCOMPARE(b.saveQuestions, 1);
    QVERIFY(b.workspace.projectPath.isEmpty());
    const SentenceList &s = b.workspace.sentences;
    QCOMPARE(s.count(), 9);
    QVERIFY(rowsMatchTheirPages(s, gw.base()));
    QVERIFY(s.text(0).contains("Amber"));
    QVERIFY(s.text(8).contains("Cedar"));
    const QStringList texts = s.texts();
    // No text appears twice after the second run.
    QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), 9);
    // "green tea" is not part of the keyword "tea", so the pages' first meta keyword counts too.
    QCOMPARE(b.workspace.subtopics.texts(),
             (QStringList{"Introduction", "Conclusion", "Result", "Brief", "Description", "green tea",
                          "Amber garden", "Birch garden", "Cedar garden"}));
    // Every run ends with the first entry selected, whatever was selected before.
    QCOMPARE(b.workspace.subtopics.selected(), 0);
}

void TestResearchRun::zeroResults_data()
{
    QTest::addColumn<bool>("sentencesBefore");
    QTest::addColumn<QStringList>("subtopicsAfter");
    const QStringList german = standardHeadings(HeadingLanguage::German);
    // With an empty sentence list the headings this run added go again; the end of the run
    // then puts them above the user's own subtopic.
    QTest::newRow("empty sentence list") << false << german + QStringList{"mine"};
    // With an old sentence kept, the headings this run added stay, and the end of the run adds
    // them again above.
    QTest::newRow("sentences from before") << true << german + QStringList{"mine"} + german;
}

void TestResearchRun::zeroResults()
{
    QFETCH(bool, sentencesBefore);
    QFETCH(QStringList, subtopicsAfter);
    FakeGateway gw;
    // Both pages answer but hold no sentence, so zero results are shown while the run still
    // completes.
    gw.setPrimary(FakeGateway::urls({"/empty/one", "/empty/two"}));
    Bench b(gw.services());
    b.workspace.options.language = HeadingLanguage::German;
    b.workspace.subtopics.append("mine");
    if (sentencesBefore)
        b.workspace.sentences.append("An old sentence.", "http://old.example/");
    b.workspace.keyword = "dog";
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(!outcome.resultsFound);
    QVERIFY(outcome.zeroResultShown);
    QCOMPARE(b.prompts.messages.size(), 1);
    QCOMPARE(b.prompts.messages.at(0).text, QStringLiteral("Zero Result Found..."));
    QCOMPARE(b.prompts.messages.at(0).title, QStringLiteral("Search Result"));
    QCOMPARE(b.prompts.messages.at(0).icon, UserPrompts::Icon::Information);
    QCOMPARE(b.workspace.subtopics.texts(), subtopicsAfter);
    // An earlier sentence survives a run that adds nothing.
    QCOMPARE(b.workspace.sentences.count(), sentencesBefore ? 1 : 0);
}

void TestResearchRun::cancelAtSaveQuestion()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber"}));
    Bench b(gw.services());
    // Declining the save question ends the run before anything changes. There is no view event, no
    // prompt and no gateway hit.
    b.saveAnswer = false;
    b.workspace.keyword = "tea";
    b.workspace.projectPath = "/somewhere/p.vlm";
    b.workspace.sentences.append("Kept.", "http://kept/");
    b.workspace.subtopics.append("mine");
    QSignalSpy finished(&b.run, &ResearchRun::finished);
    QVERIFY(b.run.start());
    // start returns true, yet the run is already over and finished was emitted once.
    QVERIFY(!b.run.isRunning());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(b.run.lastOutcome().end, ResearchOutcome::End::Cancelled);
    QCOMPARE(b.saveQuestions, 1);
    QCOMPARE(b.workspace.projectPath, QStringLiteral("/somewhere/p.vlm"));
    QCOMPARE(b.workspace.sentences.texts(), QStringList{"Kept."});
    QCOMPARE(b.workspace.subtopics.texts(), QStringList{"mine"});
    QVERIFY(b.view.events.isEmpty());
    QVERIFY(b.prompts.messages.isEmpty());
    QCOMPARE(gw.hits(), 0);
}

void TestResearchRun::emptyKeyword()
{
    FakeGateway gw;
    Bench b(gw.services());
    b.workspace.subtopics.append("mine");
    b.workspace.projectPath = "/somewhere/p.vlm";
    // The workspace has no keyword set here.
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::EmptyKeyword);
    QCOMPARE(b.prompts.messages.size(), 1);
    QCOMPARE(b.prompts.messages.at(0).text, QStringLiteral("Please enter the keyword."));
    QCOMPARE(b.prompts.messages.at(0).title, QString());
    QCOMPARE(b.prompts.messages.at(0).icon, UserPrompts::Icon::Question);
    QCOMPARE(b.workspace.subtopics.texts(), QStringList{"mine"});
    // An empty keyword still clears the project path, while subtopics stay as they were.
    QVERIFY(b.workspace.projectPath.isEmpty());
    // The button is disabled, focus goes back to the keyword box, and the button returns to its
    // hover picture and is enabled.
    QCOMPARE(b.view.events, (QStringList{"picture:search_web_btn_disable.gif", "focus",
                                         "picture:search_web_btn_ovr.gif", "enabled"}));
    QCOMPARE(gw.hits(), 0);
}

void TestResearchRun::noConnection()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber"}));
    Bench b(gw.services());
    b.workspace.keyword = "tea";
    b.workspace.subtopics.append("mine");
    // Forces the connectivity check to report no connection; cleanup undoes it.
    setInternetConnectedOverride(false);
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::NoConnection);
    QCOMPARE(b.prompts.messages.size(), 1);
    QCOMPARE(b.prompts.messages.at(0).text,
             QStringLiteral("You are not connected to the Internet, checkout your Internet Connection."));
    QCOMPARE(b.prompts.messages.at(0).title, QStringLiteral("Internet Connection Status!"));
    QCOMPARE(b.prompts.messages.at(0).icon, UserPrompts::Icon::Question);
    // Only the last step runs: the headings go above the user's subtopic.
    QCOMPARE(b.workspace.subtopics.texts(), standardHeadings(HeadingLanguage::English) + QStringList{"mine"});
    QCOMPARE(b.workspace.subtopics.selected(), 0);
    // Only the button picture toggles; no lock, timer or bar event happens.
    QCOMPARE(b.view.events,
             (QStringList{"picture:search_web_btn_disable.gif", "picture:search_web_btn.gif"}));
    QCOMPARE(gw.hits(), 0);
}

// typed is what the user entered, and box is the keyword field after invalid characters become
// blanks. searchKeyword is the box text trimmed with dots as blanks. encoded is the query path
// segment built from the box, with each blank as a percent-encoded "+".
void TestResearchRun::keywordCleanedAndQueried_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("searchKeyword");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("two words") << "dog training"
                               << "dog training"
                               << "dog training"
                               << "dog%2Btraining";
    QTest::newRow("two blanks") << "dog  training"
                                << "dog  training"
                                << "dog  training"
                                << "dog%2B%2Btraining";
    // The trailing blank from "?" is trimmed from searchKeyword but still reaches the query as
    // %2B.
    QTest::newRow("invalid characters") << "a/b:c?"
                                        << "a b c "
                                        << "a b c"
                                        << "a%2Bb%2Bc%2B";
    // An all-blank keyword still gets a request, while the search keyword is empty.
    QTest::newRow("only blanks") << "   "
                                 << "   "
                                 << ""
                                 << "%2B%2B%2B";
    // No encoded query is given, so only the cleaning is checked.
    QTest::newRow("dots") << " tea.time "
                          << " tea.time "
                          << "tea time" << QString();
}

void TestResearchRun::keywordCleanedAndQueried()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, searchKeyword);
    QFETCH(QString, encoded);
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber"}));
    Bench b(gw.services());
    b.workspace.keyword = typed;
    QSignalSpy keywordChanged(&b.workspace, &Workspace::keywordChanged);
    QCOMPARE(b.run.run().end, ResearchOutcome::End::Completed);
    QCOMPARE(b.workspace.keyword, box);
    // keywordChanged fires only when cleaning altered the box text.
    QCOMPARE(keywordChanged.count(), box == typed ? 0 : 1);
    QCOMPARE(b.run.searchKeyword(), searchKeyword);
    if (encoded.isEmpty())
        return;
    const std::string target = gw.primaryTarget();
    const std::string prefix =
        "/ysearch/web/v1/" + encoded.toStdString() + "?appid=APPID&format=xml&start=1&count=20";
    QCOMPARE(QString::fromStdString(target), QString::fromStdString(prefix));
}

// The page's 300 ms delay keeps the first run busy while the second start and run() are tried.
void TestResearchRun::singleRunRule()
{
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber?delay=300"}));
    Bench b(gw.services());
    b.workspace.keyword = "tea";
    QSignalSpy finished(&b.run, &ResearchRun::finished);
    QVERIFY(b.run.start());
    QVERIFY(b.run.isRunning());
    QVERIFY(!b.run.start());
    // A run() during a running pass returns Refused at once without a second search request.
    QCOMPARE(b.run.run().end, ResearchOutcome::End::Refused);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!b.run.isRunning());
    QCOMPARE(gw.primaryHits.load(), 1);
    QCOMPARE(b.workspace.sentences.count(), 3);
    // Over: another run may start.
    QCOMPARE(b.run.run().end, ResearchOutcome::End::Completed);
}

void TestResearchRun::limitPlusOne()
{
    // Every page four times: 96 candidates, all in tier 2 (every sentence holds "the"). With the limit 50, 51
    // are appended (pages 1 to 17 of the pool order), then each sentence's copies are halved.
    FakeGateway gw;
    QStringList pages;
    for (const QString &w : kGardenWords)
        pages << "/page/" + w;
    // Four copies of the eight garden pages give 32 addresses and 96 candidates. The 51 rows are
    // pages 1 to 16 plus the third copy of Amber, so Amber's sentences have three copies and keep
    // two. Every other page's have two copies and keep one: 7 × 3 + 3 × 2.
    gw.setPrimary(FakeGateway::urls(pages + pages + pages + pages));
    Bench b(gw.services());
    b.workspace.keyword = "the";
    b.workspace.options.resultLimit = 50;
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.resultUrlCount, 32);
    QCOMPARE(outcome.sentencesAdded, 51);
    QCOMPARE(b.workspace.sentences.count(), 21 + 3 * 2);
    QVERIFY(rowsMatchTheirPages(b.workspace.sentences, gw.base()));
    // The first copy keeps the address of the first page that had it.
    QCOMPARE(b.workspace.sentences.url(0), gw.base() + "/page/Amber");
}

void TestResearchRun::jobsGiveIdenticalResults()
{
    // The first pages answer last.
    FakeGateway gw;
    QStringList pages;
    for (int i = 0; i < kGardenWords.size(); ++i)
        pages << QStringLiteral("/page/%1?delay=%2")
                     .arg(kGardenWords.at(i))
                     .arg((kGardenWords.size() - i) * 40);
    // An empty page and a refused address are added after the eight garden pages. Neither adds
    // rows, but both count as done pages.
    gw.setPrimary(FakeGateway::urls(pages) + "<url>@/empty/x</url><url>http://127.0.0.1:1/refused</url>");
    Bench one(gw.services(), 1);
    // Six parallel jobs must give the same texts, addresses and subtopics as one job, although the
    // later pages answer first.
    Bench six(gw.services(), 6);
    for (Bench *b : {&one, &six}) {
        b->workspace.keyword = "garden";
        b->workspace.options.language = HeadingLanguage::Dutch;
        QCOMPARE(b->run.run().end, ResearchOutcome::End::Completed);
    }
    QCOMPARE(one.workspace.sentences.count(), 24);
    QCOMPARE(six.workspace.sentences.texts(), one.workspace.sentences.texts());
    QCOMPARE(six.workspace.sentences.urls(), one.workspace.sentences.urls());
    QCOMPARE(six.workspace.subtopics.texts(), one.workspace.subtopics.texts());
    // Eight garden pages, the empty page and the refused address make ten done pages.
    QCOMPARE(six.run.progress().pagesDone(), 10);
}

void TestResearchRun::hostileAnswers_data()
{
    QTest::addColumn<QByteArray>("primary");
    QTest::addColumn<int>("rows");
    // An answer whose last url tag never closes gives no rows, even for the earlier closed tag.
    QTest::newRow("unclosed tag") << QByteArray("<url>@/page/Amber</url><url>@/page/Birch") << 0;
    // More than 40000 bytes of filler between the tags give no rows.
    QByteArray longAnswer = "<url>@/page/Amber</url>" + QByteArray(40000, 'x') + "<url>@/page/Birch</url>";
    QTest::newRow("url beyond 16-bit positions") << longAnswer << 0;
    // Repeated "amp;" does not stop the Hazel page from being fetched.
    QTest::newRow("amp chain") << QByteArray("<url>@/page/Hazel?a=1&amp;amp;amp;amp;b=2</url>") << 3;
    QByteArray many;
    for (int i = 0; i < 900; ++i)
        many += "<url>http://127.0.0.1:1/</url>";
    many += "<url>@/page/Grove</url>";
    // 900 refused addresses before Grove still leave Grove's three sentences.
    QTest::newRow("many addresses") << many << 3;
    QTest::newRow("not xml") << QByteArray("\x01\x02<<<>>>&&&\xff\xfe</url><url>") << 0;
    // The empty address yields nothing, but Fern after it still gives its rows.
    QTest::newRow("empty address") << QByteArray("<url></url><url>@/page/Fern</url>") << 3;
}

void TestResearchRun::hostileAnswers()
{
    QFETCH(QByteArray, primary);
    QFETCH(int, rows);
    FakeGateway gw;
    gw.setPrimary(primary.toStdString());
    Bench b(gw.services());
    b.workspace.keyword = "tea";
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QCOMPARE(b.workspace.sentences.count(), rows);
    QVERIFY(rowsMatchTheirPages(b.workspace.sentences, gw.base()));
    // The zero-result message is shown exactly when the run ends with no rows.
    QCOMPARE(outcome.zeroResultShown, rows == 0);
    QVERIFY(!QFileInfo::exists(b.run.pageFolder()));
}

void TestResearchRun::gatewayRefusesConnections()
{
    int port = 0;
    {
        // Starting and destroying a server yields a local port that refuses connections.
        test::TestServer closed;
        QVERIFY(closed.start());
        port = closed.port();
    }
    Bench b(ServiceSettings::forGateway(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    // The answer of an earlier run.
    QVERIFY(WriteResponseFile(b.dir.path(), QStringLiteral("<url>http://earlier.example/</url>")));
    b.workspace.keyword = "tea";
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    // A refused search request still ends as Completed, marked unanswered, with one zero-result
    // message giving the host and the reason.
    QVERIFY(outcome.searchUnanswered);
    QCOMPARE(b.prompts.texts().size(), 1);
    QCOMPARE(b.prompts.texts().first(),
             QStringLiteral("Zero Result Found...\nThe search service (127.0.0.1:%1) could not be reached "
                            "(Connection refused).")
                 .arg(port));
    // A request without an answer fails its step: temp.xml keeps the last real answer.
    QFile response(responseFilePath(b.dir.path()));
    QVERIFY(response.open(QIODevice::ReadOnly));
    // The earlier answer stays; WriteResponseFile wrote it with a trailing CR LF.
    QCOMPARE(response.readAll(), QByteArray("<url>http://earlier.example/</url>\r\n"));
}

void TestResearchRun::oddKeywords_data()
{
    QTest::addColumn<QString>("keyword");
    // 10000 characters of repeated words; the run must still complete with rows tied to their
    // pages.
    QTest::newRow("10000 characters") << QString("green tea ").repeated(1000);
    QTest::newRow("only blanks") << QString(40, ' ');
    QTest::newRow("only punctuation") << QStringLiteral("!!!,,,;;;...---'''");
    // Every character becomes a blank in the box.
    QTest::newRow("only invalid characters") << QStringLiteral("\\/:*?\"<>|");
}

void TestResearchRun::oddKeywords()
{
    QFETCH(QString, keyword);
    FakeGateway gw;
    gw.setPrimary(FakeGateway::urls({"/page/Amber", "/page/Birch"}));
    gw.setFallback(FakeGateway::urls({"/page/Cedar"}, "<web:CacheUrl>", "</web:CacheUrl>"));
    Bench b(gw.services());
    b.workspace.keyword = keyword;
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(rowsMatchTheirPages(b.workspace.sentences, gw.base()));
    QCOMPARE(outcome.zeroResultShown, b.workspace.sentences.count() == 0);
    // At most one message, and the zero-result notice appears only when no row was added.
    QVERIFY(b.prompts.messages.size() <= 1);
}

QTEST_GUILESS_MAIN(TestResearchRun)
#include "tst_research_run.moc"
