#include "workspace/publishing.h"

#include "shell/error_log.h"
#include "workspace/blanks.h"
#include "workspace/user_prompts.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velmora {

namespace {

const QString kNotepadSource = QStringLiteral("imgSearch_Click");

bool isFileCode(QChar code)
{
    return code == u'f' || code == u'F' || code == u'u' || code == u'U';
}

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

// The value escapes of desktop entries (\s \n \t \r \\).
QString unescapeDesktopValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

QString ProgramLauncher::find(const QString &program)
{
    if (program.isEmpty())
        return QString();
    return QStandardPaths::findExecutable(program);
}

bool ProgramLauncher::start(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

QStringList ProgramLauncher::defaultApplication(const QString &mimeType)
{
    const QString xdgMime = find(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    const QString id = QString::fromUtf8(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    if (id.isEmpty() || !id.endsWith(QLatin1String(".desktop")) || id.contains(u'/'))
        return {};
    // A desktop file id names a file in an applications folder, "-" standing for a subfolder.
    QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    for (QString nested = id; file.isEmpty() && nested.contains(u'-');) {
        nested.replace(nested.indexOf(u'-'), 1, u'/');
        file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested);
    }
    if (file.isEmpty())
        return {};
    return splitDesktopExec(readDesktopExec(file));
}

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

QString readDesktopExec(const QString &desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inEntry = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.left(eq).trimmed() != u"Exec")
            continue;
        return unescapeDesktopValue(line.mid(eq + 1).trimmed());
    }
    return QString();
}

QStringList splitDesktopExec(const QString &exec)
{
    QStringList out;
    QString current;
    bool inToken = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                const QChar next = exec.at(i + 1);
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    current += next;
                    ++i;
                } else {
                    current += c;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inToken) {
                out.append(current);
                current.clear();
                inToken = false;
            }
            continue;
        }
        inToken = true;
        if (c == u'"')
            quoted = true;
        else
            current += c;
    }
    if (quoted)
        return {};
    if (inToken)
        out.append(current);
    return out;
}

QStringList desktopExecCommand(const QStringList &exec, const QString &file)
{
    QStringList out;
    bool fileUsed = false;
    for (const QString &token : exec) {
        if (token.size() == 2 && token.at(0) == u'%') {
            if (isFileCode(token.at(1)) && !fileUsed) {
                out.append(file);
                fileUsed = true;
            } else if (token.at(1) == u'%') {
                out.append(QStringLiteral("%"));
            }
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < token.size(); ++i) {
            const QChar c = token.at(i);
            if (c != u'%' || i + 1 >= token.size()) {
                expanded += c;
                continue;
            }
            const QChar code = token.at(++i);
            if (code == u'%') {
                expanded += u'%';
            } else if (isFileCode(code)) {
                expanded += file;
                fileUsed = true;
            }
        }
        out.append(expanded);
    }
    if (!out.isEmpty() && !fileUsed)
        out.append(file);
    return out;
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

QString Publisher::writeDocument()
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
    const QByteArray bytes = m_ws.article.toUtf8();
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

void Publisher::publishToWord()
{
    const QString &article = m_ws.article;
    if (article.isEmpty()) {
        m_prompts.inform(QStringLiteral("There is not any data to publish to Word."), QString(),
                         UserPrompts::Icon::Information);
        return;
    }
    m_clipboard.setText(article);
    const QList<ProgramCommand> candidates = wordProcessorCandidates();
    const auto notInstalled = [this] {
        m_prompts.ask(QStringLiteral("Microsoft Word is not installed on this system."),
                      QStringLiteral("Velmora"), UserPrompts::Icon::None, UserPrompts::Buttons::Ok);
    };
    if (!anyExists(m_launcher, candidates)) {
        notInstalled();
        return;
    }
    const QString document = writeDocument();
    if (document.isEmpty())
        return; // other failures pass without a message
    if (startFirst(m_launcher, candidates, document) != StartResult::Started) {
        QFile::remove(document);
        notInstalled();
        return;
    }
    m_lastDocument = document;
}

void Publisher::publishToNotepad()
{
    const QString &article = m_ws.article;
    if (article.isEmpty()) {
        m_prompts.inform(QStringLiteral("There is not any data to publish to NotePad."), QString(),
                         UserPrompts::Icon::Information);
        return;
    }
    m_clipboard.setText(article);
    const QList<ProgramCommand> editors = textEditors();
    const auto report = [this](int number, const QString &description) {
        ExceptionHandle(ErrorInfo{number, description, QString()}, kNotepadSource, m_ws, m_prompts,
                        m_dataFolder);
    };
    if (!anyExists(m_launcher, editors)) {
        report(kErrorFileNotFound, QStringLiteral("File not found"));
        return;
    }
    const QString document = writeDocument();
    if (document.isEmpty()) {
        report(kErrorPathAccess, QStringLiteral("Path/File access error"));
        return;
    }
    if (startFirst(m_launcher, editors, document) != StartResult::Started) {
        QFile::remove(document);
        report(kErrorInvalidCall, QStringLiteral("Invalid procedure call or argument"));
        return;
    }
    m_lastDocument = document;
}

void Publisher::publishToWordpad()
{
    const QString &article = m_ws.article;
    if (article.isEmpty()) {
        m_prompts.inform(QStringLiteral("There is not any data to publish to WordPad."), QString(),
                         UserPrompts::Icon::Information);
        return;
    }
    m_clipboard.setText(article);
    const QList<ProgramCommand> candidates = richTextEditorCandidates();
    QString document;
    if (anyExists(m_launcher, candidates))
        document = writeDocument();
    if (document.isEmpty() || startFirst(m_launcher, candidates, document) != StartResult::Started) {
        if (!document.isEmpty())
            QFile::remove(document);
        m_prompts.inform(
            QStringLiteral("Sorry, data cannot be published to WordPad, use Copy To ClipBoard option."),
            QStringLiteral("Velmora"), UserPrompts::Icon::Information);
        return;
    }
    m_lastDocument = document;
}

void Publisher::copyToClipboard()
{
    m_clipboard.setText(m_ws.article);
    const QString message = trimBlanks(m_ws.article).isEmpty()
                                ? QStringLiteral("There is not any data to copy to the clipboard.")
                                : QStringLiteral("Text Preview is copied to clipboard.");
    m_prompts.ask(message, QString(), UserPrompts::Icon::Information, UserPrompts::Buttons::OkCancel);
}

} // namespace velmora
