/*
 * Tests the project file store, where projectFileBytes builds a project file's bytes,
 * parseProjectFile and readProjectFile turn bytes or a path into ProjectData, and SaveProjectFile
 * and LoadProjectFile move a Workspace to and from disk. The helpers in the anonymous namespace
 * fill a Workspace and assemble expected XML by hand, so written bytes can be compared exactly and
 * crafted files can be fed to the reader. The cases cover exact output, round trips that lose some
 * detail, files from other writers, malformed input and entity expansion. They also cover large
 * lists, failing saves, and loads that must leave the workspace as it was when they fail. Each
 * test makes its own QTemporaryDir, so its files go away when it returns.
 */
#include "common/test_files.h"
#include "store/project_file.h"
#include "store/rtf.h"
#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using velmora::test::readAll;
using velmora::test::writeAll;

namespace {

// U+00B6, the pilcrow. The expected bytes end every Sentences and URL entry with its UTF-8 form
// \xc2\xb6, so inside an entry it acts as a separator.
const QChar kPilcrow(0x00B6);

// Appends subtopics one at a time and hands sentences and urls to the sentence list as a pair.
// Keyword and article are assigned directly. Because it appends, call it on a fresh Workspace, or
// the earlier entries stay in front.
void fill(Workspace &ws, const QStringList &subtopics, const QString &keyword, const QStringList &sentences,
          const QStringList &urls, const QString &article)
{
    for (const QString &s : subtopics)
        ws.subtopics.append(s);
    ws.sentences.append(sentences, urls);
    ws.keyword = keyword;
    ws.article = article;
}

// Builds a project file by hand, with CRLF after the declaration and after the root, and the four
// elements in writer order. The arguments are pasted in raw, so callers pass content that is
// already escaped, or content that is broken on purpose.
QByteArray project(const QByteArray &keywords, const QByteArray &article, const QByteArray &sentences,
                   const QByteArray &urls)
{
    return "<?xml version=\"1.0\"?>\r\n<VLM><Keywords>" + keywords + "</Keywords><Article>" + article +
           "</Article><Sentences>" + sentences + "</Sentences><URL>" + urls + "</URL></VLM>\r\n";
}

} // namespace

// Each private slot is run by QtTest. A slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestProjectFile : public QObject
{
    Q_OBJECT
private slots:
    void writesTheFileFormat();
    void roundTrip_data();
    void roundTrip();
    void openThenSaveKeepsAddresses_data();
    void openThenSaveKeepsAddresses();
    void readsOriginalPlatformFile();
    void readsWhatTheFormatAllows_data();
    void readsWhatTheFormatAllows();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void resolvesNoEntities();
    void manySentences();
    void saveFailures_data();
    void saveFailures();
    void saveReplacesAndReadOnlyFileReads();
    void failedLoadLeavesWorkspace();
};

