// Hostile inputs, built by small generators at sizes where work that grows with the square of
// the input would show, and compared with the literal result where there is one. Nothing here
// is timed: the growth figures are in bench/bench_hostile.

#include "common/test_files.h"
#include "literal_oracle.h"

#include "extract/citation_marks.h"
#include "extract/harvest.h"
#include "extract/html_cleaner.h"
#include "extract/match_replacement.h"
#include "extract/page_digest.h"
#include "extract/page_headings.h"
#include "store/project_file.h"
#include "store/settings.h"
#include "text/string_rules.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace velmora;
using velmora::test::writeAll;

namespace {

// Distinct lower-case names: a, b, ..., z, ba, bb, ...
QString nameFor(int i)
{
    // Builds a base-26 name with 'a' as the zero digit, last digit first, so i = 26 gives "ba" and
    // i = 27 gives "bb". Only 0 maps to a name starting with 'a', which keeps every non-negative
    // index distinct.
    QString name;
    // The do-while runs at least once, so i = 0 yields "a" rather than an empty string.
    do {
        name.prepend(QChar(u'a' + i % 26));
        i /= 26;
    } while (i > 0);
    return name;
}

// A sparse file of `bytes` bytes: no disk space, any size.
bool makeSparse(const QString &path, qint64 bytes, const QByteArray &head = QByteArray())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(head);
    // Resizing past the written head extends the file without writing the gap. A head longer than
    // `bytes` would be cut. The result of the write is not checked, only that of the resize.
    return file.resize(bytes);
}

// Closes the VLM root after empty Article, Sentences and URL elements, so most rows only need to
// spell out their Keywords part.
const QByteArray kProjectTail = "<Article/><Sentences/><URL/></VLM>";

} // namespace

// Each test slot with a matching _data slot runs once per row added there. The expected value is
// either the literal oracle's result or a figure written into the row.
class TestHostileInputs : public QObject
{
    Q_OBJECT

private slots:
    void keywordSearch_data();
    void keywordSearch();
    void entityRemoval_data();
    void entityRemoval();
    void lineEnds_data();
    void lineEnds();
    void sentenceEnds_data();
    void sentenceEnds();
    void classAttributes_data();
    void classAttributes();
    void replacementJoins_data();
    void replacementJoins();
    void outlineRules_data();
    void outlineRules();
    void hundredThousandHeadings_data();
    void hundredThousandHeadings();
    void projectFileRefused_data();
    void projectFileRefused();
    void oversizedFiles();
    void filesThatAreNotRegular_data();
    void filesThatAreNotRegular();
    void cliRefusesEndlessAndHugeInput_data();
    void cliRefusesEndlessAndHugeInput();
};

// ---- Harvest: every candidate looked for in one pass ------------------------------------------

void TestHostileInputs::keywordSearch_data()
{
    QTest::addColumn<QString>("haystack");
    QTest::addColumn<QStringList>("needles");

    // The expected flags come from QString::contains, so "hill s" and "tea of thx" must come out
    // false and the empty needle true.
    QTest::newRow("case ignored, overlapping and nested needles")
        << QStringLiteral(" The Green TEA of the hills. Teapot")
        << QStringList{"green tea", "tea", "teapot", "eapo", "hills.",
                       "hill s",    "",    "THE",    "e",    "tea of thx"};
    // Whatever Qt::CaseInsensitive makes of U+212A and U+017F sets the expected flags, so
    // occurrencesIn must fold these characters as QString::contains does.
    QTest::newRow("Kelvin sign and long s fold to ASCII")
        << QStringLiteral(" \u212Aey \u017Fun") << QStringList{"key", "KEY", "sun", "\u212A", "s", "k"};
    // These needles are surrogate pairs, so a match must not stop or start between the two halves
    // of one character.
    QTest::newRow("characters outside the BMP")
        << QStringLiteral(" \U00010400\U00010401 x")
        << QStringList{"\U00010428", "\U00010428\U00010429", "\U00010401 X", "\U00010402"};
    // With an empty haystack even the empty needle counts as not found, matching the literal rule
    // in keywordSearch.
    QTest::newRow("empty haystack") << QString() << QStringList{"", "a"};
    QTest::newRow("needle longer than the text") << QStringLiteral(" ab") << QStringList{"abc", " ab", "ab"};

    // Thousands of distinct keywords sharing prefixes, against a large text: one pass over the
    // text for all of them, where one search per keyword made a harvest of many such pages
    // take minutes.
    QRandomGenerator rng(7);
    // Fixed seeds make the generated rows the same on every run.
    QStringList needles;
    for (int i = 0; i < 4000; ++i)
        needles.append(QStringLiteral("keyword %1 ").arg(nameFor(int(rng.bounded(20000)))));
    QString text;
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral(" KEYWORD %1 ").arg(nameFor(int(rng.bounded(40000))));
    // 30000 pieces of roughly 13 characters give about 400,000 characters.
    QTest::newRow("4000 keywords, 400 KB of text") << text << needles;
}

