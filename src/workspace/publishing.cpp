/*
 * Publishes the article to a word processor, text editor or rich-text editor, and copies it to the
 * clipboard. Publisher::publish puts the published text on the clipboard, then works through a
 * list of program candidates. For each kind of candidate it writes the text to a file once: a
 * named file in the writer's folder, or a temporary file that the program opens as a template. It
 * starts the first candidate that is found and starts, and removes files left without a reader.
 * Temporary files carry a hash of their bytes in their names, so removeStalePublishedDocuments
 * deletes only those still holding the bytes written for them.
 */
#include "workspace/publishing.h"

#include "shell/app_paths.h"
#include "shell/error_log.h"
#include "shell/user_prompts.h"
#include "text/string_rules.h"
#include "workspace/article_sources.h"
#include "workspace/workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace velmora {

namespace {

// Prefix of the log source for text-editor failures; publishToNotepad appends the error number.
const QString kNotepadSource = QStringLiteral("imgSearch_Click");

// Files larger than this are not read back to see whether they changed; they stay.
constexpr qint64 kMaxCheckedDocumentBytes = 64 * 1024 * 1024;

// The third field marks a candidate that opens its file as a template, so it gets the temporary
// file rather than one in the writer's folder.
QList<ProgramCommand> libreOfficeWriter()
{
    // -n: the file is a template; Writer shows a new untitled document made from it.
    return {
        {QStringLiteral("lowriter"), {QStringLiteral("-n")}, true},
        {QStringLiteral("libreoffice"), {QStringLiteral("--writer"), QStringLiteral("-n")}, true},
        {QStringLiteral("soffice"), {QStringLiteral("--writer"), QStringLiteral("-n")}, true},
    };
}

QList<ProgramCommand> abiWord()
{
    return {{QStringLiteral("abiword"), {}}};
}

// The first 16 hex digits of the SHA-256 of `bytes`: what a temporary file's name carries.
QString contentTag(const QByteArray &bytes)
{
    // toHex gives lower-case digits, which is what tagOfName accepts.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// The tag in a temporary file's name, empty when the name has none.
QString tagOfName(const QString &name)
{
    static const QString prefix = QStringLiteral("velmora-article-");
    if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".txt")))
        return QString();
    // The expected name is the prefix, 16 hex digits, a dash, at least one more character, then
    // ".txt", for example "velmora-article-0123456789abcdef-Ab12Cd.txt".
    const QString tag = name.mid(prefix.size(), 16);
    if (tag.size() != 16 || name.size() <= prefix.size() + 17 || name.at(prefix.size() + 16) != u'-')
        return QString();
    for (const QChar c : tag) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return QString();
    }
    return tag;
}

// "gedit, kate" from the programs that were found.
QString programNames(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

} // namespace

