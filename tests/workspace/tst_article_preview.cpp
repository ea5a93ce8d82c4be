/*
 * Qt Test cases for moving ticked sentences into the article under the selected subtopic, for the
 * rules by which a preview inserts them, for the word-count line and for enabling the preview
 * menu. The helpers at the top build a Workspace directly: setSentences replaces the sentence
 * list, selectSubtopic finds or adds a subtopic and selects it, and transfer does both before
 * calling transferSelectedSentences. Expected articles are written out in full, so each row
 * doubles as a worked example of the CRLF layout and of the count line.
 */
#include "common/scripted_prompts.h"
#include "workspace/article_preview.h"
#include "workspace/sentence_commands.h"
#include "workspace/workspace.h"

#include <QtTest>

using namespace velmora;
using velmora::test::ScriptedPrompts;

namespace {

// Sentences ticked by their texts; each row's address is derived from its text.
void setSentences(Workspace &ws, const QStringList &texts, const QList<int> &ticked)
{
    // Clearing first means the indexes in ticked count from the first given text.
    ws.sentences.clear();
    for (const QString &t : texts)
        ws.sentences.append(t, QStringLiteral("http://site.example/") + t);
    StripeSentenceList(ws.sentences);
    for (int row : ticked)
        ws.sentences.setTicked(row, true);
}

void selectSubtopic(Workspace &ws, const QString &text)
{
    // The subtopic is looked up by exact text; a missing one is appended and its new last index
    // selected.
    int index = ws.subtopics.texts().indexOf(text);
    if (index < 0) {
        ws.subtopics.append(text);
        index = ws.subtopics.count() - 1;
    }
    ws.subtopics.setSelected(index);
}

// Ticks `sentence` (adding it as a row when needed) and transfers it under `subtopic`.
void transfer(Workspace &ws, ScriptedPrompts &prompts, const QString &subtopic, const QStringList &sentences)
{
    selectSubtopic(ws, subtopic);
    for (const QString &s : sentences) {
        // Rows are found by text, so a duplicated text resolves to its first row.
        int row = ws.sentences.texts().indexOf(s);
        if (row < 0) {
            ws.sentences.append(s, QStringLiteral("http://site.example/") + s);
            row = ws.sentences.count() - 1;
        }
        ws.sentences.setTicked(row, true);
    }
    // On failure QVERIFY returns from this helper only; the calling test goes on with the failure
    // recorded.
    QVERIFY(transferSelectedSentences(ws, prompts));
}

} // namespace

class TestArticlePreview : public QObject
{
    Q_OBJECT
private slots:
    void workedLayout();
    void threeNewSectionsOneEmptyLineApart();
    void transferRefusals_data();
    void transferRefusals();
    void transferMarksSubtopicAndUnticks();
    void previewArticle_data();
    void previewArticle();
    void wordCount_data();
    void wordCount();
    void previewMenu_data();
    void previewMenu();
};

void TestArticlePreview::workedLayout()
{
    Workspace ws;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    setSentences(ws, {"A", "B", "C", "D"}, {});

    transfer(ws, prompts, QStringLiteral("Introduction"), {"A", "B"});
    // Words split on blanks only, so "Introduction\r\n\r\nA" is one word and "B" another, which
    // gives a count of 2.
    QCOMPARE(ws.article, QStringLiteral("(Words  2 )\r\n\r\nIntroduction\r\n\r\nA B"));

    transfer(ws, prompts, QStringLiteral("Conclusion"), {"C"});
    // A second subtopic opens a new section after an empty line; the count stays 2 because
    // "B\r\n\r\nConclusion\r\n\r\nC" is one blank-free run.
    QCOMPARE(ws.article,
             QStringLiteral("(Words  2 )\r\n\r\nIntroduction\r\n\r\nA B\r\n\r\nConclusion\r\n\r\nC"));

    transfer(ws, prompts, QStringLiteral("Introduction"), {"D"});
    // A sentence for an existing section goes in at that section's end with its trailing blank,
    // which is kept because it is not at the end of the article; the four blank-separated runs
    // give a count of 4.
    QCOMPARE(ws.article,
             QStringLiteral("(Words  4 )\r\n\r\nIntroduction\r\n\r\nA B D \r\n\r\nConclusion\r\n\r\nC"));
    QCOMPARE(prompts.messages.size(), 0);

    // A count over a counted article changes nothing.
    const QString counted = ws.article;
    WordCountPreviewArticle(ws);
    QCOMPARE(ws.article, counted);
}

