/*
 * Tests the subtopic commands on a Workspace with Qt Test, using both data-driven and plain slots.
 * Helper functions fill the subtopic and sentence lists and read back which sentences are ticked.
 * RecordingHost stands in for the application: it logs each callback in order, so the search tests
 * can compare the exact sequence. The slots cover how text is checked when renaming and adding,
 * which sentences a click on a subtopic ticks, how the selection follows its entry, when the menu
 * is enabled, and the two search commands. Each slot builds its own Workspace, so no state carries
 * over between slots.
 */
#include "common/scripted_prompts.h"
#include "workspace/sentence_commands.h"
#include "workspace/subtopic_commands.h"
#include "workspace/workspace.h"

#include <QtTest>

using namespace velmora;
using velmora::test::ScriptedPrompts;

namespace {

// Appends straight to the list rather than through addCustomSubtopic, so a test can set up any
// list without the add command's blank and duplicate checks.
void fillSubtopics(Workspace &ws, const QStringList &texts)
{
    for (const QString &t : texts)
        ws.subtopics.append(t);
}

void fillSentences(Workspace &ws, const QStringList &texts)
{
    for (const QString &t : texts)
        ws.sentences.append(t, QStringLiteral("http://site.example/") + t.left(3));
    // Stripes the finished list once, after every row is in; the click test relies on this when it
    // checks that row 0 keeps kStripeEvenColour.
    StripeSentenceList(ws.sentences);
}

// Returns the ticked row indices in ascending order, or an empty list when nothing is ticked, so
// the result can be compared with a QList literal.
QList<int> tickedRows(const SentenceList &list)
{
    QList<int> out;
    for (int i = 0; i < list.count(); ++i) {
        if (list.isTicked(i))
            out.append(i);
    }
    return out;
}

// A host that records what the commands asked of it, in order.
struct RecordingHost
{
    // Holds every callback in the order it was made; the tests compare the whole list, so an
    // extra, missing or reordered call fails.
    QStringList calls;
    // Returned by isRunInProgress; setting it to true must make the commands do nothing.
    bool running = false;
    // Returned by promptSaveProject; false plays the user cancelling at the save question.
    bool saveGoesOn = true;
    Workspace *ws = nullptr;

    // The lambdas capture this, so the recorder must outlive every call through the returned host.
    // Each call to host() builds a new host, but all of them log into the same calls list.
    SubtopicHost host()
    {
        SubtopicHost h;
        h.isRunInProgress = [this] { return running; };
        h.promptSaveProject = [this] {
            calls << QStringLiteral("save question");
            return saveGoesOn;
        };
        // Resets both lists, the article and the keyword as a fresh project would, so newSearch
        // can check that the reset happened before the research started.
        h.newProject = [this] {
            calls << QStringLiteral("new project");
            ws->subtopics.clear();
            ws->sentences.clear();
            ws->setArticle(QString());
            ws->setKeyword(QString());
        };
        // Logs the keyword at the moment research starts, so "research: Beta" proves the keyword
        // was already set to the selected subtopic. It then adds a single sentence, "found".
        h.startResearch = [this] {
            calls << QStringLiteral("research: ") + ws->keyword;
            ws->sentences.append(QStringLiteral("found"), QStringLiteral("http://found.example/"));
        };
        return h;
    }
};

} // namespace

class TestSubtopicList : public QObject
{
    Q_OBJECT
private slots:
    void checkSpaces_data();
    void checkSpaces();
    void rename_data();
    void rename();
    void addCustom_data();
    void addCustom();
    void clickTicksTheSubtopicsSentences();
    void clickDuringRunChangesNothing();
    void deleteKeepsArticleAndTicks();
    void subtopicMenu();
    void selectionFollowsItsEntry();
    void newSearch_data();
    void newSearch();
    void furtherSearchKeepsWorkspace();
};

// Only spaces count as blank. An empty or all-space string comes back empty; tabs, line breaks and
// any string with other characters come back unchanged, outer spaces included.
void TestSubtopicList::checkSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("tab is not blank") << "\t"
                                      << "\t";
    QTest::newRow("line break is not blank") << " \r\n "
                                             << " \r\n ";
    QTest::newRow("text with blanks kept") << " a b "
                                           << " a b ";
}

void TestSubtopicList::checkSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(CheckSpaces(text), result);
}

