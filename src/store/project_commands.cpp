/*
 * Carries out the project file commands on a Workspace, with every question and dialog routed
 * through UserPrompts. saveProjectCommand asks for a name when projectPath is empty and asks about
 * replacement when the file exists. writeProject and askReplace update projectPath, projectSaved
 * and declinedProjectPath, which PromptSaveProject reads to decide whether to ask again. Opening
 * reads the whole file before the workspace is cleared and filled.
 */
#include "store/project_commands.h"

#include "shell/app_paths.h"
#include "shell/user_prompts.h"
#include "store/project_file.h"
#include "workspace/sentence_commands.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

using Answer = UserPrompts::Answer;
using Buttons = UserPrompts::Buttons;
using Icon = UserPrompts::Icon;

QString filter()
{
    return QString::fromLatin1(kProjectFilter);
}

// The folder of a project file, for the next file dialog.
void rememberFolderOf(Workspace &ws, const QString &path)
{
    // Only the folder is kept; openDialogStart uses it while it still exists.
    ws.lastProjectFolder = QFileInfo(path).absolutePath();
}

// Writes the workspace to the project path; reports a failure and forgets the path, so the
// next Save asks for another name.
void writeProject(Workspace &ws, UserPrompts &prompts)
{
    QString error;
    if (SaveProjectFile(ws, ws.projectPath, &error)) {
        ws.projectSaved = true;
        // A successful write lifts any earlier refusal to replace this file.
        ws.declinedProjectPath = QString();
        rememberFolderOf(ws, ws.projectPath);
        return;
    }
    ws.projectSaved = false;
    ws.projectPath.clear();
    ws.declinedProjectPath = QString();
    prompts.inform(error, QString::fromLatin1(kSaveProjectTitle), Icon::Critical);
}

void askReplace(Workspace &ws, UserPrompts &prompts)
{
    const QString text = ws.projectPath + QStringLiteral(" already exists...") + QLatin1Char('\n') +
                         QStringLiteral("Would you like to replace the existing file?");
    switch (prompts.ask(text, QStringLiteral("File Already Exists"), Icon::Question, Buttons::YesNoCancel)) {
    case Answer::Yes:
        writeProject(ws, prompts);
        break;
    case Answer::No:
        ws.projectSaved = false;
        // No keeps the path but records it as declined, so a later Save asks again before
        // overwriting. projectSaved stays false, which makes PromptSaveProject repeat its
        // question.
        ws.declinedProjectPath = ws.projectPath;
        break;
    default:
        // Cancel forgets the chosen name entirely, so the next Save opens the dialog again.
        ws.projectPath.clear();
        ws.declinedProjectPath = QString();
        break;
    }
}

} // namespace