void TestHostileInputs::keywordSearch()
{
    QFETCH(QString, haystack);
    QFETCH(QStringList, needles);
    // One flag is returned per needle, in the needles' order, which the size check and the index
    // loop rely on.
    const QList<bool> found = occurrencesIn(haystack, needles);
    QCOMPARE(found.size(), needles.size());
    for (qsizetype i = 0; i < needles.size(); ++i) {
        // An empty haystack finds nothing. Otherwise an empty needle is always found, and any
        // other needle is found when it occurs with case ignored.
        const bool literal = !haystack.isEmpty() &&
                             (needles[i].isEmpty() || haystack.contains(needles[i], Qt::CaseInsensitive));
        QVERIFY2(found[i] == literal, qPrintable(QStringLiteral("needle %1: \"%2\"").arg(i).arg(needles[i])));
    }
}

// ---- Digest: entity removal ---------------------------------------------------------------------

void TestHostileInputs::entityRemoval_data()
{
    QTest::addColumn<QString>("text");

    // Deleting "&b;" from "&a&b;;" leaves "&a;", so the row tests whether an entity formed by a
    // deletion is removed. The oracle's result decides.
    QTest::newRow("a deletion forms a later entity") << QStringLiteral("x &a&b;; y &a; z");
    QTest::newRow("a deletion forms an earlier entity, which stays") << QStringLiteral("&a; x &a&b;; y");
    QTest::newRow("a deletion forms the same entity, which stays") << QStringLiteral("&a; &&a;a;; ");
    QTest::newRow("chains of joins") << QStringLiteral("&c; &b; &a; &&&a;b;c; end");
    QTest::newRow("case ignored, Kelvin sign") << QStringLiteral("&Kb; &kb; &\u212Ab; &KB;x");
    QTest::newRow("numeric after named") << QStringLiteral("&#1&x;2; &&#12; &#12; &&&#a_;");
    QTest::newRow("empty") << QString();

    QString randomText;
    QRandomGenerator rng(11);
    // The pieces are raw entity fragments, so random joins of "&", names and ";" can form entities
    // across piece boundaries.
    const char *const bits[] = {"&", ";", "#", "a", "b", "K", "1", " ", "&a;", "&b;", "&#1;", "&&"};
    for (int i = 0; i < 4000; ++i)
        randomText += QLatin1String(bits[rng.bounded(int(std::size(bits)))]);
    QTest::newRow("random pieces") << randomText;

    // Many distinct entities: each one was a pass over the whole text.
    QString distinct;
    for (int i = 0; i < 6000; ++i)
        distinct +=
            QStringLiteral("Word &%1; and &%2&%3;; ").arg(nameFor(i), nameFor(i + 6000), nameFor(i + 3));
    QTest::newRow("6000 distinct entities with joins") << distinct;

    // Numeric entities: an occurrence may start inside a run of "&", and a deletion can lengthen
    // the run before a later "#" or complete a word between "#" and ";".
    QTest::newRow("numeric inside a longer run of &") << QStringLiteral("&&&#a; x &#a; &&#a; y &&&#a;");
    QTest::newRow("numeric: leftover & joins a later #")
        << QStringLiteral("&#x; &&#x;#a; &#a; &&&#x;&#a; &&#a;");
    QTest::newRow("numeric: words joined across a deletion")
        << QStringLiteral("&#a&#x;b; &#ab; &#x; &#&#x;ab; &#ab&#x;;");
    QTest::newRow("numeric: case ignored, Kelvin sign and long s")
        << QStringLiteral("&#Kb; &#kb; &#\u212Ab; &#\u017F; &&#S; x");
    QTest::newRow("numeric: one formed during a pass stays") << QStringLiteral("&#a&#a;; x &&#b&#b;;");
    QTest::newRow("numeric: a later pass of the same text removes a formed one")
        << QStringLiteral("&#a; &#b; &#a&#b;; &#a;");
    // Three seeds of 3000 pieces each. The seed goes into the row name so the rows stay distinct
    // and a failure can be reproduced.
    for (quint32 seed : {21u, 22u, 23u}) {
        QString pieces;
        QRandomGenerator numericRng(seed);
        const char16_t *const numericBits[] = {u"&",      u"#",    u";",     u"a",     u"b",   u"K",
                                               u"\u212A", u"&#a;", u"&&#b;", u"&#ab;", u"#a;", u"&#",
                                               u"&#A",    u"b;",   u"&&",    u" "};
        for (int i = 0; i < 3000; ++i)
            pieces += QString::fromUtf16(numericBits[numericRng.bounded(int(std::size(numericBits)))]);
        QTest::newRow(qPrintable(QStringLiteral("random numeric pieces, seed %1").arg(seed))) << pieces;
    }

    // Many distinct numeric entities, each one a pass over the whole text before.
    QString numeric;
    for (int i = 0; i < 6000; ++i)
        numeric +=
            QStringLiteral("Word &#%1; and &&#%2&#%3;; ").arg(nameFor(i), nameFor(i + 6000), nameFor(i + 3));
    QTest::newRow("6000 distinct numeric entities with joins") << numeric;
}

