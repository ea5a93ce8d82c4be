/*
 * Tests the harvest. GetSubTopicsAndSentences reads numbered page files that SavePageXML wrote
 * into a folder. It adds candidate subtopics to a SubtopicList and page-numbered sentences to a
 * SentencePool. The tests also cover the per-language heading lists, AddFirstFiveItems and
 * RedundancyInListView. init gives each test a new temporary directory and names the page folder
 * inside it. Each test then writes its pages and checks the returned page count, the list texts,
 * the pool records and, where it matters, that the folder is gone afterwards. RedundancyInListView
 * is compared with a literal double loop over random lists.
 */
#include "extract/harvest.h"
#include "extract/page_store.h"
#include "extract/sentence_pool.h"
#include "text/heading_languages.h"
#include "workspace/harvest_lists.h"
#include "workspace/subtopic_list.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

// Lets HeadingLanguage serve as a data column type in the data functions below.
Q_DECLARE_METATYPE(velmora::HeadingLanguage)

namespace {

const QString P = QStringLiteral("\u00B6");
const QString CRLF = QStringLiteral("\r\n");

// A body part as the page digest writes it: CR LF before the first sentence, "¶" CR LF before
// each later one.
QString body(const QStringList &sentences)
{
    QString out;
    for (int i = 0; i < sentences.size(); ++i)
        out += (i == 0 ? CRLF : P + CRLF) + sentences.at(i);
    return out;
}

void fill(SubtopicList &list, const QStringList &texts)
{
    for (const QString &text : texts)
        list.append(text);
}

// The duplicate check written out literally.
void literalRedundancyInListView(QStringList &items)
{
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        if (i >= items.size())
            continue;
        for (int j = int(items.size()) - 1; j >= i + 1; --j) {
            if (items.at(j).compare(items.at(i), Qt::CaseInsensitive) == 0)
                items.removeAt(j);
        }
    }
}

} // namespace

class TestHarvest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void headings_data();
    void headings();
    void firstHeadingsAndNames();

    void addFirstFiveItems_data();
    void addFirstFiveItems();

    void redundancyInListViewMatchesLiteralForm();
    void redundancyInListViewKeepsMarksAndSelection();

    void candidatesFromMetaKeywords_data();
    void candidatesFromMetaKeywords();
    void candidatesFromHeadings_data();
    void candidatesFromHeadings();
    void headingsTakeTheKeywordsPlace();
    void pagesReadInOrderWithinBound();
    void headingsFirstAndDuplicatesRemoved_data();
    void headingsFirstAndDuplicatesRemoved();
    void accumulatesOverRuns();
    void unreadablePageEndsHarvest();
    void noPageFolder();

private:
    // Replaced in each init, so every test starts with an empty directory; the old QTemporaryDir
    // removes its directory when destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pages;
};

void TestHarvest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is set here; noPageFolder runs with nothing written to it.
    m_pages = m_dir->filePath(QStringLiteral("$$Velmora$3.0$$"));
}

void TestHarvest::headings_data()
{
    QTest::addColumn<HeadingLanguage>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("English") << HeadingLanguage::English
                             << QStringList{"Introduction", "Conclusion", "Result", "Brief", "Description"};
    QTest::newRow("French") << HeadingLanguage::French
                            << QStringList{"Introduction", "Conclusion", "Résultat", "Bref", "Description"};
    QTest::newRow("German") << HeadingLanguage::German
                            << QStringList{"Einführung", "Beschluss", "Ergebnis", "Schriftsatz",
                                           "Beschreibung"};
    QTest::newRow("Italian") << HeadingLanguage::Italian
                             << QStringList{"Introduzione", "Conclusione", "Risultato", "Riassunto",
                                            "Descrizione"};
    QTest::newRow("Portuguese") << HeadingLanguage::Portuguese
                                << QStringList{"Introdução", "Conclusão", "Resultado", "Breve", "Descrição"};
    QTest::newRow("Spanish") << HeadingLanguage::Spanish
                             << QStringList{"Introducción", "Conclusión", "Resultado", "Escrito",
                                            "Descripción"};
    QTest::newRow("Dutch") << HeadingLanguage::Dutch
                           << QStringList{"Inleiding", "Conclusie", "Resultaat", "Memorandum",
                                          "Beschrijving"};
    QTest::newRow("Indonesian") << HeadingLanguage::Indonesian
                                << QStringList{"Perkenalan", "Kesimpulan", "Hasil", "Ringkas", "Deskripsi"};
    QTest::newRow("Finnish") << HeadingLanguage::Finnish
                             << QStringList{"alustus", "aiheutua", "aiheutua", "kirjelmä", "kuvaus"};
    QTest::newRow("Norwegian") << HeadingLanguage::Norwegian
                               << QStringList{"ingress", "konklusjon", "resultat", "kort", "beskrivelse"};
}

