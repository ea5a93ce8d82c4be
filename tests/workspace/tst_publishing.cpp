/*
 * Tests the publisher that sends the workspace article to an outside writing program: it copies
 * the article to the clipboard, writes it to a file and starts the first program that works.
 * FakeDesktop replaces PATH and the XDG data variables with folders under a temporary directory
 * and fills them with shell scripts. Each script records its arguments in a side file, so each
 * test can check which program ran, with which arguments, and which document it got. Prompts and
 * clipboard are recording doubles, so the tests check each message's text, icon, title and buttons
 * without showing anything. Stale-template cleanup is exercised directly through
 * removeStalePublishedDocuments with a fixed current time.
 */
#include "common/scripted_prompts.h"
#include "shell/error_log.h"
#include "workspace/article_preview.h"
#include "workspace/article_sources.h"
#include "workspace/publishing.h"
#include "workspace/workspace.h"

#include <QtTest>

using namespace velmora;
using velmora::test::ScriptedPrompts;

namespace {

// Clipboard double that keeps every text it is given, in order, so tests can count publishes and
// compare each copied text.
class RecordingClipboard : public Clipboard
{
public:
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// Writes an executable script into `folder`.
void writeScript(const QString &folder, const QString &name, const QByteArray &body)
{
    // A failed open or setPermissions ends the calling test function through QVERIFY's early
    // return, not just this helper.
    QFile file(QDir(folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    // Owner execute permission is what makes the script startable by name through PATH; without it
    // every fake program would fail to start.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A fake program that writes its arguments, one a line, to <itself>.args.
const QByteArray kRecorder = "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                             "/bin/mv \"$0.tmp\" \"$0.args\"\n";
// A fake program whose start fails: its interpreter does not exist.
const QByteArray kBroken = "#!/nonexistent/interpreter\n";

// The three publish entry points, so one data-driven test can cover all of them through publish().
enum class Target { Word, Notepad, Wordpad };

// Fake programs on a PATH of their own and a desktop whose data folders the test controls.
class FakeDesktop
{
public:
    // Saves the three environment variables before overwriting them, so the destructor can put
    // back the runner's own environment for later tests.
    FakeDesktop()
    {
        m_oldPath = qgetenv("PATH");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        m_oldDataDirs = qgetenv("XDG_DATA_DIRS");
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("data/applications"));
        root.mkpath(QStringLiteral("system"));
        root.mkpath(QStringLiteral("article folder"));
        root.mkpath(QStringLiteral("tmp"));
        root.mkpath(QStringLiteral("app data"));
        // PATH holds only the fake bin folder, so any program not added with addProgram cannot be
        // found even if it is installed on the machine.
        qputenv("PATH", bin().toLocal8Bit());
        // Pointing XDG_DATA_HOME and XDG_DATA_DIRS into the temporary tree means desktop-file
        // lookups see only what setDefaultEditor writes.
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("system")).toLocal8Bit());
    }
    // Restores the saved values even when a QVERIFY returned early; m_dir is then removed by its
    // own destructor.
    ~FakeDesktop()
    {
        qputenv("PATH", m_oldPath);
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        qputenv("XDG_DATA_DIRS", m_oldDataDirs);
    }

    QString bin() const { return QDir(m_dir.path()).filePath(QStringLiteral("bin")); }
    QString documents() const { return QDir(m_dir.path()).filePath(QStringLiteral("article folder")); }
    QString temporary() const { return QDir(m_dir.path()).filePath(QStringLiteral("tmp")); }
    QString dataFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("app data")); }

    // "name" records its arguments, "name!" fails to start.
    void addProgram(const QString &nameAndMark)
    {
        // A trailing "!" marks a broken program: "lowriter!" writes a script named "lowriter"
        // holding kBroken, so the name is found on PATH but the start fails.
        const bool broken = nameAndMark.endsWith(u'!');
        writeScript(bin(), broken ? nameAndMark.chopped(1) : nameAndMark, broken ? kBroken : kRecorder);
    }