void TestHostileInputs::entityRemoval()
{
    QFETCH(QString, text);
    // Compared as whole strings with the literal oracle, so any difference in order or in what a
    // deletion forms fails the row.
    QCOMPARE(RemoveEntityText(text), oracle::removeEntityText(text));
}

// ---- CR LF ---------------------------------------------------------------------------------------

void TestHostileInputs::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    // QString::replace works in one pass from the left, so "\r\r\n" becomes "\r\n" and "\n\r"
    // stays. crLfToLf must not collapse a CR LF that its own replacement produced.
    QTest::newRow("mixed breaks") << QStringLiteral("a\r\nb\rc\nd\n\re\r\r\n\r\n");
    QTest::newRow("CR at the end") << QStringLiteral("a\r");
    QTest::newRow("none") << QStringLiteral("plain");
    QTest::newRow("empty") << QString();
    // Three million characters, where rescanning the text after each replacement would take a
    // million passes.
    QTest::newRow("a million breaks") << QStringLiteral("x\r\n").repeated(1000000);
}

void TestHostileInputs::lineEnds()
{
    QFETCH(QString, text);
    QString literal = text;
    literal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The expected text is built with QString::replace, so crLfToLf must agree with it on every
    // row, including the empty string.
    QCOMPARE(crLfToLf(text), literal);
}

// ---- Sentence division ------------------------------------------------------------------------

void TestHostileInputs::sentenceEnds_data()
{
    QTest::addColumn<QString>("text");
    const QString prefix = QStringLiteral("The same opening of the long"); // 28 characters
    QString shared;
    QString sharedRepeated;
    for (int i = 0; i < 3000; ++i) {
        // Sentences differ only after the shared 28-character prefix, so any comparison of
        // sentences runs through the prefix each time.
        shared += prefix + QStringLiteral(" part %1. ").arg(nameFor(i));
        // Names cycle every 50 sentences, so sentences repeat. The next sentence starts with "A"
        // when i % 3 is non-zero and "b" otherwise, mixing capital and lower-case starts after
        // each full stop.
        sharedRepeated += prefix + QStringLiteral(" part %1. %2").arg(nameFor(i % 50), i % 3 ? "A" : "b");
    }
    QTest::newRow("3000 sentences sharing a 28-character prefix") << shared;
    QTest::newRow("shared prefix, repeated sentences, mixed next letters") << sharedRepeated;
    // Fewer than 64 sentences per opening, agreeing far beyond it and then not.
    QString agreeing;
    // 8 groups of 50 sentences. Each repeats the middle phrase 1 to 6 times, and that phrase holds
    // ". and", a stop followed by a lower-case word.
    for (int group = 0; group < 8; ++group) {
        const QString opening =
            QStringLiteral("Opening number %1 of the same long sentence, ").arg(nameFor(group));
        for (int i = 0; i < 50; ++i)
            agreeing += opening + QStringLiteral("which goes on alike. and on alike ").repeated(1 + i % 6) +
                        QStringLiteral("until %1. ").arg(nameFor(i));
    }
    QTest::newRow("sentences agreeing long after a shared opening") << agreeing;
    QTest::newRow("dots only") << QString(5000, u'.');
    QTest::newRow("random prose") << oracle::randomProse(5, 20000);
}

