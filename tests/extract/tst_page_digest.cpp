/*
 * Tests of the page digest pipeline. These cover sentence division against
 * oracle::divideIntoSentences, sentence filtering by character and by length under the two
 * TextRules sets, GetPageDigest output, and digestForStore outcomes, parts and headings. The
 * helpers `sentence` and `prepared` build input that either passes every filter or matches what
 * the divider sees after markup removal. Further tests digest pages on several threads at once and
 * check that a regex engine failure in detail::collectMatches throws PatternFailure. They also
 * time hostile inputs, which must finish within 3000 ms without throwing.
 */
#include "extract/html_cleaner.h"
#include "extract/page_decoder.h"
#include "extract/page_digest.h"
#include "literal_oracle.h"
#include "text/string_rules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <thread>
#include <vector>

using namespace velmora;

namespace {

// A digest is the keyword part, then this marker, then the body part. A digest holding only the
// marker is 30 characters long.
const QString kMarker = QStringLiteral("DivideKeywordParagraphFromHere");
// Sentence division wraps every sentence in this pilcrow. The filters later add CR LF after each
// one.
const QString P = QStringLiteral("\u00B6");

// A sentence of the given length that passes every filter: capital first, full stop last.
QString sentence(int length, QChar letter = u'a')
{
    // The result is exactly `length` characters for a length of 5 or more. For sentence(10), the
    // letters and a space at size 5 give "Somea aaa", and the full stop makes 10. A trailing space
    // at the cut is replaced by the letter, so the last word never ends in a space.
    QString s = QStringLiteral("Some");
    while (s.size() < length - 1)
        s += (s.size() % 6 == 5) ? QChar(u' ') : letter;
    if (s.endsWith(u' '))
        s[s.size() - 1] = letter;
    return s + u'.';
}

// The text that the sentence division sees for a page.
QString prepared(const QString &page)
{
    // The ". " prefix lets the first piece of body text begin after a sentence end, the same way
    // GetPageDigest's output starts with "\r\n. ".
    QString t = ReplaceHTMLEntities(ReplaceHTMLTags(". " + ExtractBodyHTML(page)));
    t = trimBlanks(t);
    QString out;
    // Every character below U+0020 is dropped, including tab, CR and LF, so only markers and full
    // stops are left to break sentences.
    for (QChar c : t) {
        if (c.unicode() >= 0x20)
            out += c;
    }
    // Each marker becomes a sentence end, so a tag between words splits the text there.
    out.replace(QStringLiteral("manimetatag"), QStringLiteral(". "));
    // One replace pass turns four spaces into two and three spaces into two, so it repeats until
    // no double space is left.
    while (out.contains(QStringLiteral("  ")))
        out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

} // namespace

class TestPageDigest : public QObject
{
    Q_OBJECT

private slots:
    void divide_data();
    void divide();
    void divideMatchesOracle();
    void invalidCharacter_data();
    void invalidCharacter();
    void lettersOfEveryLanguage_data();
    void lettersOfEveryLanguage();
    void invalidLength();
    void digest_data();
    void digest();
    void digestTodaysWeb_data();
    void digestTodaysWeb();
    void corpusDigests_data();
    void corpusDigests();
    void digestForStore_data();
    void digestForStore();
    void concurrentDigests();
    void patternFailureIsReported();
    void badInput_data();
    void badInput();
};

// Each sentence ends in ". " followed by an unaccented capital letter. A lower-case letter, digit,
// quote or accented capital after the stop joins the next words on.
void TestPageDigest::divide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString a = sentence(30);
    const QString b = sentence(40, u'b');
    QTest::newRow("two sentences") << a + " " + b << P + a + P + b + P;
    QTest::newRow("lower-case next word joins") << a + " and more." << P + a + " and more." + P;
    QTest::newRow("digit next joins") << a + " 3 more." << P + a + " 3 more." + P;
    QTest::newRow("quote next joins") << a + " \"Q\" more." << P + a + " \"Q\" more." + P;
    QTest::newRow("accented capital next joins") << a + " \u00C9cole." << P + a + " \u00C9cole." + P;
    // "Short." is too short to stand alone, so it merges with the text after it into one sentence.
    QTest::newRow("short piece merges") << "Short. Then " + b << P + "Short. Then " + b + P;
    QTest::newRow("no full stop") << "No stop at all" << P + "No stop at all" + P;
    // Without a space after the full stop, "a" and "b" stay one sentence even though a capital
    // follows.
    QTest::newRow("no space after stop") << a + b << P + a + b + P;
    // The second "a" is followed by a capital, but its first occurrence is followed by "and":
    // it is not an end there and runs on into the next sentence.
    const QString c = sentence(35, u'c');
    QTest::newRow("repeated sentence judged at first occurrence")
        << a + " and " + b + " " + a + " " + c << P + a + " and " + b + P + a + " " + c + P;
    // The upper-case copy is found first when case is ignored. It is followed by "and", so the
    // later lower-case "a" does not end a sentence before "c" either.
    QTest::newRow("case ignored in first occurrence") << a.toUpper() + " and " + b + " " + a + " " + c
                                                      << P + a.toUpper() + " and " + b + P + a + " " + c + P;
}

