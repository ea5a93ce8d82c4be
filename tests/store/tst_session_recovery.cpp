// Work kept aside when the session ends, and the offer to open it at the next start.

#include "store/session_recovery.h"
#include "common/scripted_prompts.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using velmora::test::ScriptedPrompts;

class TestSessionRecovery : public QObject
{
    Q_OBJECT
private slots:
    void keepsOnlyAListWithSentences();
    void offer_data();
    void offer();
    void noFileNoQuestion();
};

void TestSessionRecovery::keepsOnlyAListWithSentences()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("not/yet/made"));
    Workspace ws;
    // An empty workspace is not kept: the call returns false and no recovery file appears.
    QVERIFY(!keepWorkForRecovery(ws, data));
    QVERIFY(!QFile::exists(recoveryFilePath(data)));
    ws.sentences.append(QStringLiteral("Green tea is green."), QStringLiteral("http://a.example/"));
    // With one sentence the call succeeds and the recovery file exists, even under a data folder
    // that did not exist beforehand.
    QVERIFY(keepWorkForRecovery(ws, data));
    QVERIFY(QFile::exists(recoveryFilePath(data)));
}

void TestSessionRecovery::offer_data()
{
    QTest::addColumn<bool>("broken");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("sentences"); // in the workspace afterwards
    QTest::addColumn<bool>("movedAside");
    QTest::addColumn<int>("boxes"); // the question, and a message when the file cannot be read

    // Yes adds the kept rows after what the workspace holds, as opening a project does.
    const QStringList before{QStringLiteral("Left as it was.")};
    const QStringList kept = before + QStringList{QStringLiteral("Green tea is green.")};
    // Yes with a readable file appends the kept sentence after the existing one and moves the file
    // aside.
    QTest::newRow("yes opens it") << false << int(UserPrompts::Answer::Yes) << kept << true << 1;
    QTest::newRow("no leaves the workspace") << false << int(UserPrompts::Answer::No) << before << true << 1;
    // A file that cannot be read, answered Yes, brings a second message. The workspace is left
    // alone and the file stays at its path.
    QTest::newRow("broken file is reported and stays")
        << true << int(UserPrompts::Answer::Yes) << before << false << 2;
    // No moves even an unreadable file aside, and only the question is shown.
    QTest::newRow("broken file, no") << true << int(UserPrompts::Answer::No) << before << true << 1;
}

void TestSessionRecovery::offer()
{
    QFETCH(bool, broken);
    QFETCH(int, answer);
    QFETCH(QStringList, sentences);
    QFETCH(bool, movedAside);
    QFETCH(int, boxes);

    QTemporaryDir dir;
    const QString path = recoveryFilePath(dir.path());
    // The place a recovery file is moved to. It is pre-filled with "old" so the test can see that
    // it gets replaced.
    const QString previous = dir.filePath(QStringLiteral("Recovered-previous.vlm"));
    if (broken) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An XML start with no closing elements, so reading it fails.
        file.write("<?xml version=\"1.0\"?><VLM><Sentences>");
    } else {
        Workspace ended;
        ended.sentences.append(QStringLiteral("Green tea is green."), QStringLiteral("http://a.example/"));
        QVERIFY(keepWorkForRecovery(ended, dir.path()));
    }
    // An older recovery file moved aside is replaced.
    {
        QFile old(previous);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    Workspace ws;
    ws.sentences.append(QStringLiteral("Left as it was."), QStringLiteral("http://b.example/"));
    ws.projectPath = QStringLiteral("/somewhere/open.vlm");
    ws.projectSaved = true;
    ScriptedPrompts prompts{UserPrompts::Answer::No};
    // The one scripted answer is the row's answer to the Yes/No question.
    prompts.answers = {UserPrompts::Answer(answer)};
    offerRecoveredWork(ws, prompts, dir.path());

    QCOMPARE(prompts.messages.size(), boxes);
    // The first message is always the Yes/No question, and it names the file in native separators.
    QCOMPARE(prompts.messages.first().buttons, UserPrompts::Buttons::YesNo);
    QVERIFY(prompts.messages.first().text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(ws.sentences.texts(), sentences);
    if (sentences.size() > 1) {
        // Recovered work belongs to no project file yet.
        QCOMPARE(ws.sentences.url(1), QStringLiteral("http://a.example/"));
        QVERIFY(ws.projectPath.isEmpty());
        QVERIFY(!ws.projectSaved);
    } else {
        QCOMPARE(ws.projectPath, QStringLiteral("/somewhere/open.vlm"));
    }
    // The file is still at its path exactly when it was not moved aside.
    QCOMPARE(QFile::exists(path), !movedAside);
    if (movedAside) {
        QFile moved(previous);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        // The move overwrote the older content.
        QVERIFY(moved.readAll() != "old");
    }
}

void TestSessionRecovery::noFileNoQuestion()
{
    QTemporaryDir dir;
    Workspace ws;
    ScriptedPrompts prompts{UserPrompts::Answer::No};
    offerRecoveredWork(ws, prompts, dir.path());
    // Without a recovery file, nothing is asked.
    QVERIFY(prompts.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestSessionRecovery)
#include "tst_session_recovery.moc"