void TestHostileInputs::sentenceEnds()
{
    QFETCH(QString, text);
    // Both the fast division and the literal division see the same text, and the lists must be
    // equal element by element.
    QCOMPARE(DivideIntoSentences(text), oracle::divideIntoSentences(text));
}

// ---- Cleaner: replacements next to text that could join them into a match -------------------

void TestHostileInputs::classAttributes_data()
{
    QTest::addColumn<QString>("text");
    // Every text ends with "m", the marker's first letter; the fast replacement must see that
    // no marker can join with what stands before it.
    QString distinct;
    QString mixed;
    for (int i = 0; i < 3000; ++i) {
        distinct += QStringLiteral("<p class=%1m>Word</p>").arg(nameFor(i));
        // Class values repeat every 500 rows and also appear as plain text. "<i class=Man..."
        // starts with the marker's letters in another case.
        mixed +=
            QStringLiteral("<p class=%1m>%2 class=%1</p><i class=Man%1>").arg(nameFor(i % 500), nameFor(i));
    }
    QTest::newRow("3000 class attributes ending in m") << distinct;
    QTest::newRow("class values repeated as text and starting with the marker") << mixed;
    // Side by side, each marker lands right after the one before; at two sizes, each name
    // four letters. In the reverse order the neighbour before is replaced after, and stands as it
    // was when its right-hand neighbour is replaced.
    for (const int n : {2000, 4000}) {
        QString adjacent;
        QString reversed;
        for (int i = 0; i < n; ++i) {
            adjacent += QStringLiteral(" class=%1m").arg(nameFor(17576 + i));
            reversed += QStringLiteral("<i class=%1m>").arg(nameFor(17576 + i));
        }
        // The second half repeats the same attributes in reverse order, so each marker's left
        // neighbour is one named later.
        for (int i = n - 1; i >= 0; --i)
            reversed += QStringLiteral(" class=%1m").arg(nameFor(17576 + i));
        // addRow formats the row name printf-style, so the two sizes give distinct rows.
        QTest::addRow("%d class attributes side by side", n) << adjacent;
        QTest::addRow("%d class attributes side by side, last named first", n) << reversed;
    }
    QString comments;
    for (int i = 0; i < 2000; ++i)
        comments += QStringLiteral("<!-- %1 manimetatag --> %1 manimetata<b>").arg(nameFor(i));
    QTest::newRow("comments holding the marker") << comments;
}

void TestHostileInputs::classAttributes()
{
    QFETCH(QString, text);
    // The cleaned page must match the literal oracle character for character.
    QCOMPARE(ReplaceHTMLTags(text), oracle::replaceHTMLTags(text));
}

void TestHostileInputs::replacementJoins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("matchTexts"); // replaced in this order
    // Enough other texts that the one-pass replacement is tried.
    QStringList others;
    for (int i = 0; i < 14; ++i)
        others << QStringLiteral("other%1").arg(nameFor(i));
    // "XY" becomes "manimetatag", giving "zzabmanimetatag". That contains "abm", which the literal
    // then replaces as well, leaving "zzmanimetatag" followed by "animetatag".
    QTest::newRow("a text ending in a head of the marker forms after it")
        << QStringLiteral("zzabXY ") << (QStringList{"XY", "abm"} + others);
    // After the first replacement "manimetatagzz" contains "tagz", formed from the marker's tail
    // and the text after it.
    QTest::newRow("a text starting with a tail of the marker forms before it")
        << QStringLiteral("XYzz ") << (QStringList{"XY", "tagz"} + others);
    // The result "amanimetatagb" holds the whole marker, framed by one letter on each side.
    QTest::newRow("a text holding the marker forms around it")
        << QStringLiteral("aXYb ") << (QStringList{"XY", "amanimetatagb"} + others);
    // "XYbXY" becomes "manimetatagbmanimetatag", whose "gbm" spans the end of one marker, a letter
    // and the start of the next.
    QTest::newRow("the part before reaches over another replacement")
        << QStringLiteral("XYbXY ") << (QStringList{"XY", "gbm"} + others);
    // "abm" forms at position 0, where no character stands before it. "xabm" only matches its own
    // standalone copy.
    QTest::newRow("the part before is the start of the text")
        << QStringLiteral("abXY ") << (QStringList{"XY", "abm", "xabm"} + others);
    // Two markers side by side give "...tagmanim...", where "gm" straddles the seam.
    QTest::newRow("adjacent replacements") << QStringLiteral("XYXY ") << (QStringList{"XY", "gm"} + others);
    // "zzacmanimetatag" holds no "abm" and "manimetatagtagy" holds no "tagz", so only the
    // standalone copies change.
    QTest::newRow("nothing forms: neighbours differ")
        << QStringLiteral("zzacXY XYtagy ") << (QStringList{"XY", "abm", "tagz"} + others);
    // "zzABmanimetatag" holds "ABm", which matches "abM" only because the replacement ignores
    // case.
    QTest::newRow("case ignored at the join")
        << QStringLiteral("zzABxy ") << (QStringList{"XY", "abM"} + others);
}