// Both the oracle and DivideIntoSentences must give the table's expected text, so the table also
// checks the oracle.
void TestPageDigest::divide()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(oracle::divideIntoSentences(text), expected);
    QCOMPARE(DivideIntoSentences(text), expected);
}

// Three sources are used: 500 prose texts whose length argument runs 20 to 500 in steps of 40, 200
// random pages passed through `prepared`, and the corpus pages under 200000 characters. An empty
// corpus adds no checks and does not skip.
void TestPageDigest::divideMatchesOracle()
{
    for (quint32 seed = 1; seed <= 500; ++seed) {
        const QString text = oracle::randomProse(seed, 20 + int(seed % 13) * 40);
        if (DivideIntoSentences(text) != oracle::divideIntoSentences(text))
            QFAIL(qPrintable(QStringLiteral("prose seed %1 differs").arg(seed)));
    }
    for (quint32 seed = 1; seed <= 200; ++seed) {
        const QString text = prepared(oracle::randomPage(seed, 300));
        if (DivideIntoSentences(text) != oracle::divideIntoSentences(text))
            QFAIL(qPrintable(QStringLiteral("page seed %1 differs").arg(seed)));
    }
    const auto pages = oracle::corpusPages();
    for (const auto &page : pages) {
        if (page.text.size() >= 200000)
            continue;
        const QString text = prepared(page.text);
        QVERIFY2(DivideIntoSentences(text) == oracle::divideIntoSentences(text), qPrintable(page.name));
    }
}

// Under the Original rules a sentence is dropped for a digit, a brace, a tilde or any encodable
// character outside plain ASCII letters. A character the code page cannot encode counts as "?" and
// passes.
void TestPageDigest::invalidCharacter_data()
{
    QTest::addColumn<QString>("sentenceText");
    QTest::addColumn<bool>("kept");
    QTest::newRow("plain") << "A plain sentence." << true;
    QTest::newRow("digit") << "In 1999 it rained." << false;
    QTest::newRow("right single quote") << "It\u2019s late." << false;
    QTest::newRow("copyright sign") << "Made \u00A9 here." << false;
    QTest::newRow("accented letter") << "Caf\u00E9 open." << false;
    QTest::newRow("brace") << "A {b} c." << false;
    QTest::newRow("tilde") << "A ~ b." << false;
    QTest::newRow("not encodable counts as ?") << "Chinese \u4E2D text." << true;
    // Entity text is made only of ASCII letters, "&" and ";", so it passes where the literal quote
    // character would fail.
    QTest::newRow("entity text") << "A &ldquo;b&rdquo; c." << true;
}

void TestPageDigest::invalidCharacter()
{
    QFETCH(QString, sentenceText);
    QFETCH(bool, kept);
    // The sentence under test sits between two plain ones, so both its removal and the CR LF added
    // after every pilcrow are visible.
    const QString input = P + "First one." + P + sentenceText + P + "Last one." + P;
    // A dropped middle sentence takes its own pilcrow and CR LF with it, leaving "First one."
    // directly followed by "Last one.".
    const QString expected = P + "\r\nFirst one." + P + "\r\n" +
                             (kept ? sentenceText + P + "\r\n" : QString()) + "Last one." + P + "\r\n";
    QCOMPARE(RemoveSentenceWithInvalidCharacter(input, TextRules::Original), expected);
    // Every character below U+0020 is removed, NUL included. U+0085 is kept even though it is a C1
    // control.
    QCOMPARE(RemoveControlCharacters("a\tb\r\nc\x01" + QString(QChar(0)) + "d\u0085"), QString("abcd\u0085"));
}

