/*
 * Tests the sentence list of the workspace and the commands that act on it: ticking rows by press,
 * striping colours, deleting ticked rows, select-all and the menu state derived from it, opening a
 * source address, and ticking rows that match a subtopic pattern. The list keeps texts, per-row
 * addresses, tick marks, colours and a current row together; the tests check that removals and
 * appends keep each row's address, even when a loaded project gives fewer or more addresses than
 * rows. The commands also set display fields on Workspace, such as the complete sentence, the
 * source label with its tool tip and hand cursor, and the ticked flags, which the tests read back
 * after each call.
 */
#include "common/scripted_prompts.h"
#include "workspace/sentence_commands.h"
#include "workspace/sentence_list.h"
#include "workspace/subtopic_match.h"
#include "workspace/workspace.h"

#include <QtTest>

using namespace velmora;
using velmora::test::ScriptedPrompts;

namespace {

// Row i's address is this base plus i, so any row's expected address can be rebuilt from its text,
// as in deleteSelectedSentences.
const QString kUrlBase = QStringLiteral("http://site.example/");

// A workspace with rows "s0".."s<n-1>" from http://site.example/0 .. /<n-1>, striped as after a
// research run.
void fill(Workspace &ws, int n)
{
    // Appending alone leaves every colour at 0; striping afterwards gives the G and W pattern the
    // colour checks expect.
    for (int i = 0; i < n; ++i)
        ws.sentences.append(QStringLiteral("s%1").arg(i), kUrlBase + QString::number(i));
    StripeSentenceList(ws.sentences);
}

// Snapshot of every row's colour, in row order, for comparing against G/W/T patterns.
QList<quint32> colours(const SentenceList &list)
{
    QList<quint32> out;
    for (int i = 0; i < list.count(); ++i)
        out.append(list.colour(i));
    return out;
}

// Indices of ticked rows, ascending; empty when nothing is ticked.
QList<int> tickedRows(const SentenceList &list)
{
    QList<int> out;
    for (int i = 0; i < list.count(); ++i) {
        if (list.isTicked(i))
            out.append(i);
    }
    return out;
}

// Short names so expected colour lists fit on a line: G for even rows, W for odd rows, T for
// ticked rows.
constexpr quint32 G = kStripeEvenColour;
constexpr quint32 W = kStripeOddColour;
constexpr quint32 T = kTickedColour;

} // namespace

class TestSentenceList : public QObject
{
    Q_OBJECT
private slots:
    void urlsFollowRows_data();
    void urlsFollowRows();
    void unevenUrls_data();
    void unevenUrls();
    void stripesFollowTicksAndPositions();
    void pressTogglesOnceAndShowsSentence();
    void rowClickWithoutAddress();
    void deleteSelectedSentences_data();
    void deleteSelectedSentences();
    void selectAllAndMenu();
    void enableSentenceMenu_data();
    void enableSentenceMenu();
    void openSourceLabel_data();
    void openSourceLabel();
    void sentencesForSubtopic_data();
    void sentencesForSubtopic();
};

void TestSentenceList::urlsFollowRows_data()
{
    QTest::addColumn<QList<int>>("remove");
    QTest::addColumn<QStringList>("texts");
    // Removal indices may come in any order: {3, 0} removes the last and first rows.
    QTest::newRow("none") << QList<int>{} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("first and last") << QList<int>{3, 0} << QStringList{"b", "c"};
    // Duplicates count once and indices outside the rows are ignored: only row 1 goes.
    QTest::newRow("duplicates and out of range") << QList<int>{1, 1, 7, -1} << QStringList{"a", "c", "d"};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3} << QStringList{};
}

void TestSentenceList::urlsFollowRows()
{
    QFETCH(QList<int>, remove);
    QFETCH(QStringList, texts);
    SentenceList list;
    for (const char *t : {"a", "b", "c", "d"})
        list.append(QString::fromLatin1(t), QStringLiteral("http://x/") + QLatin1String(t));
    // The current row is the last one, so removing it must leave currentRow below the new count;
    // with every row gone the count is 0.
    list.setCurrentRow(3);
    list.removeRowsAt(remove);
    QCOMPARE(list.texts(), texts);
    QStringList urls;
    for (const QString &t : texts)
        urls << QStringLiteral("http://x/") + t;
    QCOMPARE(list.urls(), urls);
    QVERIFY(list.currentRow() < list.count());
}