void TestHarvest::headings()
{
    QFETCH(HeadingLanguage, language);
    QFETCH(QStringList, expected);
    QCOMPARE(standardHeadings(language), expected);
}

void TestHarvest::firstHeadingsAndNames()
{
    const QStringList first = standardFirstHeadings();
    // Ten languages give nine first headings, since English and French share "Introduction".
    QCOMPARE(first.size(), 9);
    for (HeadingLanguage language : headingLanguages()) {
        QVERIFY(isStandardFirstHeading(standardHeadings(language).first()));
        // Each language is found again from its name written in capitals, so the name lookup
        // ignores case.
        QCOMPARE(headingLanguageFromName(headingLanguageName(language).toUpper()), language);
    }
    // The check is case-sensitive and exact, so a lower-case word or a missing umlaut is not a
    // first heading.
    QVERIFY(!isStandardFirstHeading("introduction"));
    QVERIFY(!isStandardFirstHeading("Einfuhrung"));
    QCOMPARE(headingLanguageFromName("german"), HeadingLanguage::German);
    QCOMPARE(headingLanguageFromName("Klingon"), std::nullopt);
}

void TestHarvest::addFirstFiveItems_data()
{
    QTest::addColumn<HeadingLanguage>("language");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const QStringList english{"Introduction", "Conclusion", "Result", "Brief", "Description"};
    const QStringList italian = standardHeadings(HeadingLanguage::Italian);
    // An empty list gets no headings. A list that does not start with a first heading gets the
    // five in front, and a list already headed is left unchanged.
    QTest::newRow("empty stays empty") << HeadingLanguage::English << QStringList{} << QStringList{};
    QTest::newRow("user subtopic") << HeadingLanguage::English << QStringList{"puppy"}
                                   << english + QStringList{"puppy"};
    QTest::newRow("already headed") << HeadingLanguage::English << english + QStringList{"x"}
                                    << english + QStringList{"x"};
    QTest::newRow("lower-case introduction")
        << HeadingLanguage::English << QStringList{"introduction"} << english + QStringList{"introduction"};
    // A list headed by another language's headings counts as headed, so no Italian headings are
    // added.
    QTest::newRow("other language's headings")
        << HeadingLanguage::Italian << standardHeadings(HeadingLanguage::German)
        << standardHeadings(HeadingLanguage::German);
    // Headings lower down do not count, so a second copy goes in front.
    QTest::newRow("headed further down twice") << HeadingLanguage::Italian << QStringList{"mine"} + italian
                                               << italian + QStringList{"mine"} + italian;
    QTest::newRow("Finnish keeps its repeat")
        << HeadingLanguage::Finnish << QStringList{"x"}
        << standardHeadings(HeadingLanguage::Finnish) + QStringList{"x"};
}

void TestHarvest::addFirstFiveItems()
{
    QFETCH(HeadingLanguage, language);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    SubtopicList list;
    fill(list, before);
    AddFirstFiveItems(list, language);
    QCOMPARE(list.texts(), after);
}

void TestHarvest::redundancyInListViewMatchesLiteralForm()
{
    // Letters whose case folding is not plain ASCII take part, and lists long enough for the
    // bulk removal as well as short ones.
    const QStringList pool{"Tea",      "tea",      "TEA",     "Été",     "éTÉ",     "ÉTÉ",
                           "straße",   "STRASSE",  "strasse", "ΣΊΣΥΦΟΣ", "σίσυφος", "σίσυφοσ",
                           "İstanbul", "istanbul", "𐐀x",      "𐐨X",      "",        " "};
    QRandomGenerator rng(4242);
    for (int round = 0; round < 150; ++round) {
        // The first 100 rounds use sizes 0 to 29 and the last 50 use sizes 0 to 599.
        const int size = int(rng.bounded(0, round < 100 ? 30 : 600));
        QStringList items;
        for (int i = 0; i < size; ++i)
            items << pool.at(int(rng.bounded(pool.size())));
        SubtopicList list;
        fill(list, items);
        literalRedundancyInListView(items);
        RedundancyInListView(list);
        QCOMPARE(list.texts(), items);
    }
}

