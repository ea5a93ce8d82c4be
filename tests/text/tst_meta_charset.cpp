/*
 * Checks metaCharsetLabel on HTML snippets. It returns the label named by the first meta tag,
 * through a charset attribute or an http-equiv content value. Quotes and surrounding blanks are
 * stripped, letter case is kept, and an empty array means no label was found.
 */
#include "text/meta_charset.h"

#include <QtTest>

using namespace velmora;

class TestMetaCharset : public QObject
{
    Q_OBJECT
private slots:
    void label_data();
    void label();
};

void TestMetaCharset::label_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("label");
    QTest::newRow("charset attribute") << QByteArray("<head><meta charset=\"utf-8\">") << QByteArray("utf-8");
    QTest::newRow("content type") << QByteArray("<META http-equiv=\"Content-Type\" content=\"text/html; "
                                                "CHARSET=ISO-8859-1\">")
                                  << QByteArray("ISO-8859-1");
    QTest::newRow("unquoted") << QByteArray("<meta charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("single quotes, spaces inside")
        << QByteArray("<meta charset=' gbk '>") << QByteArray("gbk");
    QTest::newRow("line break around =")
        << QByteArray("<meta\ncharset\r\n=\n\t\"windows-1251\">") << QByteArray("windows-1251");
    // A form feed counts as white space, like space, tab, CR and LF.
    QTest::newRow("form feed before =") << QByteArray("<meta charset\f=utf-8>") << QByteArray("utf-8");
    QTest::newRow("first of two") << QByteArray("<meta charset=utf-8><meta charset=latin1>")
                                  << QByteArray("utf-8");
    // The tag name must be exactly meta.
    QTest::newRow("not a meta tag") << QByteArray("<metadata charset=utf-8>") << QByteArray();
    QTest::newRow("charset outside the tag") << QByteArray("<meta name=x> charset=utf-8") << QByteArray();
    QTest::newRow("no label") << QByteArray("<meta charset=\"\">") << QByteArray();
    QTest::newRow("none") << QByteArray("<html><body>charset=utf-8</body>") << QByteArray();
    // 1020 spaces plus the 20-byte tag end at byte 1040, past the first 1024, so no label is
    // found.
    QTest::newRow("past the first 1024 bytes")
        << QByteArray(1020, ' ') + QByteArray("<meta charset=utf-8>") << QByteArray();
    // 1000 + 20 ends at byte 1020, inside the limit, so the label is found.
    QTest::newRow("ends inside the first 1024 bytes")
        << QByteArray(1000, ' ') + QByteArray("<meta charset=utf-8>") << QByteArray("utf-8");
}

void TestMetaCharset::label()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, label);
    QCOMPARE(metaCharsetLabel(bytes), label);
}

QTEST_GUILESS_MAIN(TestMetaCharset)
#include "tst_meta_charset.moc"
