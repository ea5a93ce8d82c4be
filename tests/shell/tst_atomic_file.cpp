/*
 * Exercises writeFileAtomically, which replaces a file's whole content and leaves either the new
 * bytes or the untouched old file, with nothing else left in the folder. Both of its forms are
 * used: one returns an AtomicWrite carrying ok, cutShort, written and error, the other a bool plus
 * an optional reason text. A full disk is simulated with a FileSizeLimit held for one scope, so
 * the limit is gone before the results are read back.
 */
#include "common/file_size_limit.h"
#include "common/test_files.h"
#include "shell/atomic_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesWholeFile_data();
    void replacesWholeFile();
    void diskFullKeepsOldFile_data();
    void diskFullKeepsOldFile();
    void missingFolder();
};

void TestAtomicFile::replacesWholeFile_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new file") << QByteArray() << QByteArray("<?xml version=\"1.0\"?>\n<a/>\n");
    QTest::newRow("longer old file") << QByteArray(5000, 'x') << QByteArray("short");
    QTest::newRow("empty content") << QByteArray("old") << QByteArray();
}

void TestAtomicFile::replacesWholeFile()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.xml"));
    // A null array means the file does not exist yet. The empty-content row still writes its old
    // text first.
    if (!old.isNull())
        writeAll(path, old);
    QString reason = QStringLiteral("untouched");
    QVERIFY(writeFileAtomically(path, bytes, &reason));
    // A successful write must leave the reason text exactly as it was passed in.
    QCOMPARE(reason, QStringLiteral("untouched"));
    QCOMPARE(readAll(path), bytes);
    // The folder must hold just f.xml afterwards, so no other file written during the replacement
    // is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.xml")});
}

// room: the bytes a file may hold before writing fails (0: the disk is full from the start).
void TestAtomicFile::diskFullKeepsOldFile_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("cutShort");
    QTest::newRow("full from the start") << 0 << false;
    QTest::newRow("fills up during the write") << 4096 << true;
}

void TestAtomicFile::diskFullKeepsOldFile()
{
    QFETCH(int, room);
    QFETCH(bool, cutShort);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.xml"));
    const QByteArray old = "the old content";
    writeAll(path, old);
    // 64 KiB is far above the 4096 bytes of room, so the second row always hits the limit part-way
    // through.
    const QByteArray bytes(64 * 1024, 'n');
    AtomicWrite result;
    QString reason;
    bool ok = true;
    {
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.ok());
        // Both forms run under the same limit. The bool form must still give a readable reason in
        // both rows.
        result = writeFileAtomically(path, bytes);
        ok = writeFileAtomically(path, bytes, &reason);
    }
    QVERIFY(!result.ok);
    QVERIFY(!ok);
    // A write cut short has no system reason: the caller is told how far it got.
    QCOMPARE(result.cutShort, cutShort);
    if (cutShort) {
        // With 4096 bytes of room the write stops at exactly 4096 bytes. That count is reported
        // instead of a system error text.
        QCOMPARE(result.written, qint64(room));
        QVERIFY(result.error.isEmpty());
    } else {
        QVERIFY(!result.error.isEmpty());
    }
    QVERIFY2(!reason.isEmpty() && !reason.contains(QLatin1String("Unknown error")), qPrintable(reason));
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.xml")});
}

void TestAtomicFile::missingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/f.xml"));
    const AtomicWrite result = writeFileAtomically(path, "x");
    QVERIFY(!result.ok);
    QVERIFY(!result.cutShort);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