QList<ProgramCommand> wordProcessorCandidates()
{
    // Writer is tried before AbiWord here; richTextEditorCandidates uses the opposite order.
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

QString publishedDocumentFolder()
{
    return QDir(documentsFolder()).filePath(QStringLiteral("Velmora"));
}

QString publishedDocumentName(const QString &keyword, const QDateTime &when)
{
    QString name = fileNameFromText(keyword);
    if (name.isEmpty())
        name = QStringLiteral("Article");
    // An empty keyword, or one with no usable file-name characters, gives "Article" followed by
    // the time in yyyy-MM-dd HH.mm.ss form.
    return name + u' ' + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QStringLiteral(".txt");
}

Publisher::Publisher(Workspace &ws, UserPrompts &prompts, Clipboard &clipboard, ProgramLauncher &launcher)
    : m_ws(ws), m_prompts(prompts), m_clipboard(clipboard), m_launcher(launcher)
{
}

int removeStalePublishedDocuments(const QString &folder, qint64 maxAgeSeconds, const QDateTime &now)
{
    // An empty folder means the system's temporary folder, where writeDocument puts temporary
    // files by default.
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    const QDateTime cutOff = now.addSecs(-maxAgeSeconds);
    int removed = 0;
    const QFileInfoList files =
        dir.entryInfoList({QString::fromLatin1(kPublishedDocumentPattern)}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &info : files) {
        const QString tag = tagOfName(info.fileName());
        // Files without a tag, files modified at or after the cut-off, and files above the size
        // limit are kept.
        if (tag.isEmpty() || info.lastModified() >= cutOff || info.size() > kMaxCheckedDocumentBytes)
            continue;
        // Removed only while its bytes are still the ones written for the program.
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Reading one byte past the limit means a file that grew after the size check hashes
        // differently and is kept.
        const QByteArray bytes = file.read(kMaxCheckedDocumentBytes + 1);
        file.close();
        if (contentTag(bytes) != tag)
            continue;
        // Only files that were actually deleted are counted in the result.
        if (QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString Publisher::writeDocument(const QString &text, bool temporary, QString *why)
{
    const QByteArray bytes = text.toUtf8();
    // A folder set on the publisher overrides the default for each kind.
    QString folder = temporary ? m_temporaryFolder : m_documentFolder;
    if (folder.isEmpty())
        folder = temporary ? QDir::tempPath() : publishedDocumentFolder();
    // `why` is written without a null check, so every caller passes a string.
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    if (temporary) {
        // A fresh file of its own for every publish, readable by the user only, named after its
        // bytes so that a later start can tell whether anything saved into it.
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("velmora-article-") + contentTag(bytes) +
                                                  QStringLiteral("-XXXXXX.txt")));
        // The file must outlive this object, because the started program opens it after this
        // method returns.
        file.setAutoRemove(false);
        if (!file.open()) {
            *why = file.errorString();
            return QString();
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            *why = file.errorString();
            // A partly written file is removed, so no file with a wrong tag is left behind.
            file.remove();
            return QString();
        }
        file.close();
        return file.fileName();
    }
    // A file of the writer's, never replacing one that exists.
    const QString name = publishedDocumentName(m_ws.keyword, QDateTime::currentDateTime());
    for (int n = 1; n <= 100; ++n) {
        const QString path =
            QDir(folder).filePath(n == 1 ? name : name.chopped(4) + QStringLiteral(" (%1).txt").arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // NewOnly fails on an existing file, which just moves on to the next number; any other
            // open failure ends the publish with its reason.
            if (file.exists())
                continue;
            *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
            return QString();
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
            file.remove();
            return QString();
        }
        return path;
    }
    *why = QStringLiteral("too many files named %1 in %2").arg(name, QDir::toNativeSeparators(folder));
    return QString();
}

QList<ProgramCommand> Publisher::textEditors()
{
    QList<ProgramCommand> editors;
    const QStringList preferred = m_launcher.defaultApplication(QStringLiteral("text/plain"));
    // The desktop's default program for plain text goes first: its first entry is the program and
    // the rest are its arguments. It may appear again among the fixed candidates.
    if (!preferred.isEmpty())
        editors.append(ProgramCommand{preferred.first(), preferred.mid(1)});
    editors.append(textEditorCandidates());
    return editors;
}

bool Publisher::publish(const QString &emptyMessage, const std::function<QList<ProgramCommand>()> &programs,
                        const std::function<void(PublishFailure, const QString &)> &failed)
{
    const QString &article = m_ws.article;
    // An empty article shows the message and leaves the clipboard unchanged.
    if (article.isEmpty()) {
        m_prompts.inform(emptyMessage, QString(), UserPrompts::Icon::Information);
        return false;
    }
    const QString text = publishedArticle(m_ws);
    // The clipboard is set before any program is tried, so it holds the text even when every start
    // fails.
    m_clipboard.setText(text);

    // The file each kind of program gets, written when the first of that kind is tried.
    QString files[2];
    QStringList tried;
    for (const ProgramCommand &candidate : programs()) {
        const QString path = m_launcher.find(candidate.program);
        if (path.isEmpty())
            continue;
        tried.append(QFileInfo(path).fileName());
        QString &document = files[candidate.newDocumentFromFile ? 1 : 0];
        if (document.isEmpty()) {
            QString why;
            document = writeDocument(text, candidate.newDocumentFromFile, &why);
            if (document.isEmpty()) {
                failed(PublishFailure::NoDocument, why);
                // A file that cannot be written ends the publish without trying the remaining
                // candidates.
                return false;
            }
        }
        QStringList command = desktopExecCommand(QStringList{candidate.program} + candidate.args, document);
        // The launcher gets the found path separately, so the program name at the front of the
        // command is dropped.
        command.removeFirst();
        if (m_launcher.start(path, command)) {
            // A file written for a program that did not start has no reader.
            for (const QString &file : files) {
                if (!file.isEmpty() && file != document)
                    QFile::remove(file);
            }
            m_lastDocument = document;
            m_lastProgram = QFileInfo(path).fileName();
            return true;
        }
    }
    for (const QString &file : files) {
        if (!file.isEmpty())
            QFile::remove(file);
    }
    // No found program gives NoProgram; otherwise the names of the programs tried are reported as
    // NotStarted.
    failed(tried.isEmpty() ? PublishFailure::NoProgram : PublishFailure::NotStarted, programNames(tried));
    return false;
}

QString Publisher::failureText(PublishFailure failure, const QString &kind, const QString &notFound,
                               const QString &detail)
{
    switch (failure) {
    case PublishFailure::NoProgram:
        return notFound;
    case PublishFailure::NotStarted:
        return QStringLiteral("No %1 could be started (tried %2).").arg(kind, detail);
    case PublishFailure::NoDocument:
        return QStringLiteral("The article could not be written to a file for the %1: %2").arg(kind, detail);
    }
    // Reached only for a value outside the three handled cases.
    return QString();
}

bool Publisher::publishToWord()
{
    return publish(QStringLiteral("There is not any data to publish to Word."), wordProcessorCandidates,
                   [this](PublishFailure failure, const QString &detail) {
                       m_prompts.ask(
                           failureText(failure, QStringLiteral("word processor"),
                                       QStringLiteral("No word processor found: install LibreOffice "
                                                      "Writer or AbiWord."),
                                       detail),
                           QStringLiteral("Velmora"), UserPrompts::Icon::None, UserPrompts::Buttons::Ok);
                   });
}

bool Publisher::publishToNotepad()
{
    return publish(
        QStringLiteral("There is not any data to publish to NotePad."), [this] { return textEditors(); },
        [this](PublishFailure failure, const QString &detail) {
            const QString text = failureText(
                failure, QStringLiteral("text editor"),
                QStringLiteral("No text editor found: install gedit, kate, mousepad or xed."), detail);
            // Each failure is logged under its own error number: program not found, program not
            // started, or file not written.
            const int number = failure == PublishFailure::NoProgram    ? kErrorFileNotFound
                               : failure == PublishFailure::NotStarted ? kErrorInvalidCall
                                                                       : kErrorPathAccess;
            // Shown as the error report shows errors, and logged with the error's number.
            m_prompts.ask(text, QString(), UserPrompts::Icon::None, UserPrompts::Buttons::Ok);
            // The workspace records that an error was reported to the user.
            m_ws.errorReported = true;
            WriteLogEntry(text, kNotepadSource + QString::number(number), m_dataFolder);
        });
}

bool Publisher::publishToWordpad()
{
    // Unlike the other two, this failure is shown with inform and an Information icon.
    return publish(QStringLiteral("There is not any data to publish to WordPad."), richTextEditorCandidates,
                   [this](PublishFailure failure, const QString &detail) {
                       m_prompts.inform(
                           failureText(failure, QStringLiteral("rich-text editor"),
                                       QStringLiteral("No rich-text editor found: install AbiWord "
                                                      "or LibreOffice Writer."),
                                       detail),
                           QStringLiteral("Velmora"), UserPrompts::Icon::Information);
                   });
}

void Publisher::copyToClipboard()
{
    // The clipboard is set even for an empty article, and the text includes the sources section
    // when that option is on.
    m_clipboard.setText(publishedArticle(m_ws));
    const QString message = trimBlanks(m_ws.article).isEmpty()
                                ? QStringLiteral("There is not any data to copy to the clipboard.")
                                : QStringLiteral("Text Preview is copied to clipboard.");
    // The answer is not used: OK and Cancel both only close the box.
    m_prompts.ask(message, QString(), UserPrompts::Icon::Information, UserPrompts::Buttons::OkCancel);
}

} // namespace velmora
