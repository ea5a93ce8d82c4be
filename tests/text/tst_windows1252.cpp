/*
 * Checks the Windows-1252 mapping. windows1252Byte gives a character's byte or -1, windows1252Code
 * gives that byte or '?', and toWindows1252 encodes whole strings with one '?' per character it
 * cannot map. The five bytes the code page leaves unassigned map to and from the C1 characters of
 * the same number. Other C1 controls have no byte, because their bytes carry other characters.
 */
#include "text/windows1252.h"

#include <QStringDecoder>
#include <QtTest>

using namespace velmora;

class TestWindows1252 : public QObject
{
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void unassignedBytesReadBack();
    void text_data();
    void text();
};

void TestWindows1252::codes_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("byte"); // -1: the code page lacks it
    QTest::newRow("ASCII") << "z" << int('z');
    QTest::newRow("control below 0x20") << "\t" << 0x09;
    QTest::newRow("euro") << "\u20AC" << 0x80;
    QTest::newRow("right single quote") << "\u2019" << 0x92;
    QTest::newRow("last of the extra characters") << "\u0178" << 0x9F;
    QTest::newRow("Latin-1 range") << "\u00E9" << 0xE9;
    QTest::newRow("no-break space") << "\u00A0" << 0xA0;
    QTest::newRow("unassigned 0x81") << "\u0081" << 0x81;
    QTest::newRow("unassigned 0x8D") << "\u008D" << 0x8D;
    QTest::newRow("unassigned 0x8F") << "\u008F" << 0x8F;
    QTest::newRow("unassigned 0x90") << "\u0090" << 0x90;
    QTest::newRow("unassigned 0x9D") << "\u009D" << 0x9D;
    // 0x85 is taken by another character, so U+0085 has no byte.
    QTest::newRow("C1 control of an assigned byte") << "\u0085" << -1;
    QTest::newRow("C1 control 0x80") << "\u0080" << -1;
    QTest::newRow("CJK") << "\u4E2D" << -1;
    QTest::newRow("Cyrillic") << "\u0416" << -1;
    QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << -1;
}

void TestWindows1252::codes()
{
    QFETCH(QString, character);
    QFETCH(int, byte);
    const QChar c = character.at(0);
    QCOMPARE(windows1252Byte(c.unicode()), byte);
    // Code falls back to '?' exactly where Byte gives -1.
    QCOMPARE(windows1252Code(c), byte >= 0 ? byte : int('?'));
}

// The bytes the code page leaves unassigned are written for U+0081 and its kin, so the decoder
// that reads pages and project files must give those characters back.
void TestWindows1252::unassignedBytesReadBack()
{
    const QString characters = QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    const QByteArray bytes = toWindows1252(characters);
    QCOMPARE(bytes, QByteArray("\x81\x8D\x8F\x90\x9D"));
    QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
    QVERIFY(decoder.isValid());
    // Stateless decoding of those bytes must give the five characters back.
    QCOMPARE(QString(decoder.decode(bytes)), characters);
}

void TestWindows1252::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("latin") << QStringLiteral("café") << QByteArray("caf\xe9");
    // The literal is split after \x80 so that the 5 is not read as one more hex digit.
    QTest::newRow("euro and dash") << QStringLiteral("€5 – x")
                                   << QByteArray("\x80"
                                                 "5 \x96 x");
    QTest::newRow("not in the code page") << QStringLiteral("✓ Ж") << QByteArray("? ?");
    // A surrogate pair is one character, so it gives one '?'.
    QTest::newRow("outside the basic plane: one ?") << QStringLiteral("a😀b") << QByteArray("a?b");
    // Low then high does not form a pair, so each unpaired surrogate gives its own '?'.
    QTest::newRow("lone surrogates: one ? each")
        << QString(QChar(0xDC00)) + QChar(0xD800) + u'x' << QByteArray("??x");
}

void TestWindows1252::text()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toWindows1252(text), bytes);
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
