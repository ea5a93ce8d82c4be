// A writer's session in the real window against the search gateway on 127.0.0.1: research,
// subtopic click, ticking, transfer, save and open.

#include "image_button.h"
#include "search_complete_notice.h"
#include "sentence_list_view.h"
#include "subtopic_list_view.h"
#include "ui_fixture.h"

#include "research/connectivity.h"
#include "shell/service_settings.h"
#include "text/string_rules.h"
#include "workspace/sentence_list.h"
#include "workspace/subtopic_list.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using velmora::test::Gateway;
using velmora::test::WindowFixture;

// Each test builds its own WindowFixture, so every test starts from an empty workspace and a fresh
// window; only the gateway is shared, started once in initTestCase.
class TestWindowWorkflow : public QObject
{
    Q_OBJECT
private slots:
    // Moves HOME to the private folder before anything else reads it, then skips every test in
    // this program with the gateway's own reason when it cannot run; the connectivity override is
    // set to true so research does not hang on the host's network state.
    void initTestCase();
    // Stops the gateway process and passes std::nullopt to drop the connectivity override set in
    // initTestCase.
    void cleanupTestCase();

    void researchFillsBothListsAndShowsNotice();
    void lockedWindowRefusesSecondRun();
    void subtopicClickTicksItsSentences();
    void rowClicksToggleAndShowAddress();
    void transferWritesArticleWithCount();
    void saveAndOpenGiveBackTheWorkspace();

private:
    // Types the keyword, clicks Research and waits for the run's end.
    bool research(WindowFixture &f, const QString &keyword);
    // Points this window's research at the local gateway, gives the completion notice the
    // intervals the first test relies on to see it close within its 10 s wait, and waits for
    // exposure so later clicks reach visible widgets.
    void prepare(WindowFixture &f);
    int subtopicFoundInSentences(const WindowFixture &f) const;

    std::unique_ptr<Gateway> m_gateway;
};

void TestWindowWorkflow::initTestCase()
{
    velmora::test::usePrivateHome();
    m_gateway = std::make_unique<Gateway>();
    if (!m_gateway->isRunning())
        QSKIP(qPrintable(m_gateway->whyNot()));
    setInternetConnectedOverride(true);
}

void TestWindowWorkflow::cleanupTestCase()
{
    m_gateway.reset();
    setInternetConnectedOverride(std::nullopt);
}

void TestWindowWorkflow::prepare(WindowFixture &f)
{
    f.window->researchRun().setServices(ServiceSettings::forGateway(m_gateway->base()));
    f.window->completionNotice()->setIntervals(1, 200);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
}

// The box and the workspace keyword are both cleared first, so the typed text becomes the whole
// keyword. The spy exists before the click so a finished signal sent during the click is still
// recorded; in that case wait() would time out looking for a second one, which is why a non-empty
// spy also counts as done.
bool TestWindowWorkflow::research(WindowFixture &f, const QString &keyword)
{
    auto *box = f.control<QLineEdit>("txtSearchKeyword");
    box->clear();
    f.ws.setKeyword(QString());
    QTest::keyClicks(box, keyword);
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    QTest::mouseClick(f.control("imgResearch"), Qt::LeftButton);
    return finished.wait(60000) || !finished.isEmpty();
}

// Returns the index of the first subtopic whose trimmed text appears, ignoring case, in any
// sentence, or -1 when none does; names shorter than 4 characters are passed over. With subtopics
// "tea" and "matcha" and a sentence mentioning matcha, "tea" is skipped and 1 is returned.
int TestWindowWorkflow::subtopicFoundInSentences(const WindowFixture &f) const
{
    for (int i = 0; i < f.ws.subtopics.count(); ++i) {
        const QString name = f.ws.subtopics.text(i).trimmed();
        if (name.size() < 4)
            continue;
        for (const QString &sentence : f.ws.sentences.texts()) {
            if (sentence.contains(name, Qt::CaseInsensitive))
                return i;
        }
    }
    return -1;
}