// One table is checked under both rule sets. TodaysWeb admits letters and the listed typographic
// marks, but still drops digits, "{", "|", "}", "~", DEL and other symbols.
void TestPageDigest::lettersOfEveryLanguage_data()
{
    QTest::addColumn<QString>("sentenceText");
    QTest::addColumn<bool>("keptOriginal");
    QTest::addColumn<bool>("keptTodaysWeb");
    // Letters and marks the code page encodes above 122 now pass.
    QTest::newRow("French accents") << "Caf\u00E9 cr\u00E8me br\u00FBl\u00E9e." << false << true;
    QTest::newRow("German umlauts and sharp s") << "Gr\u00FC\u00DFe aus K\u00F6ln." << false << true;
    QTest::newRow("Spanish tilde") << "El ni\u00F1o." << false << true;
    QTest::newRow("letters among the extra 27")
        << "\u0160ibenik, \u0152uvre, \u0192, \u0178." << false << true;
    QTest::newRow("ordinal indicators and micro sign") << "N\u00BA, \u00AA and \u00B5m." << false << true;
    QTest::newRow("modifier letter circumflex") << "A \u02C6 b." << false << true;
    // The typographic marks of the list.
    QTest::newRow("curly single quotes") << "It\u2019s \u2018here\u2019." << false << true;
    QTest::newRow("curly double quotes") << "A \u201Cb\u201D c." << false << true;
    QTest::newRow("dashes and ellipsis") << "A \u2013 b \u2014 c\u2026" << false << true;
    QTest::newRow("guillemets, middle dot, inverted marks")
        << "\u00AB\u00A1Hola\u00BB \u00B7 \u00BFqu\u00E9?" << false << true;
    QTest::newRow("no-break space") << "A\u00A0b." << false << true;
    // What still drops a sentence: digits, the four ASCII symbols and DEL, other symbols.
    QTest::newRow("digit") << "In 1999 \u00E9t\u00E9." << false << false;
    QTest::newRow("braces") << "A {\u00E9} c." << false << false;
    QTest::newRow("bar") << "A | b." << false << false;
    QTest::newRow("tilde") << "A ~ b." << false << false;
    QTest::newRow("DEL") << "A \u007F b." << false << false;
    QTest::newRow("copyright sign") << "Made \u00A9 here." << false << false;
    QTest::newRow("degree sign") << "It is \u00B0 cold." << false << false;
    QTest::newRow("multiplication sign") << "A \u00D7 b." << false << false;
    QTest::newRow("superscript two") << "A m\u00B2 b." << false << false;
    QTest::newRow("vulgar fraction") << "A \u00BD b." << false << false;
    QTest::newRow("section and pilcrow-like signs") << "See \u00A7 b." << false << false;
    QTest::newRow("euro sign") << "It costs \u20AC." << false << false;
    QTest::newRow("bullet") << "A \u2022 b." << false << false;
    QTest::newRow("dagger and per mille") << "A \u2020 b \u2030." << false << false;
    QTest::newRow("low quotes outside the list") << "A \u201Eb\u201C c." << false << false;
    QTest::newRow("small tilde") << "A \u02DC b." << false << false;
    QTest::newRow("trade mark") << "Brand\u2122 name." << false << false;
    // What passed already still passes.
    QTest::newRow("plain") << "A plain sentence." << true << true;
    // Characters the code page cannot encode count as "?" and pass under both rule sets, as a
    // combining mark does in the next row.
    QTest::newRow("not encodable counts as ?") << "Greek \u03B1\u03B2 and \u4E2D." << true << true;
    QTest::newRow("combining mark not encodable") << "Cafe\u0301 open." << true << true;
}

void TestPageDigest::lettersOfEveryLanguage()
{
    QFETCH(QString, sentenceText);
    QFETCH(bool, keptOriginal);
    QFETCH(bool, keptTodaysWeb);
    const QString input = P + "First one." + P + sentenceText + P + "Last one." + P;
    // The same input is filtered under each rule set in turn, with its own expected result built
    // from that set's flag.
    for (const auto &[rules, kept] :
         {std::pair{TextRules::Original, keptOriginal}, std::pair{TextRules::TodaysWeb, keptTodaysWeb}}) {
        const QString expected = P + "\r\nFirst one." + P + "\r\n" +
                                 (kept ? sentenceText + P + "\r\n" : QString()) + "Last one." + P + "\r\n";
        QCOMPARE(RemoveSentenceWithInvalidCharacter(input, rules), expected);
    }
}

