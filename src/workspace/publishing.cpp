#include "workspace/publishing.h"

#include "shell/error_log.h"
#include "shell/user_prompts.h"
#include "text/string_rules.h"
#include "workspace/article_sources.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace velmora {

namespace {

const QString kNotepadSource = QStringLiteral("imgSearch_Click");

QList<ProgramCommand> libreOfficeWriter()
{
    return {
        {QStringLiteral("lowriter"), {}},
        {QStringLiteral("libreoffice"), {QStringLiteral("--writer")}},
        {QStringLiteral("soffice"), {QStringLiteral("--writer")}},
    };
}

QList<ProgramCommand> abiWord()
{
    return {{QStringLiteral("abiword"), {}}};
}

} // namespace

QList<ProgramCommand> wordProcessorCandidates()
{
    return libreOfficeWriter() + abiWord();
}

QList<ProgramCommand> richTextEditorCandidates()
{
    return abiWord() + libreOfficeWriter();
}

QList<ProgramCommand> textEditorCandidates()
{
    return {
        {QStringLiteral("gedit"), {}},
        {QStringLiteral("kate"), {}},
        {QStringLiteral("mousepad"), {}},
        {QStringLiteral("xed"), {}},
    };
}

Publisher::Publisher(Workspace &ws, UserPrompts &prompts, Clipboard &clipboard, ProgramLauncher &launcher)
    : m_ws(ws), m_prompts(prompts), m_clipboard(clipboard), m_launcher(launcher)
{
}

int removeStalePublishedDocuments(const QString &folder, qint64 maxAgeSeconds, const QDateTime &now)
{
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    const QDateTime cutOff = now.addSecs(-maxAgeSeconds);
    int removed = 0;
    const QFileInfoList files =
        dir.entryInfoList({QString::fromLatin1(kPublishedDocumentPattern)}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (file.lastModified() >= cutOff)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString Publisher::writeDocument(const QString &text)
{
    const QString folder = m_documentFolder.isEmpty() ? QDir::tempPath() : m_documentFolder;
    if (!QDir().mkpath(folder))
        return QString();
    // A fresh file of its own for every publish, readable by the user only.
    QString pattern = QString::fromLatin1(kPublishedDocumentPattern);
    pattern.replace(QLatin1Char('*'), QLatin1String("XXXXXX"));
    QTemporaryFile file(QDir(folder).filePath(pattern));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return file.fileName();
}

QList<ProgramCommand> Publisher::textEditors()
{
    QList<ProgramCommand> editors;
    const QStringList preferred = m_launcher.defaultApplication(QStringLiteral("text/plain"));
    if (!preferred.isEmpty())
        editors.append(ProgramCommand{preferred.first(), preferred.mid(1)});
    editors.append(textEditorCandidates());
    return editors;
}

namespace {

enum class StartResult { Started, NoProgram, NotStarted };

// Starts the first of the candidates that exists and starts, opening `document`.
StartResult startFirst(ProgramLauncher &launcher, const QList<ProgramCommand> &candidates,
                       const QString &document)
{
    bool found = false;
    for (const ProgramCommand &candidate : candidates) {
        const QString path = launcher.find(candidate.program);
        if (path.isEmpty())
            continue;
        found = true;
        QStringList command = desktopExecCommand(QStringList{candidate.program} + candidate.args, document);
        command.removeFirst();
        if (launcher.start(path, command))
            return StartResult::Started;
    }
    return found ? StartResult::NotStarted : StartResult::NoProgram;
}

bool anyExists(ProgramLauncher &launcher, const QList<ProgramCommand> &candidates)
{
    for (const ProgramCommand &candidate : candidates) {
        if (!launcher.find(candidate.program).isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool Publisher::publish(const QString &emptyMessage, const std::function<QList<ProgramCommand>()> &programs,
                        const std::function<void(PublishFailure)> &failed)
{
    const QString &article = m_ws.article;
    if (article.isEmpty()) {
        m_prompts.inform(emptyMessage, QString(), UserPrompts::Icon::Information);
        return false;
    }
    const QString text = publishedArticle(m_ws);
    m_clipboard.setText(text);
    const QList<ProgramCommand> candidates = programs();
    if (!anyExists(m_launcher, candidates)) {
        failed(PublishFailure::NoProgram);
        return false;
    }
    const QString document = writeDocument(text);
    if (document.isEmpty()) {
        failed(PublishFailure::NoDocument);
        return false;
    }
    if (startFirst(m_launcher, candidates, document) != StartResult::Started) {
        QFile::remove(document);
        failed(PublishFailure::NotStarted);
        return false;
    }
    m_lastDocument = document;
    return true;
}

void Publisher::publishToWord()
{
    publish(QStringLiteral("There is not any data to publish to Word."), wordProcessorCandidates,
            [this](PublishFailure failure) {
                if (failure == PublishFailure::NoDocument)
                    return; // other failures pass without a message
                m_prompts.ask(QStringLiteral("Microsoft Word is not installed on this system."),
                              QStringLiteral("Velmora"), UserPrompts::Icon::None, UserPrompts::Buttons::Ok);
            });
}

void Publisher::publishToNotepad()
{
    publish(
        QStringLiteral("There is not any data to publish to NotePad."), [this] { return textEditors(); },
        [this](PublishFailure failure) {
            ErrorInfo error;
            switch (failure) {
            case PublishFailure::NoProgram:
                error = ErrorInfo{kErrorFileNotFound, QStringLiteral("File not found"), QString()};
                break;
            case PublishFailure::NoDocument:
                error = ErrorInfo{kErrorPathAccess, QStringLiteral("Path/File access error"), QString()};
                break;
            case PublishFailure::NotStarted:
                error = ErrorInfo{kErrorInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                                  QString()};
                break;
            }
            if (ExceptionHandle(error, kNotepadSource, m_prompts, m_dataFolder))
                m_ws.errorReported = true;
        });
}

void Publisher::publishToWordpad()
{
    publish(
        QStringLiteral("There is not any data to publish to WordPad."), richTextEditorCandidates,
        [this](PublishFailure) {
            m_prompts.inform(
                QStringLiteral("Sorry, data cannot be published to WordPad, use Copy To ClipBoard option."),
                QStringLiteral("Velmora"), UserPrompts::Icon::Information);
        });
}

void Publisher::copyToClipboard()
{
    m_clipboard.setText(publishedArticle(m_ws));
    const QString message = trimBlanks(m_ws.article).isEmpty()
                                ? QStringLiteral("There is not any data to copy to the clipboard.")
                                : QStringLiteral("Text Preview is copied to clipboard.");
    m_prompts.ask(message, QString(), UserPrompts::Icon::Information, UserPrompts::Buttons::OkCancel);
}

} // namespace velmora