void TestHostileInputs::replacementJoins()
{
    QFETCH(QString, text);
    QFETCH(QStringList, matchTexts);
    // Each match text also stands on its own after the row's text, where it is matched.
    QList<detail::TextMatch> matches;
    for (const QString &t : matchTexts) {
        // Each TextMatch records the position before its text is appended, so start points at that
        // standalone copy in the final text.
        text += u' ';
        matches.append({text.size(), t.size()});
        text += t;
    }
    const QString marker = QStringLiteral("manimetatag");
    QString literal = text;
    // The literal replaces each match text everywhere, in list order, on the string as changed so
    // far. Joins formed by earlier replacements are therefore caught by later ones. text.mid reads
    // the unchanged original.
    for (const detail::TextMatch &m : matches)
        literal.replace(text.mid(m.start, m.length), marker, Qt::CaseInsensitive);
    // replaceMatchTexts gets the match positions and must give the same text as the sequential
    // literal replacement.
    QCOMPARE(detail::replaceMatchTexts(text, matches, marker), literal);
}

// ---- Today's web rules: citation marks and headings --------------------------------------------

namespace {

// Pages of nested, unclosed and repeated elements, built for a size.
struct OutlineGenerator
{
    // The row label that outlineRules_data joins with the size.
    const char *name;
    // Builds a page from the size n. All entries are captureless lambdas, so they convert to this
    // plain function pointer.
    QString (*make)(int n);
};

const OutlineGenerator kOutlineGenerators[] = {
    {"nested citation marks",
     [](int n) {
         // n citation marks opened, then all closed, with a heading after them, so the heading
         // only counts if the nesting is matched correctly.
         return QStringLiteral("<sup class=reference>").repeated(n) + QStringLiteral("x") +
                QStringLiteral("</sup>").repeated(n) + QStringLiteral("<h1>After</h1>");
     }},
    {"unclosed citation marks", [](int n) { return QStringLiteral("<sup class=reference>[1]").repeated(n); }},
    {"unclosed edit links around spans",
     [](int n) { return QStringLiteral("<span class=mw-editsection><span>e</span>").repeated(n); }},
    {"start tags without a >", [](int n) { return QStringLiteral("<sup class=reference <h1 ").repeated(n); }},
    {"nested headings with one end",
     [](int n) { return QStringLiteral("<h1>").repeated(n) + QStringLiteral("Title</h1>"); }},
    {"nested empty headings of blanks",
     [](int n) {
         // Each opening is followed by a non-breaking space entity, a space and a tab, so every
         // nested heading is blank until the last text.
         return QStringLiteral("<h2>&nbsp; 	").repeated(n) + QStringLiteral("</h2><h2>Last</h2>");
     }},
    {"nested headings of references that come to nothing",
     [](int n) { return QStringLiteral("<h1>&amp;nbsp;").repeated(n) + QStringLiteral("</h1>"); }},
    {"nested apparatus headings",
     [](int n) { return QStringLiteral("<h2>").repeated(n) + QStringLiteral("See also</h2><h2>Last</h2>"); }},
    {"nested headings with a long text",
     [](int n) {
         // The text of 2n letters grows with n, so copying it once per nesting level would be
         // quadratic.
         return QStringLiteral("<h2>&nbsp;").repeated(n) + QString(2 * n, u'w') + QStringLiteral("</h2>");
     }},
    {"unclosed headings", [](int n) { return QStringLiteral("<h1>x").repeated(n); }},
    {"headings inside unclosed navs", [](int n) { return QStringLiteral("<nav><h2>a</h2>").repeated(n); }},
    {"nested navs",
     [](int n) {
         return QStringLiteral("<nav>").repeated(n) + QStringLiteral("<h1>in</h1>") +
                QStringLiteral("</nav>").repeated(n) + QStringLiteral("<h1>out</h1>");
     }},
};

} // namespace