void TestProjectFile::writesTheFileFormat()
{
    // Keywords holds the subtopics joined by commas, then ",__" and the keyword. Sentences and URL
    // escape &, < and >, and close each entry with the UTF-8 pilcrow; é is written as C3 A9.
    const QByteArray bytes = projectFileBytes(
        {QStringLiteral("Introduction"), QStringLiteral("History")}, QStringLiteral("green tea"),
        {QStringLiteral("A & b < c > d"), QStringLiteral("Café")},
        {QStringLiteral("http://a/?x=1&y=2"), QStringLiteral("http://b/")}, QStringLiteral("x"));
    // The article is stored as the RTF that plainTextToRtf makes, encoded as UTF-8.
    const QByteArray expected =
        project("Introduction,History,__green tea", plainTextToRtf(QStringLiteral("x")).toUtf8(),
                "A &amp; b &lt; c &gt; d\xc2\xb6"
                "Caf\xc3\xa9\xc2\xb6",
                "http://a/?x=1&amp;y=2\xc2\xb6http://b/\xc2\xb6");
    QCOMPARE(bytes, expected);

    // A keyword with a comma: whole in an element of its own, and a look-alike of the comma in
    // Keywords, so that a reader of the four elements alone shows the keyword, not subtopics.
    const QByteArray comma = projectFileBytes({QStringLiteral("s1")}, QStringLiteral("green tea, sencha"), {}, {},
                                              QString());
    // Each comma in the keyword becomes U+201A (UTF-8 E2 80 9A) inside Keywords, so the comma
    // split cannot turn "sencha" into a subtopic.
    QVERIFY2(comma.contains("<Keywords>s1,__green tea\xe2\x80\x9a sencha</Keywords>"), comma.constData());
    // The exact keyword goes in SearchKeyword after URL. In the plain-keyword case above, no
    // SearchKeyword element is expected at all.
    QVERIFY2(comma.endsWith("<URL></URL><SearchKeyword>green tea, sencha</SearchKeyword></VLM>\r\n"),
             comma.constData());
    ProjectData fourElements;
    // Stripping SearchKeyword acts out a reader that knows only the four elements. That reader
    // sees one subtopic and the keyword with U+201A in place of the comma.
    QVERIFY(parseProjectFile(QByteArray(comma).replace("<SearchKeyword>green tea, sencha</SearchKeyword>", ""),
                             &fourElements));
    QCOMPARE(fourElements.subtopics, QStringList{"s1"});
    QCOMPARE(fourElements.keyword, QStringLiteral("green tea\u201A sencha"));

    // An empty workspace: "__" and two empty elements.
    const QByteArray empty = projectFileBytes({}, QString(), {}, {}, QString());
    // Even an empty workspace writes "__" in Keywords and an RTF header in Article, since empty
    // text still converts to an RTF document.
    QVERIFY(empty.startsWith("<?xml version=\"1.0\"?>\r\n<VLM><Keywords>__</Keywords><Article>{\\rtf1"));
    QVERIFY(empty.endsWith("</Article><Sentences></Sentences><URL></URL></VLM>\r\n"));
}

