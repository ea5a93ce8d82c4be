/*
 * Table-driven Qt Test for decodePage(bytes, httpCharset). The rows fix the order in which an
 * encoding is chosen: a byte order mark first, then the HTTP charset, then a meta charset inside
 * the first 1024 bytes, then UTF-8 if the bytes are valid, and Windows-1252 otherwise. Labels that
 * are unknown or not allowed fall through to the next step instead of failing. Other rows fix how
 * particular labels map, such as latin1 and us-ascii to Windows-1252, gb2312 to GBK, UTF-16 labels
 * inside a meta tag to UTF-8, and replacement labels to a single U+FFFD.
 */
#include "extract/page_decoder.h"

#include <QtTest>

using namespace velmora;

class TestPageDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

// The meta tags stay in the expected text because decoding only converts bytes; it removes no
// markup.
void TestPageDecoder::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("httpCharset");
    QTest::addColumn<QString>("text");
    // This declaration sits at the start of most rows, well inside the 1024-byte window, so it
    // decides unless something earlier in the order wins.
    const QByteArray latin1Meta = "<meta charset=\"iso-8859-1\">";
    QTest::newRow("UTF-8 without declaration") << QByteArray("caf\xC3\xA9") << ""
                                               << "caf\u00E9";
    QTest::newRow("invalid UTF-8 falls back to Windows-1252") << QByteArray("caf\xE9 \x93q\x94") << ""
                                                              << "caf\u00E9 \u201Cq\u201D";
    // The BOM wins over the HTTP label and is itself left out of the decoded text.
    QTest::newRow("UTF-8 BOM beats HTTP charset") << QByteArray("\xEF\xBB\xBF\xC3\xA9") << "iso-8859-1"
                                                  << "\u00E9";
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFE\xE9\x00x\x00", 6) << ""
                                  << "\u00E9x";
    QTest::newRow("UTF-16BE BOM") << QByteArray("\xFE\xFF\x00\xE9\x00x", 6) << ""
                                  << "\u00E9x";
    // An HTTP label beats the meta tag, so the same bytes decode as UTF-8 here but as Latin-1 in
    // the "meta charset latin1" row.
    QTest::newRow("HTTP charset beats meta")
        << QByteArray(latin1Meta + "\xC3\xA9") << "utf-8" << QString(latin1Meta + "\u00E9");
    QTest::newRow("HTTP latin1 means Windows-1252") << QByteArray("\x80\x93") << "ISO-8859-1"
                                                    << "\u20AC\u201C";
    QTest::newRow("HTTP us-ascii means Windows-1252") << QByteArray("\x80") << "us-ascii"
                                                      << "\u20AC";
    // Quotes around the HTTP label are stripped before it is looked up.
    QTest::newRow("quoted HTTP charset") << QByteArray("\xE9") << "\"windows-1252\""
                                         << "\u00E9";
    // An unknown HTTP label is ignored rather than rejected, so the meta declaration is used.
    QTest::newRow("unknown HTTP charset falls through to meta")
        << QByteArray(latin1Meta + "\xE9") << "x-unknown" << QString(latin1Meta + "\u00E9");
    QTest::newRow("meta charset latin1 on UTF-8 bytes")
        << QByteArray(latin1Meta + "\xC3\xA9") << "" << QString(latin1Meta + "\u00C3\u00A9");
    QTest::newRow("meta http-equiv")
        << QByteArray("<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">\xB1")
        << ""
        << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">\u0105";
    QTest::newRow("meta content before http-equiv")
        << QByteArray("<meta content='text/html;charset=windows-1251' http-equiv='Content-Type'>\xC0") << ""
        << "<meta content='text/html;charset=windows-1251' http-equiv='Content-Type'>\u0410";
    // The meta tag starts at byte 1030, past the first 1024 bytes, so it is not seen and the bytes
    // are read as UTF-8.
    QTest::newRow("meta after 1024 bytes is ignored")
        << QByteArray(QByteArray(1030, ' ') + latin1Meta + "\xC3\xA9") << ""
        << QString(QString(1030, u' ') + latin1Meta + "\u00E9");
    // An unknown meta label is skipped, and the valid-UTF-8 step decides.
    QTest::newRow("unknown meta charset falls through to UTF-8")
        << QByteArray("<meta charset=\"klingon\">\xC3\xA9") << ""
        << "<meta charset=\"klingon\">\u00E9";
    QTest::newRow("gb2312 label read as GBK") << QByteArray("<meta charset=gb2312>\xD6\xD0\x81\x40") << ""
                                              << "<meta charset=gb2312>\u4E2D\u4E02";
    QTest::newRow("Shift_JIS") << QByteArray("<meta charset=\"Shift_JIS\">\x93\xFA") << ""
                               << "<meta charset=\"Shift_JIS\">\u65E5";
    // Only the Encoding Standard's labels count; ICU knows many more, which browsers ignore.
    for (const char *label : {"utf-32", "utf-7", "cp037", "bocu-1", "scsu", "csascii"}) {
        const QByteArray meta = "<meta charset=\"" + QByteArray(label) + "\">";
        QTest::newRow(qPrintable(QStringLiteral("meta %1 is ignored").arg(label)))
            << QByteArray(meta + "C++ caf\xC3\xA9") << "" << QString(meta + "C++ caf\u00E9");
        QTest::newRow(qPrintable(QStringLiteral("HTTP %1 is ignored").arg(label)))
            << QByteArray("C++ caf\xE9") << label << "C++ caf\u00E9";
    }
    // These labels name UTF-16, yet the meta tag itself was read as ASCII-compatible bytes, so the
    // rows expect UTF-8 instead.
    for (const char *label : {"ucs-2", "unicode", "utf-16le", "UTF-16", "utf-16be", "csunicode"}) {
        const QByteArray meta = "<meta charset=" + QByteArray(label) + ">";
        QTest::newRow(qPrintable(QStringLiteral("meta %1 means UTF-8").arg(label)))
            << QByteArray(meta + "C++ caf\xC3\xA9") << "" << QString(meta + "C++ caf\u00E9");
    }
    // Given over HTTP, the same kind of label does select UTF-16: the four bytes decode to two
    // characters.
    QTest::newRow("HTTP UTF-16 label is UTF-16") << QByteArray("C\x00+\x00", 4) << "utf-16le"
                                                 << "C+";
    // In a meta tag, x-user-defined is treated as Windows-1252, so 0x80 becomes the euro sign.
    QTest::newRow("x-user-defined in meta means Windows-1252")
        << QByteArray("<meta charset=x-user-defined>\x80") << ""
        << "<meta charset=x-user-defined>\u20AC";
    // Over HTTP, x-user-defined keeps ASCII as is and maps byte 0x80 to U+F780.
    QTest::newRow("HTTP x-user-defined") << QByteArray("a\x80") << "x-user-defined"
                                         << "a\uF780";
    // A label mapped to the replacement decoder turns the whole input, whatever its length, into
    // one U+FFFD.
    QTest::newRow("replacement label") << QByteArray("abc") << "iso-2022-kr"
                                       << "\uFFFD";
    // Empty bytes with no charset give an empty string.
    QTest::newRow("empty") << QByteArray() << ""
                           << "";
}

void TestPageDecoder::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, httpCharset);
    QFETCH(QString, text);
    QCOMPARE(decodePage(bytes, httpCharset), text);
}

QTEST_GUILESS_MAIN(TestPageDecoder)
#include "tst_page_decoder.moc"
