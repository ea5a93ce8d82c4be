// Saving under faults: the disk fills up while the project, the settings or the error log is
// written, and the program is killed in the middle of saving a project. Each time the file on
// disk is the complete old or the complete new version.
#include "common/file_size_limit.h"
#include "common/scripted_prompts.h"
#include "common/test_files.h"
#include "shell/error_log.h"
#include "store/project_commands.h"
#include "store/project_file.h"
#include "store/settings.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace velmora;
using velmora::test::readAll;
using velmora::test::writeAll;
using velmora::test::FileSizeLimit;
using velmora::test::ScriptedPrompts;

namespace {

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// One version of a project, told apart by `tag`, with `rows` sentence rows.
void fillVersion(Workspace &ws, const QString &tag, int rows)
{
    ws.subtopics.append(QStringLiteral("Introduction ") + tag);
    ws.subtopics.append(QStringLiteral("Brewing ") + tag);
    for (int i = 0; i < rows; ++i)
        ws.sentences.append(
            QStringLiteral("Sentence %1 of version %2 about green tea leaves and water.").arg(i).arg(tag),
            QStringLiteral("http://example.org/%1/page%2.html").arg(tag).arg(i % 50));
    ws.keyword = QStringLiteral("green tea ") + tag;
    ws.article = QStringLiteral("(Words  4 )\r\n\r\nArticle of version ") + tag;
}

QByteArray versionBytes(const QString &tag, int rows)
{
    Workspace ws;
    fillVersion(ws, tag, rows);
    return projectFileBytes(ws.subtopics.texts(), ws.keyword, ws.sentences.texts(), ws.sentences.urls(),
                            ws.article);
}

constexpr int kKillRows = 20000; // about 2 MB: a save takes long enough to be caught in it
const char *const kSaveLoopOption = "--save-loop";

// The child process of killedDuringSave: saves versions A and B to `path` by turns, for ever.
int saveLoop(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    Workspace a, b;
    fillVersion(a, QStringLiteral("A"), kKillRows);
    fillVersion(b, QStringLiteral("B"), kKillRows);
    std::printf("saving\n");
    std::fflush(stdout);
    for (;;) {
        if (!SaveProjectFile(a, path) || !SaveProjectFile(b, path))
            return 1;
    }
}

} // namespace

class TestFaultSave : public QObject
{
    Q_OBJECT

private slots:
    void diskFullDuringSaveProject_data();
    void diskFullDuringSaveProject();
    void diskFullDuringSaveSettings_data();
    void diskFullDuringSaveSettings();
    void diskFullDuringErrorLog_data();
    void diskFullDuringErrorLog();
    void killedDuringSave();
};

// room: the bytes a file may hold before writing fails (0: the disk is full from the start).
void TestFaultSave::diskFullDuringSaveProject_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("room");
    QTest::newRow("small project, disk full") << 20 << 0;
    QTest::newRow("small project, disk fills up") << 100 << 4096;
    QTest::newRow("large project, disk fills up") << 2000 << 64 * 1024;
}

void TestFaultSave::diskFullDuringSaveProject()
{
    QFETCH(int, rows);
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tea.vlm"));
    const QByteArray old = versionBytes(QStringLiteral("old"), 3);
    writeAll(path, old);

    Workspace ws;
    fillVersion(ws, QStringLiteral("new"), rows);
    QVERIFY(SaveProjectFile(ws, QString())); // nothing to write
    ws.projectPath = path;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    {
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.ok());
        saveProjectCommand(ws, prompts);
    }

    // The user is told, the next Save asks for a name, and the old file is whole.
    QCOMPARE(prompts.messages.size(), 1);
    const ScriptedPrompts::Message &box = prompts.messages.first();
    QVERIFY2(
        box.text.startsWith(
            QStringLiteral("The project could not be saved to \"%1\"").arg(QDir::toNativeSeparators(path))),
        qPrintable(box.text));
    // A short write sets no error of its own; the reason must still say something.
    QVERIFY2(!box.text.contains(QLatin1String("Unknown error")), qPrintable(box.text));
    QCOMPARE(box.title, QString::fromLatin1(kSaveProjectTitle));
    QCOMPARE(box.icon, UserPrompts::Icon::Critical);
    QVERIFY(!ws.projectSaved);
    QVERIFY(ws.projectPath.isEmpty());
    QCOMPARE(readAll(path), old);
    QCOMPARE(folderEntries(dir.path()), QStringList{"tea.vlm"});
    QCOMPARE(ws.sentences.count(), rows);

    // With room again, the save question's Yes writes the new version.
    prompts.answers = {UserPrompts::Answer::Yes};
    prompts.fileNames = {path};
    prompts.answers.append(UserPrompts::Answer::Yes); // replace the existing file
    QVERIFY(PromptSaveProject(ws, prompts));
    QVERIFY(ws.projectSaved);
    Workspace reopened;
    QString error;
    QVERIFY2(LoadProjectFile(reopened, path, &error), qPrintable(error));
    QCOMPARE(reopened.sentences.texts(), ws.sentences.texts());
    QCOMPARE(reopened.sentences.urls(), ws.sentences.urls());
}