void TestHarvest::redundancyInListViewKeepsMarksAndSelection()
{
    // "marked" sits at index copies + 1 and "chosen" last. For copies = 100 these are 101 and 202.
    // After removal they must be at 2 and 3, with the used mark and the selection moved along with
    // them.
    for (const int copies : {1, 100}) {
        SubtopicList list;
        list.append("keep");
        for (int i = 0; i < copies; ++i)
            list.append("Dup");
        list.append("marked");
        for (int i = 0; i < copies; ++i)
            list.append("DUP");
        list.append("chosen");
        list.setUsed(copies + 1, true);
        list.setSelected(list.count() - 1);
        RedundancyInListView(list);
        QCOMPARE(list.texts(), (QStringList{"keep", "Dup", "marked", "chosen"}));
        QVERIFY(list.isUsed(2));
        QVERIFY(!list.isUsed(1));
        QCOMPARE(list.selected(), 3);
    }
}

void TestHarvest::candidatesFromMetaKeywords_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("metaKeywords");
    QTest::addColumn<QString>("bodyText");
    QTest::addColumn<QStringList>("subtopics");
    const QString text = QStringLiteral("Teaching Puppy Obedience takes patience and short daily lessons.");
    // "dog" and "dog training" lie inside the keyword, and "leash" is not in the body. Only "puppy
    // obedience" is taken, found in the body with its case ignored.
    QTest::newRow("keyword words and absent ones")
        << "dog training"
        << "dog, dog training, puppy obedience, leash" << text << QStringList{"puppy obedience"};
    // Both items lie inside the keyword when case is ignored, so none is taken.
    QTest::newRow("inside the keyword, case ignored")
        << "  Puppy Obedience Class "
        << "puppy obedience, obedience" << text << QStringList{};
    // Items are trimmed and kept in meta order; "patience", "lessons" and "daily" all occur in the
    // body.
    QTest::newRow("trimmed, order kept")
        << "tea"
        << "  patience ,lessons,daily  " << text << QStringList{"patience", "lessons", "daily"};
    // After the comma split the item is a blank plus 48 letters, 49 characters, and it is taken
    // trimmed. The next row's 50 characters are not taken. "x" is absent from that body either
    // way.
    QTest::newRow("49 characters with the blank")
        << "tea" << QString("x, ") + QString(48, 'a') << QString(48, 'a') << QStringList{QString(48, 'a')};
    QTest::newRow("50 characters with the blank")
        << "tea" << QString("x, ") + QString(49, 'a') << QString(49, 'a') << QStringList{};
    // The empty items between and after the commas are not taken.
    QTest::newRow("empty items need a keyword")
        << "tea"
        << "patience,,lessons," << text << QStringList{"patience", "lessons"};
    QTest::newRow("no keywords") << "tea"
                                 << "" << text << QStringList{};
}

void TestHarvest::candidatesFromMetaKeywords()
{
    QFETCH(QString, keyword);
    QFETCH(QString, metaKeywords);
    QFETCH(QString, bodyText);
    QFETCH(QStringList, subtopics);
    // One page, number 1, with a bound of 2; the returned 1 is the number of pages read.
    QVERIFY(SavePageXML(m_pages, 1, metaKeywords, body({bodyText})));
    SubtopicList list;
    SentencePool pool;
    QCOMPARE(GetSubTopicsAndSentences(keyword, 2, list, HeadingLanguage::English, m_pages, pool), 1);
    QCOMPARE(list.texts(), subtopics);
    // A record is the page number, "¶" and the sentence, without the CR LF that starts the body.
    QCOMPARE(pool.records(), QStringList{"1" + P + bodyText});
    QVERIFY(!QFileInfo::exists(m_pages));
}