    // The desktop's default text editor: an xdg-mime that names a desktop file with this Exec.
    void setDefaultEditor(const QString &exec)
    {
        // The fake xdg-mime prints the desktop file name only for the exact query "query default
        // text/plain"; any other arguments print nothing.
        writeScript(
            bin(), QStringLiteral("xdg-mime"),
            "#!/bin/sh\n[ \"$1 $2 $3\" = \"query default text/plain\" ] && echo fake-editor.desktop\n");
        QFile desktop(QDir(m_dir.path()).filePath(QStringLiteral("data/applications/fake-editor.desktop")));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        // The desktop file also has an action with a different Exec; the "desktop's editor first"
        // row expects the main Exec's arguments, so the action's line must not be used.
        desktop.write("[Desktop Entry]\nType=Application\nName=Fake Editor\nExec=" + exec.toUtf8() +
                      "\n\n[Desktop Action window]\nExec=fakeedit --other\n");
    }

    // The arguments the fake program received, once it has run.
    QStringList argsOf(const QString &program) const
    {
        QFile file(QDir(bin()).filePath(program + QStringLiteral(".args")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The recorder ends every argument with a newline, so the last one is chopped before
        // splitting; otherwise the list would end with an empty string.
        QString text = QString::fromLocal8Bit(file.readAll());
        text.chop(1);
        return text.split(u'\n');
    }
    // kRecorder writes to a .tmp file and then moves it, so the .args file appears only once all
    // arguments are written and polling ran() never reads half a list.
    bool ran(const QString &program) const { return QFile::exists(QDir(bin()).filePath(program + ".args")); }

    QStringList documentFiles() const { return QDir(documents()).entryList(QDir::Files); }
    QStringList temporaryFiles() const { return QDir(temporary()).entryList(QDir::Files); }

    // A publisher of `ws` with this desktop's folders.
    void use(Publisher &publisher) const
    {
        // Points all three folders of the publisher into the temporary tree, so document, template
        // and error-log files land where the checks look.
        publisher.setDocumentFolder(documents());
        publisher.setTemporaryFolder(temporary());
        publisher.setDataFolder(dataFolder());
    }

private:
    // Root of every fake folder; it must outlive the publisher's use of the paths, which holds
    // because each test declares the desktop first.
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    QByteArray m_oldDataHome;
    QByteArray m_oldDataDirs;
};

// Maps a data-row target to the matching publish call and returns whether a program was started.
bool publish(Publisher &publisher, Target target)
{
    switch (target) {
    case Target::Word:
        return publisher.publishToWord();
    case Target::Notepad:
        return publisher.publishToNotepad();
    case Target::Wordpad:
        return publisher.publishToWordpad();
    }
    // Only reached for a value outside the three enumerators.
    return false;
}

} // namespace

// Registers Target with the meta-type system; QTest::addColumn<Target> and QFETCH need this to
// store the enum in data rows.
Q_DECLARE_METATYPE(Target)

class TestPublishing : public QObject
{
    Q_OBJECT
private slots:
    void emptyArticle_data();
    void emptyArticle();
    void targets_data();
    void targets();
    void blanksArePublishedUnchanged();
    void sourcesReachEveryTarget();
    void staleDocumentsRemovedAtStart();
    void copyToClipboard_data();
    void copyToClipboard();
};

void TestPublishing::emptyArticle_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("message");
    // Each target names itself in the empty-article message, so every row checks its own wording.
    QTest::newRow("word") << Target::Word << "There is not any data to publish to Word.";
    QTest::newRow("notepad") << Target::Notepad << "There is not any data to publish to NotePad.";
    QTest::newRow("wordpad") << Target::Wordpad << "There is not any data to publish to WordPad.";
}