void TestFaultSave::diskFullDuringSaveSettings_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("disk full") << 0;
    QTest::newRow("disk fills up") << 16;
}

void TestFaultSave::diskFullDuringSaveSettings()
{
    QFETCH(int, room);
    QTemporaryDir dir;
    OptionsMenu saved;
    saved.click(OptionsMenu::Item::German);
    saved.click(OptionsMenu::Item::Results100);
    QVERIFY(SaveSettings(saved, dir.path()));
    const QByteArray old = readAll(settingsFilePath(dir.path()));

    OptionsMenu changed;
    changed.click(OptionsMenu::Item::French);
    changed.click(OptionsMenu::Item::ResultsMaximum);
    QString error;
    bool ok = true;
    {
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.ok());
        ok = SaveSettings(changed, dir.path(), &error);
    }
    QVERIFY(!ok);
    QVERIFY2(error.contains(QLatin1String("Settings.xml")), qPrintable(error));
    QCOMPARE(readAll(settingsFilePath(dir.path())), old);
    QCOMPARE(folderEntries(dir.path()), QStringList{"Settings.xml"});

    // The next start comes up with the choice saved before.
    OptionsMenu next;
    loadStartupOptions(next, dir.path());
    QVERIFY(next.isChecked(OptionsMenu::Item::German));
    QVERIFY(next.isChecked(OptionsMenu::Item::Results100));
    QVERIFY(!next.isChecked(OptionsMenu::Item::French));
}

void TestFaultSave::diskFullDuringErrorLog_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("disk full") << 0;
    QTest::newRow("disk fills up") << 1024;
}

void TestFaultSave::diskFullDuringErrorLog()
{
    QFETCH(int, room);
    QTemporaryDir dir;
    QVERIFY(WriteLog(QString(3000, u'x'), dir.path()));
    const QByteArray old = readAll(errorLogPath(dir.path()));
    QVERIFY(old.size() > 3000);

    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    bool shown = false;
    {
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.ok());
        QVERIFY(!WriteLog(QStringLiteral("entry"), dir.path()));
        shown = ExceptionHandle(ErrorInfo{53, QStringLiteral("File not found"), QString()},
                                QStringLiteral("mnuPublish"), prompts, dir.path());
    }
    // The error still reaches the user; the log keeps its earlier entries.
    QCOMPARE(prompts.texts(), QStringList{"53File not found"});
    QVERIFY(shown);
    QCOMPARE(readAll(errorLogPath(dir.path())), old);
    QCOMPARE(folderEntries(dir.path()), QStringList{QString::fromLatin1(kErrorLogName)});
}

void TestFaultSave::killedDuringSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tea.vlm"));
    const QByteArray old = versionBytes(QStringLiteral("old"), 3);
    const QByteArray a = versionBytes(QStringLiteral("A"), kKillRows);
    const QByteArray b = versionBytes(QStringLiteral("B"), kKillRows);
    writeAll(path, old);

    // Times a save, so the kills spread over a few saves. The child does nothing but save, so
    // each kill after its first save lands in the middle of one (building, writing, syncing or
    // renaming).
    QElapsedTimer timer;
    timer.start();
    {
        Workspace ws;
        fillVersion(ws, QStringLiteral("A"), kKillRows);
        QVERIFY(SaveProjectFile(ws, dir.filePath(QStringLiteral("timing.vlm"))));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("timing.vlm"))));
    }
    const int saveMs = int(qBound(qint64(5), timer.elapsed(), qint64(200)));

    QRandomGenerator random(20260101);
    int changed = 0;
    int leftovers = 0;
    constexpr int kKills = 12;
    for (int i = 0; i < kKills; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSaveLoopOption), path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("saving"));
        QThread::msleep(random.bounded(saveMs * 4));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The project is one whole version, and it opens.
        const QByteArray onDisk = readAll(path);
        QVERIFY2(onDisk == old || onDisk == a || onDisk == b,
                 qPrintable(QStringLiteral("kill %1: %2 bytes").arg(i).arg(onDisk.size())));
        if (onDisk != old)
            ++changed;
        Workspace ws;
        QString error;
        QVERIFY2(LoadProjectFile(ws, path, &error), qPrintable(error));
        QCOMPARE(ws.sentences.count(), onDisk == old ? 3 : kKillRows);

        // Where the system cannot write an unnamed temporary file, a kill in the middle of a
        // write leaves the unfinished copy beside the project under a name of its own.
        for (const QString &name : folderEntries(dir.path())) {
            if (name == u"tea.vlm")
                continue;
            QVERIFY2(!name.endsWith(QLatin1String(".vlm")), qPrintable(name));
            ++leftovers;
            QVERIFY(QFile::remove(dir.filePath(name)));
        }
    }
    qInfo("%d of %d kills after a complete save, %d unfinished copies left (a save takes about %d ms)",
          changed, kKills, leftovers, saveMs);
    QVERIFY(changed > 0);
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kSaveLoopOption) == 0)
        return saveLoop(argc, argv);
    QCoreApplication app(argc, argv);
    TestFaultSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fault_save.moc"
