/*
 * Tests the error prompt and the error log. ExceptionHandle shows the error number joined to its
 * description through the given prompts and appends an entry to the log in the data folder.
 * WriteLogEntry writes the same shape of entry without a prompt or number, and WriteLog appends
 * one bare line. Entries are appended as Windows-1252 bytes with CRLF line ends, and failing to
 * write the log does not stop the prompt. ScriptedPrompts records every message, so the tests can
 * check its text, icon, buttons and title.
 */
#include "common/scripted_prompts.h"
#include "shell/error_log.h"

#include <QtTest>

using namespace velmora;
using velmora::test::ScriptedPrompts;

class TestErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void twoEntriesIntoAbsentFile();
    void emptyDescriptionIsNoError();
    void existingBytesKept();
    void entryWithoutMessage();
    void windows1252_data();
    void windows1252();
    void unwritableLog_data();
    void unwritableLog();
};

void TestErrorLog::twoEntriesIntoAbsentFile()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    const QDateTime first(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QDateTime second(QDate(2026, 11, 12), QTime(13, 14, 15));

    // The times are passed in, so the expected log text can be built from errorLogDateText of the
    // same values.
    QVERIFY(ExceptionHandle(
        ErrorInfo{91, QStringLiteral("Object variable or With block variable not set"), QString()},
        QStringLiteral("imgSearch_Click"), prompts, dir.path(), first));
    // The third ErrorInfo field appears neither in the prompt nor in the log.
    QVERIFY(ExceptionHandle(ErrorInfo{53, QStringLiteral("File not found"), QStringLiteral("ignored")},
                            QStringLiteral("imgSearch_Click"), prompts, dir.path(), second));

    // The prompt text is the number followed directly by the description, with no separator
    // between them.
    QCOMPARE(prompts.texts(),
             (QStringList{"91Object variable or With block variable not set", "53File not found"}));
    for (const ScriptedPrompts::Message &box : prompts.messages) {
        QCOMPARE(box.icon, UserPrompts::Icon::None);
        QCOMPARE(box.buttons, UserPrompts::Buttons::Ok);
        QCOMPARE(box.title, QString());
    }

    QFile file(errorLogPath(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each entry is a CRLF, the description, a date line and a Source line with the error number
    // glued to the source name, then two empty lines. The next entry follows directly, so entries
    // are separated by three CRLFs.
    const QByteArray expected = "\r\n"
                                "Object variable or With block variable not set\r\n"
                                "date: " +
                                errorLogDateText(first).toLatin1() +
                                "\r\n"
                                "Source: imgSearch_Click91\r\n"
                                "\r\n"
                                "\r\n"
                                "\r\n"
                                "File not found\r\n"
                                "date: " +
                                errorLogDateText(second).toLatin1() +
                                "\r\n"
                                "Source: imgSearch_Click53\r\n"
                                "\r\n"
                                "\r\n";
    QCOMPARE(file.readAll(), expected);

    // The date names the day and the time to the second, without a time zone.
    const QString date = errorLogDateText(second);
    // The date check is loose about layout: it only needs the day and the minutes and seconds,
    // here 12 and :14:15 for the second entry.
    QVERIFY2(date.contains(QStringLiteral("12")) && date.contains(QStringLiteral(":14:15")),
             qPrintable(date));
    QVERIFY2(!date.contains(QStringLiteral("UTC")) && !date.endsWith(u' '), qPrintable(date));
}

void TestErrorLog::emptyDescriptionIsNoError()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    // An empty description counts as no error: false is returned, nothing is shown and the log
    // file is not created.
    QVERIFY(!ExceptionHandle(ErrorInfo{0, QString(), QString()}, QStringLiteral("imgSearch_Click"), prompts,
                             dir.path()));
    QCOMPARE(prompts.messages.size(), 0);
    QVERIFY(!QFile::exists(errorLogPath(dir.path())));
}

void TestErrorLog::existingBytesKept()
{
    QTemporaryDir dir;
    // The old content includes bytes that are not valid text. They must come back unchanged, so
    // appending leaves earlier content byte for byte as it was.
    const QByteArray old("old \xff\xfe bytes\n", 14);
    {
        QFile file(errorLogPath(dir.path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QVERIFY(WriteLog(QStringLiteral("entry"), dir.path()));
    QFile file(errorLogPath(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // WriteLog adds only CRLF, the text and CRLF, with no date or source.
    QCOMPARE(file.readAll(), old + "\r\nentry\r\n");
}

void TestErrorLog::entryWithoutMessage()
{
    // Failures the program records without showing them: line, date and source, one entry each.
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // No prompt is involved. The entry has the same shape as ExceptionHandle's, minus the error
    // number after the source.
    QVERIFY(WriteLogEntry(QStringLiteral("The settings file was not read."), QStringLiteral("Start-up"),
                          dir.path(), when));
    QVERIFY(WriteLogEntry(QStringLiteral("Search service (demo): no answer"), QStringLiteral("Research"),
                          dir.path(), when));
    QFile file(errorLogPath(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray date = errorLogDateText(when).toLatin1();
    QCOMPARE(file.readAll(), "\r\nThe settings file was not read.\r\ndate: " + date +
                                 "\r\nSource: Start-up\r\n\r\n\r\n"
                                 "\r\nSearch service (demo): no answer\r\ndate: " +
                                 date + "\r\nSource: Research\r\n\r\n\r\n");
}

void TestErrorLog::windows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "abc" << QByteArray("abc");
    // Each character becomes one Windows-1252 byte, including the euro sign and en dash, which
    // have bytes in the code page though not in Latin-1.
    QTest::newRow("latin") << QStringLiteral("café") << QByteArray("caf\xe9");
    QTest::newRow("euro and dash") << QStringLiteral("€5 – x")
                                   << QByteArray("\x80"
                                                 "5 \x96 x");
    // Characters with no byte in the code page become one question mark each. The emoji is two
    // UTF-16 units yet gives a single question mark, so replacement counts code points.
    QTest::newRow("not in the code page") << QStringLiteral("✓ Ж") << QByteArray("? ?");
    QTest::newRow("outside the basic plane") << QStringLiteral("a😀b") << QByteArray("a?b");
}

void TestErrorLog::windows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(WriteLog(text, dir.path()));
    QFile file(errorLogPath(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "\r\n" + bytes + "\r\n");
}

void TestErrorLog::unwritableLog_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("data folder is a file") << "file";
    QTest::newRow("log is a folder") << "folder";
    QTest::newRow("data folder missing") << "missing";
}

void TestErrorLog::unwritableLog()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString dataFolder = dir.path();
    // There are three ways for the log to be unwritable: the data folder is a plain file, the
    // log's name is taken by a folder, or the data folder and its parent are missing. The last
    // case also shows that WriteLog does not create folders.
    if (kind == u"file") {
        dataFolder = QDir(dir.path()).filePath(QStringLiteral("plain"));
        QFile file(dataFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QString::fromLatin1(kErrorLogName)));
    } else {
        dataFolder = QDir(dir.path()).filePath(QStringLiteral("gone/deeper"));
    }

    QVERIFY(!WriteLog(QStringLiteral("entry"), dataFolder));

    // The error is still reported; the program goes on.
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    // ExceptionHandle still returns true and shows the message when its log entry cannot be
    // written.
    QVERIFY(ExceptionHandle(ErrorInfo{5, QStringLiteral("Invalid procedure call or argument"), QString()},
                            QStringLiteral("imgSearch_Click"), prompts, dataFolder));
    QCOMPARE(prompts.texts(), QStringList{"5Invalid procedure call or argument"});
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_error_log.moc"
