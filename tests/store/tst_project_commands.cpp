/*
 * Tests the project commands (the save question, Save, New, the New button and Open) against
 * scripted prompts. Each test fills a Workspace, scripts the answers to message boxes and the
 * names the file dialogs return, and runs one command. It then checks the recorded messages and
 * dialogs, the Workspace fields and the file on disk. Snapshot holds the lists, keyword, article
 * and path. Several commands set or clear projectPath, so tests usually copy the earlier path into
 * the later Snapshot before comparing, which checks that nothing else changed.
 */
#include "common/scripted_prompts.h"
#include "common/test_files.h"
#include "store/project_commands.h"
#include "store/project_file.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using velmora::test::readAll;
using velmora::test::ScriptedPrompts;
using velmora::test::writeAll;
using Answer = UserPrompts::Answer;

namespace {

// saveQuestion sorts every recorded message by exact comparison with this text, so the wording
// here and in the command must match character for character.
const QString kSaveQuestion = QStringLiteral("Do you want to save the changes to the Project?");
const QString kMissing = QStringLiteral("No project with this name exists.");

// The question names the full path followed by fixed text. savedNameGetsTheExtension builds it
// from the completed name, such as x.vlm, to show the question names the file that will be
// written, not the one typed.
QString replaceQuestion(const QString &path)
{
    return path + QStringLiteral(" already exists...\nWould you like to replace the existing file?");
}

// Also fills completeSentence, sourceLabel and customSubtopic, which Snapshot does not hold, so
// newProjectClears can check that New empties them.
void fillWorkspace(Workspace &ws)
{
    ws.subtopics.append(QStringLiteral("Introduction"));
    ws.sentences.append(QStringLiteral("First sentence."), QStringLiteral("http://a/"));
    ws.sentences.append(QStringLiteral("Second sentence."), QStringLiteral("http://b/"));
    ws.keyword = QStringLiteral("green tea");
    ws.article = QStringLiteral("(Words  2 )\r\n\r\nIntro");
    ws.completeSentence = QStringLiteral("First sentence.");
    ws.sourceLabel = QStringLiteral("http://a/");
    ws.customSubtopic = QStringLiteral("my own heading");
}

// Covers only the list contents, keyword, article and path. The tick flags, the fresh flag and the
// text fields outside it are not part of the equality.
struct Snapshot
{
    QStringList subtopics;
    QStringList sentences;
    QStringList urls;
    QString keyword;
    QString article;
    QString projectPath;

    explicit Snapshot(const Workspace &ws)
        : subtopics(ws.subtopics.texts()), sentences(ws.sentences.texts()), urls(ws.sentences.urls()),
          keyword(ws.keyword), article(ws.article), projectPath(ws.projectPath)
    {
    }
    // Defaulted comparison: equal only when all six members are equal.
    bool operator==(const Snapshot &) const = default;
};

} // namespace

class TestProjectCommands : public QObject
{
    Q_OBJECT
private slots:
    void saveQuestion_data();
    void saveQuestion();
    void declinedFileIsNotWrittenWithoutAsking();
    void saveWithPathAsksNothing();
    void failedSaveIsReportedAndForgetsPath();
    void newProjectClears();
    void newProjectButton_data();
    void newProjectButton();
    void openProject();
    void openCancelledOrMissing();
    void failedOpenRestoresWorkspace();
    void openAsksTheSaveQuestion();
    void savedNameGetsTheExtension_data();
    void savedNameGetsTheExtension();
    void dialogsStartWhereTheLastProjectWas();

private:
    QTemporaryDir m_dir;
};

