/*
 * Qt Test checks for ExtractBodyHTML, ReplaceHTMLTags and ReplaceHTMLEntities, each against a
 * table of inputs and expected strings. ReplaceHTMLTags is also compared with
 * oracle::replaceHTMLTags on crafted overlapping texts, on 400 seeded random pages and on the
 * pages returned by oracle::corpusPages. Each `_data` slot declares columns and rows, and Qt Test
 * runs the slot of the same name once per row, with QFETCH reading that row's values. Every
 * element that tag replacement matches becomes the marker text "manimetatag". The corpus test is
 * skipped when no pages are found.
 */
#include "extract/html_cleaner.h"
#include "literal_oracle.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace velmora;

// Qt Test runs the private slots in declaration order. A slot whose name ends in `_data` only
// supplies rows for the slot named without that suffix.
class TestHtmlCleaner : public QObject
{
    Q_OBJECT

private slots:
    void extractBody_data();
    void extractBody();
    void replaceTags_data();
    void replaceTags();
    void replaceTagsLongElements();
    void replaceEntities_data();
    void replaceEntities();
    void matchesOracleOnOverlappingTexts_data();
    void matchesOracleOnOverlappingTexts();
    void matchesOracleOnRandomPages();
    void matchesOracleOnCorpus();
};

// The rows pin down the body rules. The start is the first "<body" prefix, matched regardless of
// case, and the body begins after the next ">". The body ends at the last "</body>" found after
// that point. Only space characters are trimmed from the ends.
void TestHtmlCleaner::extractBody_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("body");
    QTest::newRow("no body start tag") << "<html><p>Text</p></body></html>"
                                       << "";
    QTest::newRow("capitals and attributes") << "<HTML><BODY class=\"x\" onload='f()'>Hi</BODY>"
                                             << "Hi";
    // Only the prefix is sought, so "<bodyguard>" counts as a start tag and the body begins after
    // its ">".
    QTest::newRow("any <body prefix") << "<bodyguard>Text</body>"
                                      << "Text";
    // The body ends at the last end tag, so an earlier "</body>" stays inside the result.
    QTest::newRow("runs to the last end tag") << "<body>a</body>b</body>c"
                                              << "a</body>b";
    QTest::newRow("no end tag") << "<body> open to the end "
                                << "open to the end";
    // An end tag that comes before the start tag is ignored, and the body then runs to the end of
    // the text.
    QTest::newRow("end tag before start tag") << "</body><body>after"
                                              << "after";
    // An end tag right after the start tag is "no end tag after it": the body runs to the end.
    QTest::newRow("empty body runs to the end") << "<body></body>"
                                                << "</body>";
    // Only U+0020 is trimmed. The leading line break stays, and so does the tab that ends up last
    // once the single trailing space is removed.
    QTest::newRow("spaces trimmed, line breaks kept") << "<body>\n  text \t </body>"
                                                      << "\n  text \t";
    // Without a closing ">" there is no start tag, and the result is empty, as it is when "<body"
    // is absent.
    QTest::newRow("start tag without >") << "<body"
                                         << "";
}

// Each row makes one call, and QCOMPARE prints both strings when they differ.
void TestHtmlCleaner::extractBody()
{
    QFETCH(QString, html);
    QFETCH(QString, body);
    QCOMPARE(ExtractBodyHTML(html), body);
}