void TestHostileInputs::outlineRules_data()
{
    QTest::addColumn<QString>("page");
    // Two sizes that the literal form, quadratic on nested elements, still finishes.
    for (const OutlineGenerator &g : kOutlineGenerators) {
        // Each generator gives two rows, at n = 600 and 1200. Doubling n shows quadratic work at
        // four times the cost.
        for (int n : {600, 1200})
            QTest::newRow(qPrintable(QStringLiteral("%1, n = %2").arg(QLatin1String(g.name)).arg(n)))
                << g.make(n);
    }
}

void TestHostileInputs::outlineRules()
{
    QFETCH(QString, page);
    // The cleaned page feeds both checks, so a failure of the second one points at PageHeadings
    // alone.
    const QString cleaned = RemoveCitationMarks(page);
    QCOMPARE(cleaned, oracle::removeCitationMarks(page));
    QCOMPARE(PageHeadings(cleaned), oracle::pageHeadings(cleaned));
}

void TestHostileInputs::hundredThousandHeadings_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");
    // At this size the quadratic oracle is too slow, so each row carries its expected headings
    // written out.
    constexpr int n = 100000;
    QTest::newRow("apparatus headings, then one")
        << QStringLiteral("<h2>References</h2>").repeated(n) + QStringLiteral("<h2>Last</h2>")
        << QStringList{"Last"};
    QTest::newRow("nested, one end") << QStringLiteral("<h1>").repeated(n) + QStringLiteral("Title</h1>")
                                     << QStringList(10, QStringLiteral("Title"));
    QTest::newRow("nested empty ones before the end")
        << QStringLiteral("<h1><br>&nbsp;").repeated(n) + QStringLiteral("</h1><h2>Last</h2>")
        << QStringList{"Last"};
    // One nav that is never closed holds every heading, and the expected list is empty.
    QTest::newRow("inside a nav") << QStringLiteral("<nav>") + QStringLiteral("<h2>a</h2>").repeated(n)
                                  << QStringList();
    QTest::newRow("unclosed") << QStringLiteral("<h2>x").repeated(n) << QStringList();
}

void TestHostileInputs::hundredThousandHeadings()
{
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    QCOMPARE(PageHeadings(RemoveCitationMarks(page)), expected);
}

// ---- Project and settings files ---------------------------------------------------------------

void TestHostileInputs::projectFileRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // 100000 attributes on one Keywords element, against the limit of 16 that the error text
    // names.
    QByteArray flood = "<?xml version=\"1.0\"?><VLM><Keywords";
    for (int i = 0; i < 100000; ++i)
        flood += " a" + QByteArray::number(i) + "=\"\"";
    flood += ">x,__k</Keywords>" + kProjectTail;
    QTest::newRow("100000 attributes on one element") << flood << "more than 16 attributes";
    // An internal DTD that defines an entity used in Keywords. It must be refused, so the entity's
    // text never reaches the subtopics.
    QTest::newRow("internal DTD with an injected subtopic")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE VLM [<!ENTITY i \"injected\">]><VLM><Keywords>&i;,__k"
                      "</Keywords>" +
                      kProjectTail)
        << "document type declaration";
    // A DOCTYPE is refused even without an internal subset.
    QTest::newRow("DOCTYPE without an internal subset")
        << QByteArray("<!DOCTYPE VLM><VLM><Keywords>a,__k</Keywords>" + kProjectTail)
        << "document type declaration";
    // The error must name the undefined entity.
    QTest::newRow("undefined entity")
        << QByteArray("<VLM><Keywords>a&xxe;,__k</Keywords>" + kProjectTail) << "xxe";

    // Tiny entries, each costing far more memory than its bytes, one past the limit (a file of
    // 100,000 such entries opens; see the project file tests).
    const QByteArray pilcrow = "\xc2\xb6";
    const QByteArray head = "<?xml version=\"1.0\"?><VLM>";
    // "a," repeated 100001 times plus "__k" gives one subtopic more than the limit.
    QTest::newRow("100,001 subtopics")
        << head + "<Keywords>" + QByteArray("a,").repeated(100001) + "__k</Keywords>" + kProjectTail
        << "more than 100,000 subtopics";
    QTest::newRow("100,001 sentences")
        << head + "<Keywords>__k</Keywords><Article/><Sentences>" + ("a" + pilcrow).repeated(100001) +
               "</Sentences><URL/></VLM>"
        << "more than 100,000 sentences";
    QTest::newRow("100,001 empty addresses")
        << head + "<Keywords>__k</Keywords><Article/><Sentences/><URL>" + pilcrow.repeated(100001) + "</URL></VLM>"
        << "more than 100,000 addresses";
    // 50001 RTF paragraph marks give one line over the article limit.
    QTest::newRow("an article of 50,001 lines")
        << head + "<Keywords>__k</Keywords><Article>{\\rtf1 " + QByteArray("\\par ").repeated(50001) +
               "}</Article><Sentences/><URL/></VLM>"
        << "more than 50,000 lines";
}