// Each row: answers to the message boxes, the names the file dialogs return, whether a file of
// the chosen name exists beforehand; what the question returns, the messages shown, whether
// the chosen file was written, and the project path afterwards.
void TestProjectCommands::saveQuestion_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QStringList>("shown"); // "Q" save question, "R" replace question
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("pathKept");

    using A = Answer;
    // Trace: Yes to the question, the dialog returns the file, no file exists, so it is written
    // with no replace question; the path is kept and the caller may go on.
    QTest::newRow("yes, new file") << QList<A>{A::Yes} << QStringList{"f"} << false << true
                                   << QStringList{"Q"} << true << true;
    // An empty name stands for a cancelled dialog. The question is asked again, and No there lets
    // the caller go on with nothing written and no path set.
    QTest::newRow("yes, dialog cancelled, then no") << QList<A>{A::Yes, A::No} << QStringList{""} << false
                                                    << true << QStringList{"Q", "Q"} << false << false;
    QTest::newRow("yes, dialog cancelled, then cancel")
        << QList<A>{A::Yes, A::Cancel} << QStringList{""} << false << false << QStringList{"Q", "Q"} << false
        << false;
    QTest::newRow("yes, dialog cancelled, yes, saved")
        << QList<A>{A::Yes, A::Yes} << QStringList{"", "f"} << false << true << QStringList{"Q", "Q"} << true
        << true;
    QTest::newRow("no") << QList<A>{A::No} << QStringList() << false << true << QStringList{"Q"} << false
                        << false;
    QTest::newRow("cancel") << QList<A>{A::Cancel} << QStringList() << false << false << QStringList{"Q"}
                            << false << false;
    QTest::newRow("existing file replaced") << QList<A>{A::Yes, A::Yes} << QStringList{"f"} << true << true
                                            << QStringList{"Q", "R"} << true << true;
    // No to the replace question goes back to the save question. Cancel then stops the caller, yet
    // the chosen name stays as projectPath although nothing was written.
    QTest::newRow("replace declined, then cancel")
        << QList<A>{A::Yes, A::No, A::Cancel} << QStringList{"f"} << true << false
        << QStringList{"Q", "R", "Q"} << false << true;
    // After replacing was declined, Yes does not write straight away: the replace question comes
    // again, and only its Yes writes.
    QTest::newRow("replace declined, yes asks to replace again")
        << QList<A>{A::Yes, A::No, A::Yes, A::Yes} << QStringList{"f"} << true << true
        << QStringList{"Q", "R", "Q", "R"} << true << true;
    // Cancel to the replace question forgets the chosen name, unlike No in the rows above, so the
    // final No leaves no path.
    QTest::newRow("replace cancelled, then no")
        << QList<A>{A::Yes, A::Cancel, A::No} << QStringList{"f"} << true << true
        << QStringList{"Q", "R", "Q"} << false << false;
}

void TestProjectCommands::saveQuestion()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, names);
    QFETCH(bool, exists);
    QFETCH(bool, goOn);
    QFETCH(QStringList, shown);
    QFETCH(bool, written);
    QFETCH(bool, pathKept);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.vlm"));
    if (exists)
        writeAll(file, "old");
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    prompts.answers = answers;
    for (const QString &name : names)
        prompts.fileNames.append(name.isEmpty() ? QString() : file);

    Workspace ws;
    fillWorkspace(ws);
    const Snapshot before(ws);
    // goOn tells the calling command whether it may continue: true after Yes that saved or after
    // No, false after Cancel.
    QCOMPARE(PromptSaveProject(ws, prompts), goOn);

    QStringList seen;
    for (const auto &m : prompts.messages) {
        if (m.text == kSaveQuestion) {
            seen.append(QStringLiteral("Q"));
            QCOMPARE(m.title, QStringLiteral("Save Changes"));
            QCOMPARE(m.icon, UserPrompts::Icon::Question);
            QCOMPARE(m.buttons, UserPrompts::Buttons::YesNoCancel);
        } else if (m.text == replaceQuestion(file)) {
            seen.append(QStringLiteral("R"));
            QCOMPARE(m.title, QStringLiteral("File Already Exists"));
            QCOMPARE(m.icon, UserPrompts::Icon::Question);
            QCOMPARE(m.buttons, UserPrompts::Buttons::YesNoCancel);
        } else {
            QFAIL(qPrintable(QStringLiteral("unexpected message: ") + m.text));
        }
    }
    QCOMPARE(seen, shown);
    // Each save dialog must have the same title and filter; with no dialog shown the loop checks
    // nothing.
    for (const QString &d : prompts.dialogs)
        QCOMPARE(d, QStringLiteral("save:Save Project:VLM Project (*.vlm)|*.vlm"));
    QCOMPARE(ws.projectSaved, written);
    QCOMPARE(ws.projectPath, pathKept ? file : QString());
    // Only the sentences and keyword are read back. Where nothing was written, an existing file
    // keeps its bytes and a new name leaves no file.
    if (written) {
        ProjectData data;
        QVERIFY(readProjectFile(file, &data));
        QCOMPARE(data.sentences, before.sentences);
        QCOMPARE(data.keyword, before.keyword);
    } else if (exists) {
        QCOMPARE(readAll(file), QByteArray("old"));
    } else {
        QVERIFY(!QFile::exists(file));
    }
    // The question itself never changes the workspace.
    Snapshot after(ws);
    // The question may set or clear projectPath, so the earlier path is copied in before the
    // remaining fields are compared.
    after.projectPath = before.projectPath;
    QVERIFY(after == before);
}