void TestHtmlCleaner::replaceTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Every match becomes this marker text, so each expected string is built from the visible
    // pieces joined by m.
    const QString m = QStringLiteral("manimetatag");
    QTest::newRow("line-break tag joins words") << "one<br>two"
                                                << "one" + m + "two";
    QTest::newRow("only tags") << "<p><b></b></p>" << m + m + m + m;
    // A comment or script counts as one match even when it contains "<b>" or "<" in code, so each
    // collapses to a single marker.
    QTest::newRow("comment and script") << "a<!-- x <b> -->b<script src=1>if (a<b) x();</script>c"
                                        << "a" + m + "b" + m + "c";
    QTest::newRow("title with attributes keeps its words")
        << "<title lang=en>Words</title>" << m + "Words" + m;
    // The tag "<p class=lead>" is one match. The attribute text " class=lead", including its
    // leading space, is also replaced where it stands in visible text.
    QTest::newRow("match text replaced in visible text too")
        << "<p class=lead>Write class=lead here" << m + "Write" + m + " here";
    QTest::newRow("case ignored in replacement") << "<B>bold</b> and <b>" << m + "bold" + m + " and " + m;
    QTest::newRow("style attribute inside a tag") << "<p  style='x'>T</p>" << m + "T" + m;
    // The whitespace before a "v:" attribute and its quoted value are swallowed together, spaces
    // inside the quotes included.
    QTest::newRow("vml attribute") << "x \t v:shape=\"a b\" y"
                                   << "x" + m + " y";
    // An opening "<!--" or "<script" with no end forms no match and is left untouched.
    QTest::newRow("unclosed pieces stay") << "a <!-- b <script c"
                                          << "a <!-- b <script c";
    // A run of two LF CR pairs becomes one marker, while a single pair after "b" stays as it is.
    QTest::newRow("LF CR pairs") << "a\n\r\n\rb\n\rc"
                                 << "a" + m + "b\n\rc";
    // Replacing the earlier match's text destroys the later match: the later one changes nothing.
    QTest::newRow("earlier match destroys a later one")
        << QString("<r> <q <r>" + QString("<i>x").repeated(14))
        << QString(m + " <q " + m + QString(m + "x").repeated(14));
    // A short match text found inside a longer one that is replaced first.
    QTest::newRow("later match inside an earlier one")
        << QString("<q <r> <r>" + QString("<i>x").repeated(14))
        << QString(m + " " + m + QString(m + "x").repeated(14));
    // "<i>" is replaced first and leaves "<q " before it, which then runs on to " c>" and forms
    // "<q manimetatag c>", a later match text: it must be replaced there too.
    QTest::newRow("replacement forms a later match text")
        << QString("<i>x <q <i> c> <q  class=z c>" + QString("<b>y").repeated(14))
        << QString(m + "x " + m + " " + m + QString(m + "y").repeated(14));
    // A ">" before a "<" forms no tag, so both brackets stay.
    QTest::newRow("stray brackets") << "a > b < c"
                                    << "a > b < c";
}

// The expected column is checked against both the implementation and oracle::replaceHTMLTags, so
// the table also checks the oracle.
void TestHtmlCleaner::replaceTags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceHTMLTags(text), expected);
    QCOMPARE(oracle::replaceHTMLTags(text), expected);
}

void TestHtmlCleaner::replaceTagsLongElements()
{
    // Comment and script bodies far beyond the JIT stack of an alternation-based pattern.
    const QString longComment = "<!--" + QString(150000, u'x') + "-->";
    const QString longScript = "<script>" + QString(150000, u'y') + "</script>";
    const QString text = "A" + longComment + "B" + longScript + "C<!-- short -->D";
    // Each of the three elements becomes exactly one marker, whatever its length, so only the
    // letters between them survive.
    QCOMPARE(ReplaceHTMLTags(text), QStringLiteral("AmanimetatagBmanimetatagCmanimetatagD"));
}

void TestHtmlCleaner::replaceEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only the lower-case "&nbsp;" is deleted. "&NBSP;" is kept, even though other entity names
    // are matched regardless of case in the "case ignored" row.
    QTest::newRow("nbsp deleted, capital one kept") << "a&nbsp;b &NBSP;c"
                                                    << "ab &NBSP;c";
    // Entities are decoded in one pass. "&amp;amp;" becomes "&amp;", not "&", and "&amp;lt;"
    // becomes "<".
    QTest::newRow("double escape loses one level") << "&amp;amp; &amp;lt;"
                                                   << "&amp; <";
    // Literal curly quotes go the other way and are turned into entity text. The en dash comes out
    // as "&mdash;", not "&ndash;".
    QTest::newRow("quotes become entity text") << "\u201Cq\u201D \u2013"
                                               << "&ldquo;q&rdquo; &mdash;";
    QTest::newRow("numeric entities") << "&#8217;&#8230;&#8482;"
                                      << "\u2019\u2026\u2122";
    QTest::newRow("case ignored") << "&COPY; &Quot;"
                                  << "\u00A9 \"";
    // This three-character run becomes a plain ASCII apostrophe.
    QTest::newRow("mojibake apostrophe") << "it\u00E2\u20AC\u2122s"
                                         << "it's";
    // The numeric form of the en dash is decoded back to U+2013, while the literal U+2013 in the
    // row above becomes "&mdash;".
    QTest::newRow("en dash entity round trip") << "&#8211;"
                                               << "\u2013";
}

