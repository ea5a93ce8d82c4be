// The outline of a page without meta keywords: its h1/h2 headings, against a table and against
// the literal form (each heading's text cut out and cleaned on its own).

#include "literal_oracle.h"

#include "extract/citation_marks.h"
#include "extract/page_headings.h"
#include "text/apparatus_headings.h"

#include <QtTest>

using namespace velmora;

// Each table row is run through both PageHeadings and the literal form. The two are then compared
// on random and corpus pages, and the per-language apparatus lists are checked.
class TestPageHeadings : public QObject
{
    Q_OBJECT

private slots:
    void headings_data();
    void headings();
    void matchesLiteralForm();
    void apparatusList_data();
    void apparatusList();
};

void TestPageHeadings::headings_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("h1 and h2 in page order")
        << "<h2>Early life</h2><p>x</p><h1 class=\"firstHeading\">Ada Lovelace</h1><h3>Not this</h3>"
        << QStringList{"Early life", "Ada Lovelace"};
    // In the second heading the &nbsp; entity leaves no space between "Tom’s" and "mill". The raw
    // U+00A0 and the blank after it become one space.
    QTest::newRow("tags deleted, references decoded, blanks made one")
        << "<h2><span class=\"mw-headline\" id=\"A\">Arts &amp;\n\tcrafts</span></h2>"
           "<h2>Tom&#8217;s&nbsp;<i>mill</i>\u00A0 pond</h2>"
        << QStringList{"Arts & crafts", "Tom\u2019smill pond"};
    // Only one trailing colon goes, so "Two::" keeps "Two:". The space left before a dropped ":"
    // or "¶" is trimmed afterwards.
    QTest::newRow("a final colon or pilcrow dropped, then trimmed")
        << "<h2>Notes on style :</h2><h2>Anchor \u00B6</h2><h2>Two::</h2>"
        << QStringList{"Notes on style", "Anchor", "Two:"};
    // The h1 runs to its own </h1>, so its text takes in the h2 with the tags deleted. The inner
    // h2 is reported as well, after the h1 because it starts later.
    QTest::newRow("text runs to the next end of the same name")
        << "<h1>Outer <h2>inner</h2> rest</h1>" << QStringList{"Outer inner rest", "inner"};
    QTest::newRow("end tag without > still ends the text")
        << "<h1>Open end</h1 <p>x" << QStringList{"Open end"};
    // The h2 has no </h2> and yields nothing, but the h1 that follows it is still found.
    QTest::newRow("a heading without an end is skipped")
        << "<h1>First</h1><h2>No end<h1>Second</h1>" << QStringList{"First", "Second"};
    QTest::newRow("inside nav, header, footer, aside")
        << "<header><h1>Site name</h1></header><nav><h2>Navigation</h2></nav><aside><h2>Sidebar</h2>"
           "</aside><footer><h2>Footer</h2></footer><h2>Body heading</h2>"
        << QStringList{"Body heading"};
    // Containers are counted by depth: the inner nav's end leaves the outer nav open. An aside
    // that never ends hides every heading after it.
    QTest::newRow("nested containers and an unclosed one")
        << "<nav><nav></nav><h2>Still inside</h2></nav><h2>Out</h2><aside><h2>Never closed</h2>"
        << QStringList{"Out"};
    // One start tag after three end tags: not more starts than ends, so not inside.
    QTest::newRow("more end tags than start tags")
        << "</nav></nav><nav><h2>Inside</h2></nav><h2>Out</h2>" << QStringList{"Inside", "Out"};
    QTest::newRow("empty headings skipped")
        << "<h1> <img src=x> &nbsp;</h1><h2></h2><h2>Kept</h2>" << QStringList{"Kept"};
    QTest::newRow("apparatus in any case and language")
        << "<h2>Contents</h2><h2>REFERENCES</h2><h2>See also:</h2><h2>Navigation menu</h2>"
           "<h2>Einzelnachweise</h2><h2>Voir aussi</h2><h2>Lihat pula</h2><h2>Se ogs\u00E5</h2><h2>Real</h2>"
        << QStringList{"Real"};
    QTest::newRow("apparatus compared whole")
        << "<h2>References and notes</h2><h2>See</h2>" << QStringList{"References and notes", "See"};
    // The apparatus heading is removed before places are counted, so the ten places go to A1
    // through A10 and A11 falls off.
    QTest::newRow("the first ten that remain")
        << "<h2>A1</h2><h2>A2</h2><h2>References</h2><h2>A3</h2><h2>A4</h2><h2>A5</h2><h2>A6</h2><h2>A7</h2>"
           "<h2>A8</h2><h2>A9</h2><h2>A10</h2><h2>A11</h2>"
        << QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10"};
    const QString long50 = QString(50, u'w');
    // The 50-character heading fills one of the ten places without being listed, while 49
    // characters are still kept. The places therefore hold it, the v heading and eight B's, and
    // the ninth B is dropped.
    QTest::newRow("long headings take a place but are left out")
        << "<h2>" + long50 + "</h2><h2>" + QString(49, u'v') + "</h2>" +
               QStringLiteral("<h2>B</h2>").repeated(9)
        << (QStringList{QString(49, u'v')} + QStringList(8, QStringLiteral("B")));
    // The tag name may be followed by a space, a slash or a line break, but not by another letter,
    // so <h2x> is no heading.
    QTest::newRow("tag names in any case, start tags as for citation marks")
        << "<H2 id=x>Upper</H2><h2/>Slash</h2><h2x>No</h2x><h1\n>Line</h1>"
        << QStringList{"Upper", "Slash", "Line"};
    // The "<h1>" sits inside the quoted attribute value of the nav tag, so the only heading is the
    // later one.
    QTest::newRow("a h1 inside another tag's text is not a start tag")
        << "<nav title=\"<h1>\">x</nav><h1>Real</h1>" << QStringList{"Real"};
    QTest::newRow("no headings") << "<p>Nothing here.</p>" << QStringList();
}

