// The digest's fused passes and hand-written matchers against the chain of plain passes
// (pass_chain.h), under both rule sets: corpus pages, random pages and pages built to reach the
// places where fusing or matching by hand could go wrong.

#include "extract/html_cleaner.h"
#include "extract/match_replacement.h"
#include "extract/page_digest.h"
#include "literal_oracle.h"
#include "pass_chain.h"

#include <QtTest>

using namespace velmora;

namespace {

// Every edge page starts with this title and an unclosed body, so each digest gets a title prefix
// and a body that runs to the page end.
const QString kBody = QStringLiteral("<html><head><title>Test page</title></head><body>");

// A sentence long enough to be kept.
QString sentence(int i)
{
    // The letter cycles with i % 26 (i = 27 gives 'b'), so neighbouring sentences differ and no
    // run of them is made of one repeated text.
    return QStringLiteral("The quiet river mill number %1 stood near the old bridge all winter. ").arg(QChar(u'a' + i % 26));
}

// Where the texts differ, with line ends shown.
QString difference(QString actual, QString expected)
{
    actual.replace(QLatin1String("\r\n"), QLatin1String("|"));
    expected.replace(QLatin1String("\r\n"), QLatin1String("|"));
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("differs at %1: got \"%2\", expected \"%3\"")
        .arg(at)
        .arg(actual.mid(qMax<qsizetype>(0, at - 30), 80), expected.mid(qMax<qsizetype>(0, at - 30), 80));
}

// The tag replacement, the entity replacement and the digest under both rule sets give the same
// text as the pass chain, or both throw.
void compareWithPasses(const QString &page)
{
    QString expectedTags;
    // If the pass chain throws, the engine must throw too. expectedTags then stays null, so the
    // text comparison below is skipped.
    try {
        expectedTags = oracle::replaceTagsByPatterns(page);
    } catch (const PatternFailure &) {
        QVERIFY_THROWS_EXCEPTION(PatternFailure, ReplaceHTMLTags(page));
        expectedTags = QString();
    }
    if (!expectedTags.isNull()) {
        const QString tags = ReplaceHTMLTags(page);
        if (tags != expectedTags)
            QFAIL(qPrintable("tag replacement " + difference(tags, expectedTags)));
    }
    // The entity replacement has no throwing path here and is compared directly.
    const QString entities = ReplaceHTMLEntities(page);
    const QString expectedEntities = oracle::replaceEntitiesByRows(page);
    if (entities != expectedEntities)
        QFAIL(qPrintable("entity replacement " + difference(entities, expectedEntities)));
    // A throw is caught separately for each side and each rule set, so one side failing does not
    // hide how the other behaved.
    for (const TextRules rules : {TextRules::Original, TextRules::TodaysWeb}) {
        QString expected;
        bool expectedThrows = false;
        try {
            expected = oracle::digestByPasses(page, rules);
        } catch (const PatternFailure &) {
            expectedThrows = true;
        }
        QString actual;
        bool actualThrows = false;
        try {
            actual = GetPageDigest(page, rules);
        } catch (const PatternFailure &) {
            actualThrows = true;
        }
        const char *name = rules == TextRules::Original ? "original rules" : "today's web rules";
        // When both sides throw, actual and expected are both still empty, so the comparison after
        // this passes.
        QVERIFY2(actualThrows == expectedThrows, name);
        if (actual != expected)
            QFAIL(qPrintable(QLatin1String(name) + ": " + difference(actual, expected)));
    }
}

} // namespace

class TestDigestPasses : public QObject
{
    Q_OBJECT

private slots:
    void edgePages_data();
    void edgePages();
    void randomPages();
    void corpusPages();
};

