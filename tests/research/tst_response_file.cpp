/*
 * WriteResponseFile stores a search answer in the folder's response file, and responseFilePath
 * gives the path to read it back. The tests check that the text is converted to the code page,
 * that CR LF is appended, and that each write replaces the old content whole. They also check that
 * the call returns false when the folder cannot be made.
 */
#include "research/response_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

// temp.xml: the last search answer, in the system code page with CR LF.
class TestResponseFile : public QObject
{
    Q_OBJECT
private slots:
    void writesCodePageAndLineBreak_data();
    void writesCodePageAndLineBreak();
    void replacesAndFails();
};

void TestResponseFile::writesCodePageAndLineBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Even an empty answer gets the CR LF. Characters the code page lacks become '?'. A surrogate
    // pair counts as one character, so U+1F375 gives a single '?'.
    QTest::newRow("empty") << QString() << QByteArray("\r\n");
    QTest::newRow("ascii with breaks")
        << QStringLiteral("<url>a</url>\n<b/>") << QByteArray("<url>a</url>\n<b/>\r\n");
    QTest::newRow("western letters") << QStringLiteral("café € ü") << QByteArray("caf\xe9 \x80 \xfc\r\n");
    QTest::newRow("outside the code page") << QStringLiteral("茶 ✓") << QByteArray("? ?\r\n");
    QTest::newRow("two code units, one mark") << QStringLiteral("a\U0001F375b") << QByteArray("a?b\r\n");
}

void TestResponseFile::writesCodePageAndLineBreak()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(WriteResponseFile(dir.path(), text));
    QFile file(responseFilePath(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestResponseFile::replacesAndFails()
{
    QTemporaryDir dir;
    QVERIFY(WriteResponseFile(dir.path(), QStringLiteral("a much longer first answer")));
    // The shorter second write must truncate the file; otherwise the tail of the first answer
    // would remain after "second\r\n".
    QVERIFY(WriteResponseFile(dir.path(), QStringLiteral("second")));
    QFile file(responseFilePath(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second\r\n"));

    // A data folder that cannot be created: the caller is told, nothing else happens.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file named "file" blocks the creation of "file/sub".
    QVERIFY(!WriteResponseFile(dir.filePath("file/sub"), QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TestResponseFile)
#include "tst_response_file.moc"