// Both the code under test and the literal form must give the expected list, so a wrong table row
// fails against both.
void TestPageHeadings::headings()
{
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    QCOMPARE(PageHeadings(page), expected);
    QCOMPARE(oracle::pageHeadings(page), expected);
}

void TestPageHeadings::matchesLiteralForm()
{
    // Page sizes cycle through nine values, 20 + (seed % 9) * 25, from 20 up to 220; seed 10 gives
    // 45. On failure the seed and the page's first 600 characters are printed, so the case can be
    // rebuilt.
    for (quint32 seed = 1; seed <= 600; ++seed) {
        const QString page = oracle::randomOutlinePage(seed, 20 + int(seed % 9) * 25);
        if (PageHeadings(page) != oracle::pageHeadings(page))
            QFAIL(qPrintable(QStringLiteral("seed %1 differs: %2").arg(seed).arg(page.left(600))));
    }
    int withHeadings = 0;
    for (const auto &page : oracle::corpusPages()) {
        // Corpus pages are compared after RemoveCitationMarks. The count of pages that give
        // headings is only reported, never checked.
        const QString cleaned = RemoveCitationMarks(page.text);
        const QStringList headings = PageHeadings(cleaned);
        QVERIFY2(headings == oracle::pageHeadings(cleaned), qPrintable(page.name));
        withHeadings += headings.isEmpty() ? 0 : 1;
    }
    qInfo("%d corpus pages give headings", withHeadings);
}

void TestPageHeadings::apparatusList_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("count");
    QTest::newRow("English") << int(HeadingLanguage::English) << "Recent comments" << 36;
    QTest::newRow("French") << int(HeadingLanguage::French) << "Pour citer cet article" << 11;
    QTest::newRow("German") << int(HeadingLanguage::German) << "Navigationsmen\u00FC" << 13;
    QTest::newRow("Italian") << int(HeadingLanguage::Italian) << "Altri progetti" << 7;
    QTest::newRow("Portuguese") << int(HeadingLanguage::Portuguese) << "Recomendamos para voc\u00EA" << 8;
    QTest::newRow("Spanish") << int(HeadingLanguage::Spanish) << "V\u00E9ase tambi\u00E9n" << 5;
    QTest::newRow("Dutch") << int(HeadingLanguage::Dutch) << "Navigatiemenu" << 8;
    QTest::newRow("Indonesian") << int(HeadingLanguage::Indonesian) << "Pranala luar" << 9;
    QTest::newRow("Finnish") << int(HeadingLanguage::Finnish) << "P\u00E4\u00E4uutiset" << 8;
    QTest::newRow("Norwegian") << int(HeadingLanguage::Norwegian) << "Siste saker" << 8;
}

void TestPageHeadings::apparatusList()
{
    QFETCH(int, language);
    QFETCH(QString, entry);
    QFETCH(int, count);
    // Each list must have the given size and hold the entry. isApparatusHeading takes no language,
    // accepts the entry in upper case and rejects it with text added, so matching ignores case and
    // compares the whole string.
    const QStringList entries = apparatusHeadings(HeadingLanguage(language));
    QCOMPARE(entries.size(), count);
    QVERIFY(entries.contains(entry));
    QVERIFY(isApparatusHeading(entry.toUpper()));
    QVERIFY(!isApparatusHeading(entry + QStringLiteral(" x")));
}

QTEST_GUILESS_MAIN(TestPageHeadings)
#include "tst_page_headings.moc"
