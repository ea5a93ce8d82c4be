/*
 * Checks the step that turns harvested candidate records into ranked sentence rows. A record is a
 * page number, a pilcrow and a sentence. The tests cover how the typed keyword is cleaned and
 * turned into a query, how records are normalised and given tiers, and how the fill stops at limit
 * plus one. They also check that ranking records one by one as a SentencePool hands them on gives
 * the same rows as ranking the whole pool at the end. Duplicate removal is compared with
 * literalRedundancy, a plain quadratic form of the same rule.
 */
#include "extract/sentence_pool.h"
#include "research/ranking.h"
#include "workspace/sentence_list.h"

#include <QRandomGenerator>
#include <QTest>

using namespace velmora;

namespace {

// Separates the page number from the sentence in a record. Ranked rows must no longer contain it.
const QString P = QStringLiteral("\u00B6");

// Builds a candidate record in the harvest format, e.g. rec(3, "Tea time.") gives "3¶Tea time.".
QString rec(int page, const QString &sentence)
{
    return QString::number(page) + P + sentence;
}

// The duplicate removal written out literally: for each starting position, scan from the current
// end down to the next position and remove the first equal item found (with its address).
void literalRedundancy(QStringList &texts, QStringList &urls)
{
    // The bound is taken before any removal. Positions that the shrinking list no longer has are
    // skipped by the guard below rather than ending the loop.
    const int n = int(texts.size());
    for (int i = 0; i < n; ++i) {
        if (i >= texts.size())
            continue;
        // Only one copy goes per starting position, the last later one. For {"a","a","a"}, i=0
        // removes index 2 and i=1 finds nothing, leaving two. So a run of k equal texts keeps
        // ceil(k/2).
        for (int j = int(texts.size()) - 1; j >= i + 1; --j) {
            if (texts.at(j) == texts.at(i)) {
                texts.removeAt(j);
                // The address at the same index goes too, so texts and urls stay parallel.
                urls.removeAt(j);
                break;
            }
        }
    }
}

} // namespace

class TestRanking : public QObject
{
    Q_OBJECT
private slots:
    void replaceInvalidCharacters_data();
    void replaceInvalidCharacters();
    void searchQuery_data();
    void searchQuery();
    void normalise_data();
    void normalise();
    void keywordWords_data();
    void keywordWords();
    void tiers_data();
    void tiers();
    void sentenceLimit();
    void fillStopsAtLimitPlusOne();
    void fillOrderAndAddresses();
    void rankingAsThePoolFills();
    void redundancyKeepsHalfOfEachGroup_data();
    void redundancyKeepsHalfOfEachGroup();
    void redundancyMatchesLiteralForm();
    void redundancyOnSentenceListKeepsAddressesInStep();
};

void TestRanking::replaceInvalidCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "green tea"
                          << "green tea";
    QTest::newRow("all nine") << "a\\b/c:d*e?f\"g<h>i|j"
                              << "a b c d e f g h i j";
    QTest::newRow("repeated") << "??tea**"
                              << "  tea  ";
    QTest::newRow("others stay") << "tea, coffee; milk! #1 'x' (y)"
                                 << "tea, coffee; milk! #1 'x' (y)";
}

void TestRanking::replaceInvalidCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceInvalidCharacterFromSearchTextBox(text), expected);
}

void TestRanking::searchQuery_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("query");
    // Each blank becomes one "+" with no trimming or collapsing, so "   " gives "+++". A "+"
    // already typed stays, which is why "c+ +" yields "c+++".
    QTest::newRow("two words") << "dog training"
                               << "dog+training";
    QTest::newRow("two blanks") << "dog  training"
                                << "dog++training";
    QTest::newRow("leading and trailing") << " dog "
                                          << "+dog+";
    QTest::newRow("only blanks") << "   "
                                 << "+++";
    QTest::newRow("plus kept") << "c+ +"
                               << "c+++";
}

void TestRanking::searchQuery()
{
    QFETCH(QString, keyword);
    QFETCH(QString, query);
    QCOMPARE(buildSearchQuery(keyword), query);
}