void TestPublishing::emptyArticle()
{
    QFETCH(Target, target);
    QFETCH(QString, message);
    // The programs exist and would start, so the empty-article refusal, not a missing program, is
    // what keeps them from running.
    FakeDesktop desktop;
    for (const char *p : {"lowriter", "abiword", "gedit"})
        desktop.addProgram(QString::fromLatin1(p));

    Workspace ws;
    ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    RecordingClipboard clipboard;
    ProgramLauncher launcher;
    Publisher publisher(ws, prompts, clipboard, launcher);
    desktop.use(publisher);
    publish(publisher, target);

    QCOMPARE(prompts.texts(), QStringList{message});
    QCOMPARE(prompts.messages.first().icon, UserPrompts::Icon::Information);
    QCOMPARE(clipboard.texts, QStringList{});
    QCOMPARE(desktop.documentFiles(), QStringList{});
    QCOMPARE(desktop.temporaryFiles(), QStringList{});
    // Gives any program that was wrongly started time to write its .args file before the check
    // below that none ran.
    QTest::qWait(100);
    QVERIFY(!desktop.ran("lowriter") && !desktop.ran("abiword") && !desktop.ran("gedit"));
}

void TestPublishing::targets_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QStringList>("programs");    // "name!" fails to start
    QTest::addColumn<QString>("defaultEditor");   // Exec of the desktop's text editor, empty for none
    QTest::addColumn<QString>("started");         // the program that must receive the document
    QTest::addColumn<QStringList>("leadingArgs"); // its arguments before the document
    QTest::addColumn<bool>("newDocument");        // it opens the file as a new untitled document
    QTest::addColumn<QString>("message");         // the one message expected, empty for none
    QTest::addColumn<int>("loggedError");         // error number in the log, 0 for no log

    // Expected message texts for the rows where no program is found; the two publisher lists name
    // the same programs in opposite order.
    const QString noWord = QStringLiteral("No word processor found: install LibreOffice Writer or AbiWord.");
    const QString noWordpad =
        QStringLiteral("No rich-text editor found: install AbiWord or LibreOffice Writer.");
    const QString noEditor = QStringLiteral("No text editor found: install gedit, kate, mousepad or xed.");
    // Leading arguments for opening a new untitled document: "-n" alone for lowriter, with
    // "--writer" first for the libreoffice and soffice launchers.
    const QStringList newDoc{"-n"};
    const QStringList writerNewDoc{"--writer", "-n"};

    // lowriter comes before abiword for Word; both exist, so lowriter gets "-n" and a template
    // file, and abiword must not run.
    QTest::newRow("word: Writer") << Target::Word << QStringList{"lowriter", "abiword"} << ""
                                  << "lowriter" << newDoc << true << "" << 0;
    QTest::newRow("word: libreoffice launcher") << Target::Word << QStringList{"libreoffice"} << ""
                                                << "libreoffice" << writerNewDoc << true << "" << 0;
    QTest::newRow("word: AbiWord when no Writer") << Target::Word << QStringList{"abiword"} << ""
                                                  << "abiword" << QStringList{} << false << "" << 0;
    // The broken lowriter does not end the search: abiword starts and gets only the document path,
    // a file in the documents folder.
    QTest::newRow("word: Writer fails, AbiWord starts")
        << Target::Word << QStringList{"lowriter!", "abiword"} << ""
        << "abiword" << QStringList{} << false << "" << 0;
    // gedit exists but is not on the Word list, so nothing starts and the not-found message is
    // shown.
    QTest::newRow("word: none") << Target::Word << QStringList{"gedit"} << ""
                                << "" << QStringList{} << false << noWord << 0;
    // When every candidate exists but fails to start, the message lists the programs tried, in
    // order.
    QTest::newRow("word: none starts")
        << Target::Word << QStringList{"lowriter!", "abiword!"} << ""
        << "" << QStringList{} << false << "No word processor could be started (tried lowriter, abiword)."
        << 0;

    // For Wordpad the order is reversed: abiword is preferred over lowriter.
    QTest::newRow("wordpad: AbiWord first") << Target::Wordpad << QStringList{"lowriter", "abiword"} << ""
                                            << "abiword" << QStringList{} << false << "" << 0;
    QTest::newRow("wordpad: Writer when no AbiWord") << Target::Wordpad << QStringList{"soffice"} << ""
                                                     << "soffice" << writerNewDoc << true << "" << 0;
    QTest::newRow("wordpad: none") << Target::Wordpad << QStringList{} << ""
                                   << "" << QStringList{} << false << noWordpad << 0;
    QTest::newRow("wordpad: none starts")
        << Target::Wordpad << QStringList{"abiword!"} << ""
        << "" << QStringList{} << false << "No rich-text editor could be started (tried abiword)." << 0;

    QTest::newRow("notepad: gedit") << Target::Notepad << QStringList{"gedit", "kate"} << ""
                                    << "gedit" << QStringList{} << false << "" << 0;
    QTest::newRow("notepad: xed last") << Target::Notepad << QStringList{"xed"} << ""
                                       << "xed" << QStringList{} << false << "" << 0;
    // The default editor from xdg-mime wins over gedit; "%U" is dropped from its Exec, so fakeedit
    // gets "--new-document" and then the document.
    QTest::newRow("notepad: desktop's editor first")
        << Target::Notepad << QStringList{"gedit", "fakeedit"} << "fakeedit --new-document %U"
        << "fakeedit" << QStringList{"--new-document"} << false << "" << 0;
    // The default editor's program is not on PATH, so the publisher falls back to its own list and
    // mousepad starts.
    QTest::newRow("notepad: desktop's editor missing")
        << Target::Notepad << QStringList{"mousepad"} << "fakeedit %F"
        << "mousepad" << QStringList{} << false << "" << 0;
    // Only the Notepad failures write the error log; the number is the one expected after
    // "imgSearch_Click" in the log entry.
    QTest::newRow("notepad: none") << Target::Notepad << QStringList{"abiword"} << ""
                                   << "" << QStringList{} << false << noEditor << 53;
    QTest::newRow("notepad: start fails")
        << Target::Notepad << QStringList{"gedit!"} << ""
        << "" << QStringList{} << false << "No text editor could be started (tried gedit)." << 5;
}