void TestHarvest::candidatesFromHeadings_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("metaKeywords");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<bool>("originalRules");
    QTest::addColumn<QStringList>("subtopics");
    const QStringList headings{"Puppy obedience", "Leash", "Lessons"};
    // With no meta keywords and today's web rules, headings found in the body are taken in order;
    // "Leash" does not occur in the body and is dropped.
    QTest::newRow("headings found in the text, in order")
        << "dog training"
        << "" << headings << false << QStringList{"Puppy obedience", "Lessons"};
    // Meta keywords of blanks alone count as none, so the headings are used.
    QTest::newRow("a keyword part of spaces is blank")
        << "dog training"
        << "   " << headings << false << QStringList{"Puppy obedience", "Lessons"};
    QTest::newRow("meta keywords win over headings")
        << "dog training"
        << "patience" << headings << false << QStringList{"patience"};
    // "Puppy obedience" lies inside the keyword when case is ignored, so only "Lessons" is left.
    QTest::newRow("inside the keyword, case ignored") << "puppy OBEDIENCE class"
                                                      << "" << headings << false << QStringList{"Lessons"};
    QTest::newRow("49 characters taken")
        << "tea"
        << "" << QStringList{"Teaching Puppy Obedience takes patience and short"} << false
        << QStringList{"Teaching Puppy Obedience takes patience and short"};
    // The heading's trailing blank makes 50 characters; the same text does occur in the body, so
    // only the length keeps it out.
    QTest::newRow("50 characters not taken")
        << "tea"
        << "" << QStringList{"Teaching Puppy Obedience takes patience and short "} << false << QStringList{};
    QTest::newRow("original rules: no outline from headings") << "dog training"
                                                              << "" << headings << true << QStringList{};
}

void TestHarvest::candidatesFromHeadings()
{
    QFETCH(QString, keyword);
    QFETCH(QString, metaKeywords);
    QFETCH(QStringList, headings);
    QFETCH(bool, originalRules);
    QFETCH(QStringList, subtopics);
    const QString text = QStringLiteral("Teaching Puppy Obedience takes patience and short daily lessons.");
    // The headings go in as the sixth argument, after a null fifth.
    QVERIFY(SavePageXML(m_pages, 1, metaKeywords, body({text}), nullptr, headings));
    SubtopicList list;
    SentencePool pool;
    const TextRules rules = originalRules ? TextRules::Original : TextRules::TodaysWeb;
    QCOMPARE(GetSubTopicsAndSentences(keyword, 2, list, HeadingLanguage::English, m_pages, pool, rules), 1);
    QCOMPARE(list.texts(), subtopics);
    QCOMPARE(pool.records(), QStringList{"1" + P + text});
}

void TestHarvest::headingsTakeTheKeywordsPlace()
{
    // Pages with keywords and pages with headings, in page order; duplicates across them go.
    QVERIFY(
        SavePageXML(m_pages, 1, "patience, lessons", body({"Patience comes first in short daily lessons."})));
    QVERIFY(SavePageXML(m_pages, 2, "", body({"Daily lessons need a quiet place and a treat."}), nullptr,
                        {"Quiet place", "LESSONS", "Treat"}));
    // Page 2's "LESSONS" equals page 1's "lessons" ignoring case and is dropped. Page 2's "Treat"
    // is kept, so page 3's "treat" is dropped. Three pages are read.
    QVERIFY(SavePageXML(m_pages, 3, "treat", body({"A treat now and then keeps the dog keen."})));
    SubtopicList list;
    SentencePool pool;
    QCOMPARE(GetSubTopicsAndSentences("dog", 3, list, HeadingLanguage::English, m_pages, pool,
                                      TextRules::TodaysWeb),
             3);
    QCOMPARE(list.texts(), (QStringList{"patience", "lessons", "Quiet place", "Treat"}));
}

void TestHarvest::pagesReadInOrderWithinBound()
{
    // Page 2 is missing (skipped or failed); page 5 lies beyond the bound and is not read, but
    // the folder goes all the same.
    QVERIFY(
        SavePageXML(m_pages, 3, "gamma", body({"Third page first sentence about gamma.", "Third again."})));
    QVERIFY(SavePageXML(m_pages, 1, "alpha", body({"First page sentence about alpha."})));
    // Page 4 has no keywords and no body, yet it still counts among the three pages read.
    QVERIFY(SavePageXML(m_pages, 4, "", ""));
    QVERIFY(SavePageXML(m_pages, 5, "beta", body({"Fifth page sentence about beta."})));
    SubtopicList list;
    SentencePool pool;
    QCOMPARE(GetSubTopicsAndSentences("tea", 4, list, HeadingLanguage::English, m_pages, pool), 3);
    // Records follow page order, even though page 3 was written first.
    QCOMPARE(pool.records(),
             (QStringList{"1" + P + "First page sentence about alpha.",
                          "3" + P + "Third page first sentence about gamma.", "3" + P + "Third again."}));
    QCOMPARE(list.texts(), (QStringList{"alpha", "gamma"}));
    QVERIFY(!QFileInfo::exists(m_pages));
}