void TestArticlePreview::threeNewSectionsOneEmptyLineApart()
{
    Workspace ws;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    setSentences(ws, {"First one.", "Second one.", "Third one."}, {});
    transfer(ws, prompts, QStringLiteral("One"), {"First one."});
    transfer(ws, prompts, QStringLiteral("Two"), {"Second one."});
    transfer(ws, prompts, QStringLiteral("Three"), {"Third one."});
    // The count is 4: "First", "one.\r\n\r\nTwo\r\n\r\nSecond", "one.\r\n\r\nThree\r\n\r\nThird"
    // and "one.".
    QCOMPARE(ws.article, QStringLiteral("(Words  4 )\r\n\r\nOne\r\n\r\nFirst one.\r\n\r\nTwo\r\n\r\nSecond "
                                        "one.\r\n\r\nThree\r\n\r\nThird one."));
}

void TestArticlePreview::transferRefusals_data()
{
    QTest::addColumn<QStringList>("subtopics");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");

    const int info = int(UserPrompts::Icon::Information);
    const int question = int(UserPrompts::Icon::Question);
    QTest::newRow("no sentences") << QStringList{"Intro"} << 0 << QStringList{} << QList<int>{}
                                  << "There is not any Sentence." << info;
    // With neither sentences nor a subtopic, the sentence message is the one shown, so sentences
    // are checked first.
    QTest::newRow("no sentences and no subtopic")
        << QStringList{} << -1 << QStringList{} << QList<int>{} << "There is not any Sentence." << info;
    QTest::newRow("no subtopics") << QStringList{} << -1 << QStringList{"a"} << QList<int>{0}
                                  << "You have not selected any Sub Topic." << question;
    // A subtopic made only of blanks counts as no selection.
    QTest::newRow("blank subtopic") << QStringList{"   "} << 0 << QStringList{"a"} << QList<int>{0}
                                    << "You have not selected any Sub Topic." << question;
    QTest::newRow("none selected") << QStringList{"Intro"} << -1 << QStringList{"a"} << QList<int>{0}
                                   << "You have not selected any Sub Topic." << question;
    // The tick check comes after both others: sentences and a selected subtopic exist here.
    QTest::newRow("nothing ticked") << QStringList{"Intro"} << 0 << QStringList{"a", "b"} << QList<int>{}
                                    << "Select atleast one sentence..." << info;
}

void TestArticlePreview::transferRefusals()
{
    QFETCH(QStringList, subtopics);
    QFETCH(int, selected);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, message);
    QFETCH(int, icon);

    Workspace ws;
    for (const QString &s : subtopics)
        ws.subtopics.append(s);
    ws.subtopics.setSelected(selected);
    setSentences(ws, rows, ticked);
    // A marker article that a refused transfer must leave as it is.
    ws.setArticle(QStringLiteral("kept"));

    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    QVERIFY(!transferSelectedSentences(ws, prompts));
    // Each refusal is expected to show exactly one message, with an Ok button and no title.
    QCOMPARE(prompts.texts(), QStringList{message});
    QCOMPARE(int(prompts.messages.first().icon), icon);
    QCOMPARE(prompts.messages.first().buttons, UserPrompts::Buttons::Ok);
    QCOMPARE(prompts.messages.first().title, QString());
    QCOMPARE(ws.article, QStringLiteral("kept"));
    // A refusal marks no subtopic used and leaves the given ticks in place.
    for (int i = 0; i < ws.subtopics.count(); ++i)
        QVERIFY(!ws.subtopics.isUsed(i));
    for (int row : ticked)
        QVERIFY(ws.sentences.isTicked(row));
}