void TestPageDigest::invalidLength()
{
    // First sentence: CR LF + sentence, 47..500 characters; later ones "¶" CR LF + sentence.
    const QString s45 = sentence(45), s44 = sentence(44), s43 = sentence(43), s497 = sentence(497),
                  s498 = sentence(498);
    // A 45-character first sentence is 47 with its CR LF, the lower bound, so it is kept. The
    // leading pilcrow and the trailing pilcrow with CR LF are not part of the output.
    QCOMPARE(RemoveSentenceWithInvalidLength(P + "\r\n" + s45 + P + "\r\n"), "\r\n" + s45);
    // 44 characters plus CR LF is 46, below the bound, so nothing is left.
    QCOMPARE(RemoveSentenceWithInvalidLength(P + "\r\n" + s44 + P + "\r\n"), QString());
    // A later sentence also counts its pilcrow: s44 becomes 47 and is kept, while s43 becomes 46
    // and is dropped.
    QCOMPARE(
        RemoveSentenceWithInvalidLength(P + "\r\n" + s45 + P + "\r\n" + s44 + P + "\r\n" + s43 + P + "\r\n"),
        "\r\n" + s45 + P + "\r\n" + s44);
    // At the upper end, s497 becomes 500 and is kept, while s498 becomes 501 and is dropped.
    QCOMPARE(RemoveSentenceWithInvalidLength(P + "\r\n" + s45 + P + "\r\n" + s497 + P + "\r\n" + s498 + P +
                                             "\r\n"),
             "\r\n" + s45 + P + "\r\n" + s497);
    // A text with only a separator gives an empty string.
    QCOMPARE(RemoveSentenceWithInvalidLength(P + "\r\n"), QString());
}

// Each expected digest is written as the keyword part, kMarker, then body sentences separated by
// pilcrow and CR LF.
void TestPageDigest::digest_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    const QString a = sentence(50);
    const QString b = sentence(60, u'b');
    // "Hi." is too short to be kept, so the digest is the marker alone.
    QTest::newRow("nothing but markup") << "<html><body><p>Hi.</p></body></html>" << kMarker;
    // The keywords come from the meta content. The trimmed title, followed by ". ", and the
    // description sentence precede the body text.
    QTest::newRow("keywords, title, description")
        << "<html><head><title> Head </title><meta name=\"keywords\" content=\"k1, k2\">"
           "<meta name=\"description\" content=\"" +
               a + "\"></head><body><p>" + b + "</p></body></html>"
        << "k1, k2" + kMarker + "\r\nHead. " + a + "." + P + "\r\n" + b + ". ";
    // Any name ending in "keywords" counts. The value is read up to the next double quote, so a
    // single-quoted value runs on into the following markup.
    QTest::newRow("attribute ending in keywords, single quotes read on")
        << "<meta name=\"news_keywords\" content='x, y'><a title=\"z\"><body>" + a + "</body>"
        << "x, y'><a title=" + kMarker + "\r\n. " + a;
    // The end tag must begin after the end of the start tag: an empty title gives no prefix.
    QTest::newRow("empty title gives no prefix")
        << "<title></title><body>" + a + "</body>" << kMarker + "\r\n. " + a;
    QTest::newRow("title with attributes gives no prefix")
        << "<title id=t>Not used</title><body>" + a + "</body>" << kMarker + "\r\n. " + a;
    // The sentence with "1999" is dropped whole, and its neighbours are joined by one pilcrow.
    QTest::newRow("sentence with a digit dropped")
        << "<body>" + a + " In 1999 there was rain and more rain all through the year. " + b + "</body>"
        << kMarker + "\r\n. " + a + P + "\r\n" + b;
    // The curly quotes become entity text, which is gone from the final digest, so the words stay
    // without any quote marks.
    QTest::newRow("literal quotes survive without the characters")
        << "<body>" + a + " The \u201Cquoted\u201D word stays in this rather long sentence. </body>"
        << kMarker + "\r\n. " + a + P + "\r\nThe quoted word stays in this rather long sentence.";
    // When the first sentence is dropped, the next one opens the body with CR LF only, not with a
    // pilcrow.
    QTest::newRow("first sentence with a digit: next one starts with CR LF")
        << "<body>" + a.left(20) + "7" + a.mid(21) + " " + b + "</body>" << kMarker + "\r\n" + b;
    // A first piece that is too short is dropped but leaves its pilcrow, so the body starts with
    // one.
    QTest::newRow("first sentence too short: pilcrow first")
        << "<body>Short but a real sentence here. " + b + "</body>" << kMarker + P + "\r\n" + b;
    // With its full stop removed, "a" would run into "b". The marker from "<br>" splits them
    // anyway.
    QTest::newRow("tag between words breaks the sentence")
        << "<body>" + a.chopped(1) + "<br>" + b + "</body>" << kMarker + "\r\n. " + a + P + "\r\n" + b;
    // Keywords are read from the whole page, even after "</body>". A value with no closing quote
    // runs to the end.
    QTest::newRow("keywords without closing quote read to the end")
        << "<body>x</body><meta name=\"keywords\" content=\"abc"
        << "abc" + kMarker;
}