void TestHostileInputs::projectFileRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ProjectData data;
    QString error;
    // A refused file must fail, give a message holding the reason, and leave no subtopics in data.
    QVERIFY(!parseProjectFile(bytes, &data, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(data.subtopics.isEmpty());

    // Attributes inside comments, character data and quoted values are not counted, and a
    // comment may mention a DOCTYPE.
    const QByteArray fine = "<?xml version=\"1.0\"?><!-- <!DOCTYPE x> a=1 b=2 --><VLM><Keywords>" +
                            QByteArray("a=b ").repeated(40) + "<![CDATA[<x " +
                            QByteArray("c=1 ").repeated(40) + ">]]>,__k</Keywords>" + kProjectTail;
    QVERIFY2(parseProjectFile(fine, &data, &error), qPrintable(error));
}

void TestHostileInputs::oversizedFiles()
{
    // QTemporaryDir removes the directory and the sparse files when the test ends.
    QTemporaryDir dir;
    // A 3 GB sparse project file is refused by its size, before anything is read.
    const QString project = dir.filePath(QStringLiteral("huge.vlm"));
    // qint64(3) << 30 is 3,221,225,472 bytes, far over the 64 MB limit.
    QVERIFY(makeSparse(project, qint64(3) << 30, "<?xml version=\"1.0\"?><VLM><Keywords>"));
    ProjectData data;
    QString error;
    QVERIFY(!readProjectFile(project, &data, &error));
    // The message must give both the limit and the file's name.
    QVERIFY2(error.contains(QLatin1String("larger than 64 MB")) && error.contains(QLatin1String("huge.vlm")),
             qPrintable(error));

    // Settings: refused with one line; the options stay unchecked.
    const QString settings = settingsFilePath(dir.path());
    QVERIFY(makeSparse(settings, qint64(3) << 30, "<?xml version=\"1.0\"?><VLM><Language>German</Language>"));
    OptionsMenu menu;
    QString problem;
    // LoadSettings reports through the problem string, and the options must stay as they were.
    LoadSettings(menu, dir.path(), &problem);
    QVERIFY(!menu.anyLanguageChecked());
    QVERIFY2(problem.contains(QLatin1String("larger than 1 MB")) && !problem.contains(u'\n'),
             qPrintable(problem));

    // A 1 MB settings file with an attribute flood: refused before the XML reader sees it.
    QByteArray flood = "<?xml version=\"1.0\"?><VLM><Language";
    for (int i = 0; flood.size() < 900000; ++i)
        flood += " a" + QByteArray::number(i) + "=''";
    flood += ">German</Language></VLM>";
    // The flood is written to the same settings path that held the sparse file.
    writeAll(settings, flood);
    // Cleared so the check sees only this load's message.
    problem.clear();
    LoadSettings(menu, dir.path(), &problem);
    QVERIFY(!menu.anyLanguageChecked());
    QVERIFY2(problem.contains(QLatin1String("attributes")), qPrintable(problem));
}

void TestHostileInputs::filesThatAreNotRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pipe with no writer") << "pipe" << "it is a pipe, not a regular file";
    QTest::newRow("a folder") << "folder" << "it is a folder";
    // The path is a symbolic link, so the check must look at what the link points to.
    QTest::newRow("a link to a device") << "device" << "it is a device, not a regular file";
}