// The duplicate check compares exact text against every entry, the renamed one included, so
// renaming to its own name is refused. A change in case or one trailing blank is enough to be
// accepted, and a tab alone passes the blank check.
void TestSubtopicList::rename_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("messages");

    const QString blank = QStringLiteral("You cannot enter blank spaces.");
    const QString exists = QStringLiteral("This subtopic already exists.");
    QTest::newRow("new name") << 1 << "Gamma" << true << QStringList{};
    QTest::newRow("own name") << 1 << "Beta" << false << QStringList{exists};
    QTest::newRow("other entry's name") << 0 << "Beta" << false << QStringList{exists};
    QTest::newRow("differs in case only") << 0 << "BETA" << true << QStringList{};
    QTest::newRow("differs by a blank") << 0 << "Beta " << true << QStringList{};
    QTest::newRow("blanks only") << 0 << "   " << false << QStringList{blank};
    QTest::newRow("empty") << 1 << "" << false << QStringList{blank};
    QTest::newRow("tab only") << 1 << "\t" << true << QStringList{};
}

void TestSubtopicList::rename()
{
    QFETCH(int, index);
    QFETCH(QString, newText);
    QFETCH(bool, accepted);
    QFETCH(QStringList, messages);

    Workspace ws;
    const QStringList before{"Alpha", "Beta", "Delta"};
    fillSubtopics(ws, before);
    // Records every message shown; the loop below then requires each one to be a plain Ok box with
    // no icon and no title.
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    QCOMPARE(renameSubtopic(ws, prompts, index, newText), accepted);
    QCOMPARE(prompts.texts(), messages);
    for (const ScriptedPrompts::Message &box : prompts.messages) {
        QCOMPARE(box.icon, UserPrompts::Icon::None);
        QCOMPARE(box.buttons, UserPrompts::Buttons::Ok);
        QCOMPARE(box.title, QString());
    }
    // On acceptance only the renamed row may change; on refusal the whole list must be unchanged.
    QStringList expected = before;
    if (accepted)
        expected[index] = newText;
    QCOMPARE(ws.subtopics.texts(), expected);
}

// addCustomSubtopic takes no prompts, so refused text is dropped without a message. Unlike
// renaming, the duplicate check here ignores case ("BETA" matches "Beta"), yet a trailing blank
// still gives a new entry.
void TestSubtopicList::addCustom_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("new name") << QStringList{"Alpha"} << "Omega" << QStringList{"Alpha", "Omega"};
    QTest::newRow("into an empty list") << QStringList{} << "Omega" << QStringList{"Omega"};
    QTest::newRow("kept untrimmed") << QStringList{"Alpha"} << " Omega " << QStringList{"Alpha", " Omega "};
    QTest::newRow("blanks only") << QStringList{"Alpha"} << "   " << QStringList{"Alpha"};
    QTest::newRow("empty") << QStringList{"Alpha"} << "" << QStringList{"Alpha"};
    QTest::newRow("duplicate in other case")
        << QStringList{"Alpha", "Beta"} << "BETA" << QStringList{"Alpha", "Beta"};
    QTest::newRow("listed name with a trailing blank")
        << QStringList{"Alpha", "Beta"} << "Beta " << QStringList{"Alpha", "Beta", "Beta "};
}

void TestSubtopicList::addCustom()
{
    QFETCH(QStringList, before);
    QFETCH(QString, box);
    QFETCH(QStringList, after);
    Workspace ws;
    fillSubtopics(ws, before);
    addCustomSubtopic(ws, box);
    QCOMPARE(ws.subtopics.texts(), after);
    // Every row must be unused afterwards, the pre-filled rows as well as the new one.
    for (int i = 0; i < ws.subtopics.count(); ++i)
        QVERIFY(!ws.subtopics.isUsed(i));
}

// The first subtopic, "garden", is selected after filling. It also ticks "Gardens grow.", so
// matching ignores case. After the click the joined text puts a space before each ticked sentence,
// row 0 becomes current, and the source label follows row 0.
void TestSubtopicList::clickTicksTheSubtopicsSentences()
{
    Workspace ws;
    fillSubtopics(ws, {"garden", "kitchen"});
    fillSentences(ws, {"The kitchen table.", "A garden path.", "Gardens grow.", "Nothing here."});
    // Ticks made by hand for something else are lost on the click.
    pressSentenceRow(ws, 3);
    QCOMPARE(tickedRows(ws.sentences), QList<int>{3});

    subtopicClicked(ws, SubtopicHost{});
    QCOMPARE(tickedRows(ws.sentences), (QList<int>{1, 2}));
    QCOMPARE(ws.completeSentence, QStringLiteral(" A garden path. Gardens grow."));
    QCOMPARE(ws.sentences.currentRow(), 0);
    QCOMPARE(ws.sourceLabel, QStringLiteral("http://site.example/The"));
    QVERIFY(ws.sentencesTicked);
    QVERIFY(ws.sentenceListFresh);
    QCOMPARE(ws.sentences.colour(0), kStripeEvenColour);
    QCOMPARE(ws.sentences.colour(1), kTickedColour);

    // Selecting "kitchen" replaces the earlier ticks rather than adding to them, leaving only row
    // 0.
    ws.subtopics.setSelected(1);
    subtopicClicked(ws, SubtopicHost{});
    QCOMPARE(tickedRows(ws.sentences), QList<int>{0});
    QCOMPARE(ws.completeSentence, QStringLiteral(" The kitchen table."));

    // An invalid pattern ticks nothing and empties the box, without a message.
    ws.subtopics.append(QStringLiteral("(kitchen"));
    // "(kitchen" has an unclosed group.
    ws.subtopics.setSelected(2);
    subtopicClicked(ws, SubtopicHost{});
    QCOMPARE(tickedRows(ws.sentences), QList<int>{});
    QCOMPARE(ws.completeSentence, QString());
    QVERIFY(!ws.sentencesTicked);

    // Entries but none selected: the sentences are unticked and nothing else is ticked.
    pressSentenceRow(ws, 2);
    ws.subtopics.setSelected(-1);
    subtopicClicked(ws, SubtopicHost{});
    QCOMPARE(tickedRows(ws.sentences), QList<int>{});
}

