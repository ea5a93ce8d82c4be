/*
 * Runs a whole research pass against a local search gateway that serves the demo corpus, once with
 * one fetch job and once with the default count. It checks that the run completes without prompts
 * and that rows stay within limit plus one. It also checks that every row points into the
 * gateway's pages, that the standard headings lead the subtopics and that the page folder is
 * removed.
 */
#include "research/research_run.h"
#include "text/heading_languages.h"
#include "run_fixture.h"
#include "gateway/gateway.h"
#include "velmora_config.h"
#include "workspace/sentence_list.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

// A full research run through the search gateway serving the demo corpus.
class TestResearchEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void endToEndThroughGateway_data();
    void endToEndThroughGateway();
};

void TestResearchEndToEnd::endToEndThroughGateway_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("default") << int(kDefaultFetchJobs);
}

void TestResearchEndToEnd::endToEndThroughGateway()
{
    QFETCH(int, jobs);
    const QString corpus = QStringLiteral(VELMORA_SOURCE_DIR "/data/corpus");
    // The test is skipped rather than failed when the corpus is not in the source tree.
    if (!QDir(corpus).exists())
        QSKIP("the demo corpus is missing");
    gateway::GatewayOptions options;
    options.corpusDir = corpus;
    gateway::Gateway gateway(options);
    QString error;
    // prepare writes its reason into error, which becomes the failure text.
    QVERIFY2(gateway.prepare(&error), qPrintable(error));
    QVERIFY(gateway.start() > 0);

    Bench b(ServiceSettings::forGateway(QUrl(gateway.baseUrl())), jobs);
    b.workspace.keyword = "green tea";
    b.workspace.options.resultLimit = 100;
    const ResearchOutcome outcome = b.run.run();
    QNetworkAccessManager().clearConnectionCache();
    gateway.stop();

    QCOMPARE(outcome.end, ResearchOutcome::End::Completed);
    QVERIFY(outcome.resultUrlCount > 0);
    QVERIFY(outcome.resultsFound);
    QVERIFY(b.prompts.messages.isEmpty());
    const SentenceList &s = b.workspace.sentences;
    QVERIFY(s.count() > 0);
    // A result limit of 100 allows one extra row.
    QVERIFY(s.count() <= 101);
    for (int i = 0; i < s.count(); ++i) {
        QVERIFY2(s.url(i).startsWith(gateway.baseUrl() + "/pages/"), qPrintable(s.url(i)));
        QVERIFY(s.text(i).endsWith('.'));
    }
    // Sentences that hold a keyword word come first.
    QVERIFY(s.text(0).contains("tea", Qt::CaseInsensitive) ||
            s.text(0).contains("green", Qt::CaseInsensitive));
    // Only the first five subtopics are fixed; the rest come from the pages.
    QCOMPARE(b.workspace.subtopics.texts().mid(0, 5), standardHeadings(HeadingLanguage::English));
    QVERIFY(!QFileInfo::exists(b.run.pageFolder()));
}

QTEST_GUILESS_MAIN(TestResearchEndToEnd)
#include "tst_research_e2e.moc"
