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
QList<ProgramCommand> wordProcessorCandidates();  // LibreOffice Writer, then AbiWord
QList<ProgramCommand> richTextEditorCandidates(); // AbiWord, then LibreOffice Writer
QList<ProgramCommand> textEditorCandidates();     // gedit, kate, mousepad, xed

// Name pattern of the documents that publishing writes for the programs.
inline constexpr const char *kPublishedDocumentPattern = "velmora-article-*.txt";

// The documents written for the programs stay behind (the program may read them at any time);
// at start-up those older than a day go. Removes from `folder` (the temporary folder when empty)
// the regular files (not links) whose names fit kPublishedDocumentPattern and that were last
// changed before `now` less `maxAgeSeconds`. Returns how many were removed.
int removeStalePublishedDocuments(const QString &folder = QString(), qint64 maxAgeSeconds = 24 * 3600,
                                  const QDateTime &now = QDateTime::currentDateTime());

// The four publishing commands. Each puts the article (the whole preview text, and its sources
// when "Publish with Sources" is on: publishedArticle) on the clipboard, and the first three
// then hand it to a program as a new plain-text document: a file written for it and opened by
// the program. Which programs exist is looked up each time.
class Publisher
{
public:
    Publisher(Workspace &ws, UserPrompts &prompts, Clipboard &clipboard, ProgramLauncher &launcher);

    // Folder for the documents written for the programs (the temporary folder when empty).
    void setDocumentFolder(const QString &folder) { m_documentFolder = folder; }
    // Folder of errorLog.txt (the application data folder when empty).
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Publish to Word: a word processor (LibreOffice Writer, else AbiWord).
    void publishToWord();
    // Publish to NotePad: the desktop's default text editor, else gedit, kate, mousepad or
    // xed. Failures are reported and logged as errors of "imgSearch_Click".
    void publishToNotepad();
    // Publish to WordPad: a rich-text editor (AbiWord, else LibreOffice Writer).
    void publishToWordpad();
    // Copy To ClipBoard (button and preview menu).
    void copyToClipboard();

    // The path of the document written by the last successful publish (for tests and logs).
    QString lastDocument() const { return m_lastDocument; }

private:
    enum class PublishFailure { NoProgram, NoDocument, NotStarted };
    // The steps every publish to a program shares: the empty-article message, the clipboard, a
    // document written for the first of `programs` that exists and starts. `failed` reports why
    // it stopped; an unstarted program's document is removed first. True when a program started.
    bool publish(const QString &emptyMessage, const std::function<QList<ProgramCommand>()> &programs,
                 const std::function<void(PublishFailure)> &failed);
    QString writeDocument(const QString &text);
    QList<ProgramCommand> textEditors();

    Workspace &m_ws;
    UserPrompts &m_prompts;
    Clipboard &m_clipboard;
    ProgramLauncher &m_launcher;
    QString m_documentFolder;
    QString m_dataFolder;
    QString m_lastDocument;
};

} // namespace velmora