// While a run is in progress the click must keep everything as it was: the hand tick, the current
// row, the joined text and the freshness flag that was set to false beforehand.
void TestSubtopicList::clickDuringRunChangesNothing()
{
    Workspace ws;
    fillSubtopics(ws, {"garden"});
    fillSentences(ws, {"A garden.", "Other."});
    pressSentenceRow(ws, 1);
    ws.sentenceListFresh = false;

    RecordingHost recorder;
    recorder.ws = &ws;
    recorder.running = true;
    subtopicClicked(ws, recorder.host());
    QCOMPARE(tickedRows(ws.sentences), QList<int>{1});
    QCOMPARE(ws.sentences.currentRow(), 1);
    // A tick made by hand yields the text with no leading space, unlike the " A garden path." a
    // click produces.
    QCOMPARE(ws.completeSentence, QStringLiteral("Other."));
    QVERIFY(!ws.sentenceListFresh);

    // The search commands do not start a second run either.
    newSearchWithSelectedSubtopic(ws, recorder.host());
    furtherSearchWithSelectedSubtopic(ws, recorder.host());
    // Not even the save question is asked during a run.
    QCOMPARE(recorder.calls, QStringList{});
}

// Deleting removes only the selected entry; the article, which still contains that subtopic's
// name, and the sentence ticks are left alone.
void TestSubtopicList::deleteKeepsArticleAndTicks()
{
    Workspace ws;
    fillSubtopics(ws, {"Alpha", "Beta", "Gamma"});
    fillSentences(ws, {"one", "two"});
    pressSentenceRow(ws, 1);
    ws.setArticle(QStringLiteral("Beta\r\n\r\ntwo "));
    ws.subtopics.setSelected(1);

    deleteSelectedSubtopic(ws);
    QCOMPARE(ws.subtopics.texts(), (QStringList{"Alpha", "Gamma"}));
    QCOMPARE(ws.article, QStringLiteral("Beta\r\n\r\ntwo "));
    QCOMPARE(tickedRows(ws.sentences), QList<int>{1});
}

// All three menu items go on or off together: they are enabled exactly when an entry is selected,
// so both an empty list and a cleared selection disable them.
void TestSubtopicList::subtopicMenu()
{
    Workspace ws;
    SubtopicMenuState menu = EnableSubTopicMenu(ws);
    QVERIFY(!menu.newSearch && !menu.furtherSearch && !menu.deleteSelected);

    // Filling an empty list selects its first entry, which is what enables the menu here.
    fillSubtopics(ws, {"Alpha"});
    menu = EnableSubTopicMenu(ws);
    QVERIFY(menu.newSearch && menu.furtherSearch && menu.deleteSelected);

    ws.subtopics.setSelected(-1);
    menu = EnableSubTopicMenu(ws);
    QVERIFY(!menu.newSearch && !menu.furtherSearch && !menu.deleteSelected);
}