void TestHarvest::headingsFirstAndDuplicatesRemoved_data()
{
    QTest::addColumn<HeadingLanguage>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("English: derived only") << HeadingLanguage::English << QStringList{"conclusion", "leash"};
    // Under German the headings come first; "LEASH" goes as a duplicate of "leash".
    QTest::newRow("German") << HeadingLanguage::German
                            << standardHeadings(HeadingLanguage::German) + QStringList{"conclusion", "leash"};
    // The repeated "aiheutua" is removed along with the other duplicates, leaving four headings.
    QTest::newRow("Finnish: one aiheutua")
        << HeadingLanguage::Finnish
        << QStringList{"alustus", "aiheutua", "kirjelmä", "kuvaus", "conclusion", "leash"};
    // "conclusion" equals the French heading "Conclusion" ignoring case and is removed.
    QTest::newRow("French: equals a heading in another case")
        << HeadingLanguage::French << standardHeadings(HeadingLanguage::French) + QStringList{"leash"};
}

void TestHarvest::headingsFirstAndDuplicatesRemoved()
{
    QFETCH(HeadingLanguage, language);
    QFETCH(QStringList, expected);
    QVERIFY(SavePageXML(m_pages, 1, "conclusion,leash, LEASH",
                        body({"In conclusion, a leash helps with every walk outside."})));
    SubtopicList list;
    SentencePool pool;
    GetSubTopicsAndSentences("dog", 1, list, language, m_pages, pool);
    QCOMPARE(list.texts(), expected);

    // The end of the run adds the headings only where the list does not start with them.
    AddFirstFiveItems(list, language);
    if (language == HeadingLanguage::English)
        QCOMPARE(list.texts(), standardHeadings(language) + expected);
    else
        QCOMPARE(list.texts(), expected);
}

void TestHarvest::accumulatesOverRuns()
{
    // A subtopic that an earlier run added is not added again; the language changed between
    // the runs, so the new headings go further down.
    SubtopicList list;
    // The list opens with the German headings from an earlier run.
    fill(list, standardHeadings(HeadingLanguage::German) + QStringList{"leash"});
    QVERIFY(
        SavePageXML(m_pages, 1, "Leash, collar", body({"Every collar and leash should fit the dog well."})));
    SentencePool pool;
    GetSubTopicsAndSentences("dog", 1, list, HeadingLanguage::Italian, m_pages, pool);
    // "Leash" equals the existing "leash" and goes, so only "collar" is new. The Italian headings
    // land after the existing items, not at the front.
    QCOMPARE(list.texts(), standardHeadings(HeadingLanguage::German) + QStringList{"leash"} +
                               standardHeadings(HeadingLanguage::Italian) + QStringList{"collar"});
    AddFirstFiveItems(list, HeadingLanguage::Italian);
    // The list already starts with a first heading, so the Italian headings are not put in front.
    QCOMPARE(list.texts().first(), QStringLiteral("Einführung"));
}

void TestHarvest::unreadablePageEndsHarvest()
{
    QVERIFY(SavePageXML(m_pages, 1, "alpha", body({"First page sentence about alpha."})));
    QVERIFY(SavePageXML(m_pages, 3, "gamma", body({"Third page sentence about gamma."})));
    {
        QFile broken(pageFilePath(m_pages, 2));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Page 2 is cut off in the middle of an element, so it cannot be read as XML.
        broken.write("<?xml version=\"1.0\"?><wroot><Keyword>beta</Keyw");
    }
    SubtopicList list;
    SentencePool pool;
    // Only page 1 counts; page 3, after the broken page, is not reached.
    QCOMPARE(GetSubTopicsAndSentences("tea", 4, list, HeadingLanguage::German, m_pages, pool), 1);
    // Headings and the records read so far stay; the candidates are lost.
    QCOMPARE(list.texts(), standardHeadings(HeadingLanguage::German));
    QCOMPARE(pool.records(), QStringList{"1" + P + "First page sentence about alpha."});
    // The broken file does not stay behind to stop the next harvest.
    QVERIFY(!QFileInfo::exists(m_pages));
}

void TestHarvest::noPageFolder()
{
    SubtopicList list;
    list.append("mine");
    SentencePool pool;
    // Without the page folder nothing is read and 0 comes back. The list keeps only the user's
    // subtopic and gains no headings, and the pool stays empty.
    QCOMPARE(GetSubTopicsAndSentences("tea", 21, list, HeadingLanguage::English, m_pages, pool), 0);
    QCOMPARE(list.texts(), QStringList{"mine"});
    QVERIFY(pool.isEmpty());
}

QTEST_GUILESS_MAIN(TestHarvest)
#include "tst_harvest.moc"