// The page prefix passes through untouched. Inner dots, angle brackets, brackets, braces and
// asterisks turn into blanks. Runs of blanks and dashes shrink to one, and the sentence ends in
// exactly one dot.
void TestRanking::normalise_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain gets a dot") << rec(1, "Tea grows on hills") << rec(1, "Tea grows on hills.");
    QTest::newRow("one dot stays one") << rec(1, "Tea grows on hills.") << rec(1, "Tea grows on hills.");
    QTest::newRow("inner dots become blanks")
        << rec(2, "It costs 3.50 e.g. here.") << rec(2, "It costs 3 50 e g here.");
    QTest::newRow("trailing dots") << rec(3, "Wait...") << rec(3, "Wait.");
    // Here the bracket's blank stays before the added dot, whereas an existing blank before a
    // final dot (row "dot after blank") is dropped.
    QTest::newRow("closing bracket at the end") << rec(4, "Say (hello)") << rec(4, "Say hello .");
    QTest::newRow("tags") << rec(5, "<b>bold</b> text") << rec(5, " b bold /b text.");
    QTest::newRow("brackets and braces") << rec(6, "a [b] {c} *d*") << rec(6, "a b c d .");
    QTest::newRow("only a bracket") << rec(7, "{") << rec(7, " .");
    QTest::newRow("dashes collapse") << rec(8, "a -- b --- c ------ d") << rec(8, "a - b - c - d.");
    QTest::newRow("blanks collapse") << rec(9, "a    b  c") << rec(9, "a b c.");
    QTest::newRow("dot after blank") << rec(10, "end .") << rec(10, "end.");
}

void TestRanking::normalise()
{
    QFETCH(QString, record);
    QFETCH(QString, expected);
    QCOMPARE(normaliseCandidate(record), expected);
}

// The dotless form turns dots into blanks and trims the ends. Word splitting is on single blanks
// and keeps empty parts, so "a  b" has three words and "" has one empty word.
void TestRanking::keywordWords_data()
{
    QTest::addColumn<QString>("searchKeyword");
    QTest::addColumn<QString>("dotless");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("two words") << "green tea"
                               << "green tea" << QStringList{"green", "tea"};
    QTest::newRow("dots") << "green.tea."
                          << "green tea" << QStringList{"green", "tea"};
    QTest::newRow("double blank") << "a  b"
                                  << "a  b" << QStringList{"a", "", "b"};
    QTest::newRow("empty") << ""
                           << "" << QStringList{""};
    QTest::newRow("only dots") << "..."
                               << "" << QStringList{""};
}

void TestRanking::keywordWords()
{
    QFETCH(QString, searchKeyword);
    QFETCH(QString, dotless);
    QFETCH(QStringList, words);
    QCOMPARE(dotlessKeyword(searchKeyword), dotless);
    QCOMPARE(velmora::keywordWords(dotless), words);
}

// Tier 1 applies when the dotless keyword is empty or starts the whole record, page digits and
// separator included, ignoring case. Tier 2 applies when a keyword word of three or more
// characters occurs anywhere in the sentence part, even inside a word ("tea" in "Steam"). Every
// other record gets tier 3.
void TestRanking::tiers_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("tier");
    QTest::newRow("word in sentence") << "green tea" << rec(1, "Green tea is good.") << 2;
    QTest::newRow("case ignored") << "TEA" << rec(1, "We drink tea.") << 2;
    QTest::newRow("part of a word") << "tea" << rec(1, "Steam rises.") << 2;
    QTest::newRow("no word") << "green tea" << rec(1, "Coffee is good.") << 3;
    QTest::newRow("short words ignored") << "of it" << rec(1, "Some of it.") << 3;
    // "123" appears only in the page number 5123, and "x" is too short, so nothing in the sentence
    // matches.
    QTest::newRow("page number is not sentence") << "x 123" << rec(5123, "abc.") << 3;
    QTest::newRow("empty keyword") << "" << rec(1, "Anything.") << 1;
    QTest::newRow("only blanks keyword") << "   " << rec(1, "Anything.") << 1;
    // Tier 1 is a plain prefix test: "1" starts "12¶…", while "12" does not start "1¶…" in the row
    // after next.
    QTest::newRow("first digits of page") << "1" << rec(12, "Anything.") << 1;
    QTest::newRow("digits and separator") << "12\u00B6any" << rec(12, "Anything.") << 1;
    QTest::newRow("other page digits") << "12" << rec(1, "Anything.") << 3;
    QTest::newRow("whole record") << "3\u00B6Tea" << rec(3, "Tea time.") << 1;
}