void TestSubtopicList::selectionFollowsItsEntry()
{
    // The first entry that reaches an empty list is selected, so the commands have a subtopic.
    Workspace ws;
    addCustomSubtopic(ws, QStringLiteral("Mine"));
    QCOMPARE(ws.subtopics.selected(), 0);
    QVERIFY(EnableSubTopicMenu(ws).deleteSelected);

    // Inserting above moves the selection with its entry; so does removing many at once.
    for (const char *t : {"a", "b", "c"})
        ws.subtopics.insert(0, QString::fromLatin1(t));
    QCOMPARE(ws.subtopics.text(ws.subtopics.selected()), QStringLiteral("Mine"));
    // The list is [c, b, a, Mine] with Mine at 3. Removing rows 0 and 2 drops c and a, leaving [b,
    // Mine], so the selection must move to 1.
    ws.subtopics.removeRowsAt({0, 2});
    QCOMPARE(ws.subtopics.texts(), (QStringList{"b", "Mine"}));
    QCOMPARE(ws.subtopics.selected(), 1);
    // Removing the selected entry leaves no selection (-1) instead of moving it to a neighbouring
    // entry.
    ws.subtopics.removeRowsAt({1});
    QCOMPARE(ws.subtopics.selected(), -1);

    // After the list is filled, its first entry is the selected one.
    ws.subtopics.selectFirst();
    QCOMPARE(ws.subtopics.selected(), 0);
    ws.subtopics.clear();
    ws.subtopics.selectFirst();
    QCOMPARE(ws.subtopics.selected(), -1);

    // Many entries appended at once (as opening a project does) reach the views as one
    // insertion, and select as appending them one by one would.
    QSignalSpy inserted(&ws.subtopics, &QAbstractItemModel::rowsInserted);
    ws.subtopics.append(QStringList{"x", "y", "z"});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(ws.subtopics.texts(), (QStringList{"x", "y", "z"}));
    QCOMPARE(ws.subtopics.selected(), 0);
    ws.subtopics.setSelected(2);
    // Appending to a list that is not empty keeps the current selection at 2.
    ws.subtopics.append(QStringList{"w"});
    QCOMPARE(ws.subtopics.selected(), 2);
    // An empty append emits no rowsInserted, so the count stays at 2.
    ws.subtopics.append(QStringList());
    QCOMPARE(inserted.count(), 2);
}

// The save question is asked only when there are sentences; answering false stops before "new
// project", and research follows a new project.
void TestSubtopicList::newSearch_data()
{
    QTest::addColumn<bool>("withSentences");
    QTest::addColumn<bool>("saveGoesOn");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("cancelled at the save question") << true << false << QStringList{"save question"};
    QTest::newRow("answered No") << true << true
                                 << QStringList{"save question", "new project", "research: Beta"};
    QTest::newRow("empty sentence list asks nothing")
        << false << true << QStringList{"new project", "research: Beta"};
}

void TestSubtopicList::newSearch()
{
    QFETCH(bool, withSentences);
    QFETCH(bool, saveGoesOn);
    QFETCH(QStringList, calls);

    Workspace ws;
    fillSubtopics(ws, {"Alpha", "Beta"});
    ws.subtopics.setSelected(1);
    if (withSentences)
        fillSentences(ws, {"one", "two"});
    ws.setArticle(QStringLiteral("Alpha\r\n\r\none "));
    ws.setKeyword(QStringLiteral("old keyword"));

    RecordingHost recorder;
    recorder.ws = &ws;
    recorder.saveGoesOn = saveGoesOn;
    newSearchWithSelectedSubtopic(ws, recorder.host());
    QCOMPARE(recorder.calls, calls);

    // A cancel at the save question must leave the subtopics, the sentences, the article and the
    // keyword untouched.
    if (!saveGoesOn) {
        QCOMPARE(ws.subtopics.texts(), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(ws.sentences.texts(), (QStringList{"one", "two"}));
        QCOMPARE(ws.article, QStringLiteral("Alpha\r\n\r\none "));
        QCOMPARE(ws.keyword, QStringLiteral("old keyword"));
        return;
    }
    // The keyword becomes the selected subtopic's text, the article is emptied by the new project,
    // and the research results replace the list, with row 0 current and its source shown.
    QCOMPARE(ws.keyword, QStringLiteral("Beta"));
    QCOMPARE(ws.article, QString());
    QCOMPARE(ws.sentences.texts(), QStringList{"found"});
    QCOMPARE(ws.sentences.currentRow(), 0);
    QCOMPARE(ws.sourceLabel, QStringLiteral("http://found.example/"));
    QVERIFY(ws.sentenceListFresh);
}

// A further search skips both the save question and the new project. The research appends to the
// sentences already there, and the article and the project path are kept.
void TestSubtopicList::furtherSearchKeepsWorkspace()
{
    Workspace ws;
    fillSubtopics(ws, {"Alpha", "Beta"});
    ws.subtopics.setSelected(1);
    fillSentences(ws, {"one"});
    ws.setArticle(QStringLiteral("text"));
    // The path is only compared afterwards and is never opened.
    ws.projectPath = QStringLiteral("/tmp/p.vlm");

    RecordingHost recorder;
    recorder.ws = &ws;
    furtherSearchWithSelectedSubtopic(ws, recorder.host());
    QCOMPARE(recorder.calls, QStringList{"research: Beta"});
    QCOMPARE(ws.sentences.texts(), (QStringList{"one", "found"}));
    QCOMPARE(ws.article, QStringLiteral("text"));
    QCOMPARE(ws.projectPath, QStringLiteral("/tmp/p.vlm"));
    QCOMPARE(ws.sentences.currentRow(), 0);
    QVERIFY(ws.sentenceListFresh);
}

QTEST_GUILESS_MAIN(TestSubtopicList)
#include "tst_subtopic_list.moc"
