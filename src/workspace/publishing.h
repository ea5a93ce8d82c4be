#pragma once

#include "shell/program_launcher.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class UserPrompts;
class Workspace;

// The system clipboard, as the publishing commands use it. The window supplies the real one.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Afterwards the clipboard holds exactly `text` as plain text (nothing when it is empty).
    virtual void setText(const QString &text) = 0;
};

// The programs tried for each target, in order.
QList<ProgramCommand> wordProcessorCandidates();  // LibreOffice Writer (new document), then AbiWord
QList<ProgramCommand> richTextEditorCandidates(); // AbiWord, then LibreOffice Writer (new document)
QList<ProgramCommand> textEditorCandidates();     // gedit, kate, mousepad, xed

// Name pattern of the files that publishing writes into the temporary folder for programs that
// open them as new untitled documents: "velmora-article-<16 hex digits>-<6 characters>.txt",
// the hex digits the start of the SHA-256 of the file's bytes as written.
inline constexpr const char *kPublishedDocumentPattern = "velmora-article-*.txt";

// The folder of published files that the writer edits in place (text editors, AbiWord): Velmora
// in the documents folder. They are never removed.
QString publishedDocumentFolder();

// The name of a published file in that folder: the keyword (made a file name; "Article" when
// there is none) and the time, "green tea 2024-05-01 14.30.05.txt".
QString publishedDocumentName(const QString &keyword, const QDateTime &when);

// A program may read its file at any time, so the temporary files stay behind; at start-up the
// stale ones go. Removes from `folder` (the temporary folder when empty) the regular files (not
// links) whose names fit kPublishedDocumentPattern, that were last changed before `now` less
// `maxAgeSeconds`, and whose bytes are still those Velmora wrote (their SHA-256 starts with the
// name's hex digits): a file the writer saved into is kept, and so is any other file. Returns how
// many were removed.
int removeStalePublishedDocuments(const QString &folder = QString(), qint64 maxAgeSeconds = 24 * 3600,
                                  const QDateTime &now = QDateTime::currentDateTime());

// The four publishing commands. Each puts the article (the whole preview text, and its sources
// when "Publish with Sources" is on: publishedArticle) on the clipboard, and the first three then
// hand it to a program as a plain-text file that the program opens: LibreOffice as a new untitled
// document made from a file in the temporary folder, the other programs as a file in
// publishedDocumentFolder() that the writer can save into. Which programs exist is looked up each
// time. When none is found or none starts, a message names the programs looked for.
class Publisher
{
public:
    Publisher(Workspace &ws, UserPrompts &prompts, Clipboard &clipboard, ProgramLauncher &launcher);

    // Folder for the files of programs that open them as new documents (the temporary folder
    // when empty).
    void setTemporaryFolder(const QString &folder) { m_temporaryFolder = folder; }
    // Folder for the files the writer edits in place (publishedDocumentFolder() when empty).
    void setDocumentFolder(const QString &folder) { m_documentFolder = folder; }
    // Folder of errorLog.txt (the application data folder when empty).
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Each returns whether a program was started (the window then shows that it is busy).
    // Publish to Word: a word processor (LibreOffice Writer, else AbiWord).
    bool publishToWord();
    // Publish to NotePad: the desktop's default text editor, else gedit, kate, mousepad or
    // xed. Failures are shown and logged as errors of "imgSearch_Click".
    bool publishToNotepad();
    // Publish to WordPad: a rich-text editor (AbiWord, else LibreOffice Writer).
    bool publishToWordpad();
    // Copy To ClipBoard (button and preview menu).
    void copyToClipboard();

    // The path of the file written by the last successful publish, and the program started.
    QString lastDocument() const { return m_lastDocument; }
    QString lastProgram() const { return m_lastProgram; }

private:
    enum class PublishFailure { NoProgram, NoDocument, NotStarted };
    // The steps every publish to a program shares: the empty-article message, the clipboard, a
    // file written for the first of `programs` that exists, started with it (the next one when
    // it does not start). `failed` reports why it stopped with the detail to show (the programs
    // tried, or why no file could be written). A file written for a program that did not start
    // is removed.
    bool publish(const QString &emptyMessage, const std::function<QList<ProgramCommand>()> &programs,
                 const std::function<void(PublishFailure, const QString &)> &failed);
    // The message for a failure: `notFound` when no program was found, else one naming the
    // `kind` of program and the detail.
    static QString failureText(PublishFailure failure, const QString &kind, const QString &notFound,
                               const QString &detail);
    QString writeDocument(const QString &text, bool temporary, QString *why);
    QList<ProgramCommand> textEditors();

    Workspace &m_ws;
    UserPrompts &m_prompts;
    Clipboard &m_clipboard;
    ProgramLauncher &m_launcher;
    QString m_temporaryFolder;
    QString m_documentFolder;
    QString m_dataFolder;
    QString m_lastDocument;
    QString m_lastProgram;
};

} // namespace velmora