// The one-argument form is used here. concurrentDigests compares it with digestForStore under
// TextRules::Original.
void TestPageDigest::digest()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QCOMPARE(GetPageDigest(page), expected);
}

// The third column says whether the Original rules give the same digest. When they do not, only a
// difference is asserted.
void TestPageDigest::digestTodaysWeb_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("sameAsOriginal");
    const QString a = sentence(50);
    const QString b = sentence(60, u'b');
    const QString river = QStringLiteral("The river runs past the old mill near the town and the sea.");
    const QString german =
        QStringLiteral("Die Stra\u00DFe f\u00FChrt am alten M\u00FChlbach vorbei zum Meer.");
    // Under TodaysWeb the reference superscript goes with its "[1]", so the sentence passes. Under
    // Original the digit stays and drops the sentence.
    QTest::newRow("citation mark removed with its number")
        << "<body>" + a +
               " The river runs past the old mill near the town<sup id=\"cite_ref-1\" "
               "class=\"reference\"><a href=\"#cite_note-1\">[1]</a></sup> and the sea. " +
               b + "</body>"
        << kMarker + "\r\n. " + a + P + "\r\n" + river + P + "\r\n" + b << false;
    QTest::newRow("German sentence kept")
        << "<body>" + a + " " + german + " " + b + "</body>"
        << kMarker + "\r\n. " + a + P + "\r\n" + german + P + "\r\n" + b << false;
    QTest::newRow("apostrophe from a numeric reference kept")
        << "<body>" + a + " It&#8217;s a long way down the river to the old mill. " + b + "</body>"
        << kMarker + "\r\n. " + a + P + "\r\nIt\u2019s a long way down the river to the old mill." + P +
               "\r\n" + b
        << false;
    // What the rules leave alone.
    QTest::newRow("plain page with keywords")
        << "<html><head><title>Mill</title><meta name=\"keywords\" content=\"mill, river\"></head><body>" +
               a + " " + b + "</body></html>"
        << "mill, river" + kMarker + "\r\nMill. " + a + P + "\r\n" + b << true;
    // A superscript without the reference class keeps its "2", so the sentence is dropped under
    // both rule sets.
    QTest::newRow("superscript without a class keeps its digit")
        << "<body>" + a + " The energy of the mass is written as mc<sup>2</sup> in the book. " + b + "</body>"
        << kMarker + "\r\n. " + a + P + "\r\n" + b << true;
    QTest::newRow("accented sentence with a digit still dropped")
        << "<body>" + a + " In 1999 the caf\u00E9 by the river opened its doors again. " + b + "</body>"
        << kMarker + "\r\n. " + a + P + "\r\n" + b << true;
    QTest::newRow("literal quotes still turned into entity text")
        << "<body>" + a + " The \u201Cquoted\u201D word stays in this rather long sentence. </body>"
        << kMarker + "\r\n. " + a + P + "\r\nThe quoted word stays in this rather long sentence." << true;
}

// For the rows that differ, Original is only checked to differ, not checked against a text of its
// own.
void TestPageDigest::digestTodaysWeb()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QFETCH(bool, sameAsOriginal);
    QCOMPARE(GetPageDigest(page, TextRules::TodaysWeb), expected);
    if (sameAsOriginal)
        QCOMPARE(GetPageDigest(page, TextRules::Original), expected);
    else
        QVERIFY(GetPageDigest(page, TextRules::Original) != expected);
}

