/*
 * Writes each row's bytes as page.html in a temporary folder, loads a CorpusIndex over that folder
 * and compares the Content-Type it would serve for the page with the expected one. It then checks
 * that decoding the bytes with the charset recorded for the page gives the same text as
 * decodePage's own detection with no charset given.
 */
#include "extract/page_decoder.h"
#include "gateway/corpus_index.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

// The gateway serves each corpus page with the charset decodePage takes from the page itself, so
// a client reading the page with the served charset gets the same text as one reading the bare
// file.
class TestCorpusCharset : public QObject
{
    Q_OBJECT
private slots:
    void servedCharsetReadsAsThePage_data();
    void servedCharsetReadsAsThePage();
};

void TestCorpusCharset::servedCharsetReadsAsThePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray body("<title>caf\xC3\xA9</title><body>caf\xC3\xA9 na\xC3\xAFve</body>");
    const QByteArray latin("<title>caf\xE9</title><body>\x93quoted\x94 \x80</body>");
    // The expected Content-Type names the charset the page declares, after mapping: an ISO-8859-1
    // label becomes windows-1252, a utf-16 label becomes utf-8, and x-user-defined becomes
    // windows-1252.
    QTest::newRow("utf-8") << "<meta charset=\"utf-8\">" + body << QByteArray("text/html; charset=utf-8");
    QTest::newRow("latin1 label read as windows-1252")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">" + latin
        << QByteArray("text/html; charset=windows-1252");
    QTest::newRow("utf-16 label in the page means utf-8")
        << "<meta charset=\"utf-16\">" + body << QByteArray("text/html; charset=utf-8");
    QTest::newRow("x-user-defined in the page means windows-1252")
        << "<meta charset=x-user-defined>" + latin << QByteArray("text/html; charset=windows-1252");
    // A line break between "charset" and "=" still counts as a declaration.
    QTest::newRow("line break before =")
        << "<meta charset\n=\"koi8-r\">" + latin << QByteArray("text/html; charset=koi8-r");
    // With an unknown label or no meta tag, the type carries no charset at all.
    QTest::newRow("unknown label") << "<meta charset=\"klingon\">" + body << QByteArray("text/html");
    QTest::newRow("no meta tag, utf-8 bytes") << body << QByteArray("text/html");
    QTest::newRow("no meta tag, windows-1252 bytes") << latin << QByteArray("text/html");
}

void TestCorpusCharset::servedCharsetReadsAsThePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, contentType);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    gateway::CorpusIndex index;
    QVERIFY(index.load(dir.path()));
    const gateway::CorpusPage *page = index.page(QStringLiteral("page.html"));
    QVERIFY(page);
    QCOMPARE(gateway::contentTypeFor(*page), contentType);
    // Compares decoding under the stored charset with decoding that finds the charset from the
    // bytes alone.
    QCOMPARE(decodePage(bytes, page->charset), decodePage(bytes));
}

QTEST_GUILESS_MAIN(TestCorpusCharset)
#include "tst_corpus_charset.moc"