void TestSentenceList::unevenUrls_data()
{
    // A project file may hold fewer or more addresses than sentences. The list keeps them as
    // they came, and later changes of rows still give each row its own address.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QList<int>>("remove"); // empty: a row "new" from http://new/ is appended
    QTest::addColumn<QStringList>("urlsAfter");

    const QString a = QStringLiteral("http://a/"), b = QStringLiteral("http://b/"),
                  c = QStringLiteral("http://c/"), n = QStringLiteral("http://new/");
    // Three rows, one address: the new row's address lands at index 3, so the missing entries
    // become empty strings.
    QTest::newRow("append after fewer addresses")
        << 3 << QStringList{a} << QList<int>{} << QStringList{a, "", "", n};
    // Two rows, three addresses: the new address goes in at index 2, the row's own position, and
    // the surplus "c" moves after it.
    QTest::newRow("append after more addresses")
        << 2 << QStringList{a, b, c} << QList<int>{} << QStringList{a, b, n, c};
    // Removing row 0 removes "a"; row 2 has no entry, so nothing more goes and the list is empty.
    QTest::newRow("remove rows with and without an entry")
        << 3 << QStringList{a} << QList<int>{0, 2} << QStringList{};
    QTest::newRow("remove rows past the addresses")
        << 3 << QStringList{a} << QList<int>{1, 2} << QStringList{a};
    // Removing row 0 removes only its own entry; the surplus addresses stay in order.
    QTest::newRow("remove with surplus addresses")
        << 2 << QStringList{a, b, c} << QList<int>{0} << QStringList{b, c};
}

void TestSentenceList::unevenUrls()
{
    QFETCH(int, rows);
    QFETCH(QStringList, urls);
    QFETCH(QList<int>, remove);
    QFETCH(QStringList, urlsAfter);
    SentenceList list;
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts << QStringLiteral("r%1").arg(i);
    // Texts and addresses are taken as given, so the list first reports exactly the addresses
    // passed in.
    list.append(texts, urls);
    QCOMPARE(list.urls(), urls);
    if (remove.isEmpty()) {
        list.append(QStringLiteral("new"), QStringLiteral("http://new/"));
        QCOMPARE(list.url(list.count() - 1), QStringLiteral("http://new/"));
    } else {
        list.removeRowsAt(remove);
    }
    QCOMPARE(list.urls(), urlsAfter);
}

void TestSentenceList::stripesFollowTicksAndPositions()
{
    Workspace ws;
    for (int i = 0; i < 5; ++i)
        ws.sentences.append(QStringLiteral("s%1").arg(i), kUrlBase + QString::number(i));
    // Rows never coloured keep colour 0 (drawn black with white text).
    QCOMPARE(colours(ws.sentences), (QList<quint32>{0, 0, 0, 0, 0}));

    // Striping colours by position: even rows G, odd rows W.
    StripeSentenceList(ws.sentences);
    QCOMPARE(colours(ws.sentences), (QList<quint32>{G, W, G, W, G}));

    // A press ticks row 1, which turns it T while the other rows keep their stripes.
    pressSentenceRow(ws, 1);
    QCOMPARE(colours(ws.sentences), (QList<quint32>{G, T, G, W, G}));

    ScriptedPrompts prompts{UserPrompts::Answer::Yes};
    // The Yes answer confirms deletion; the remaining rows are re-striped by their new positions,
    // so s2, now at row 1, turns W.
    velmora::deleteSelectedSentences(ws, prompts);
    QCOMPARE(ws.sentences.texts(), (QStringList{"s0", "s2", "s3", "s4"}));
    QCOMPARE(colours(ws.sentences), (QList<quint32>{G, W, G, W}));
}

void TestSentenceList::pressTogglesOnceAndShowsSentence()
{
    Workspace ws;
    fill(ws, 3);
    // Set beforehand so the check below shows that a press clears it.
    ws.sentenceListFresh = true;

    // The first press makes row 2 current and ticks it, and shows its text and address with a hand
    // cursor.
    pressSentenceRow(ws, 2);
    QCOMPARE(ws.sentences.currentRow(), 2);
    QCOMPARE(tickedRows(ws.sentences), QList<int>{2});
    QCOMPARE(ws.completeSentence, QStringLiteral("s2"));
    QCOMPARE(ws.sourceLabel, kUrlBase + "2");
    QCOMPARE(ws.sourceLabelToolTip, kUrlBase + "2");
    QVERIFY(ws.sourceLabelHand);
    QVERIFY(ws.sentencesTicked);
    QVERIFY(!ws.sentenceListFresh);

    // A second press on the same row unticks it and clears the sentence box, but the source label
    // keeps the address.
    pressSentenceRow(ws, 2);
    QCOMPARE(tickedRows(ws.sentences), QList<int>{});
    QCOMPARE(ws.completeSentence, QString());
    QCOMPARE(ws.sourceLabel, kUrlBase + "2");
    QVERIFY(!ws.sentencesTicked);

    // A press on another row while one is ticked: the box shows the pressed row only.
    pressSentenceRow(ws, 0);
    // Row 0 stays ticked, so the sentence box shows only the row pressed last.
    pressSentenceRow(ws, 1);
    QCOMPARE(tickedRows(ws.sentences), (QList<int>{0, 1}));
    QCOMPARE(ws.completeSentence, QStringLiteral("s1"));
    pressSentenceRow(ws, 1);
    QCOMPARE(ws.completeSentence, QString());
    QVERIFY(ws.sentencesTicked); // row 0 is still ticked

    // A press outside the rows changes nothing.
    pressSentenceRow(ws, 7);
    // Row 7 is past the three rows; ticks stay as they were.
    QCOMPARE(tickedRows(ws.sentences), QList<int>{0});
}

