/*
 * Tests the RTF conversion: plainTextToRtf writes plain text as seven-bit RTF, and rtfToPlainText
 * reads RTF back. looksLikeRtf decides whether input is RTF; text it rejects passes through
 * rtfToPlainText with its line breaks turned into CRLF. Rows cover round trips, the exact escapes
 * written, and what the reader keeps or skips in documents from other writers. Others cover
 * Unicode skip counts, code pages and font character sets, and nested, oversized or truncated
 * input that must still give the expected text. detail::RtfDecoders is checked to build one
 * decoder for each character set, however many code pages are asked for.
 */
#include "store/rtf.h"

#include <QtTest>

using namespace velmora;

class TestRtf : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void writesSevenBitRtf();
    void reads_data();
    void reads();
    void plainTextIsKept_data();
    void plainTextIsKept();
    void hostileInput_data();
    void hostileInput();
    void oneDecoderPerCharacterSet();
};

// Each row must come back unchanged through plainTextToRtf and rtfToPlainText, and the RTF must
// pass looksLikeRtf.
void TestRtf::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << QStringLiteral("Hello world");
    QTest::newRow("count layout") << QStringLiteral(
        "(Words  5 )\r\n\r\nIntroduction\r\n\r\nA is a. B is b. \r\n\r\nConclusion\r\n\r\nC.");
    QTest::newRow("trailing line break") << QStringLiteral("a\r\n");
    QTest::newRow("only line breaks") << QStringLiteral("\r\n\r\n\r\n");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  two blanks\r\n line  ");
    // Braces, backslashes and a literal "\par" must be escaped, or they would read back as RTF
    // syntax.
    QTest::newRow("rtf specials") << QStringLiteral("{braces} and \\back\\slash \\par not a word");
    QTest::newRow("tab") << QStringLiteral("a\tb");
    QTest::newRow("windows-1252") << QStringLiteral("Café – “quoted” € ÿ Ž");
    QTest::newRow("beyond windows-1252") << QStringLiteral("Ωμέγα 中文 ж");
    QTest::newRow("surrogate pair") << QStringLiteral("smile 😀 end");
    QTest::newRow("looks like rtf") << QStringLiteral("{\\rtf1 is what RTF starts with");
    // Digits right after a line break would be read as the numeric parameter of the control word
    // before them if nothing delimited that word.
    QTest::newRow("digits after line") << QStringLiteral("1\r\n2\r\n-3");
}

void TestRtf::roundTrip()
{
    QFETCH(QString, text);
    const QString rtf = plainTextToRtf(text);
    QVERIFY(looksLikeRtf(rtf));
    QCOMPARE(rtfToPlainText(rtf), text);
}

void TestRtf::writesSevenBitRtf()
{
    const QString rtf = plainTextToRtf(QStringLiteral("Café € Ω 😀\r\nx"));
    for (QChar c : rtf)
        QVERIFY2(c.unicode() < 0x80, qPrintable(rtf));
    QVERIFY(rtf.startsWith(QLatin1String("{\\rtf1\\ansi\\ansicpg1252")));
    QVERIFY(rtf.contains(QLatin1String("Caf\\'e9")));
    QVERIFY(rtf.contains(QLatin1String("\\'80")));      // € in Windows-1252
    QVERIFY(rtf.contains(QLatin1String("\\u937?")));    // Ω
    QVERIFY(rtf.contains(QLatin1String("\\u-10179?"))); // high surrogate as a signed 16-bit value
    // Line breaks are written as \par, never as CR.
    QVERIFY(!rtf.contains(QLatin1Char('\r')));
    QVERIFY(rtf.trimmed().endsWith(QLatin1String("\\par\n}")));
}