void TestHostileInputs::filesThatAreNotRegular()
{
    // Settings.xml and project files that are not regular files are refused with one line,
    // without waiting: opening a pipe that no one writes to would wait for ever.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString settings = settingsFilePath(dir.path());
    const QString project = dir.filePath(QStringLiteral("project.vlm"));
    // Both paths get the same kind of non-regular file, so settings and project are refused for
    // the same reason.
    for (const QString &path : {settings, project}) {
        const QByteArray name = QFile::encodeName(path);
        if (kind == u"pipe")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
    // Were the open to wait, a writer opened here after a while lets it go on, and the test
    // fails instead of hanging.
    std::atomic<bool> done{false};
    // Waits up to 100 × 50 ms = 5 s. For a pipe it then opens the write end without blocking,
    // which lets a reader blocked in open go on. The open fails when no reader waits, hence the fd
    // check.
    std::thread unblock([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done && kind == u"pipe") {
            for (const QString &path : {settings, project}) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });
    QElapsedTimer timer;
    timer.start();
    OptionsMenu menu;
    QString problem;
    LoadSettings(menu, dir.path(), &problem);
    ProjectData data;
    QString error;
    const bool opened = readProjectFile(project, &data, &error);
    // The time is read before the join, so the watchdog's wait is not counted.
    const qint64 took = timer.elapsed();
    // Lets the watchdog leave its loop within one 50 ms sleep.
    done = true;
    unblock.join();
    // 4000 ms is below the watchdog's 5 s, so a read released only by the watchdog still fails
    // here.
    QVERIFY2(took < 4000, "reading waited on the file");
    QVERIFY(!menu.anyLanguageChecked());
    QVERIFY2(problem.contains(reason) && !problem.contains(u'\n'), qPrintable(problem));
    QVERIFY(!opened);
    QVERIFY2(error.contains(reason) && error.contains(QLatin1String("project.vlm")), qPrintable(error));
}

// ---- velmora-cli ------------------------------------------------------------------------------

void TestHostileInputs::cliRefusesEndlessAndHugeInput_data()
{
    QTest::addColumn<QStringList>("args");
    // > 0: a sparse file of this size stands for the last argument; -1: a pipe with no writer
    QTest::addColumn<qint64>("sparseBytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("digest of an endless device")
        << QStringList{"digest", "/dev/zero"} << qint64(0) << "it is a device, not a regular file";
    QTest::newRow("digest of a pipe") << QStringList{"digest", "pipe"} << qint64(-1) << "it is a pipe";
    QTest::newRow("show of a pipe") << QStringList{"show", "pipe"} << qint64(-1) << "it is a pipe";
    QTest::newRow("show of a folder") << QStringList{"show", "."} << qint64(0) << "it is a folder";
    QTest::newRow("show of a device") << QStringList{"show", "/dev/null"} << qint64(0) << "it is a device";
    // 50 << 20 is 52,428,800 bytes, over the 16 MB page limit.
    QTest::newRow("digest of a 50 MB page")
        << QStringList{"digest", "page.html"} << (qint64(50) << 20) << "larger than 16 MB";
    QTest::newRow("show of a 3 GB project")
        << QStringList{"show", "huge.vlm"} << (qint64(3) << 30) << "larger than 64 MB";
}

void TestHostileInputs::cliRefusesEndlessAndHugeInput()
{
    QFETCH(QStringList, args);
    QFETCH(qint64, sparseBytes);
    QFETCH(QString, message);
    // VELMORA_BINARY_DIR comes from the build. Without the built tool the test is skipped rather
    // than failed.
    const QString cli = QStringLiteral(VELMORA_BINARY_DIR "/velmora-cli");
    if (!QFile::exists(cli))
        QSKIP("velmora-cli is not built");
    QTemporaryDir dir;
    if (sparseBytes > 0) {
        // The relative file name is moved into the temporary directory before the file is made
        // there.
        args.last() = dir.filePath(args.last());
        QVERIFY(makeSparse(args.last(), sparseBytes, "<html><body>"));
    } else if (sparseBytes < 0) {
        args.last() = dir.filePath(args.last());
        QCOMPARE(::mkfifo(QFile::encodeName(args.last()).constData(), 0600), 0);
    }
    QProcess process;
    process.start(cli, args);
    // A program waiting on the pipe for a writer never ends by itself.
    QVERIFY2(process.waitForFinished(sparseBytes < 0 ? 10000 : 60000), "velmora-cli waits on its input");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    // The refusal must be exactly one line on standard error, with exit code 1 and nothing on
    // standard output.
    QVERIFY2(err.contains(message.toUtf8()) && err.count('\n') == 1, err.constData());
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

// Supplies a main without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHostileInputs)
#include "tst_hostile_inputs.moc"