// The *Back columns hold what loading returns. They differ from the input wherever the format
// loses information.
void TestProjectFile::roundTrip_data()
{
    QTest::addColumn<QStringList>("subtopics");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("sentences");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("article");
    QTest::addColumn<QStringList>("subtopicsBack");
    QTest::addColumn<QString>("keywordBack");
    QTest::addColumn<QStringList>("sentencesBack");
    QTest::addColumn<QStringList>("urlsBack");

    // Double blanks, CRLFs, non-ASCII and RTF specials such as braces and backslash. Rows that use
    // this article expect it back unchanged.
    const QString article = QStringLiteral("(Words  4 )\r\n\r\nIntro\r\n\r\nCafé € Ω {x}\\ ");
    QTest::newRow("empty workspace") << QStringList() << QString() << QStringList() << QStringList()
                                     << QString() << QStringList() << QString() << QStringList()
                                     << QStringList();
    QTest::newRow("ordinary") << QStringList{"Introduction", "History"} << "green tea"
                              << QStringList{"A.", "B & <C>."}
                              << QStringList{"http://a/", "http://b/?q=1&r=2"} << article
                              << QStringList{"Introduction", "History"} << "green tea"
                              << QStringList{"A.", "B & <C>."}
                              << QStringList{"http://a/", "http://b/?q=1&r=2"};
    // A comma inside a subtopic splits it on reading, and the pieces are trimmed: "salt, pepper"
    // comes back as "salt" and "pepper".
    QTest::newRow("subtopic with comma")
        << QStringList{"salt, pepper"} << "kw" << QStringList() << QStringList() << QString()
        << QStringList{"salt", "pepper"} << "kw" << QStringList() << QStringList();
    // Commas, leading blanks and a trailing ",, " in the keyword all survive, carried by
    // SearchKeyword.
    QTest::newRow("keyword with commas, as typed")
        << QStringList{"s1"} << "  green tea, sencha,, " << QStringList() << QStringList() << QString()
        << QStringList{"s1"} << "  green tea, sencha,, " << QStringList() << QStringList();
    // A pilcrow inside a sentence reads as a separator, so "one ¶ two" comes back as "one" and
    // "two". The two addresses stay two.
    QTest::newRow("sentence with pilcrow")
        << QStringList() << "kw"
        << QStringList{QStringLiteral("one ") + kPilcrow + QStringLiteral(" two"), "three"}
        << QStringList{"http://1/", "http://3/"} << QString() << QStringList() << "kw"
        << QStringList{"one", "two", "three"} << QStringList{"http://1/", "http://3/"};
    // Subtopics, sentences and addresses lose their outer blanks. The keyword keeps the blanks
    // after "__" but loses the trailing ones: "  kw  " comes back as "  kw".
    QTest::newRow("blanks lost, after __ kept")
        << QStringList{"  padded  "} << "  kw  " << QStringList{"  s  "} << QStringList{" http://x/ "}
        << QString() << QStringList{"padded"} << "  kw" << QStringList{"s"} << QStringList{"http://x/"};
    // CR, LF, a lone CR and tab inside entries come back unchanged.
    QTest::newRow("tabs and line breaks kept")
        << QStringList{"\ttab"} << "kw" << QStringList{"a\r\nb\tc\rd"} << QStringList{"u"} << QString()
        << QStringList{"\ttab"} << "kw" << QStringList{"a\r\nb\tc\rd"} << QStringList{"u"};
    // U+0001 is dropped. The lone surrogate U+D800 and U+FFFF each become U+FFFD.
    QTest::newRow("characters xml cannot hold")
        << QStringList{QStringLiteral("a") + QChar(1) + QStringLiteral("b")} << "kw"
        << QStringList{QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xFFFF)}
        << QStringList{"u"} << QString() << QStringList{"ab"} << "kw"
        << QStringList{QStringLiteral("x\uFFFDy\uFFFD")} << QStringList{"u"};
    // Non-ASCII text in every field survives, including a character outside the BMP that needs a
    // surrogate pair.
    QTest::newRow("non-ascii everywhere")
        << QStringList{"Grüner Tee", "緑茶"} << "зелёный чай 😀" << QStringList{"Ωμέγα."}
        << QStringList{"http://ü/"} << QStringLiteral("Ωμέγα\r\n緑茶") << QStringList{"Grüner Tee", "緑茶"}
        << "зелёный чай 😀" << QStringList{"Ωμέγα."} << QStringList{"http://ü/"};
}

// Saves a filled workspace to disk and loads it into a fresh one. Lists and keyword are compared
// with the *Back columns, the article with the input itself.
void TestProjectFile::roundTrip()
{
    QFETCH(QStringList, subtopics);
    QFETCH(QString, keyword);
    QFETCH(QStringList, sentences);
    QFETCH(QStringList, urls);
    QFETCH(QString, article);
    QFETCH(QStringList, subtopicsBack);
    QFETCH(QString, keywordBack);
    QFETCH(QStringList, sentencesBack);
    QFETCH(QStringList, urlsBack);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.vlm"));
    Workspace ws;
    fill(ws, subtopics, keyword, sentences, urls, article);
    QString error;
    QVERIFY2(SaveProjectFile(ws, path, &error), qPrintable(error));

    Workspace back;
    QVERIFY2(LoadProjectFile(back, path, &error), qPrintable(error));
    QCOMPARE(back.subtopics.texts(), subtopicsBack);
    QCOMPARE(back.keyword, keywordBack);
    QCOMPARE(back.sentences.texts(), sentencesBack);
    QCOMPARE(back.sentences.urls(), urlsBack);
    QCOMPARE(back.article, article);
    // Loading colours sentences in stripes: even indexes get kStripeEvenColour, odd ones
    // kStripeOddColour.
    for (int i = 0; i < back.sentences.count(); ++i)
        QCOMPARE(back.sentences.colour(i), i % 2 == 0 ? kStripeEvenColour : kStripeOddColour);
}