void TestArticlePreview::transferMarksSubtopicAndUnticks()
{
    Workspace ws;
    ws.subtopics.append(QStringLiteral("Other"));
    // The blanks around this name are trimmed in the heading.
    ws.subtopics.append(QStringLiteral(" Garden "));
    ws.subtopics.setSelected(1);
    // Rows 0 and 2 are ticked, so the section reads "one three" in row order.
    setSentences(ws, {"one", "two", "three"}, {0, 2});
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};

    QVERIFY(transferSelectedSentences(ws, prompts));
    QVERIFY(!ws.subtopics.isUsed(0));
    QVERIFY(ws.subtopics.isUsed(1));
    QCOMPARE(ws.article, QStringLiteral("(Words  2 )\r\n\r\nGarden\r\n\r\none three"));
    for (int i = 0; i < ws.sentences.count(); ++i) {
        QVERIFY(!ws.sentences.isTicked(i));
        // After the transfer every tick is cleared, and the rows alternate between the even and
        // odd stripe colours starting from row 0.
        QCOMPARE(ws.sentences.colour(i), i % 2 ? kStripeOddColour : kStripeEvenColour);
    }
    // The rows and their addresses are not touched by a transfer.
    QCOMPARE(ws.sentences.texts(), (QStringList{"one", "two", "three"}));
    QCOMPARE(ws.sentences.urls(), (QStringList{"http://site.example/one", "http://site.example/two",
                                               "http://site.example/three"}));
}

void TestArticlePreview::previewArticle_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("subtopic");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("expected");

    // An empty article gets the heading, an empty line and each ticked sentence followed by one
    // blank.
    QTest::newRow("empty preview") << ""
                                   << "Intro" << QStringList{"A", "B"} << "Intro\r\n\r\nA B ";
    // Articles of 3 and 5 characters get the new section glued on with no empty line, while one of
    // 6 characters gets an empty line first.
    QTest::newRow("preview of 3 characters") << "abc"
                                             << "Intro" << QStringList{"A"} << "abcIntro\r\n\r\nA ";
    QTest::newRow("preview of 5 characters") << "abcde"
                                             << "Intro" << QStringList{"A"} << "abcdeIntro\r\n\r\nA ";
    QTest::newRow("preview of 6 characters")
        << "abcdef"
        << "Intro" << QStringList{"A"} << "abcdef\r\n\r\nIntro\r\n\r\nA ";
    QTest::newRow("subtopic trimmed, sentences trimmed")
        << ""
        << "  Intro " << QStringList{"  A  ", "B "} << "Intro\r\n\r\nA B ";
    // A bare line feed becomes a blank, so the CRLF pair turns into a carriage return and a blank:
    // "one two\r three ".
    QTest::newRow("line feed becomes a blank")
        << ""
        << "Intro" << QStringList{"one\ntwo\r\nthree"} << "Intro\r\n\r\none two\r three ";
    // The name counts as a heading only where an empty line follows it, as "Tools" does and "TOOLS
    // matter." does not; the new sentence goes after "Hammer." with a blank before it.
    QTest::newRow("name inside an earlier sentence")
        << "Garden\r\n\r\nGood TOOLS matter.\r\n\r\nTools\r\n\r\nHammer."
        << "Tools" << QStringList{"Saw."}
        << "Garden\r\n\r\nGood TOOLS matter.\r\n\r\nTools\r\n\r\nHammer. Saw. ";
    // Headings match regardless of case, and the sentence goes in before the empty line that ends
    // the section.
    QTest::newRow("heading typed in another case")
        << "INTRO\r\n\r\nText.\r\n\r\nEnd\r\n\r\nx."
        << "Intro" << QStringList{"A"} << "INTRO\r\n\r\nText. A \r\n\r\nEnd\r\n\r\nx.";
    // A section body of one character or none leaves the article unchanged, while two characters
    // are enough to append.
    QTest::newRow("one character after the empty line") << "Intro\r\n\r\nX"
                                                        << "Intro" << QStringList{"A"} << "Intro\r\n\r\nX";
    QTest::newRow("nothing after the empty line") << "Intro\r\n\r\n"
                                                  << "Intro" << QStringList{"A"} << "Intro\r\n\r\n";
    QTest::newRow("two characters after the empty line")
        << "Intro\r\n\r\nXY"
        << "Intro" << QStringList{"A"} << "Intro\r\n\r\nXY A ";
    // The heading need not start its line: "See Intro" followed by an empty line still matches.
    QTest::newRow("heading not at the start of its line")
        << "See Intro\r\n\r\nBody"
        << "Intro" << QStringList{"A"} << "See Intro\r\n\r\nBody A ";
}