// The dialog returns an existing file and No answers the replace question: the name becomes
// projectPath, but the file keeps its bytes.
void TestProjectCommands::declinedFileIsNotWrittenWithoutAsking()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.vlm"));
    writeAll(file, "old");
    Workspace ws;
    fillWorkspace(ws);
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    prompts.fileNames = {file};
    prompts.answers = {Answer::No};
    saveProjectCommand(ws, prompts);
    QCOMPARE(ws.projectPath, file);
    QCOMPARE(readAll(file), QByteArray("old"));

    // A later Save of the same name asks again; No keeps the file, Yes writes it.
    prompts.answers = {Answer::No, Answer::Yes};
    // With a path set there is no dialog; the replace question is asked again (second message) and
    // No keeps the file.
    saveProjectCommand(ws, prompts);
    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(prompts.messages.size(), 2);
    // The third message is the replace question again, and Yes writes the XML project; the one
    // dialog is still the one from the first Save.
    saveProjectCommand(ws, prompts);
    QCOMPARE(prompts.messages.size(), 3);
    QCOMPARE(prompts.messages.constLast().text, replaceQuestion(file));
    QVERIFY(ws.projectSaved);
    QVERIFY(readAll(file).startsWith("<?xml"));
    QCOMPARE(prompts.dialogs.size(), 1);

    // Once written, Save writes without asking.
    saveProjectCommand(ws, prompts);
    QCOMPARE(prompts.messages.size(), 3);
}

// New keeps projectPath, so Save writes the emptied project over the old file with no question or
// dialog.
void TestProjectCommands::saveWithPathAsksNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.vlm"));
    writeAll(file, "old");
    Workspace ws;
    fillWorkspace(ws);
    ws.projectPath = file;
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    newProjectCommand(ws);
    QCOMPARE(ws.projectPath, file);
    saveProjectCommand(ws, prompts);
    QVERIFY(prompts.messages.isEmpty());
    QVERIFY(prompts.dialogs.isEmpty());
    QVERIFY(ws.projectSaved);
    ProjectData data;
    QVERIFY(readProjectFile(file, &data));
    QVERIFY(data.sentences.isEmpty());
    QVERIFY(data.keyword.isEmpty());
}

void TestProjectCommands::failedSaveIsReportedAndForgetsPath()
{
    QTemporaryDir dir;
    // A plain file stands where a folder is needed, so a save to a name under it cannot succeed.
    const QString blocker = dir.filePath(QStringLiteral("plain.txt"));
    writeAll(blocker, "x");
    const QString bad = blocker + QStringLiteral("/p.vlm");
    const QString good = dir.filePath(QStringLiteral("good.vlm"));

    // Yes, a name in a folder that cannot exist: the failure is told, the question comes
    // again, and the next Yes asks for a name again.
    Workspace ws;
    fillWorkspace(ws);
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    prompts.answers = {Answer::Yes, Answer::Yes};
    prompts.fileNames = {bad, good};
    // Messages: the save question (Yes), the Critical error with only Ok naming the bad path, and
    // the save question again (Yes). The second dialog gives the good name, where the save
    // succeeds.
    QVERIFY(PromptSaveProject(ws, prompts));
    QCOMPARE(prompts.messages.size(), 3);
    QCOMPARE(prompts.messages.at(1).icon, UserPrompts::Icon::Critical);
    QCOMPARE(prompts.messages.at(1).buttons, UserPrompts::Buttons::Ok);
    QVERIFY(prompts.messages.at(1).text.contains(QDir::toNativeSeparators(bad)));
    QCOMPARE(prompts.dialogs.size(), 2);
    QCOMPARE(ws.projectPath, good);
    QVERIFY(QFile::exists(good));
    QCOMPARE(ws.sentences.count(), 2);
}