void TestPublishing::targets()
{
    QFETCH(Target, target);
    QFETCH(QStringList, programs);
    QFETCH(QString, defaultEditor);
    QFETCH(QString, started);
    QFETCH(QStringList, leadingArgs);
    QFETCH(bool, newDocument);
    QFETCH(QString, message);
    QFETCH(int, loggedError);

    FakeDesktop desktop;
    // Scripts are written before the publisher runs, so program lookup sees the final PATH
    // contents.
    for (const QString &p : programs)
        desktop.addProgram(p);
    if (!defaultEditor.isEmpty())
        desktop.setDefaultEditor(defaultEditor);

    Workspace ws;
    // The colon in the keyword must not reach the file name: the documents-folder name is expected
    // to start "green tea leaves ".
    ws.keyword = QStringLiteral("green tea: leaves");
    // CRLF breaks, non-ASCII letters and a trailing space check that the file holds the article's
    // exact UTF-8 bytes.
    const QString article = QStringLiteral("(Words  3 )\r\n\r\nCafé\r\n\r\nÜber alles ");
    ws.setArticle(article);
    ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    RecordingClipboard clipboard;
    ProgramLauncher launcher;
    Publisher publisher(ws, prompts, clipboard, launcher);
    desktop.use(publisher);
    // The publish call returns once the program is started; the program may still be writing its
    // arguments, hence the polling further down.
    const bool wasStarted = publish(publisher, target);

    // The article always goes to the clipboard first.
    QCOMPARE(clipboard.texts, QStringList{article});
    // The return value is true exactly in the rows that name a started program.
    QCOMPARE(wasStarted, !started.isEmpty());
    QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) {
        const ScriptedPrompts::Message &box = prompts.messages.first();
        QCOMPARE(box.buttons, UserPrompts::Buttons::Ok);
        // The Notepad messages have no title and no icon; the other targets use the application
        // title, with an Information icon only for Wordpad.
        if (target == Target::Notepad) {
            QCOMPARE(box.icon, UserPrompts::Icon::None);
            QCOMPARE(box.title, QString());
        } else {
            QCOMPARE(box.title, QStringLiteral("Velmora"));
            QCOMPARE(box.icon,
                     target == Target::Word ? UserPrompts::Icon::None : UserPrompts::Icon::Information);
        }
    }

    // The log is expected under the data folder set by desktop.use; its existence and the
    // workspace flag must both match loggedError.
    const QString log = errorLogPath(desktop.dataFolder());
    QCOMPARE(ws.errorReported, loggedError != 0);
    QCOMPARE(QFile::exists(log), loggedError != 0);
    if (loggedError) {
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray entry = file.readAll();
        // The entry holds the message followed by a CRLF and a date field, then a Source line
        // naming the error number.
        QVERIFY(entry.contains(message.toLatin1() + "\r\ndate: "));
        QVERIFY(entry.contains("\r\nSource: imgSearch_Click" + QByteArray::number(loggedError) + "\r\n"));
    }

    // With no program started there is no last document and no file in either folder.
    if (started.isEmpty()) {
        QCOMPARE(publisher.lastDocument(), QString());
        // Nothing left behind: no program will read the files.
        QCOMPARE(desktop.temporaryFiles(), QStringList{});
        QCOMPARE(desktop.documentFiles(), QStringList{});
        return;
    }
    // Polls for up to ten seconds, because the started script runs on its own after publish has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(desktop.ran(started), 10000);
    QCOMPARE(publisher.lastProgram(), started);
    const QString document = publisher.lastDocument();
    // The document path must be the last argument, after any leading arguments the row expects.
    QCOMPARE(desktop.argsOf(started), QStringList(leadingArgs) << document);
    QFile file(document);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), article.toUtf8());
    if (newDocument) {
        // A template for a new untitled document: in the temporary folder, named after its bytes.
        QVERIFY(document.startsWith(desktop.temporary() + u'/'));
        QVERIFY2(QFileInfo(document).fileName().startsWith(QStringLiteral("velmora-article-")),
                 qPrintable(document));
        QCOMPARE(desktop.temporaryFiles().size(), 1);
        QCOMPARE(desktop.documentFiles(), QStringList{});
    } else {
        // A file the writer edits and saves in place: in the documents folder, named after the
        // keyword and the time.
        QVERIFY(document.startsWith(desktop.documents() + u'/'));
        // Example match: "green tea leaves 2024-05-01 13.07.42.txt"; the time uses dots, not
        // colons, between its parts.
        const QRegularExpression name(
            QStringLiteral(R"(^green tea leaves \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.txt$)"));
        QVERIFY2(name.match(QFileInfo(document).fileName()).hasMatch(), qPrintable(document));
        QCOMPARE(desktop.documentFiles().size(), 1);
        QCOMPARE(desktop.temporaryFiles(), QStringList{});
    }
    // No other listed program may have run; the broken ones never write .args, so they pass too.
    for (const QString &p : programs) {
        if (p != started)
            QVERIFY(!desktop.ran(p));
    }
}