QString withProjectExtension(const QString &path)
{
    // An empty path is a cancelled dialog and stays empty, so callers can still test it.
    if (path.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 requires a name before the dot, so ".vlm" alone counts as having no extension and
    // becomes ".vlm.vlm".
    if (dot > 0) {
        const QStringView extension = QStringView(name).sliced(dot + 1);
        bool letters = false;
        bool plain = !extension.isEmpty() && extension.size() <= 8;
        for (const QChar c : extension) {
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
            letters = letters || letter;
            plain = plain && (letter || (c >= u'0' && c <= u'9'));
        }
        // Example: "report.2024" has only digits and "a.verylongext" has eleven characters after
        // the dot, so both get ".vlm".
        if (plain && letters)
            return path;
    }
    return path + QStringLiteral(".vlm");
}

QString openDialogStart(const Workspace &ws)
{
    // A remembered folder that has since been removed falls back to the documents folder.
    if (!ws.lastProjectFolder.isEmpty() && QFileInfo(ws.lastProjectFolder).isDir())
        return ws.lastProjectFolder;
    return documentsFolder();
}

QString saveDialogStart(const Workspace &ws)
{
    const QString folder = openDialogStart(ws);
    const QString name = fileNameFromText(ws.keyword);
    // When the keyword yields no file name, only the folder is suggested.
    return name.isEmpty() ? folder : QDir(folder).filePath(name + QStringLiteral(".vlm"));
}

void newProject(Workspace &ws)
{
    ws.subtopics.clear();
    ws.sentences.clear();
    ws.setKeyword(QString());
    ws.setCustomSubtopic(QString());
    ws.setSourceLabel(QString());
    ws.setSourceLabelHand(false);
    ws.setCompleteSentence(QString());
    ws.setArticle(QString());
}

bool PromptSaveProject(Workspace &ws, UserPrompts &prompts)
{
    // This is reset first so that the loop ends only when a save made in this call succeeds.
    ws.projectSaved = false;
    while (!ws.projectSaved) {
        switch (prompts.ask(QStringLiteral("Do you want to save the changes to the Project?"),
                            QStringLiteral("Save Changes"), Icon::Question, Buttons::YesNoCancel)) {
        case Answer::Yes:
            // The save may fail, be cancelled in the dialog, or have its replacement declined;
            // each of these leaves projectSaved false, so the question is asked again.
            saveProjectCommand(ws, prompts);
            break;
        case Answer::No:
            return true;
        default:
            return false;
        }
    }
    return true;
}

void newProjectCommand(Workspace &ws)
{
    newProject(ws);
    ws.sentenceListFresh = true;
    if (ws.sentences.count() > 0)
        makeSentenceCurrent(ws, 0);
}

void newProjectButton(Workspace &ws, UserPrompts &prompts)
{
    if (ws.sentences.count() > 0 && !PromptSaveProject(ws, prompts))
        return;
    newProjectCommand(ws);
}

void openProjectCommand(Workspace &ws, UserPrompts &prompts)
{
    if (ws.sentences.count() > 0 && !PromptSaveProject(ws, prompts))
        return;
    // This runs before the dialog, so it also happens when the user then cancels the Open dialog.
    ws.sentenceListFresh = true;
    if (ws.sentences.count() > 0)
        makeSentenceCurrent(ws, 0);

    // Kept so that a read failure can restore both the path and the declined state.
    const QString previousPath = ws.projectPath;
    const QString previousDeclined = ws.declinedProjectPath;
    ws.projectPath =
        prompts.openFileName(QString::fromLatin1(kOpenProjectTitle), filter(), openDialogStart(ws));
    // A newly chosen name has not been declined.
    ws.declinedProjectPath = QString();
    if (ws.projectPath.isEmpty())
        return;
    if (!QFileInfo::exists(ws.projectPath)) {
        prompts.ask(QStringLiteral("No project with this name exists."), QString(), Icon::None, Buttons::Ok);
        return;
    }
    // Read first, clear after: a file that cannot be read leaves the workspace as it was.
    ProjectData data;
    QString error;
    if (!readProjectFile(ws.projectPath, &data, &error)) {
        ws.projectPath = previousPath;
        ws.declinedProjectPath = previousDeclined;
        prompts.inform(error, QString::fromLatin1(kOpenProjectTitle), Icon::Critical);
        return;
    }
    // Clearing happens only after a successful read; applyProjectData then appends into the
    // emptied lists.
    newProject(ws);
    applyProjectData(ws, data);
    rememberFolderOf(ws, ws.projectPath);
    // The list is filled: its first entry is the selected subtopic.
    ws.subtopics.selectFirst();
}

void saveProjectCommand(Workspace &ws, UserPrompts &prompts)
{
    if (!ws.projectPath.isEmpty()) {
        // A file whose replacement was declined is asked about again. If it has been deleted
        // since, it is written without asking.
        if (ws.projectPath == ws.declinedProjectPath && QFileInfo::exists(ws.projectPath))
            askReplace(ws, prompts);
        else
            writeProject(ws, prompts);
        return;
    }
    // The extension is added before the existence check, so the replace question concerns the name
    // actually written.
    ws.projectPath = withProjectExtension(
        prompts.saveFileName(QString::fromLatin1(kSaveProjectTitle), filter(), saveDialogStart(ws)));
    ws.declinedProjectPath = QString();
    if (ws.projectPath.isEmpty())
        return;
    if (!QFileInfo::exists(ws.projectPath))
        writeProject(ws, prompts);
    else
        askReplace(ws, prompts);
}

} // namespace velmora