// New empties the content and text fields and sets sentenceListFresh, but leaves the path, the
// saved flag and both tick flags as they were.
void TestProjectCommands::newProjectClears()
{
    Workspace ws;
    fillWorkspace(ws);
    ws.projectPath = QStringLiteral("/x.vlm");
    ws.projectSaved = true;
    ws.sentencesTicked = true;
    ws.allSentencesTicked = true;
    newProjectCommand(ws);
    QCOMPARE(ws.subtopics.count(), 0);
    QCOMPARE(ws.sentences.count(), 0);
    QVERIFY(ws.sentences.urls().isEmpty());
    QVERIFY(ws.keyword.isEmpty());
    QVERIFY(ws.article.isEmpty());
    QVERIFY(ws.completeSentence.isEmpty());
    QVERIFY(ws.customSubtopic.isEmpty());
    QVERIFY(ws.sourceLabel.isEmpty());
    QVERIFY(!ws.sourceLabelHand);
    QVERIFY(ws.sentenceListFresh);
    QCOMPARE(ws.projectPath, QStringLiteral("/x.vlm"));
    QVERIFY(ws.projectSaved);
    QVERIFY(ws.sentencesTicked);
    QVERIFY(ws.allSentencesTicked);
}

void TestProjectCommands::newProjectButton_data()
{
    // rows false empties the sentence list first; with no rows the button asks nothing and clears
    // at once.
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("empty list asks nothing") << false << QList<Answer>() << 0 << true;
    QTest::newRow("no") << true << QList<Answer>{Answer::No} << 1 << true;
    QTest::newRow("cancel") << true << QList<Answer>{Answer::Cancel} << 1 << false;
}

void TestProjectCommands::newProjectButton()
{
    QFETCH(bool, rows);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, cleared);
    Workspace ws;
    fillWorkspace(ws);
    if (!rows)
        ws.sentences.clear();
    const Snapshot before(ws);
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    prompts.answers = answers;
    velmora::newProjectButton(ws, prompts);
    QCOMPARE(prompts.messages.size(), questions);
    // Whether the workspace was cleared is judged from subtopics, keyword and article only; Cancel
    // must leave the whole Snapshot as it was.
    QCOMPARE(ws.subtopics.count() == 0 && ws.keyword.isEmpty() && ws.article.isEmpty(), cleared);
    if (!cleared)
        QVERIFY(Snapshot(ws) == before);
}

// The workspace has no sentence rows, and as in the empty-list row of newProjectButton, no save
// question is asked, so only the open dialog appears.
void TestProjectCommands::openProject()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.vlm"));
    writeAll(file, projectFileBytes({QStringLiteral("Intro"), QStringLiteral("Body")}, QStringLiteral("kw"),
                                    {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                    {QStringLiteral("http://a/"), QStringLiteral("http://b/"),
                                     QStringLiteral("http://c/")},
                                    QStringLiteral("line 1\r\nline 2")));
    Workspace ws;
    ws.subtopics.append(QStringLiteral("old"));
    ws.keyword = QStringLiteral("old");
    ws.completeSentence = QStringLiteral("old");
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    prompts.fileNames = {file};
    openProjectCommand(ws, prompts);
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(prompts.dialogs, QStringList{QStringLiteral("open:Open Project:VLM Project (*.vlm)|*.vlm")});
    QCOMPARE(ws.projectPath, file);
    QCOMPARE(ws.subtopics.texts(), (QStringList{"Intro", "Body"}));
    // The filled list has its first entry selected, so the subtopic commands can run at once.
    QCOMPARE(ws.subtopics.selected(), 0);
    QCOMPARE(ws.keyword, QStringLiteral("kw"));
    QCOMPARE(ws.sentences.texts(), (QStringList{"a", "b", "c"}));
    QCOMPARE(ws.sentences.urls(), (QStringList{"http://a/", "http://b/", "http://c/"}));
    QCOMPARE(ws.article, QStringLiteral("line 1\r\nline 2"));
    // Opening drops the earlier completeSentence and marks the sentence list fresh.
    QVERIFY(ws.completeSentence.isEmpty());
    QVERIFY(ws.sentenceListFresh);
    // Rows are striped: row 1 takes the odd-row colour, and no row starts ticked.
    QCOMPARE(ws.sentences.colour(1), kStripeOddColour);
    QVERIFY(!ws.sentences.isTicked(0));
}

