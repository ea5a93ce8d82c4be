// Citation marks and edit links removed before the digest, against a table and against the
// literal form (each element's end tag counted out from its own start tag).

#include "literal_oracle.h"

#include "extract/citation_marks.h"

#include <QtTest>

using namespace velmora;

// Each table row must come out the same from both the engine and the literal form. The random and
// corpus checks then require the two to agree on pages with no expected text.
class TestCitationMarks : public QObject
{
    Q_OBJECT

private slots:
    void removed_data();
    void removed();
    void matchesLiteralForm();
};

void TestCitationMarks::removed_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");

    QTest::newRow("citation mark with its link and number")
        << "mill<sup id=\"cite_ref-1\" class=\"reference\"><a href=\"#cite_note-1\">[1]</a></sup> and"
        << "mill and";
    QTest::newRow("edit link with nested spans")
        << "<h2>History<span class=\"mw-editsection\"><span class=\"mw-editsection-bracket\">[</span><a "
           "href=\"/edit\">edit</a><span class=\"mw-editsection-bracket\">]</span></span></h2>"
        << "<h2>History</h2>";
    QTest::newRow("several classes, single quotes, unquoted")
        << "a<sup class='noprint reference'>[2]</sup>b<sup class=reference>[3]</sup>c<span "
           "class=\"x mw-editsection\">e</span>d"
        << "abcd";
    QTest::newRow("tag names and attribute name in any case")
        << "a<SUP CLASS=\"reference\">[4]</Sup>b<Span Class=mw-editsection>e</SPAN>c"
        << "abc";
    QTest::newRow("blanks inside the tags")
        << "a<sup\nclass = \"reference\"\t>[5]</sup >b<sup class=reference>[6]</sup\r\n>c"
        << "abc";
    // The inner <sup> raises the count, so the first </sup> only closes it. The second </sup> ends
    // the citation mark, and everything from its start tag up to that end tag goes.
    QTest::newRow("nested sup counted out") << "a<sup class=reference><sup>x</sup>[7]</sup>b"
                                            << "ab";
    QTest::newRow("class after another attribute holding the word")
        << "a<sup title=\"class=x\" class=\"reference\">[8]</sup>b"
        << "ab";
    // "<sup/>" raises the count like any start tag. The first </sup> balances it and the second
    // ends the mark, so "<sup class=reference><sup/></sup>b</sup>" is removed and "ac" remains.
    QTest::newRow("self-closing start tag counts as a start tag")
        << "a<sup class=reference><sup/></sup>b</sup>c"
        << "ac";
    // The span's stretch ends inside the sup's stretch. Both are removed as one, from "<span"
    // through "</sup>", leaving "ae".
    QTest::newRow("overlapping elements go together")
        << "a<span class=mw-editsection>b<sup class=reference>c</span>d</sup>e"
        << "ae";
    // What stays.
    QTest::newRow("other classes") << "a<sup class=\"references\">x</sup><sup class=\"Reference\">y</sup>"
                                      "<span class=\"mw-editsection-bracket\">z</span>"
                                   << "a<sup class=\"references\">x</sup><sup class=\"Reference\">y</sup>"
                                      "<span class=\"mw-editsection-bracket\">z</span>";
    QTest::newRow("superscript without a class") << "mc<sup>2</sup>"
                                                 << "mc<sup>2</sup>";
    // Only the first class attribute is read. "note" names neither class, so the element stays
    // even though a later class attribute says "reference".
    QTest::newRow("only the first class attribute counts")
        << "a<sup class=\"note\" class=\"reference\">x</sup>"
        << "a<sup class=\"note\" class=\"reference\">x</sup>";
    QTest::newRow("attribute names that end in class") << "a<sup data-class=\"reference\">x</sup>"
                                                       << "a<sup data-class=\"reference\">x</sup>";
    QTest::newRow("the classes on the other element")
        << "a<span class=reference>x</span><sup class=mw-editsection>y</sup>"
        << "a<span class=reference>x</span><sup class=mw-editsection>y</sup>";
    QTest::newRow("longer tag names")
        << "a<supx class=reference>x</supx><spanx class=mw-editsection>y</spanx>"
        << "a<supx class=reference>x</supx><spanx class=mw-editsection>y</spanx>";
    // The inner <sup> takes the only </sup>, so the count never returns to zero and nothing is
    // removed.
    QTest::newRow("no matching end tag") << "a<sup class=reference>[9]<sup>x</sup>b"
                                         << "a<sup class=reference>[9]<sup>x</sup>b";
    // An end tag is counted only with its closing '>', so this mark has no end and stays.
    QTest::newRow("end tag without its >") << "a<sup class=reference>[9]</sup"
                                           << "a<sup class=reference>[9]</sup";
    QTest::newRow("start tag without a >") << "a<sup class=reference"
                                           << "a<sup class=reference";
    QTest::newRow("empty page") << ""
                                << "";
}

void TestCitationMarks::removed()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QCOMPARE(RemoveCitationMarks(page), expected);
    QCOMPARE(oracle::removeCitationMarks(page), expected);
}

void TestCitationMarks::matchesLiteralForm()
{
    // Page sizes cycle through seven values, 20 + (seed % 7) * 30, from 20 to 200 pieces; for
    // example, seed 10 gives 110.
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const QString page = oracle::randomOutlinePage(seed, 20 + int(seed % 7) * 30);
        if (RemoveCitationMarks(page) != oracle::removeCitationMarks(page))
            QFAIL(qPrintable(QStringLiteral("seed %1 differs: %2").arg(seed).arg(page.left(400))));
    }
    for (const auto &page : oracle::corpusPages()) {
        // Pages of 400000 characters or more are left out, because the literal form searches for
        // each end tag from its own start. An absent corpus gives an empty list, so this loop does
        // nothing.
        if (page.text.size() < 400000)
            QVERIFY2(RemoveCitationMarks(page.text) == oracle::removeCitationMarks(page.text),
                     qPrintable(page.name));
    }
}

QTEST_GUILESS_MAIN(TestCitationMarks)
#include "tst_citation_marks.moc"