// The rule set travels through the table as an int and is cast back to TextRules in the test.
void TestPageDigest::corpusDigests_data()
{
    QTest::addColumn<int>("rules");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("original rules") << int(TextRules::Original) << "expected";
    QTest::newRow("today's web rules") << int(TextRules::TodaysWeb) << "expected-todays-web";
}

// Each page's expected digest is read from `corpusDir/<expectedFolder>/<name>.digest`. Pages
// without such a file are skipped.
void TestPageDigest::corpusDigests()
{
    QFETCH(int, rules);
    QFETCH(QString, expectedFolder);
    // Pages whose expected digest does not follow the decoding rules (see the comment per page).
    const QHash<QString, QString> knownDisagreements = {
        // Declared gb2312 in the first 1024 bytes, stored as UTF-8. Browsers read the gb2312
        // label as GBK; the expected file was made with a strict GB2312 decoder.
        {QStringLiteral("115"), QStringLiteral("gb2312 label read as GBK")},
    };
    const auto pages = oracle::corpusPages();
    if (pages.isEmpty())
        QSKIP("corpus folder not found");
    int compared = 0;
    for (const auto &page : pages) {
        QFile file(oracle::corpusDir() + "/" + expectedFolder + "/" + page.name + ".digest");
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString expected = QString::fromUtf8(file.readAll());
        const QString actual = GetPageDigest(page.text, TextRules(rules));
        if (knownDisagreements.contains(page.name)) {
            QVERIFY2(actual != expected, qPrintable(page.name + ": now agrees; remove it from the table"));
            continue;
        }
        // `at` is the first index where the strings differ. The message shows up to 80 characters
        // starting 30 before it, so at = 100 shows characters 70 to 149 of each.
        if (actual != expected) {
            qsizetype at = 0;
            while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("%1 differs at %2: got \"%3\", expected \"%4\"")
                                 .arg(page.name)
                                 .arg(at)
                                 .arg(actual.mid(qMax<qsizetype>(0, at - 30), 80),
                                      expected.mid(qMax<qsizetype>(0, at - 30), 80))));
        }
        ++compared;
    }
    // Passing requires at least one compared page, not just a found corpus.
    QVERIFY(compared > 0);
}