// Three spaces are not treated as empty when publishing: each target writes them unchanged and
// starts its program with no message.
void TestPublishing::blanksArePublishedUnchanged()
{
    FakeDesktop desktop;
    for (const char *p : {"lowriter", "abiword", "gedit"})
        desktop.addProgram(QString::fromLatin1(p));
    Workspace ws;
    ws.setArticle(QStringLiteral("   "));
    ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    RecordingClipboard clipboard;
    ProgramLauncher launcher;
    Publisher publisher(ws, prompts, clipboard, launcher);
    desktop.use(publisher);

    // One publisher serves all three targets in turn; lastDocument must point at each call's own
    // file.
    for (Target target : {Target::Word, Target::Notepad, Target::Wordpad}) {
        publish(publisher, target);
        QFile file(publisher.lastDocument());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("   "));
    }
    QCOMPARE(prompts.messages.size(), 0);
    // One clipboard copy per publish, in call order.
    QCOMPARE(clipboard.texts, (QStringList{"   ", "   ", "   "}));
    QTRY_VERIFY(desktop.ran("lowriter") && desktop.ran("gedit") && desktop.ran("abiword"));
}

// Every target receives the article with its sources: the clipboard, and the document each
// program opens.
void TestPublishing::sourcesReachEveryTarget()
{
    // gedit is the only text editor here and xdg-mime is absent, so Notepad falls back to it.
    FakeDesktop desktop;
    for (const char *p : {"lowriter", "abiword", "gedit"})
        desktop.addProgram(QString::fromLatin1(p));
    Workspace ws;
    ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    // A ticked sentence with a source address, and a selected subtopic for
    // transferSelectedSentences to place it under.
    ws.sentences.append(QStringLiteral("Tea is green."), QStringLiteral("https://en.wikipedia.org/wiki/Tea"));
    ws.sentences.setTicked(0, true);
    ws.subtopics.append(QStringLiteral("Intro"));
    ws.subtopics.setSelected(0);
    // transferSelectedSentences builds the article from the ticked sentence under the selected
    // subtopic; the header counts three words in "Tea is green.".
    QVERIFY(transferSelectedSentences(ws, prompts));
    // With sources included, the published text adds a Sources block with the sentence's address
    // and then the licence line.
    const QString expected = QStringLiteral("(Words  3 )\r\n\r\nIntro\r\n\r\nTea is green.\r\n\r\n"
                                            "Sources\r\n\r\nhttps://en.wikipedia.org/wiki/Tea\r\n") +
                             QString::fromLatin1(kWikipediaLicenceLine);

    RecordingClipboard clipboard;
    ProgramLauncher launcher;
    Publisher publisher(ws, prompts, clipboard, launcher);
    publisher.setDocumentFolder(desktop.documents());
    publisher.setDataFolder(desktop.dataFolder());
    for (Target target : {Target::Word, Target::Notepad, Target::Wordpad}) {
        publish(publisher, target);
        QCOMPARE(clipboard.texts.last(), expected);
        QFile file(publisher.lastDocument());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    }
    publisher.copyToClipboard();
    // Four copies: one per publish and the one from copyToClipboard, all the same text. Only
    // copyToClipboard shows a message.
    QCOMPARE(clipboard.texts, QStringList(4, expected));
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Text Preview is copied to clipboard.")});
    QTRY_VERIFY(desktop.ran("lowriter") && desktop.ran("gedit") && desktop.ran("abiword"));

    // Unticked, the article goes alone.
    ws.publishWithSources = false;
    publisher.copyToClipboard();
    // With publishWithSources off, the clipboard gets the bare article, which holds no Sources
    // block.
    QCOMPARE(clipboard.texts.last(), ws.article);
}