void TestArticlePreview::previewArticle()
{
    QFETCH(QString, article);
    QFETCH(QString, subtopic);
    QFETCH(QStringList, ticked);
    QFETCH(QString, expected);

    Workspace ws;
    ws.subtopics.append(subtopic);
    ws.subtopics.setSelected(0);
    QStringList rows = ticked;
    // Row 0 holds the heading names but stays unticked, which shows that only ticked rows are
    // inserted.
    rows.insert(0, QStringLiteral("unticked Intro Tools"));
    QList<int> tickedRows;
    // Every given sentence is ticked; they sit at rows 1 and up because of the inserted row.
    for (int i = 1; i < rows.size(); ++i)
        tickedRows << i;
    setSentences(ws, rows, tickedRows);
    ws.setArticle(article);

    PreviewArticle(ws);
    QCOMPARE(ws.article, expected);
}

void TestArticlePreview::wordCount_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("expected");

    // Even an empty article gets the count line and its empty line.
    QTest::newRow("empty") << ""
                           << "(Words  0 )\r\n\r\n";
    QTest::newRow("blanks only") << "    "
                                 << "(Words  0 )\r\n\r\n";
    QTest::newRow("outer blanks trimmed") << "  a  b  "
                                          << "(Words  2 )\r\n\r\na  b";
    // Words split on blanks only: "two\r\nthree" is one word, so the count is 3, and the tab case
    // gives 1.
    QTest::newRow("line breaks join words") << "one two\r\nthree four"
                                            << "(Words  3 )\r\n\r\none two\r\nthree four";
    QTest::newRow("tab joins words") << "a\tb"
                                     << "(Words  1 )\r\n\r\na\tb";
    // An existing count line is replaced rather than stacked, also when only one line break
    // follows it.
    QTest::newRow("count line replaced") << "(Words  9 )\r\n\r\nHello world"
                                         << "(Words  2 )\r\n\r\nHello world";
    QTest::newRow("count line with one line break") << "(Words  9 )\r\nHello"
                                                    << "(Words  1 )\r\n\r\nHello";
    // Runs of empty lines shrink to one, also directly after the count line.
    QTest::newRow("empty lines reduced") << "a\r\n\r\n\r\n\r\n\r\nb"
                                         << "(Words  1 )\r\n\r\na\r\n\r\nb";
    QTest::newRow("empty lines after the count reduced") << "(Words  1 )\r\n\r\n\r\n\r\nx"
                                                         << "(Words  1 )\r\n\r\nx";
    // A leading parenthesis that is not a count line stays as text and counts as a word.
    QTest::newRow("leading remark in parentheses kept") << "(a) first point"
                                                        << "(Words  3 )\r\n\r\n(a) first point";
    QTest::newRow("closing parenthesis only kept") << "1) step"
                                                   << "(Words  2 )\r\n\r\n1) step";
}

void TestArticlePreview::wordCount()
{
    QFETCH(QString, article);
    QFETCH(QString, expected);
    Workspace ws;
    ws.setArticle(article);
    WordCountPreviewArticle(ws);
    QCOMPARE(ws.article, expected);
}

void TestArticlePreview::previewMenu_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<bool>("enabled");
    // An article of spaces only does not enable the menu, while a lone line break does.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("line break") << "\r\n" << true;
    QTest::newRow("text") << " a " << true;
}

void TestArticlePreview::previewMenu()
{
    QFETCH(QString, article);
    QFETCH(bool, enabled);
    Workspace ws;
    ws.setArticle(article);
    QCOMPARE(EnablePreviewMenu(ws), enabled);
}

QTEST_GUILESS_MAIN(TestArticlePreview)
#include "tst_article_preview.moc"