void TestPageDigest::digestForStore_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("rules");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("keywordPart");
    QTest::addColumn<QString>("bodyPart");
    QTest::addColumn<QStringList>("headings");
    using O = PageDigestResult::Outcome;
    const int original = int(TextRules::Original);
    const int todaysWeb = int(TextRules::TodaysWeb);
    const QString a = sentence(50);
    const QString filler = "<body>" + a + "</body><!--";
    // The lambda builds a page of exactly `length` characters. The x's sit inside a comment and
    // become one marker, so every size gives the same body part as the filler alone.
    auto page = [&](qsizetype length) { return filler + QString(length - filler.size() - 3, u'x') + "-->"; };
    // Under Original, 199999 characters is the largest size processed, and the row below shows
    // 200000 reported as TooLong.
    QTest::newRow("199999 characters processed") << page(199999) << original << int(O::Store) << ""
                                                 << "\r\n. " + a << QStringList();
    QTest::newRow("200000 characters skipped") << QString(200000, u'x') << original << int(O::TooLong) << ""
                                               << "" << QStringList();
    // A digest that is only the marker is reported as TooShort, with both parts empty.
    QTest::newRow("marker alone not stored") << "<body>x</body>" << original << int(O::TooShort) << ""
                                             << "" << QStringList();
    QTest::newRow("keywords only") << "<meta name=\"keywords\" content=\"k\">" << original << int(O::Store)
                                   << "k"
                                   << "" << QStringList();
    QTest::newRow("empty keyword part") << "<body>" + a + "</body>" << original << int(O::Store) << ""
                                        << "\r\n. " + a << QStringList();
    // The split is at the first marker, ignoring case. Here that is the lower-case copy inside the
    // keywords, so the rest of the value and the real marker end up in the body part.
    QTest::newRow("cut at the first marker, case ignored")
        << "<meta name=\"keywords\" content=\"a dividekeywordparagraphfromhere b\">" << original
        << int(O::Store) << "a "
        << " b" + kMarker << QStringList();
    // Today's web: pages up to 1,999,999 characters.
    QTest::newRow("today's web: 200000 characters processed")
        << page(200000) << todaysWeb << int(O::Store) << ""
        << "\r\n. " + a << QStringList();
    // TodaysWeb raises the limit tenfold. 1999999 characters is processed, and the next row shows
    // 2000000 reported as TooLong.
    QTest::newRow("today's web: 1999999 characters processed")
        << page(1999999) << todaysWeb << int(O::Store) << ""
        << "\r\n. " + a << QStringList();
    QTest::newRow("today's web: 2000000 characters skipped")
        << QString(2000000, u'x') << todaysWeb << int(O::TooLong) << ""
        << "" << QStringList();
    // A TooShort page returns no headings, even when it has an h1.
    QTest::newRow("today's web: marker alone not stored, no headings")
        << "<body><h1>Title</h1>x</body>" << todaysWeb << int(O::TooShort) << ""
        << "" << QStringList();
    // Headings come with a page whose keyword part is blank.
    const QString outline = "<body><h1>Mills of the valley</h1><h2>History</h2><p>" + a + "</p></body>";
    const QString outlineBody = P + "\r\nHistory. " + a + ". "; // the first piece is too short
    QTest::newRow("today's web: headings of a page without keywords")
        << outline << todaysWeb << int(O::Store) << "" << outlineBody
        << QStringList{"Mills of the valley", "History"};
    // Headings are returned when the keyword part is blank. A part holding only spaces counts as
    // blank, yet it is returned unchanged.
    QTest::newRow("today's web: keyword part of spaces counts as blank")
        << "<meta name=\"keywords\" content=\"  \">" + outline << todaysWeb << int(O::Store) << "  "
        << outlineBody << QStringList{"Mills of the valley", "History"};
    // A non-blank keyword part means no headings are returned.
    QTest::newRow("today's web: no headings beside keywords")
        << "<meta name=\"keywords\" content=\"mill\">" + outline << todaysWeb << int(O::Store) << "mill"
        << outlineBody << QStringList();
    // The Original rules never return headings.
    QTest::newRow("original rules: no headings")
        << outline << original << int(O::Store) << "" << outlineBody << QStringList();
}

void TestPageDigest::digestForStore()
{
    QFETCH(QString, page);
    QFETCH(int, rules);
    QFETCH(int, outcome);
    QFETCH(QString, keywordPart);
    QFETCH(QString, bodyPart);
    QFETCH(QStringList, headings);
    // The qualified name is needed because the slot named digestForStore would otherwise hide the
    // free function.
    const PageDigestResult result = velmora::digestForStore(page, TextRules(rules));
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.parts.keywordPart, keywordPart);
    QCOMPARE(result.parts.bodyPart, bodyPart);
    QCOMPARE(result.headings, headings);
}

void TestPageDigest::concurrentDigests()
{
    // Pages are digested on several worker threads at once; results must not depend on that.
    QStringList pages;
    for (const auto &page : oracle::corpusPages()) {
        // Pages at or above kMaxPageLength are left out, since their digest would not be stored.
        if (page.text.size() < kMaxPageLength)
            pages.append(page.text);
    }
    for (quint32 seed = 1; seed <= 40; ++seed)
        pages.append(oracle::randomPage(seed, 600));
    QStringList expected;
    // The expected digests are computed on this thread before any worker starts.
    for (const QString &page : pages)
        expected.append(GetPageDigest(page));
    constexpr int kThreads = 4;
    // Each thread appends only to its own list, while `pages` is only read, so the threads share
    // no written state.
    std::vector<QStringList> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            QStringList &out = results[t];
            // Thread t starts at offset t*7, so different threads are on different pages at the
            // same moment.
            for (qsizetype i = 0; i < pages.size(); ++i)
                out.append(velmora::digestForStore(pages[(i + t * 7) % pages.size()], TextRules::Original)
                               .parts.bodyPart);
        });
    }
    // All threads are joined before any result is read.
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QString &digest = expected[(i + t * 7) % pages.size()];
            // The body part is what follows the first marker, found regardless of case, as
            // digestForStore splits it.
            const qsizetype cut = digest.indexOf(kMarker, 0, Qt::CaseInsensitive);
            // A digest of 30 characters or fewer is the marker alone, which digestForStore reports
            // as TooShort with an empty body part.
            const QString body = digest.size() > 30 ? digest.mid(cut + kMarker.size()) : QString();
            QCOMPARE(results[t][i], body);
        }
    }
}