// Runs the stale-template cleanup against a temporary folder filled with both templates and
// lookalikes, with a fixed current time.
void TestPublishing::staleDocumentsRemovedAtStart()
{
    FakeDesktop desktop;
    desktop.addProgram(QStringLiteral("lowriter"));
    desktop.addProgram(QStringLiteral("abiword"));
    Workspace ws;
    ws.setArticle(QStringLiteral("Article"));
    ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    RecordingClipboard clipboard;
    ProgramLauncher launcher;
    Publisher publisher(ws, prompts, clipboard, launcher);
    desktop.use(publisher);
    const QDir folder(desktop.temporary());

    // Three templates left for Writer: one from two days ago, one the writer saved into since,
    // one from just now; and a file of the writer's in the documents folder.
    const auto publishToWriter = [&] {
        publisher.publishToWord();
        return publisher.lastDocument();
    };
    // Three Word publishes of the same article give three distinct template paths in the temporary
    // folder, though their content is the same.
    const QString old = publishToWriter();
    const QString savedInto = publishToWriter();
    const QString fresh = publishToWriter();
    QVERIFY(!old.isEmpty() && !savedInto.isEmpty() && !fresh.isEmpty() && old != fresh && old != savedInto);
    {
        // Appending changes the file's bytes, so they no longer match the tag in its name; the
        // test expects this file to survive despite its age.
        QFile file(savedInto);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\nThe writer's own paragraph.");
    }
    // With lowriter and abiword present, Wordpad prefers abiword, which edits in place, so this
    // file goes to the documents folder.
    publisher.publishToWordpad();
    const QString writers = publisher.lastDocument();
    QVERIFY(writers.startsWith(desktop.documents()));

    const QDateTime now = QDateTime::currentDateTime();
    // The file is opened because setFileTime works on an open file; the mtime is moved two days
    // back, past the one-day limit used below.
    const auto age = [&](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addDays(-2), QFileDevice::FileModificationTime));
    };
    for (const QString &path : {old, savedInto, writers})
        age(path);
    // Old things that are not such templates stay: another file, a file of the name without the
    // content tag (an older version's), a folder and a link of the name.
    const QString other = folder.filePath(QStringLiteral("notes-old.txt"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(other).open(QIODevice::WriteOnly);
    const QString untagged = folder.filePath(QStringLiteral("velmora-article-Ab12Cd.txt"));
    QFile(untagged).open(QIODevice::WriteOnly);
    for (const QString &path : {other, untagged})
        age(path);
    // A folder and a symbolic link both carry template-like names; the cleanup must leave each of
    // them in place.
    QVERIFY(folder.mkdir(QStringLiteral("velmora-article-folder.txt")));
    const QString link = folder.filePath(QStringLiteral("velmora-article-0123456789abcdef-link00.txt"));
    // The link points at old, so once old is removed the link dangles; isSymLink still holds
    // because it checks the link itself.
    QVERIFY(QFile::link(old, link));

    // Limit is 24*3600 seconds, one day. Only old is an aged, unchanged, tagged regular file, so
    // exactly one file is removed.
    QCOMPARE(removeStalePublishedDocuments(folder.path(), 24 * 3600, now), 1);
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(savedInto));
    QVERIFY(QFileInfo::exists(fresh));
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(QFileInfo::exists(untagged));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("velmora-article-folder.txt"))).isDir());
    // The documents folder is never cleaned, however old its files.
    QCOMPARE(removeStalePublishedDocuments(desktop.documents(), 24 * 3600, now), 0);
    QVERIFY(QFileInfo::exists(writers));
    // A second start finds nothing more to remove.
    QCOMPARE(removeStalePublishedDocuments(folder.path(), 24 * 3600, now), 0);
}