void TestProjectCommands::openCancelledOrMissing()
{
    QTemporaryDir dir;
    Workspace ws;
    fillWorkspace(ws);
    ws.projectPath = QStringLiteral("/earlier.vlm");
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
    // The workspace has sentence rows, so each of the two opens asks the save question first; each
    // No is used up by one of them.
    prompts.answers = {Answer::No, Answer::No};

    // Cancelled dialog: the path is forgotten, nothing else changes.
    openProjectCommand(ws, prompts);
    // A cancelled open dialog forgets the earlier path but leaves the rows, the current row and
    // the source label alone.
    QVERIFY(ws.projectPath.isEmpty());
    QCOMPARE(ws.sentences.count(), 2);
    QCOMPARE(ws.sentences.currentRow(), 0);
    QCOMPARE(ws.sourceLabel, QStringLiteral("http://a/"));

    // A name that is no file: the message, the typed name kept, the workspace unchanged.
    const QString missing = dir.filePath(QStringLiteral("missing.vlm"));
    prompts.fileNames = {missing};
    const Snapshot before(ws);
    openProjectCommand(ws, prompts);
    const auto &m = prompts.messages.constLast();
    QCOMPARE(m.text, kMissing);
    QVERIFY(m.title.isEmpty());
    QCOMPARE(m.icon, UserPrompts::Icon::None);
    QCOMPARE(m.buttons, UserPrompts::Buttons::Ok);
    // The name is kept as projectPath even though the file does not exist; the message has no
    // title and no icon, and the content is unchanged.
    QCOMPARE(ws.projectPath, missing);
    Snapshot after(ws);
    after.projectPath = before.projectPath;
    QVERIFY(after == before);
}

void TestProjectCommands::failedOpenRestoresWorkspace()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.vlm"));
    writeAll(good, projectFileBytes({QStringLiteral("new")}, QStringLiteral("new"), {QStringLiteral("n")},
                                    {QStringLiteral("http://n/")}, QStringLiteral("new")));
    const QByteArray bytes = readAll(good);
    const QString notAProject = dir.filePath(QStringLiteral("notes.txt"));
    writeAll(notAProject, "These are my notes, not a project.");

    // Inputs that must all fail: a text file, a folder, and 19 cut copies of a valid project.
    QStringList files{notAProject, dir.path()};
    for (int k = 1; k < 20; ++k) {
        const QString cut = dir.filePath(QStringLiteral("cut%1.vlm").arg(k));
        // Copy k holds the first size*k/20 bytes, so k = 10 is the first half; k stops at 19, so
        // no copy is the whole file.
        writeAll(cut, bytes.left(bytes.size() * k / 20));
        files.append(cut);
    }
    for (const QString &file : files) {
        Workspace ws;
        fillWorkspace(ws);
        ws.projectPath = QStringLiteral("/earlier.vlm");
        ScriptedPrompts prompts{UserPrompts::Answer::Cancel};
        prompts.answers = {Answer::No};
        prompts.fileNames = {file};
        openProjectCommand(ws, prompts);
        const Snapshot after(ws);
        QCOMPARE(after.subtopics, QStringList{QStringLiteral("Introduction")});
        QCOMPARE(after.sentences.size(), 2);
        QCOMPARE(after.urls, (QStringList{"http://a/", "http://b/"}));
        QCOMPARE(after.keyword, QStringLiteral("green tea"));
        QCOMPARE(after.article, QStringLiteral("(Words  2 )\r\n\r\nIntro"));
        // The file was not opened, so Save must not write over it.
        QCOMPARE(after.projectPath, QStringLiteral("/earlier.vlm"));
        // Two messages: the save question answered No, then a Critical error naming the file that
        // failed.
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(1).icon, UserPrompts::Icon::Critical);
        QVERIFY2(prompts.messages.at(1).text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(prompts.messages.at(1).text));
    }
    // A failed open never writes to the file it tried to read.
    QCOMPARE(readAll(notAProject), QByteArray("These are my notes, not a project."));
}

void TestProjectCommands::openAsksTheSaveQuestion()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.vlm"));
    Workspace ws;
    fillWorkspace(ws);
    ScriptedPrompts prompts{UserPrompts::Answer::Cancel};

    // Cancel abandons the command before the dialog.
    prompts.answers = {Answer::Cancel};
    // Cancel to the save question ends the command before any dialog; the rows are not replaced
    // and the fresh flag stays false.
    openProjectCommand(ws, prompts);
    QVERIFY(prompts.dialogs.isEmpty());
    QCOMPARE(ws.sentences.count(), 2);
    QVERIFY(!ws.sentenceListFresh);

    // Yes saves first, then opens what was just saved.
    prompts.answers = {Answer::Yes};
    // The same name answers the save dialog and then the open dialog, so the workspace is reopened
    // from what was just saved and its content reads back unchanged.
    prompts.fileNames = {saved, saved};
    openProjectCommand(ws, prompts);
    QCOMPARE(prompts.dialogs.size(), 2);
    QVERIFY(prompts.dialogs.at(0).startsWith(QLatin1String("save:")));
    QVERIFY(prompts.dialogs.at(1).startsWith(QLatin1String("open:")));
    QCOMPARE(ws.sentences.texts(), (QStringList{"First sentence.", "Second sentence."}));
    QCOMPARE(ws.keyword, QStringLiteral("green tea"));
    QCOMPARE(ws.article, QStringLiteral("(Words  2 )\r\n\r\nIntro"));
}