// urlCount is the number of addresses in the loaded workspace. The rows show it follows the URL
// element, not the number of sentences.
void TestProjectFile::openThenSaveKeepsAddresses_data()
{
    QTest::addColumn<QByteArray>("sentences");
    QTest::addColumn<QByteArray>("urls");
    QTest::addColumn<int>("urlCount");

    QTest::newRow("more addresses than sentences")
        << QByteArray("one\xC2\xB6two\xC2\xB6")
        << QByteArray("http://a/\xC2\xB6http://b/\xC2\xB6http://c/\xC2\xB6") << 3;
    QTest::newRow("fewer addresses than sentences")
        << QByteArray("one\xC2\xB6two\xC2\xB6three\xC2\xB6") << QByteArray("http://a/\xC2\xB6") << 1;
    // Empty entries between pilcrows load as empty addresses, so three entries stay three.
    QTest::newRow("empty entries stay empty") << QByteArray("one\xC2\xB6two\xC2\xB6three\xC2\xB6")
                                              << QByteArray("http://a/\xC2\xB6\xC2\xB6\xC2\xB6") << 3;
    // Addresses load even when there are no sentences.
    QTest::newRow("addresses without sentences") << QByteArray() << QByteArray("http://a/\xC2\xB6") << 1;
}

void TestProjectFile::openThenSaveKeepsAddresses()
{
    // SentenceUrls is a list of its own in the file; opening and saving writes back what was read.
    QFETCH(QByteArray, sentences);
    QFETCH(QByteArray, urls);
    QFETCH(int, urlCount);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.vlm"));
    // An empty Article is accepted as plain text.
    writeAll(in, project("s1,__kw", "", sentences, urls));
    Workspace ws;
    QString error;
    QVERIFY2(LoadProjectFile(ws, in, &error), qPrintable(error));
    QCOMPARE(ws.sentences.urls().size(), urlCount);

    const QString out = dir.filePath(QStringLiteral("out.vlm"));
    QVERIFY2(SaveProjectFile(ws, out, &error), qPrintable(error));
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved URL element must match the bytes that were read, byte for byte.
    QVERIFY2(saved.readAll().contains("<URL>" + urls + "</URL>"), urls.constData());
}

// Reads a fixture file. Escaped characters and non-ASCII must decode, and its RTF article must
// come back as plain text with CRLF line breaks.
void TestProjectFile::readsOriginalPlatformFile()
{
    ProjectData data;
    QString error;
    QVERIFY2(readProjectFile(QStringLiteral(VELMORA_TEST_DATA "/original_platform.vlm"), &data, &error),
             qPrintable(error));
    QCOMPARE(data.subtopics, (QStringList{"Introduction", "History", "Health Benefits"}));
    QCOMPARE(data.keyword, QStringLiteral("green tea"));
    QCOMPARE(data.sentences,
             (QStringList{"Green tea is a café favourite.", "It costs € 5 & more.", "Tea <3 people."}));
    QCOMPARE(data.urls, (QStringList{"http://example.com/tea?a=1&b=2", "http://example.org/price",
                                     "http://example.net/love"}));
    QCOMPARE(data.article, QStringLiteral("(Words  12 )\r\n\r\nIntroduction\r\n\r\n"
                                          "Green tea is a café favourite. It costs € 5 & more. "));
}