void TestRanking::tiers()
{
    QFETCH(QString, keyword);
    QFETCH(QString, record);
    QFETCH(int, tier);
    const QString dotless = dotlessKeyword(keyword);
    QCOMPARE(candidateTier(normaliseCandidate(record), dotless, velmora::keywordWords(dotless)), tier);
}

void TestRanking::sentenceLimit()
{
    Options options;
    // A result limit of 0 means the ceiling of 30000; any other value passes through unchanged.
    for (const auto &[limit, expected] : {std::pair{50, 50}, {100, 100}, {30000, 30000}, {0, 30000}}) {
        options.resultLimit = limit;
        QCOMPARE(velmora::sentenceLimit(options), expected);
    }
}

void TestRanking::fillStopsAtLimitPlusOne()
{
    QStringList pool;
    // Eighty tier-2 records alternating between pages 1 and 2, both of which have an address.
    for (int i = 0; i < 80; ++i)
        pool.append(rec(1 + i % 2, QStringLiteral("Sentence %1 about tea.").arg(i)));
    const QStringList urls{"http://a/1", "http://a/2"};
    // The fill stops at limit plus one: 50 gives 51 rows, 100 is capped by the 80 records, and 0
    // still yields one row. Unlike sentenceLimit, rankCandidates does not read 0 as unlimited.
    for (const auto &[limit, expected] : {std::pair{50, 51}, {100, 80}, {0, 1}}) {
        const QList<SentenceList::Row> rows = rankCandidates(pool, "tea", urls, limit);
        QCOMPARE(rows.size(), expected);
        // Inside one tier the rows keep pool order, so the last row is record expected-1.
        QCOMPARE(rows.first().text, QStringLiteral("Sentence 0 about tea."));
        QCOMPARE(rows.last().text, QStringLiteral("Sentence %1 about tea.").arg(expected - 1));
    }
}

void TestRanking::fillOrderAndAddresses()
{
    // Tier 2 (keyword word in the sentence) before tier 3, pool order inside each tier; the page
    // number selects the address; a record of a page this run has no address for is dropped.
    const QStringList pool{
        rec(1, "Coffee first."), rec(2, "Tea second."),     rec(9, "Tea from a stale page."),
        rec(3, "Water third."),  rec(1, "More green tea."), rec(2, "Juice."),
    };
    const QStringList urls{"http://a/1", "http://a/2", "http://a/3"};
    // "green.tea" gives the words green and tea. Page n takes urls[n-1], so page 9, beyond the
    // three addresses, is dropped before ranking.
    const QList<SentenceList::Row> rows = rankCandidates(pool, "green.tea", urls, 50);
    QStringList texts, rowUrls;
    for (const SentenceList::Row &row : rows) {
        texts << row.text;
        rowUrls << row.url;
        QVERIFY(!row.ticked);
    }
    QCOMPARE(texts,
             (QStringList{"Tea second.", "More green tea.", "Coffee first.", "Water third.", "Juice."}));
    // "More green tea." is on page 1, hence the first address even though it ranks second.
    QCOMPARE(rowUrls, (QStringList{"http://a/2", "http://a/1", "http://a/1", "http://a/3", "http://a/2"}));

    // An empty keyword puts every record in tier 1, in pool order.
    const QList<SentenceList::Row> all = rankCandidates(pool, "", urls, 50);
    // Five rows, not six: the page-9 record is dropped even in tier 1.
    QCOMPARE(all.size(), 5);
    QCOMPARE(all.first().text, QStringLiteral("Coffee first."));
    QCOMPARE(all.at(1).text, QStringLiteral("Tea second."));
}