void TestRtf::reads_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("rich-text box")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                          "Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs17 Caf\\'e9 costs \\u8364? 5\\par\r\n"
                          "Second line\\par\r\n}\r\n")
        << QStringLiteral("Café costs € 5\r\nSecond line");
    // Font, colour and style tables, info, starred destinations, pictures, headers and field
    // instructions are all skipped. Only the field result, "link text", is kept.
    QTest::newRow("word processor destinations")
        << QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                          "{\\info{\\title Secret title}{\\author Someone}}{\\*\\generator Writer;}"
                          "{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\u8226 ?;}}}}"
                          "\\pard\\plain {\\b Bold} text{\\*\\bkmkstart mark}\\par "
                          "{\\pict\\pngblip 89504e470d0a}{\\header Header text}"
                          "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link text}}\\par}")
        << QStringLiteral("Bold text\r\nlink text");
    // The six characters after \bin6 and its blank, "}}{x\}", are data. They are skipped without
    // being read as braces.
    QTest::newRow("binary data") << QStringLiteral("{\\rtf1 a{\\*\\blob \\bin6 }}{x\\}}b}")
                                 << QStringLiteral("ab");
    QTest::newRow("unicode skip counts")
        << QStringLiteral("{\\rtf1 \\uc2 A\\u937 xxB\\uc0 \\u937 C{\\uc1 \\u8364\\'80D}\\u8364 ??E}")
        << QStringLiteral("AΩBΩC€D€??E");
    // A skip count of 3 ends at the next brace, so x and y are kept.
    QTest::newRow("fallback ends at group")
        << QStringLiteral("{\\rtf1\\uc3 \\u937{x}y}") << QStringLiteral("Ωxy");
    // A negative value adds 65536: -10179 is D83D and -8704 is DE00, which pair to 😀. -3913 is
    // 61623, which is F0B7.
    QTest::newRow("negative and surrogate values")
        << QStringLiteral("{\\rtf1\\uc1 \\u-10179?\\u-8704? \\u-3913?}")
        << QStringLiteral("😀 ") + QChar(0xF0B7);
    // An unpaired surrogate becomes U+FFFD.
    QTest::newRow("lone surrogates") << QStringLiteral("{\\rtf1\\uc1 a\\u-10179?b\\u-8704?c\\u-10179?}")
                                     << QStringLiteral("a\uFFFDb\uFFFDc\uFFFD");
    // -40000 and 65536 fall outside 16 bits and become U+FFFD. -32768 maps to U+8000, and 65535
    // stays U+FFFF.
    QTest::newRow("out of 16-bit range")
        << QStringLiteral("{\\rtf1\\u-40000?a\\u-32768?b\\u65535?c\\u65536?d}")
        << QStringLiteral("\uFFFDa\u8000b\uFFFFc\uFFFDd");
    QTest::newRow("huge unicode value")
        << QStringLiteral("{\\rtf1\\u99999999999?x}") << QStringLiteral("\uFFFDx");
    // \ansicpg1251 sets the code page used for \'hh bytes.
    QTest::newRow("document code page")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << QStringLiteral("Привет");
    // \fcharset204 on f1 decodes that font's bytes as Cyrillic. After the group, f0 and the
    // document code page apply again.
    QTest::newRow("font charset")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                          "\\f0 \\'e9 {\\f1 \\'e4\\'e0} \\'e9}")
        << QStringLiteral("é да é");
    // In code page 932, two bytes such as \'82\'a0 make one character.
    QTest::newRow("multi-byte code page")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << QStringLiteral("あい");
    // \line and a backslash before CRLF both give CRLF, and \~ gives a no-break space. The
    // optional hyphen \- is dropped.
    QTest::newRow("symbols and breaks")
        << QStringLiteral("{\\rtf1 a\\tab b\\line c\\emdash d\\~e\\{\\}\\\\f\\ldblquote g\\rdblquote\r\n"
                          "\\\r\nh\\-i}")
        << QStringLiteral("a\tb\r\nc—d\u00A0e{}\\f“g”\r\nhi");
    // Raw CR and LF in the RTF source add no text.
    QTest::newRow("line breaks in source are not text")
        << QStringLiteral("{\\rtf1 one\r\ntwo\ntogether\\par\r\n}") << QStringLiteral("onetwotogether");
    // Text after the outer group closes is ignored.
    QTest::newRow("text after the document") << QStringLiteral("{\\rtf1 in}out") << QStringLiteral("in");
    QTest::newRow("leading white space") << QStringLiteral("\r\n  {\\rtf1 x}") << QStringLiteral("x");
    // Three \par marks give "a" and two CRLFs.
    QTest::newRow("only the last paragraph mark is dropped")
        << QStringLiteral("{\\rtf1 a\\par\\par\\par}") << QStringLiteral("a\r\n\r\n");
    // Both the pntext group and the starred pn destination are skipped, leaving only "item".
    QTest::newRow("pn text of old readers")
        << QStringLiteral("{\\rtf1{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}item\\par}")
        << QStringLiteral("item");
}

void TestRtf::reads()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QCOMPARE(rtfToPlainText(rtf), text);
}

// Input that is not RTF comes back as is, except that LF and lone CR become CRLF.
void TestRtf::plainTextIsKept_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("crlf kept") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("lf as the xml parser leaves it")
        << QStringLiteral("a\nb\n") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone cr") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
    QTest::newRow("braces but not rtf") << QStringLiteral("{\\b not rtf}") << QStringLiteral("{\\b not rtf}");
    // The header match is case-sensitive.
    QTest::newRow("upper case is not rtf") << QStringLiteral("{\\RTF1 x}") << QStringLiteral("{\\RTF1 x}");
}