void TestHtmlCleaner::replaceEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceHTMLEntities(text), expected);
}

// These rows have no expected column. The test only requires agreement with the oracle.
void TestHtmlCleaner::matchesOracleOnOverlappingTexts_data()
{
    // Match texts that occur inside other match texts, so that the order of replacement decides.
    QTest::addColumn<QString>("text");
    QString comments, nested, scripts, classes;
    // Twenty repetitions take the index modulo 7, 5, 3 and 4, so identical match texts recur with
    // different neighbours and the order of replacement is exercised many times.
    for (int i = 0; i < 20; ++i) {
        comments += QStringLiteral("<!--a%1<!--b%1-->x<!--b%1-->y").arg(i % 7);
        nested += QStringLiteral("<b%1>t < <b%1> u <q <b%1>").arg(i % 5);
        scripts += QStringLiteral("<script>s%1</script><script><script>s%1</script>").arg(i % 3);
        classes += QStringLiteral(" class=a%1 class=a%1x class=a%1").arg(i % 4);
    }
    QTest::newRow("comments inside comments") << comments;
    QTest::newRow("tags after stray <") << nested;
    QTest::newRow("scripts inside scripts") << scripts;
    QTest::newRow("class values that are prefixes") << classes;
    // Runs of three and two LF CR pairs alternate across 15 copies.
    QTest::newRow("LF CR runs") << QString("a\n\r\n\r\n\rb\n\r\n\rc").repeated(15);
}

void TestHtmlCleaner::matchesOracleOnOverlappingTexts()
{
    QFETCH(QString, text);
    QCOMPARE(ReplaceHTMLTags(text), oracle::replaceHTMLTags(text));
}

// The second argument to randomPage cycles 100, 160, …, 400, 40 as seed % 7 goes 1 to 6 and then
// 0.
void TestHtmlCleaner::matchesOracleOnRandomPages()
{
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const QString page = oracle::randomPage(seed, 40 + int(seed % 7) * 60);
        const QString expected = oracle::replaceHTMLTags(page);
        // A null oracle result fails the test outright instead of being compared.
        QVERIFY(!expected.isNull());
        const QString actual = ReplaceHTMLTags(page);
        // The failure message names only the seed, to keep it short on long pages.
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("seed %1 differs").arg(seed)));
    }
}

void TestHtmlCleaner::matchesOracleOnCorpus()
{
    const auto pages = oracle::corpusPages();
    if (pages.isEmpty())
        QSKIP("corpus folder not found");
    QElapsedTimer timer;
    timer.start();
    int compared = 0;
    for (const auto &page : pages) {
        // Pages of 200000 characters or more are left out of the comparison.
        if (page.text.size() >= 200000)
            continue;
        const QString expected = oracle::replaceHTMLTags(page.text);
        QVERIFY2(!expected.isNull(), qPrintable(page.name));
        QVERIFY2(ReplaceHTMLTags(page.text) == expected, qPrintable(page.name));
        ++compared;
    }
    // The elapsed time is only printed. No time limit is asserted here.
    qInfo("oracle comparison over %d corpus pages: %lld ms", compared, qint64(timer.elapsed()));
    // A corpus folder without a page the oracle can take compares nothing: that is no pass.
    QVERIFY(compared > 0);
}

// QTEST_GUILESS_MAIN supplies main() without a GUI application. The .moc include is needed because
// a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHtmlCleaner)
#include "tst_html_cleaner.moc"