void TestSentenceList::rowClickWithoutAddress()
{
    // SentenceUrls as a project file may hold it: an empty entry for row 1, none for row 2.
    Workspace ws;
    // Two addresses for three rows: row 1's entry is empty and row 2 has none.
    ws.sentences.append(QStringList{"with", "empty", "none"}, QStringList{kUrlBase + "w", QString()});
    makeSentenceCurrent(ws, 0);
    QCOMPARE(ws.sourceLabel, kUrlBase + "w");

    // An existing but empty entry shows as it is.
    makeSentenceCurrent(ws, 1);
    QCOMPARE(ws.sourceLabel, QString());
    QCOMPARE(ws.sourceLabelToolTip, QString());
    QVERIFY(ws.sourceLabelHand);

    // A missing entry shows the bare scheme; the tool tip keeps the address last shown.
    makeSentenceCurrent(ws, 0);
    // Row 0 first, so the tool tip holds row 0's address when row 2, which has no entry, is shown.
    makeSentenceCurrent(ws, 2);
    QCOMPARE(ws.sourceLabel, QStringLiteral("http://"));
    QCOMPARE(ws.sourceLabelToolTip, kUrlBase + "w");
    QVERIFY(ws.sourceLabelHand);

    // Unticking by a press empties the caption before the click shows the address again.
    Workspace other;
    fill(other, 1);
    other.sentences.setCurrentRow(0);
    // Unlike a second press, ToggleCurrentSentence empties the label and drops the hand cursor
    // when it unticks.
    ToggleCurrentSentence(other);
    QCOMPARE(other.sourceLabel, kUrlBase + "0");
    ToggleCurrentSentence(other);
    QCOMPARE(other.sourceLabel, QString());
    QVERIFY(!other.sourceLabelHand);
}

void TestSentenceList::deleteSelectedSentences_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("messages");

    const QString question = QStringLiteral("Are you sure to delete all Selected Sentences?");
    // With rows 1 and 2 ticked and Yes answered, only s0 and s3 remain, each with its own address.
    QTest::newRow("rows 1 and 2 of 4")
        << 4 << QList<int>{1, 2} << 0 << true << QStringList{"s0", "s3"} << QStringList{question};
    QTest::newRow("all rows") << 3 << QList<int>{0, 1, 2} << 1 << true << QStringList{}
                              << QStringList{question};
    QTest::newRow("answered No") << 4 << QList<int>{1, 2} << 0 << false << QStringList{"s0", "s1", "s2", "s3"}
                                 << QStringList{question};
    // The question is always asked first; with nothing ticked a second message follows, and its
    // text depends on whether there is a current row.
    QTest::newRow("nothing ticked, current row")
        << 3 << QList<int>{} << 0 << true << QStringList{"s0", "s1", "s2"}
        << QStringList{question, QStringLiteral("You have not select any Sentence!")};
    QTest::newRow("nothing ticked, no current row")
        << 3 << QList<int>{} << -1 << true << QStringList{"s0", "s1", "s2"}
        << QStringList{question, QStringLiteral("There is not any Sentence!")};
    QTest::newRow("empty list") << 0 << QList<int>{} << -1 << true << QStringList{}
                                << QStringList{question, QStringLiteral("There is not any Sentence!")};
}