// Copying checks emptiness differently from publishing: blanks count as no data, while a lone line
// break counts as text.
void TestPublishing::copyToClipboard_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("There is not any data to copy to the clipboard.");
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blanks") << "   " << none;
    // Any non-blank article gets the confirmation message; the article does not need the
    // word-count header.
    QTest::newRow("text") << "(Words  1 )\r\n\r\nx"
                          << "Text Preview is copied to clipboard.";
    QTest::newRow("line break only") << "\r\n"
                                     << "Text Preview is copied to clipboard.";
}

void TestPublishing::copyToClipboard()
{
    QFETCH(QString, article);
    QFETCH(QString, message);
    Workspace ws;
    ws.setArticle(article);
    ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    // The Cancel answer checks that the user's reply to the OkCancel box changes nothing already
    // done.
    prompts.answers = {UserPrompts::Answer::Cancel};
    RecordingClipboard clipboard;
    ProgramLauncher launcher;
    Publisher publisher(ws, prompts, clipboard, launcher);
    publisher.copyToClipboard();
    // The clipboard gets the article in every row, even when the message says there is no data to
    // copy.
    QCOMPARE(clipboard.texts, QStringList{article});
    QCOMPARE(prompts.texts(), QStringList{message});
    QCOMPARE(prompts.messages.first().icon, UserPrompts::Icon::Information);
    // Every row's message uses OkCancel buttons, an Information icon and no title.
    QCOMPARE(prompts.messages.first().buttons, UserPrompts::Buttons::OkCancel);
    QCOMPARE(prompts.messages.first().title, QString());
}

QTEST_GUILESS_MAIN(TestPublishing)
#include "tst_publishing.moc"
