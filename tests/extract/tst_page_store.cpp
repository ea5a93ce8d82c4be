/*
 * Exercises the page store in temporary folders. SavePageXML writes a page as a file named after
 * its number, such as temp3.xml for page 3, creating the folder when it is missing. loadPageFile
 * reads the keyword, paragraph, link and headings back. Saving over an existing file keeps its
 * Link and any other elements, and it fails without touching a file that does not parse.
 * AddPageSentencesToPool cuts a loaded paragraph at each pilcrow and appends "index¶sentence"
 * records to a SentencePool, which splitSentenceRecord and makeSentenceRecord take apart and
 * rebuild.
 */
#include "common/test_files.h"
#include "extract/page_store.h"
#include "extract/sentence_pool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using velmora::test::readAll;

namespace {

// The pilcrow splits a paragraph into sentences, and it also separates the page index from the
// sentence in a pool record.
const QString P = QStringLiteral("\u00B6");

} // namespace

class TestPageStore : public QObject
{
    Q_OBJECT

private slots:
    void savesAndLoadsPageFile();
    void restoringKeepsLink();
    void headingsStoredAndReplaced();
    void unreadableExistingFileFails();
    void uncreatableFolderFails();
    void keywordsWithCharactersXmlCannotHold();
    void loaderIgnoresExternalEntities();
    void sentencesToPool_data();
    void sentencesToPool();
    void records_data();
    void records();
    void deleteTempFolder();
};

// The folder does not exist yet, so saving must create it. The body holds < and & to check that
// they come back exactly as written. The Link is stored as " 3" with a leading space.
void TestPageStore::savesAndLoadsPageFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("$$Velmora$3.0$$"));
    const QString body = "\r\nFirst sentence <with> & marks." + P + "\r\nSecond one.";
    QVERIFY(SavePageXML(folder, 3, QStringLiteral("k1, k2"), body));
    const QString path = pageFilePath(folder, 3);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("temp3.xml"));
    const QByteArray xml = readAll(path);
    QVERIFY(xml.startsWith("<?xml version=\"1.0\"?>\n<wroot>"));
    QVERIFY(xml.contains("<Link> 3</Link>"));
    const auto page = loadPageFile(path);
    QVERIFY(page);
    QCOMPARE(page->keyword, QStringLiteral("k1, k2"));
    QCOMPARE(page->link, QStringLiteral(" 3"));
    QString paragraph = page->paragraph;
    // Line ends are compared as LF only, because an XML parser reads each CR LF back as LF.
    QCOMPARE(paragraph.replace(QLatin1String("\r\n"), QLatin1String("\n")),
             QString(body).replace("\r\n", "\n"));

    SentencePool pool;
    // The two pieces on either side of the pilcrow become two records. Their index is the link
    // without its space, "3", and the leading line break is cleaned off each sentence.
    QCOMPARE(AddPageSentencesToPool(*page, pool), 2);
    QCOMPARE(pool.records(),
             QStringList({"3" + P + "First sentence <with> & marks.", "3" + P + "Second one."}));
}

// The file already holds Link 99, so saving page 7 changes the keyword and paragraph but keeps "
// 99", the unknown Extra element with its attribute, and the declaration line.
void TestPageStore::restoringKeepsLink()
{
    QTemporaryDir dir;
    const QString path = pageFilePath(dir.path(), 7);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<wroot><Keyword>old</Keyword><Paragraph>old text</Paragraph>"
               "<Link> 99</Link><Extra a=\"1\">kept</Extra></wroot>\n");
    file.close();
    QVERIFY(SavePageXML(dir.path(), 7, QStringLiteral("new"), QStringLiteral("\r\nNew text.")));
    const auto page = loadPageFile(path);
    QVERIFY(page);
    QCOMPARE(page->keyword, QStringLiteral("new"));
    QVERIFY(page->paragraph.endsWith(QStringLiteral("New text.")));
    QCOMPARE(page->link, QStringLiteral(" 99"));
    QVERIFY(readAll(path).contains("<Extra a=\"1\">kept</Extra>"));
    QVERIFY(readAll(path).startsWith("<?xml version=\"1.0\"?>\n"));
}

void TestPageStore::headingsStoredAndReplaced()
{
    QTemporaryDir dir;
    const QString path = pageFilePath(dir.path(), 2);
    // Without headings the file holds the three elements only.
    QVERIFY(SavePageXML(dir.path(), 2, QString(), QStringLiteral("\r\nText.")));
    QVERIFY(!readAll(path).contains("Heading"));
    QCOMPARE(loadPageFile(path)->headings, QStringList());

    // Headings with commas, mark-up characters and a character XML cannot hold.
    const QStringList headings{"Arts, crafts & <trade>", "Caf\u00E9 \u00B6", "Bell\u0007"};
    // The bell character is dropped on save, while the comma, & and < survive, so a heading
    // containing a comma still loads as one heading.
    QVERIFY(SavePageXML(dir.path(), 2, QString(), QStringLiteral("\r\nText."), nullptr, headings));
    QCOMPARE(loadPageFile(path)->headings,
             (QStringList{"Arts, crafts & <trade>", "Caf\u00E9 \u00B6", "Bell"}));

    // Storing the page again replaces its headings, also with none; the Link stays.
    QVERIFY(SavePageXML(dir.path(), 2, QString(), QStringLiteral("\r\nText."), nullptr, {"Other"}));
    QCOMPARE(loadPageFile(path)->headings, QStringList{"Other"});
    // There is still one Headings element after the second save, so the old one is replaced, not
    // added to.
    QCOMPARE(readAll(path).count("<Headings>"), 1);
    QVERIFY(SavePageXML(dir.path(), 2, QStringLiteral("k"), QStringLiteral("\r\nText.")));
    const auto page = loadPageFile(path);
    QCOMPARE(page->headings, QStringList());
    QCOMPARE(page->keyword, QStringLiteral("k"));
    QCOMPARE(page->link, QStringLiteral(" 2"));
    QVERIFY(!readAll(path).contains("Heading"));
}