// The keyword starts empty and is stored only by the run; every sentence must carry a URL, and the
// first URL must start with the gateway's base, so the results came from the local gateway.
void TestWindowWorkflow::researchFillsBothListsAndShowsNotice()
{
    WindowFixture f;
    prepare(f);
    QCOMPARE(f.ws.keyword, QString());
    QVERIFY(research(f, QStringLiteral("green tea")));

    QCOMPARE(f.ws.keyword, QStringLiteral("green tea"));
    QVERIFY(f.ws.sentences.count() > 0);
    QVERIFY(f.ws.subtopics.count() > 0);
    QCOMPARE(f.ws.sentences.urls().size(), f.ws.sentences.count());
    QVERIFY(f.ws.sentences.url(0).startsWith(m_gateway->base().toString()));

    // The window is unlocked, the progress display gone, the Research button back to normal.
    auto *research = f.control<ImageButton>("imgResearch");
    QVERIFY(research->isEnabled());
    QCOMPARE(research->picture(), QStringLiteral("search_web_btn.gif"));
    QVERIFY(f.control("lstSentence")->isEnabled());
    QVERIFY(!f.control("ProgressBar1")->isVisible());
    QVERIFY(!f.control("lblProgressBarStatus")->isVisible());
    QCOMPARE(f.control<QLabel>("lblProgressBar")->text(), QString());
    QCOMPARE(f.control("lstSentence")->toolTip(), QStringLiteral("Click to Select / UnSelect"));
    // A picture of the filled window, for people to look at.
    f.window->grab().save(QStringLiteral(VELMORA_BINARY_DIR "/velmora-after-research.png"));

    // The notice: borderless, topmost, no taskbar entry, translucent, at the right edge.
    SearchCompleteNotice *notice = f.window->completionNotice();
    QVERIFY(notice->phase() != SearchCompleteNotice::Phase::Closed);
    QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    // Masking keeps only the window type, which must be exactly Qt::Tool, the type behind the
    // missing taskbar entry.
    QCOMPARE(notice->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // QCOMPARE on doubles compares fuzzily, so 180/255, about 0.706, matches the opacity.
    QCOMPARE(notice->windowOpacity(), 180.0 / 255.0);
    // The notice must finish its phases and close by itself within 10 s; after that it is hidden
    // as well.
    QTRY_COMPARE_WITH_TIMEOUT(notice->phase(), SearchCompleteNotice::Phase::Closed, 10000);
    QVERIFY(!notice->isVisible());
}

// Return in the keyword box starts the run inside keyClick, so the locked state is checked before
// the event loop has a chance to finish the run.
void TestWindowWorkflow::lockedWindowRefusesSecondRun()
{
    WindowFixture f;
    prepare(f);
    auto *box = f.control<QLineEdit>("txtSearchKeyword");
    QTest::keyClicks(box, QStringLiteral("green tea"));
    QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
    // Enter in the keyword box starts the run; until events are processed again it is under way.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(f.window->researchRun().isRunning());
    auto *research = f.control<ImageButton>("imgResearch");
    QVERIFY(!research->isEnabled());
    QCOMPARE(research->picture(), QStringLiteral("search_web_btn_disable.gif"));
    QVERIFY(box->isReadOnly());
    QVERIFY(f.control("ProgressBar1")->isVisible());

    // Enter again, the button and a direct start are all refused.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::mouseClick(research, Qt::LeftButton);
    // A direct start() while a run is under way returns false.
    QVERIFY(!f.window->researchRun().start());
    QVERIFY(finished.wait(60000) || !finished.isEmpty());
    // The extra 200 ms gives any second run that slipped through time to emit a second finished
    // signal, which the count of one rules out.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!box->isReadOnly());
    // The refusals must be silent: no message box may have been asked.
    QVERIFY(f.prompts.asked().isEmpty());
}

// A click on a subtopic must tick at least one sentence, and every ticked sentence must contain
// the subtopic and carry the highlight colour value checked below.
void TestWindowWorkflow::subtopicClickTicksItsSentences()
{
    WindowFixture f;
    prepare(f);
    QVERIFY(research(f, QStringLiteral("green tea")));
    const int entry = subtopicFoundInSentences(f);
    // On failure the message lists all subtopics joined by '|'.
    QVERIFY2(entry >= 0, qPrintable(f.ws.subtopics.texts().join(QLatin1Char('|'))));
    const QString name = f.ws.subtopics.text(entry).trimmed();

    auto *list = f.control<SubtopicListView>("lvSubTopicKeyword");
    const QRect rect = list->visualRect(list->model()->index(entry, 0));
    // A valid rectangle shows the row is laid out, so the click at its centre lands on that entry.
    QVERIFY(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(f.ws.subtopics.selected(), entry);

    int ticked = 0;
    for (int i = 0; i < f.ws.sentences.count(); ++i) {
        if (f.ws.sentences.isTicked(i)) {
            ++ticked;
            QVERIFY(f.ws.sentences.text(i).contains(name, Qt::CaseInsensitive));
            QCOMPARE(f.ws.sentences.colour(i), quint32(0xFFE5AA));
        }
    }
    QVERIFY(ticked > 0);
    QVERIFY(
        f.control<QPlainTextEdit>("rtbCompleteSentence")->toPlainText().contains(name, Qt::CaseInsensitive));
}

// A click on a sentence row toggles its tick and makes it current; the address label follows the
// current row whether or not it is ticked.
void TestWindowWorkflow::rowClicksToggleAndShowAddress()
{
    WindowFixture f;
    prepare(f);
    QVERIFY(research(f, QStringLiteral("green tea")));
    QVERIFY(f.ws.sentences.count() > 1);
    auto *view = f.control<SentenceListView>("lstSentence");
    // A point just inside row 1's top-left corner, so the click falls on row 1 and not on a
    // neighbouring row.
    const QPoint row1 = view->visualRect(view->model()->index(1, 0)).topLeft() + QPoint(20, 3);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1);
    QVERIFY(f.ws.sentences.isTicked(1));
    QCOMPARE(f.ws.sentences.currentRow(), 1);
    QCOMPARE(f.control<QPlainTextEdit>("rtbCompleteSentence")->toPlainText(), f.ws.sentences.text(1));
    QCOMPARE(f.control<QLabel>("txtGetURLSentence")->text(), f.ws.sentences.url(1));

    // The second click on the same row unticks it and empties the complete-sentence box, while the
    // address label still shows row 1's URL.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1);
    QVERIFY(!f.ws.sentences.isTicked(1));
    QCOMPARE(f.control<QPlainTextEdit>("rtbCompleteSentence")->toPlainText(), QString());
    QCOMPARE(f.control<QLabel>("txtGetURLSentence")->text(), f.ws.sentences.url(1));

    // The keyboard moves the current row with the same effects, Space toggles it.
    QTest::keyClick(view, Qt::Key_Down);
    // Down moves to row 2 when it exists; with only two rows the current row stays 1.
    QCOMPARE(f.ws.sentences.currentRow(), 2 < f.ws.sentences.count() ? 2 : 1);
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(f.ws.sentences.isTicked(f.ws.sentences.currentRow()));
}

// Transfer writes the article after a subtopic click: the preview opens with the word-count
// header, the subtopic is set off by blank lines as a heading, the subtopic is marked used and
// every tick is cleared.
void TestWindowWorkflow::transferWritesArticleWithCount()
{
    WindowFixture f;
    prepare(f);
    QVERIFY(research(f, QStringLiteral("green tea")));
    const int entry = subtopicFoundInSentences(f);
    QVERIFY(entry >= 0);
    auto *list = f.control<SubtopicListView>("lvSubTopicKeyword");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(entry, 0)).center());
    QTest::mouseClick(f.control("imgtransferSelected"), Qt::LeftButton);

    const QString heading = f.ws.subtopics.text(entry).trimmed();
    const QString article = f.control<QPlainTextEdit>("rtbTextPreview")->toPlainText();
    QVERIFY2(article.startsWith(QStringLiteral("(Words  ")), qPrintable(article));
    QVERIFY(article.contains(QStringLiteral("\n\n") + heading + QStringLiteral("\n\n")));
    // The preview shows plain "\n" line breaks while the stored article keeps "\r\n".
    QVERIFY(f.ws.article.contains(QStringLiteral("\r\n")));
    QVERIFY(f.ws.subtopics.isUsed(entry));
    for (int i = 0; i < f.ws.sentences.count(); ++i)
        QVERIFY(!f.ws.sentences.isTicked(i));

    // Typing in the preview reaches the workspace; the next focus change recounts.
    auto *preview = f.control<QPlainTextEdit>("rtbTextPreview");
    preview->setFocus();
    preview->moveCursor(QTextCursor::End);
    QTest::keyClicks(preview, QStringLiteral(" extra"));
    // Each keystroke already reaches the workspace article, with no focus change needed.
    QVERIFY(f.ws.article.endsWith(QStringLiteral(" extra")));
}