void TestPageDigest::patternFailureIsReported()
{
    // The alternation form of a lazy body hits the JIT stack limit on a long comment; the
    // engine's error must surface instead of ending the search as if nothing more matched.
    const QRegularExpression fragile(QStringLiteral("<!--(\\w|\\W)+?-->"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QString text = "<!-- a --> <!--" + QString(150000, u'x') + "-->";
    // The short comment matches first, so the engine error comes after a successful match. It must
    // still throw rather than return the matches found so far.
    QVERIFY_THROWS_EXCEPTION(PatternFailure, detail::collectMatches(fragile, text));
}

// Most inputs stay under the 200000-character Original limit, so the whole pipeline runs instead
// of stopping at TooLong.
void TestPageDigest::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray body = "<html><body>";
    QTest::newRow("invalid UTF-8") << body +
                                          QByteArray("Caf\xC3 \xFF\xFE bad \xE2\x82 bytes. ").repeated(2000);
    QTest::newRow("NUL bytes") << body + QByteArray("A\0B\0C. ", 8).repeated(5000);
    QTest::newRow("one unclosed comment") << body + "<!--" + QByteArray(199000, 'x');
    QTest::newRow("100000 <") << body + QByteArray(100000, '<');
    QTest::newRow("100000 < then >") << body + QByteArray(99000, '<') + ">";
    // "<body>" plus 199993 letters is 199999 characters, the largest size that is processed.
    QTest::newRow("single 199999-character word") << QByteArray("<body>") + QByteArray(199993, 'W');
    QTest::newRow("nested script tags")
        << body + QByteArray("<script>").repeated(10000) + QByteArray("</script>x").repeated(10000);
    QTest::newRow("unclosed comments") << body + QByteArray("<!-- a").repeated(30000);
    QTest::newRow("unclosed scripts") << body + QByteArray("<script a").repeated(20000);
    QTest::newRow("150000 comment and script")
        << body + "<!--" + QByteArray(150000, 'c') + "--><script>" + QByteArray(45000, 's') + "</script>";
    QTest::newRow("spaces before class=") << body + QByteArray(100000, ' ') + "class=";
    QTest::newRow("spaces before style='") << body + QByteArray(100000, ' ') + "style='x";
    QTest::newRow("spaces before v:") << body + QByteArray(100000, ' ') + "v:x=\"y";
    QTest::newRow("tabs before style= repeated") << body + QByteArray("\t\t\t style='").repeated(15000);
    QTest::newRow("100000 &") << body + QByteArray(100000, '&');
    QTest::newRow("& runs before #") << body + QByteArray("&&&&&&&&&#").repeated(15000);
    QTest::newRow("consecutive tags before &nbsp;") << body + QByteArray("<b>").repeated(40000) + "&nbsp;x";
    QTest::newRow("many tags") << body + QByteArray("<i>A word. ").repeated(18000);
    QTest::newRow("repeated sentence starts")
        << body + QByteArray("Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b. ").repeated(5000);
    QTest::newRow("dots") << body + QByteArray(". ").repeated(99000);
    QByteArray overlapping = body;
    // Numbered comments nested inside comments are appended until the page reaches 190000 bytes.
    for (int i = 0; overlapping.size() < 190000; ++i)
        overlapping += QStringLiteral("<!--a%1<!--b%1-->x<!--b%1-->y").arg(i).toLatin1();
    QTest::newRow("comments inside comments") << overlapping;
    QTest::newRow("empty") << QByteArray();
}

void TestPageDigest::badInput()
{
    QFETCH(QByteArray, bytes);
    QElapsedTimer timer;
    timer.start();
    // The bytes go through decodePage without an HTTP charset, the same as a page fetched without
    // one.
    const QString text = decodePage(bytes);
    PageDigestResult result;
    try {
        result = velmora::digestForStore(text, TextRules::Original);
    } catch (...) {
        QFAIL("the page step threw");
    }
    const qint64 ms = timer.elapsed();
    qInfo("%s: %lld ms, outcome %d", QTest::currentDataTag(), ms, int(result.outcome));
    // The limit covers decoding and digesting together, since the timer starts before decodePage.
    QVERIFY2(ms < 3000, qPrintable(QStringLiteral("took %1 ms").arg(ms)));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPageDigest)
#include "tst_page_digest.moc"