void TestRanking::rankingAsThePoolFills()
{
    // A run ranks records as the harvest appends them, keeping per tier only what the largest
    // limit can use; the rows must be those of ranking the whole pool at the end. Keyword "1":
    // pages 1 and 10 to 19 land in tier 1, sentences with "tea" in tier 2, the rest in tier 3;
    // pages 21 and above have no address in this run.
    QStringList records;
    for (int i = 0; i < 400; ++i) {
        // Because 7 and 24 share no factor, pages cycle through all of 1 to 24. For example, i=3
        // gives page 22, which has no address.
        const int page = 1 + (i * 7) % 24;
        // Every third record mentions tea and lands in tier 2 unless its page puts it in tier 1.
        records.append(rec(page, i % 3 == 0 ? QStringLiteral("Green tea number %1.").arg(i)
                                            : QStringLiteral("Plain line (%1) here.").arg(i)));
    }
    QStringList urls;
    for (int p = 1; p <= 20; ++p)
        urls << QStringLiteral("http://a/%1").arg(p);

    const int largest = 120;
    SentencePool pool;
    // The ranker is told the address count up front and keeps at most largest+1 records per tier.
    // Any limit up to 120 can then be served from what was kept.
    CandidateRanker ranker(QStringLiteral(" 1 "), urls.size(), largest + 1);
    // Each record the pool receives is moved straight to the ranker.
    pool.setConsumer([&](QString &&record) { ranker.add(record); });
    for (const QString &record : records)
        pool.append(record);
    // The pool holds nothing afterwards, so every record went through the consumer.
    QVERIFY(pool.isEmpty());

    // Limit 0 is included: both paths must agree that it yields a single row.
    for (const int limit : {0, 3, 50, 100, largest}) {
        const QList<SentenceList::Row> whole = rankCandidates(records, QStringLiteral(" 1 "), urls, limit);
        const QList<SentenceList::Row> fed = ranker.rows(urls, limit);
        QCOMPARE(fed.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i) {
            QCOMPARE(fed.at(i).text, whole.at(i).text);
            QCOMPARE(fed.at(i).url, whole.at(i).url);
        }
    }
    QCOMPARE(ranker.rows(urls, largest).size(), largest + 1);
}

// Each group of k equal texts keeps ceil(k/2) copies. Equality is case-sensitive, and interleaved
// groups are halved independently, as the literal form traced above shows.
void TestRanking::redundancyKeepsHalfOfEachGroup_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two") << QStringList{"a", "a"} << QStringList{"a"};
    QTest::newRow("three") << QStringList{"a", "a", "a"} << QStringList{"a", "a"};
    QTest::newRow("four") << QStringList{"a", "a", "a", "a"} << QStringList{"a", "a"};
    QTest::newRow("five") << QStringList{"a", "a", "a", "a", "a"} << QStringList{"a", "a", "a"};
    QTest::newRow("case matters") << QStringList{"a", "A"} << QStringList{"a", "A"};
    QTest::newRow("interleaved") << QStringList{"a", "b", "a", "b", "a", "c"}
                                 << QStringList{"a", "b", "a", "c"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void TestRanking::redundancyKeepsHalfOfEachGroup()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    QStringList literal = texts, urls = texts;
    literalRedundancy(literal, urls);
    QCOMPARE(literal, expected);

    QStringList fast = texts;
    // The fast form returns the positions to remove instead of editing the list.
    const QList<int> removed = redundantPositions(texts);
    // Removing from the back keeps the positions still to come valid when the list is ascending.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        fast.removeAt(*it);
    QCOMPARE(fast, expected);
}

void TestRanking::redundancyMatchesLiteralForm()
{
    // A fixed seed makes every round reproducible. Sizes up to 399 over alphabets of 1 to 30 texts
    // give long, interleaved duplicate groups.
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 200; ++round) {
        const int size = int(rng.bounded(0, 400));
        const int alphabet = 1 + int(rng.bounded(0, 30));
        QStringList texts, urls;
        for (int i = 0; i < size; ++i) {
            texts << QStringLiteral("s%1").arg(rng.bounded(alphabet));
            // Each address is unique, so a removal of the wrong copy shows up in the urls even
            // when the texts agree.
            urls << QStringLiteral("http://u/%1").arg(i);
        }
        SentenceList list;
        for (int i = 0; i < size; ++i)
            list.append(texts.at(i), urls.at(i));
        literalRedundancy(texts, urls);
        // The SentenceList form must match the literal one in both texts and addresses.
        Redundancy(list);
        QCOMPARE(list.texts(), texts);
        QCOMPARE(list.urls(), urls);
    }
}

void TestRanking::redundancyOnSentenceListKeepsAddressesInStep()
{
    // The later copies go, with their own addresses.
    SentenceList list;
    list.append("x", "u1");
    list.append("y", "u2");
    list.append("x", "u3");
    list.append("x", "u4");
    list.append("y", "u5");
    // Trace: x at u1, u3, u4 loses u4 for i=0; y at u2, u5 loses u5 for i=1.
    Redundancy(list);
    QCOMPARE(list.texts(), (QStringList{"x", "y", "x"}));
    QCOMPARE(list.urls(), (QStringList{"u1", "u2", "u3"}));
}

QTEST_GUILESS_MAIN(TestRanking)
#include "tst_ranking.moc"