void TestRtf::plainTextIsKept()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QVERIFY(!looksLikeRtf(input));
    QCOMPARE(rtfToPlainText(input), text);
}

void TestRtf::hostileInput_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    const int deep = 100000;
    // Groups nested 100000 deep must still read to the expected text.
    QTest::newRow("100000 nested groups")
        << QStringLiteral("{\\rtf1 ") + QString(deep, u'{') + QStringLiteral("x") + QString(deep, u'}') +
               QStringLiteral("y}")
        << QStringLiteral("xy");
    // Text in groups never closed is still kept at the end of input.
    QTest::newRow("100000 unclosed groups")
        << QStringLiteral("{\\rtf1 a") + QString(deep, u'{') + QStringLiteral("b") << QStringLiteral("ab");
    QTest::newRow("nesting in a skipped destination")
        << QStringLiteral("{\\rtf1 a{\\*\\x ") + QString(deep, u'{') + QStringLiteral("hidden") +
               QString(deep, u'}') + QStringLiteral("}b}")
        << QStringLiteral("ab");
    // The extra closing brace ends the document after "a", so "{b}" comes after it and is ignored.
    QTest::newRow("unbalanced closing braces") << QStringLiteral("{\\rtf1 a}}}}{b}") << QStringLiteral("a");
    // A 1 MB unknown control word is ignored, and the text around it is kept.
    QTest::newRow("1 MB control word")
        << QStringLiteral("{\\rtf1 a\\") + QString(1 << 20, u'x') + QStringLiteral(" b}")
        << QStringLiteral("ab");
    // A parameter of a million digits gives U+FFFD. Then " b" loses "b" as the one fallback
    // character of the default skip count.
    QTest::newRow("1 MB parameter") << QStringLiteral("{\\rtf1 a\\u") + QString(1 << 20, u'9') +
                                           QStringLiteral(" b}")
                                    << QStringLiteral("a\uFFFD");
    // A huge \bin length swallows the rest of the input.
    QTest::newRow("huge binary length")
        << QStringLiteral("{\\rtf1 a\\bin99999999999 xyz}") << QStringLiteral("a");
    // A huge skip count stops at the group's end, so "abc" is skipped and nothing more.
    QTest::newRow("huge skip count") << QStringLiteral("{\\rtf1\\uc999999999 \\u937 abc}")
                                     << QStringLiteral("Ω");
    // A truncated or non-hex escape keeps its characters as text: "4" here, "zz" in the bad hex
    // row.
    QTest::newRow("truncated escapes") << QStringLiteral("{\\rtf1 a\\'4") << QStringLiteral("a4");
    QTest::newRow("backslash at the end") << QStringLiteral("{\\rtf1 a\\") << QStringLiteral("a");
    QTest::newRow("bad hex") << QStringLiteral("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb");
    QTest::newRow("nothing after the header") << QStringLiteral("{\\rtf") << QString();
    // NUL and other control characters are dropped.
    QTest::newRow("nul and controls")
        << QStringLiteral("{\\rtf1 a") + QChar(0) + QChar(1) + QStringLiteral("b}") << QStringLiteral("ab");
}

void TestRtf::hostileInput()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QCOMPARE(rtfToPlainText(rtf), text);
}

void TestRtf::oneDecoderPerCharacterSet()
{
    // However many code pages a document names, a reading builds one decoder for each character
    // set they stand for; code pages without one share Windows-1252's.
    detail::RtfDecoders decoders;
    // Asks for 10000 code pages, every seventh one from 0.
    for (int codepage = 0; codepage < 70000; codepage += 7)
        decoders.forCodepage(codepage);
    for (const int codepage : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950, 437,
                               850, 10000, 65001})
        decoders.forCodepage(codepage);
    // All of them together must have built at most 18 decoders.
    QVERIFY2(decoders.built() <= 18, qPrintable(QString::number(decoders.built())));
    // An unknown code page returns the very same decoder object as 1252.
    QCOMPARE(&decoders.forCodepage(4242), &decoders.forCodepage(1252));

    // A document that switches between thousands of them still decodes each byte rightly.
    QString rtf = QStringLiteral("{\\rtf1 ");
    QString text;
    for (int i = 0; i < 3000; ++i) {
        // In odd groups, \'e9 in code page 1251 must read as й. In even groups, \'e9 under code
        // pages 2000 + i must read as é, as Windows-1252 gives.
        rtf += QStringLiteral("{\\ansicpg%1 \\'e9}").arg(i % 2 ? 1251 : 2000 + i);
        text += i % 2 ? QStringLiteral("\u0439") : QStringLiteral("\u00e9");
    }
    rtf += u'}';
    QCOMPARE(rtfToPlainText(rtf), text);
}

QTEST_GUILESS_MAIN(TestRtf)
#include "tst_rtf.moc"