void TestSentenceList::deleteSelectedSentences()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(int, current);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, messages);

    Workspace ws;
    fill(ws, rows);
    for (int row : ticked)
        ws.sentences.setTicked(row, true);
    ws.sentences.setCurrentRow(current);
    ws.setCompleteSentence(QStringLiteral("shown"));

    ScriptedPrompts prompts{UserPrompts::Answer::Yes};
    // The first and only scripted answer is the reply to the confirmation question.
    prompts.answers = {answerYes ? UserPrompts::Answer::Yes : UserPrompts::Answer::No};
    velmora::deleteSelectedSentences(ws, prompts);

    QCOMPARE(prompts.texts(), messages);
    QCOMPARE(prompts.messages.first().title, QStringLiteral("Delete Selected Sentences"));
    QCOMPARE(prompts.messages.first().icon, UserPrompts::Icon::Question);
    QCOMPARE(prompts.messages.first().buttons, UserPrompts::Buttons::YesNo);
    if (messages.size() > 1) {
        // Rows with no current row expect the message starting "There", which comes with an
        // Information icon; the other follow-up keeps the Question icon.
        const bool noCurrent = messages.last().startsWith(QStringLiteral("There"));
        QCOMPARE(prompts.messages.last().icon,
                 noCurrent ? UserPrompts::Icon::Information : UserPrompts::Icon::Question);
        QCOMPARE(prompts.messages.last().buttons, UserPrompts::Buttons::Ok);
        QCOMPARE(prompts.messages.last().title, QString());
    }

    // Every remaining row keeps its own address.
    QCOMPARE(ws.sentences.texts(), texts);
    for (int i = 0; i < ws.sentences.count(); ++i)
        QCOMPARE(ws.sentences.url(i), kUrlBase + ws.sentences.text(i).mid(1));
    // A Yes clears the sentence box even when nothing was deleted; No leaves it as it was.
    QCOMPARE(ws.completeSentence, answerYes ? QString() : QStringLiteral("shown"));
    // After deletion ticked rows show T and the rest are re-striped by position.
    for (int i = 0; i < ws.sentences.count(); ++i)
        QCOMPARE(ws.sentences.colour(i), ws.sentences.isTicked(i) ? T : (i % 2 ? W : G));
}

void TestSentenceList::selectAllAndMenu()
{
    Workspace ws;
    fill(ws, 3);
    makeSentenceCurrent(ws, 0);
    QVERIFY(!ws.sentencesTicked);

    // Select All ticks and colours every row and sets allSentencesTicked, but leaves
    // sentencesTicked false.
    selectAllSentences(ws);
    QCOMPARE(tickedRows(ws.sentences), (QList<int>{0, 1, 2}));
    QCOMPARE(colours(ws.sentences), (QList<quint32>{T, T, T}));
    QVERIFY(ws.allSentencesTicked);
    QVERIFY(!ws.sentencesTicked); // Select All leaves it alone
    // With sentencesTicked false, unselect, delete and copy stay disabled, and select-all is
    // disabled because all rows are ticked.
    SentenceMenuState menu = EnableSentenceMenu(ws);
    QVERIFY(!menu.selectAll);
    QVERIFY(!menu.unselectAll);

    unselectAllSentences(ws);
    QCOMPARE(tickedRows(ws.sentences), QList<int>{});
    QCOMPARE(colours(ws.sentences), (QList<quint32>{G, W, G}));
    QVERIFY(!ws.allSentencesTicked);

    // Pressing a row sets sentencesTicked, so after Select All the unselect, delete and copy
    // entries are enabled.
    pressSentenceRow(ws, 1);
    selectAllSentences(ws);
    menu = EnableSentenceMenu(ws);
    QVERIFY(!menu.selectAll);
    QVERIFY(menu.unselectAll);
    QVERIFY(menu.deleteSelected);
    QVERIFY(menu.copyToViewText);
}

void TestSentenceList::enableSentenceMenu_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("sentencesTicked");
    QTest::addColumn<bool>("allTicked");
    QTest::addColumn<QList<bool>>("expected"); // select, unselect, delete, copy

    // Without a current row every entry is disabled, even when rows are ticked.
    QTest::newRow("no current row") << -1 << true << false << QList<bool>{false, false, false, false};
    QTest::newRow("nothing ticked") << 0 << false << false << QList<bool>{true, false, false, false};
    QTest::newRow("ticked") << 1 << true << false << QList<bool>{true, true, true, true};
    QTest::newRow("all ticked") << 1 << true << true << QList<bool>{false, true, true, true};
}

void TestSentenceList::enableSentenceMenu()
{
    QFETCH(int, current);
    QFETCH(bool, sentencesTicked);
    QFETCH(bool, allTicked);
    QFETCH(QList<bool>, expected);
    Workspace ws;
    fill(ws, 2);
    ws.sentences.setCurrentRow(current);
    ws.sentencesTicked = sentencesTicked;
    ws.allSentencesTicked = allTicked;
    const SentenceMenuState menu = EnableSentenceMenu(ws);
    QCOMPARE((QList<bool>{menu.selectAll, menu.unselectAll, menu.deleteSelected, menu.copyToViewText}),
             expected);
}