void TestPageStore::unreadableExistingFileFails()
{
    QTemporaryDir dir;
    const QString path = pageFilePath(dir.path(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not xml <<<");
    file.close();
    // Saving returns false when the existing file cannot be parsed, and the file's bytes stay as
    // they were written.
    QVERIFY(!SavePageXML(dir.path(), 2, QStringLiteral("k"), QStringLiteral("b")));
    QCOMPARE(readAll(path), QByteArray("not xml <<<")); // left as it was
}

void TestPageStore::uncreatableFolderFails()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent path is a plain file, so no folder can be made beneath it and saving must return
    // false.
    QVERIFY(!SavePageXML(blocker + "/pages", 1, QStringLiteral("k"), QStringLiteral("b")));
}

void TestPageStore::keywordsWithCharactersXmlCannotHold()
{
    // Meta keywords come from the page unfiltered; the file must still load.
    QTemporaryDir dir;
    // U+0001 and U+FFFF are not allowed in XML and are dropped; the tab is allowed and kept, which
    // gives "abc\td".
    const QString keywords = QString("a") + QChar(0x01) + "b" + QChar(0xFFFF) + "c\td";
    QVERIFY(SavePageXML(dir.path(), 1, keywords, QString()));
    const auto page = loadPageFile(pageFilePath(dir.path(), 1));
    QVERIFY(page);
    QCOMPARE(page->keyword, QStringLiteral("abc\td"));
}

void TestPageStore::loaderIgnoresExternalEntities()
{
    QTemporaryDir dir;
    const QString path = pageFilePath(dir.path(), 4);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE wroot [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
               "<wroot><Keyword>&x;</Keyword><Paragraph>p</Paragraph><Link> 4</Link></wroot>");
    file.close();
    const auto page = loadPageFile(path);
    // The test passes when loading fails or when the keyword holds none of the referenced file's
    // text, so the entity must not be expanded from disk.
    QVERIFY(!page || !page->keyword.contains(QLatin1String("root:")));
}

void TestPageStore::sentencesToPool_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("starts with CR LF") << "\r\nOne." + P + "\r\nTwo." << QStringList{"One.", "Two."};
    // A leading pilcrow makes an empty first piece, which is skipped rather than stored as a
    // record.
    QTest::newRow("starts with pilcrow: no empty record")
        << P + "\r\nOne." + P + "\r\nTwo." << QStringList{"One.", "Two."};
    // Paragraphs read back from XML carry LF only, and they must split the same way as CR LF text.
    QTest::newRow("line feeds only (read back from XML)")
        << "\nOne." + P + "\nTwo." << QStringList{"One.", "Two."};
    QTest::newRow("empty body") << "" << QStringList{};
    // The piece "ab" and a lone CR LF are too short to become records, so nothing is added.
    QTest::newRow("short pieces skipped") << P + "ab" + P + "\r\n" << QStringList{};
    // The inner line break becomes a space, the tab disappears, runs of spaces shrink to one and
    // the ends are trimmed, which turns the body into "A b cd.".
    QTest::newRow("spaces and line breaks cleaned") << "\r\n  A  b\r\nc\td.  " << QStringList{"A b cd."};
}

void TestPageStore::sentencesToPool()
{
    QFETCH(QString, paragraph);
    QFETCH(QStringList, sentences);
    SentencePool pool;
    // A record already in the pool checks that new records are appended after it rather than
    // replacing it.
    pool.append(QStringLiteral("1") + P + "earlier");
    // The link " 12 " is trimmed, so each new record starts with "12".
    QCOMPARE(AddPageSentencesToPool(PageFile{QString(), paragraph, QStringLiteral(" 12 "), {}}, pool),
             sentences.size());
    QStringList expected{QStringLiteral("1") + P + "earlier"};
    for (const QString &s : sentences)
        expected.append("12" + P + s);
    QCOMPARE(pool.records(), expected);
}

void TestPageStore::records_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("plain") << "12" + P + "A sentence." << true << "12"
                           << "A sentence.";
    QTest::newRow("split at the first pilcrow") << "3" + P + "a" + P + "b" << true << "3"
                                                << "a" + P + "b";
    QTest::newRow("no pilcrow") << "nothing" << false << ""
                                << "";
}

void TestPageStore::records()
{
    QFETCH(QString, record);
    QFETCH(bool, valid);
    QFETCH(QString, index);
    QFETCH(QString, sentence);
    // Only the first pilcrow splits a record, so a sentence may hold more pilcrows; a record
    // without any gives no parts. makeSentenceRecord, given the index number and the sentence,
    // must rebuild the exact record.
    const auto parts = splitSentenceRecord(record);
    QCOMPARE(bool(parts), valid);
    if (valid) {
        QCOMPARE(parts->pageIndex, index);
        QCOMPARE(parts->sentence, sentence);
        QCOMPARE(makeSentenceRecord(index.toInt(), sentence), record);
    }
}

void TestPageStore::deleteTempFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pages"));
    // With no folder there is nothing to delete and the call still returns true. After two pages
    // are saved, the call removes the folder with its files.
    QVERIFY(DeleteTempFolder(folder)); // no folder: nothing to do
    QVERIFY(SavePageXML(folder, 1, QStringLiteral("k"), QStringLiteral("b")));
    QVERIFY(SavePageXML(folder, 2, QStringLiteral("k"), QStringLiteral("b")));
    QVERIFY(DeleteTempFolder(folder));
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_GUILESS_MAIN(TestPageStore)
#include "tst_page_store.moc"
