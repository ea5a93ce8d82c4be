/*
 * Saves a workspace's unsaved sentences to a fixed Recovered.vlm file in the data folder and
 * offers them back later. keepWorkForRecovery writes the file only when there are sentences.
 * offerRecoveredWork asks the user, loads the file into the workspace, and then renames it to
 * Recovered-previous.vlm so it is not offered again; a failed load leaves the file in place.
 */
#include "store/session_recovery.h"

#include "shell/user_prompts.h"
#include "store/project_file.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

QString recoveryFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Recovered.vlm"));
}

bool keepWorkForRecovery(const Workspace &ws, const QString &dataFolder)
{
    // With no sentences nothing is written, and any existing recovery file stays as it is.
    if (ws.sentences.count() == 0)
        return false;
    // The result is ignored; a folder that cannot be made shows up as a false return from
    // SaveProjectFile.
    QDir().mkpath(dataFolder);
    return SaveProjectFile(ws, recoveryFilePath(dataFolder));
}

void offerRecoveredWork(Workspace &ws, UserPrompts &prompts, const QString &dataFolder)
{
    const QString path = recoveryFilePath(dataFolder);
    if (!QFileInfo::exists(path))
        return;
    const QString text =
        QStringLiteral("Velmora was closed by the desktop session while it held sentences that were not "
                       "saved. They were kept in:\n%1\n\nOpen them now?")
            .arg(QDir::toNativeSeparators(path));
    const auto answer =
        prompts.ask(text, QString(), UserPrompts::Icon::Question, UserPrompts::Buttons::YesNo);
    if (answer == UserPrompts::Answer::Yes) {
        QString error;
        if (!LoadProjectFile(ws, path, &error)) {
            prompts.inform(error, QString(), UserPrompts::Icon::Critical);
            return; // keep the file where it is, to be offered again
        }
        // The recovered work belongs to no project file yet: the next Save asks for a name.
        ws.projectPath.clear();
        ws.projectSaved = false;
    }
    // Reached after No or after a successful load. The old copy is removed first because
    // QFile::rename does not replace an existing target.
    const QString previous = QDir(dataFolder).filePath(QStringLiteral("Recovered-previous.vlm"));
    QFile::remove(previous);
    QFile::rename(path, previous);
}

} // namespace velmora