// Each row gives raw bytes and the expected fields. Addresses are not compared here.
void TestProjectFile::readsWhatTheFormatAllows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("subtopics");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("sentences");
    QTest::addColumn<QString>("article");

    // Element order and whitespace between elements don't matter, and an unknown element is
    // skipped. A plain-text article keeps its text, with LF turned into CRLF.
    QTest::newRow("any order, white space, indentation, extra elements, encoding declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VLM>\n  <URL>u\xc2\xb6</URL>\n  "
                      "<Extra>x</Extra>\n"
                      "  <Sentences>s\xc2\xb6</Sentences>\n  <Article>plain\narticle</Article>\n"
                      "  <Keywords>k,__kw</Keywords>\n</VLM>")
        << QStringList{"k"} << "kw" << QStringList{"s"} << "plain\r\narticle";
    // Only entries closed by a pilcrow count, so the trailing "b" is lost.
    QTest::newRow("hand-edited sentences lose the last one")
        << project("__kw", "",
                   "a\xc2\xb6"
                   "b",
                   "")
        << QStringList() << "kw" << QStringList{"a"} << QString();
    // Without "__", every piece is a subtopic and the keyword stays empty.
    QTest::newRow("no keyword piece")
        << project("a,b", "", "", "") << QStringList{"a", "b"} << QString() << QStringList() << QString();
    // The last piece is taken as the keyword with its first two characters dropped: "x__yz" loses
    // "x_" and gives "_yz".
    QTest::newRow("__ inside the last piece")
        << project("a,x__yz", "", "", "") << QStringList{"a"} << "_yz" << QStringList() << QString();
    // Empty Keywords gives no subtopics and an empty keyword.
    QTest::newRow("empty keywords") << project("", "", "", "") << QStringList() << QString() << QStringList()
                                    << QString();
    // CDATA content and numeric character references read as plain text: &#233; is é, &#x3a9; is
    // Ω.
    QTest::newRow("cdata and character references")
        << project("<![CDATA[a&b]]>,__k&#233;", "", "&#x3a9;\xc2\xb6", "") << QStringList{"a&b"} << "ké"
        << QStringList{"Ω"} << QString();
    // When an element is repeated, the first one is used.
    QTest::newRow("first of duplicated elements")
        << QByteArray("<?xml version=\"1.0\"?><VLM><Keywords>__one</Keywords><Keywords>__two</Keywords>"
                      "<Article/><Sentences/><URL/></VLM>")
        << QStringList() << "one" << QStringList() << QString();
    // The root element's name is not checked.
    QTest::newRow("other root name")
        << QByteArray("<?xml version=\"1.0\"?><X><Keywords>__k</Keywords><Article/><Sentences/><URL/></X>")
        << QStringList() << "k" << QStringList() << QString();
    // A UTF-8 byte-order mark before the declaration is accepted.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf") + project("__k", "", "", "")
                                     << QStringList() << "k" << QStringList() << QString();
}

void TestProjectFile::readsWhatTheFormatAllows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, subtopics);
    QFETCH(QString, keyword);
    QFETCH(QStringList, sentences);
    QFETCH(QString, article);
    ProjectData data;
    QString error;
    // Parses bytes in memory, without touching a file.
    QVERIFY2(parseProjectFile(bytes, &data, &error), qPrintable(error));
    QCOMPARE(data.subtopics, subtopics);
    QCOMPARE(data.keyword, keyword);
    QCOMPARE(data.sentences, sentences);
    QCOMPARE(data.article, article);
}

// reason is a substring the error message must contain.
void TestProjectFile::rejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << QByteArray() << "well-formed";
    QTest::newRow("plain text") << QByteArray("just some text\r\n") << "well-formed";
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\x02garbage", 12) << "well-formed";
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>") << "well-formed";
    // A well-formed file without the four elements is rejected, and the message names Keywords,
    // the first one missing.
    QTest::newRow("settings file") << QByteArray("<?xml version=\"1.0\"?><VLM><Language>English</Language>"
                                                 "<SentencesPerSearch>Maximum</SentencesPerSearch></VLM>")
                                   << "Keywords is missing";
    QTest::newRow("no Article") << QByteArray("<VLM><Keywords>__</Keywords><Sentences/><URL/></VLM>")
                                << "Article is missing";
    QTest::newRow("no Sentences") << QByteArray("<VLM><Keywords>__</Keywords><Article/><URL/></VLM>")
                                  << "Sentences is missing";
    QTest::newRow("no URL") << QByteArray("<VLM><Keywords>__</Keywords><Article/><Sentences/></VLM>")
                            << "URL is missing";
    // Elements are looked up only as direct children of the root.
    QTest::newRow("element one level too deep")
        << QByteArray("<VLM><X><Keywords>__</Keywords></X><Article/><Sentences/><URL/></VLM>")
        << "Keywords is missing";
    // chopped(8) removes "</VLM>" and its CRLF, which leaves the root unclosed.
    QTest::newRow("unclosed root") << project("__", "", "", "").chopped(8) << "well-formed";
    QTest::newRow("two roots") << project("__", "", "", "") + "<VLM/>"
                               << "well-formed";
    // &nbsp; is not a predefined XML entity, and nothing declares it.
    QTest::newRow("undeclared entity") << project("&nbsp;__", "", "", "") << "well-formed";
    // Bytes FF FE cannot appear in UTF-8.
    QTest::newRow("invalid utf-8") << project("\xff\xfe__", "", "", "") << "well-formed";
}