// Each row: the name typed into the Save dialog, the file written, and whether a file of that
// name existed (the replace question is asked about the name that is written).
void TestProjectCommands::savedNameGetsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("exists");
    QTest::newRow("no extension") << "x"
                                  << "x.vlm" << false;
    QTest::newRow(".vlm") << "x.vlm"
                          << "x.vlm" << false;
    QTest::newRow(".VLM") << "x.VLM"
                          << "x.VLM" << false;
    QTest::newRow("another extension is the writer's choice") << "notes.txt"
                                                              << "notes.txt" << false;
    QTest::newRow("a version number is no extension") << "green tea 2.0"
                                                      << "green tea 2.0.vlm" << false;
    QTest::newRow("a dot file is no extension") << ".tea"
                                                << ".tea.vlm" << false;
    // The typed name lacks the extension, and the file already exists under the completed name, so
    // the replace question names that completed path.
    QTest::newRow("completed name exists: asks to replace it") << "x"
                                                               << "x.vlm" << true;
}

void TestProjectCommands::savedNameGetsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    if (exists)
        writeAll(dir.filePath(written), "old");
    ScriptedPrompts prompts{Answer::Yes};
    prompts.fileNames = {dir.filePath(typed)};
    Workspace ws;
    fillWorkspace(ws);
    saveProjectCommand(ws, prompts);

    QCOMPARE(ws.projectPath, dir.filePath(written));
    // Only the row where the file exists shows a message: one replace question about the completed
    // path.
    QCOMPARE(prompts.texts(), exists ? QStringList{replaceQuestion(dir.filePath(written))} : QStringList());
    ProjectData data;
    QVERIFY(readProjectFile(dir.filePath(written), &data));
    QCOMPARE(data.keyword, QStringLiteral("green tea"));
    // Exactly one file is left in the folder: no copy under the typed name and no leftover
    // temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    // Open lists the file it was saved as.
    QVERIFY(QDir::match(QStringLiteral("*.vlm"), written.toLower()) ||
            written == QStringLiteral("notes.txt"));
}

void TestProjectCommands::dialogsStartWhereTheLastProjectWas()
{
    QTemporaryDir projects;
    ScriptedPrompts prompts{Answer::No};
    Workspace ws;
    fillWorkspace(ws);
    ws.keyword = QStringLiteral("green tea: a/b?");

    // Nothing opened or saved yet: the documents folder, with the keyword as the name to save.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(!documents.isEmpty());
    saveProjectCommand(ws, prompts);
    openProjectCommand(ws, prompts);
    QCOMPARE(prompts.dialogStarts,
             (QStringList{QDir(documents).filePath(QStringLiteral("green tea a b.vlm")), documents}));

    // After a save, both start in that project's folder.
    prompts.fileNames = {projects.filePath(QStringLiteral("first"))};
    saveProjectCommand(ws, prompts);
    QCOMPARE(ws.projectPath, projects.filePath(QStringLiteral("first.vlm")));
    prompts.dialogStarts.clear();
    // With no path and no keyword there is no name to offer, so the save dialog starts at the
    // folder alone, like the open dialog.
    ws.projectPath.clear();
    ws.keyword.clear();
    saveProjectCommand(ws, prompts);
    openProjectCommand(ws, prompts);
    QCOMPARE(prompts.dialogStarts, (QStringList{projects.path(), projects.path()}));

    // A folder that has gone since gives the documents folder again.
    const QString gone = projects.path();
    // lastProjectFolder still records the removed folder, but the dialog starts in the documents
    // folder again.
    projects.remove();
    prompts.dialogStarts.clear();
    openProjectCommand(ws, prompts);
    QCOMPARE(ws.lastProjectFolder, gone);
    QCOMPARE(prompts.dialogStarts, QStringList{documents});
}

QTEST_GUILESS_MAIN(TestProjectCommands)
#include "tst_project_commands.moc"