void TestDigestPasses::edgePages_data()
{
    QTest::addColumn<QString>("page");
    QString prose;
    // Twelve copies of sentence, with letters a to l, make up the shared prose.
    for (int i = 0; i < 12; ++i)
        prose += sentence(i);

    QTest::newRow("tag cut off at the end") << kBody + prose + "<p class=x";
    QTest::newRow("lone < at the end") << kBody + prose + "<";
    QTest::newRow("comment cut off at the end") << kBody + prose + "<!-- open " + prose;
    QTest::newRow("script cut off at the end") << kBody + prose + "<script>var a = 1; " + prose;
    // "<!---->" cannot end at its own closer, so the match runs on to the closer inside
    // "<!--->x-->" and swallows the prose between them.
    QTest::newRow("closer before the shortest body") << kBody + "<!---->" + prose + "<!--->x-->" + prose;
    QString nested, unclosed, tags, scripts, comments, nearEnd;
    for (int i = 0; i < 20; ++i) {
        // Tag texts repeat every three rows (i % 3), and each row holds a stray "<" in "x < y".
        // Replacing one tag's text everywhere therefore meets the same text inside other
        // stretches.
        nested += QStringLiteral("<div><b%1>%2<i>x < y <b%1></i>").arg(i % 3).arg(sentence(i));
        unclosed += QStringLiteral("<p><span class=c%1>%2<li>").arg(i % 4).arg(sentence(i));
        tags += QStringLiteral("<a href=\"/w/%1\">%2</a><a href=\"/w/%1\">").arg(i % 5).arg(sentence(i));
        // An inner "<script>" opens again inside an unfinished script, so the lazy pattern and
        // whole-text replacement meet opener texts repeated across elements.
        scripts += QStringLiteral("<script>s%1</script>%2<script><script>s%1</script>").arg(i % 3).arg(sentence(i));
        comments += QStringLiteral("<!--a%1<!--b%1-->%2<!--b%1-->").arg(i % 7).arg(sentence(i));
        nearEnd += QStringLiteral("<!--x%1<!--->%2<!---->-->").arg(i % 2).arg(sentence(i));
    }
    QTest::newRow("comment opener that reads on past its comment")
        << kBody + "<!-->b-->" + prose + "<!--a<!-->b-->" + prose;
    QTest::newRow("nested and unclosed elements") << kBody + nested + unclosed;
    QTest::newRow("tag texts inside other tags") << kBody + "<b0>" + nested;
    // A "<" in the text starts a stretch that runs to the next tag's ">": the text replaced first
    // of the stretch and the tag inside it decides.
    QTest::newRow("stray < before a tag, tag's text first")
        << kBody + "<b>" + prose + "x < y <b>" + prose + "a < z <i> b <i> c < z <i>" + prose;
    QTest::newRow("stray < before a tag, stretch's text first")
        << kBody + "a < z <i>" + prose + "b <i> c < z <i>" + prose;
    QTest::newRow("stray < runs on into a tag holding the marker")
        << kBody + "<i>" + prose + "<a <i>>" + prose + "<a manimetatag>" + prose;
    QTest::newRow("repeated links") << kBody + tags;
    QTest::newRow("scripts inside scripts") << kBody + scripts;
    QTest::newRow("comments inside comments") << kBody + comments;
    QTest::newRow("openers near a comment's end") << kBody + nearEnd;
    QTest::newRow("mixed-case tags and elements")
        << kBody + "<P>" + prose + "</p><SCRIPT>x</Script><ScRiPt>x</sCrIpT><Title>T</TITLE><!-- c -->" +
               "<NoScript>n</NOSCRIPT><STYLE>s</style><BR/><Br>" + prose;
    // U+017F folds to "s" and U+212A folds to "k" under Unicode case folding, so case-insensitive
    // matching may treat these as ASCII tag, attribute and meta names.
    QTest::newRow("letters that fold to ASCII")
        << kBody + "<\u017Fcript>x</script>" + prose + "<\u017Ftyle>y</\u017FTYLE> cla\u017F\u017F=k " + prose +
               "<title>\u212A</title><meta name=\"\u212Aeywords\" content=\"river\">";
    QString entities;
    for (int i = 0; i < 15; ++i)
        entities += sentence(i) + "&amp;lt; &AMP; &#8217;s &nbsp;&NBSP; &&#169; &x; &copy;&quot;";
    QTest::newRow("entities") << kBody + entities + "\u201C\u201D\u2013 \u00E2\u20AC\u2122";
    QTest::newRow("references formed by earlier rows")
        << kBody + "&amp;lt; &amp;amp;gt; &&nbsp;copy; &amp;nbsp;quot; &AMP;#8217; &nbsp&nbsp;;" + prose;
    QString classes;
    for (int i = 0; i < 40; ++i)
        classes += QStringLiteral(" class=a%1 class=a%1x class=a%1CLASS=b%2").arg(i % 4).arg(i % 3);
    QTest::newRow("class attributes side by side") << kBody + classes + prose;
    QTest::newRow("class attributes holding the marker")
        << kBody + QStringLiteral(" class=manimetatag class=mani <b>metatag</b> class=x").repeated(20) + prose;
    QTest::newRow("style and vml attributes")
        << kBody + QStringLiteral("<p \t style='a:b' v:x=\"y\">%1</p>").repeated(20).arg(prose);
    // Attributes in the text as well as in tags: in a tag, the tag's replacement hides what the
    // attribute's replacement left.
    QTest::newRow("style attributes alike after different white space")
        << kBody + QStringLiteral("<p style='a'>%1</p> style='a' x\t style='a' y  STYLE='A' ").repeated(8).arg(prose);
    QTest::newRow("style values holding style=")
        << kBody + QStringLiteral(" style='b' %1 x style='a style='b' y").repeated(8).arg(prose);
    // Each cell's width differs, so no two style attributes have the same text.
    QTest::newRow("style attributes, each once") << kBody + [&] {
        QString page;
        for (int i = 0; i < 30; ++i)
            page += QStringLiteral("<td \n style='width:%1px'>%2</td>").arg(i).arg(sentence(i));
        return page;
    }();
    QTest::newRow("NUL and control bytes")
        << kBody + QString(prose).replace(u' ', QString(u' ') + QChar(0) + QChar(1) + u' ') + "mani\nmeta\ttag" + prose;
    QTest::newRow("markers written in the page")
        << kBody + "manimetatagmanimetatag " + prose + "Manimetatag manimetatag. . . " + prose;
    QTest::newRow("dots and spaces") << kBody + ". . . .  .   ." + prose + ". .. . ." + prose;
    // "a\n\r\n\r\n\rb" holds three LF-then-CR pairs and "\n\r\n\rc" two, so both reach the
    // line-break pattern's lower bound of two.
    QTest::newRow("line breaks") << kBody + QString("a\n\r\n\r\n\rb\n\r\n\rc ").repeated(15) + prose;
    QTest::newRow("nbsp between tags") << kBody + QString("<td><i>&nbsp;</i></td>").repeated(15) + prose;
    // Swapping ". " for ", " turns the prose into one sentence, repeated 200 times without a
    // sentence end.
    QTest::newRow("very long line") << kBody + QString(prose).replace(QLatin1String(". "), QLatin1String(", ")).repeated(200);
    // Without "<body" the body part is a null string, and only the title prefix reaches the
    // passes.
    QTest::newRow("no body") << "<title>T</title>" + prose;
    QTest::newRow("body without an end") << "<BODY class=x>" + prose;
    QTest::newRow("citation marks and edit links")
        << kBody + QStringLiteral("%1<sup class=\"reference\">[<a>1</a>]</sup><span class='mw-editsection'>edit</span>")
                       .repeated(10)
                       .arg(prose);
    // A high surrogate with no low one follows, a unit that does not form a valid character.
    QTest::newRow("lone surrogate") << kBody + prose + QChar(0xD800) + prose;
    QTest::newRow("surrogate pairs") << kBody + prose + "\U0001D400\U0001D401 <b>\U00010400</b>" + prose;
}

void TestDigestPasses::edgePages()
{
    QFETCH(QString, page);
    compareWithPasses(page);
}

void TestDigestPasses::randomPages()
{
    // Page sizes cycle through 40 + (seed % 7) * 60, from 40 to 400 pieces, after the common title
    // and body start.
    for (quint32 seed = 1; seed <= 300; ++seed) {
        const QString page = kBody + oracle::randomPage(seed, 40 + int(seed % 7) * 60);
        compareWithPasses(page);
        // A failure inside compareWithPasses only leaves the helper, so the seed loop stops here
        // and names the seed.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("seed %1").arg(seed)));
    }
}

void TestDigestPasses::corpusPages()
{
    const auto pages = oracle::corpusPages();
    // corpusPages gives an empty list when the corpus folder is absent.
    if (pages.isEmpty())
        QSKIP("corpus folder not found");
    for (const auto &page : pages) {
        compareWithPasses(page.text);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(page.name));
    }
}

QTEST_GUILESS_MAIN(TestDigestPasses)
#include "tst_digest_passes.moc"