void TestProjectFile::rejectsBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ProjectData data;
    // A sentinel keyword shows that a failed parse leaves the output untouched.
    data.keyword = QStringLiteral("untouched");
    QString error;
    QVERIFY(!parseProjectFile(bytes, &data, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(data.keyword, QStringLiteral("untouched"));
}

// A parse may fail or succeed. If it succeeds, no text from the external file may appear in the
// result.
void TestProjectFile::resolvesNoEntities()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    writeAll(secret, "TOP SECRET");
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE VLM [<!ENTITY x SYSTEM \"file://" +
                                secret.toUtf8() + "\">]>" +
                                "<VLM><Keywords>&x;__k</Keywords><Article/><Sentences/><URL/></VLM>";
    ProjectData data;
    QString error;
    if (parseProjectFile(external, &data, &error))
        QVERIFY(!data.subtopics.join(QString()).contains(QLatin1String("SECRET")) &&
                !data.keyword.contains(QLatin1String("SECRET")));

    // Each entity repeats the one before it ten times. a is 10 characters, b is 100, and so on, so
    // j would expand to 10^10 characters. The 10^6 bound shows it was not expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE VLM [<!ENTITY a \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY " + QByteArray(1, char('a' + i)) + " \"" +
                  QByteArray("&" + QByteArray(1, char('a' + i - 1)) + ";").repeated(10) + "\">";
    laughs += "]><VLM><Keywords>&j;</Keywords><Article/><Sentences/><URL/></VLM>";
    if (parseProjectFile(laughs, &data, &error))
        QVERIFY(data.subtopics.join(QString()).size() < 1000000);
}

// 100000 sentences with addresses cycling through 20 values. The last index, 99999, is odd and so
// takes the odd stripe colour.
void TestProjectFile::manySentences()
{
    const int count = 100000;
    QStringList sentences;
    QStringList urls;
    for (int i = 0; i < count; ++i) {
        sentences.append(QStringLiteral("Sentence number %1 is about green tea.").arg(i));
        urls.append(QStringLiteral("http://example.com/%1").arg(i % 20));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.vlm"));
    // Writes the bytes directly, so only loading is under test.
    writeAll(path, projectFileBytes({QStringLiteral("a")}, QStringLiteral("kw"), sentences, urls, QString()));

    Workspace ws;
    QString error;
    QVERIFY2(LoadProjectFile(ws, path, &error), qPrintable(error));
    QCOMPARE(ws.sentences.count(), count);
    QCOMPARE(ws.sentences.text(count - 1), sentences.constLast());
    QCOMPARE(ws.sentences.url(count - 1), urls.constLast());
    QCOMPARE(ws.sentences.colour(count - 1), kStripeOddColour);
}

// Three paths that cannot be created as a file: under a regular file, inside folders that don't
// exist, and the name of an existing folder.
void TestProjectFile::saveFailures_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("under a regular file") << "file.txt/p.vlm";
    QTest::newRow("missing folder") << "no/such/folder/p.vlm";
    QTest::newRow("a folder's name") << "folder";
}

void TestProjectFile::saveFailures()
{
    QFETCH(QString, relativePath);
    QTemporaryDir dir;
    // file.txt and folder are made fresh for every row, so each path meets them.
    writeAll(dir.filePath(QStringLiteral("file.txt")), "keep");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = dir.filePath(relativePath);

    Workspace ws;
    fill(ws, {QStringLiteral("s")}, QStringLiteral("kw"), {QStringLiteral("a")}, {QStringLiteral("u")},
         QStringLiteral("x"));
    QString error;
    QVERIFY(!SaveProjectFile(ws, path, &error));
    // The error names the path with native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    // A failed save leaves the regular file on the path unchanged.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("file.txt"))), QByteArray("keep"));

    // An empty path writes nothing and is no failure.
    QVERIFY(SaveProjectFile(ws, QString(), &error));
}

// The old file is 5000 bytes, longer than the new content. The exact comparison shows no leftover
// tail.
void TestProjectFile::saveReplacesAndReadOnlyFileReads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.vlm"));
    writeAll(path, QByteArray(5000, 'x'));
    Workspace ws;
    fill(ws, {}, QStringLiteral("kw"), {}, {}, QString());
    QVERIFY(SaveProjectFile(ws, path));
    QCOMPARE(readAll(path), projectFileBytes({}, QStringLiteral("kw"), {}, {}, QString()));

    // With write permission removed, the file must still read.
    QVERIFY(QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ProjectData data;
    QVERIFY(readProjectFile(path, &data));
    QCOMPARE(data.keyword, QStringLiteral("kw"));
}

// Writes a valid file, then tries to load prefixes of it at k/20 of its length for k from 0 to 19;
// k 0 gives an empty file.
void TestProjectFile::failedLoadLeavesWorkspace()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.vlm"));
    writeAll(good, projectFileBytes({QStringLiteral("new")}, QStringLiteral("new kw"), {QStringLiteral("n")},
                                    {QStringLiteral("http://n/")}, QStringLiteral("new article")));
    const QByteArray bytes = readAll(good);
    // The offset just past "</VLM>". A prefix this long holds the whole root and must load.
    const qsizetype rootEnd = bytes.indexOf("</VLM>") + 6;

    for (int k = 0; k < 20; ++k) {
        // For example, a 400-byte file at k 5 is cut to 100 bytes.
        const qsizetype length = bytes.size() * k / 20;
        const QString path = dir.filePath(QStringLiteral("cut%1.vlm").arg(k));
        writeAll(path, bytes.left(length));

        Workspace ws;
        // Old content is put in before each load, so a failed load can be shown to change nothing.
        fill(ws, {QStringLiteral("old")}, QStringLiteral("old kw"), {QStringLiteral("o")},
             {QStringLiteral("http://o/")}, QStringLiteral("old article"));
        QString error;
        const bool loaded = LoadProjectFile(ws, path, &error);
        if (length >= rootEnd) {
            QVERIFY(loaded);
            continue;
        }
        QVERIFY2(!loaded, qPrintable(QStringLiteral("cut at %1").arg(length)));
        QVERIFY(error.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(ws.subtopics.texts(), QStringList{QStringLiteral("old")});
        QCOMPARE(ws.keyword, QStringLiteral("old kw"));
        QCOMPARE(ws.sentences.texts(), QStringList{QStringLiteral("o")});
        QCOMPARE(ws.sentences.urls(), QStringList{QStringLiteral("http://o/")});
        QCOMPARE(ws.article, QStringLiteral("old article"));
    }

    Workspace ws;
    QString error;
    // A missing file fails. A folder fails with an error that mentions "folder".
    QVERIFY(!LoadProjectFile(ws, dir.filePath(QStringLiteral("missing.vlm")), &error));
    QVERIFY(!LoadProjectFile(ws, dir.path(), &error));
    QVERIFY2(error.contains(QLatin1String("folder")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_project_file.moc"