void TestWindowWorkflow::saveAndOpenGiveBackTheWorkspace()
{
    WindowFixture f;
    prepare(f);
    QVERIFY(research(f, QStringLiteral("green tea")));
    // Snapshot of the workspace before saving, to compare against what Open reads back.
    const QStringList subtopics = f.ws.subtopics.texts();
    // Reading a project drops the blanks around each sentence.
    QStringList sentences;
    for (const QString &text : f.ws.sentences.texts())
        sentences.append(trimBlanks(text));
    const QStringList urls = f.ws.sentences.urls();
    // The article is set in its stored form, header and "\r\n" breaks included.
    f.ws.setArticle(QStringLiteral("(Words  2 )\r\n\r\nGreen tea"));

    const QString path = f.data.filePath(QStringLiteral("session.vlm"));
    // The queued name answers the save dialog, so the click saves straight to this path.
    f.prompts.queueFileName(path);
    QTest::mouseClick(f.control("imgSaveProject"), Qt::LeftButton);
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.ws.projectPath, path);

    // New asks first (answered No), then clears everything.
    f.prompts.clearAsked();
    f.prompts.queueAnswer(UserPrompts::Answer::No);
    QTest::mouseClick(f.control("imgNewProject"), Qt::LeftButton);
    QCOMPARE(f.askedTexts(), QStringList{QStringLiteral("Do you want to save the changes to the Project?")});
    QCOMPARE(f.ws.sentences.count(), 0);
    QCOMPARE(f.ws.subtopics.count(), 0);
    QCOMPARE(f.control<QLineEdit>("txtSearchKeyword")->text(), QString());
    QCOMPARE(f.control<QPlainTextEdit>("rtbTextPreview")->toPlainText(), QString());

    f.prompts.queueFileName(path);
    QTest::mouseClick(f.control("imgOpenProject"), Qt::LeftButton);
    QCOMPARE(f.ws.subtopics.texts(), subtopics);
    // Sentences come back trimmed, hence the comparison with the trimmed snapshot rather than the
    // raw texts.
    QCOMPARE(f.ws.sentences.texts(), sentences);
    QCOMPARE(f.ws.sentences.urls(), urls);
    QCOMPARE(f.control<QLineEdit>("txtSearchKeyword")->text(), QStringLiteral("green tea"));
    QVERIFY(f.control<QPlainTextEdit>("rtbTextPreview")->toPlainText().contains(QStringLiteral("Green tea")));
}

QTEST_MAIN(TestWindowWorkflow)
#include "tst_window_workflow.moc"