void TestSentenceList::openSourceLabel_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("opened");
    // Only http and https addresses are opened, the scheme matched without regard to case; every
    // other caption is refused.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("bare scheme") << QStringLiteral("http://") << true;
    QTest::newRow("http") << QStringLiteral("http://site.example/a?b=c") << true;
    QTest::newRow("https upper case") << QStringLiteral("HTTPS://Site.Example/") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://site.example/") << false;
    QTest::newRow("no scheme") << QStringLiteral("site.example/page") << false;
    QTest::newRow("local program") << QStringLiteral("/usr/bin/xterm") << false;
}

void TestSentenceList::openSourceLabel()
{
    QFETCH(QString, caption);
    QFETCH(bool, opened);
    Workspace ws;
    ws.setSourceLabel(caption);
    QStringList handed;
    // The callback stands in for the browser; it must receive the caption unchanged, and only when
    // it is opened.
    QCOMPARE(velmora::openSourceLabel(ws, [&](const QString &url) { handed << url; }), opened);
    QCOMPARE(handed, opened ? QStringList{caption} : QStringList{});
}

void TestSentenceList::sentencesForSubtopic_data()
{
    QTest::addColumn<QString>("subtopic");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("result");

    // Rows chosen so the patterns tell apart a substring match, case, a literal plus and the
    // pattern meaning of dot and question mark.
    const QStringList rows{"Start here.", "The ART of it.", "salt+pepper mix", "saltpepper",
                           "colour and color"};
    QTest::newRow("inside a longer word")
        << "art" << rows << QList<int>{0, 1} << " Start here. The ART of it.";
    QTest::newRow("case ignored") << "ART" << rows << QList<int>{0, 1} << " Start here. The ART of it.";
    // The plus is taken literally: "salt+pepper mix" matches and "saltpepper" does not, though a
    // pattern plus would choose the other way round.
    QTest::newRow("plus is literal") << "salt+pepper" << rows << QList<int>{2} << " salt+pepper mix";
    // The dot still matches any character, so both salt rows are ticked; the result joins matched
    // rows, each after a space.
    QTest::newRow("dot matches any") << "s.lt" << rows << QList<int>{2, 3} << " salt+pepper mix saltpepper";
    QTest::newRow("question mark optional") << "colou?r and" << rows << QList<int>{4} << " colour and color";
    QTest::newRow("no match") << "zebra" << rows << QList<int>{} << "";
    QTest::newRow("empty list") << "art" << QStringList{} << QList<int>{} << "";
    // Patterns that fail to parse tick nothing and give an empty result.
    QTest::newRow("unmatched parenthesis") << "(art" << rows << QList<int>{} << "";
    QTest::newRow("unmatched bracket") << "[art" << rows << QList<int>{} << "";
    // Syntax the engine underneath would take but ECMAScript refuses ticks nothing.
    QTest::newRow("empty option group") << "(?)" << rows << QList<int>{} << "";
    QTest::newRow("inline option") << "(?i)art" << rows << QList<int>{} << "";
    QTest::newRow("start of text escape") << "\\Asalt" << rows << QList<int>{} << "";
    QTest::newRow("atomic group") << "(?>s)alt" << rows << QList<int>{} << "";
    // Later ECMAScript editions stay valid.
    QTest::newRow("lookbehind") << "(?<=t)art" << rows << QList<int>{0} << " Start here.";
    QTest::newRow("named group") << "(?<w>ar)t" << rows << QList<int>{0, 1} << " Start here. The ART of it.";
}

void TestSentenceList::sentencesForSubtopic()
{
    QFETCH(QString, subtopic);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, result);
    Workspace ws;
    for (const QString &r : rows)
        ws.sentences.append(r, kUrlBase + r);
    // Set beforehand so the check below shows that a search with no match resets it to false.
    ws.sentencesTicked = true;

    QCOMPARE(GetSentencesForSubTopic(ws, subtopic), result);
    QCOMPARE(tickedRows(ws.sentences), ticked);
    // The flag follows the outcome: true only when at least one row was ticked.
    QCOMPARE(ws.sentencesTicked, !ticked.isEmpty());
    for (int i = 0; i < ws.sentences.count(); ++i) {
        if (ws.sentences.isTicked(i))
            QCOMPARE(ws.sentences.colour(i), T);
        // Ticking by subtopic leaves every row's address where it was.
        QCOMPARE(ws.sentences.url(i), kUrlBase + ws.sentences.text(i));
    }
}

QTEST_GUILESS_MAIN(TestSentenceList)
#include "tst_sentence_list.moc"
