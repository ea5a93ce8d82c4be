#include "shell/app_paths.h"

#include "velmora_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

QString applicationDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/velmora");
    QDir().mkpath(folder);
    return folder;
}

QString pageFolderIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kPageFolderName));
}

namespace {

// Where a program that is not installed finds each folder: the source tree, or the build folder
// for what the build generates.
QString buildTreeDataFolder(const QString &name)
{
    if (name == QLatin1String("corpus"))
        return QStringLiteral(VELMORA_SOURCE_DIR "/data/corpus");
    if (name == QLatin1String("help"))
        return QStringLiteral(VELMORA_BUILD_DIR "/help");
    return QStringLiteral(VELMORA_SOURCE_DIR "/") + name;
}

} // namespace

QString installedDataFolderFrom(const QString &programFolder, const QString &name)
{
    const QString candidates[] = {
        programFolder + QStringLiteral("/../share/velmora/") + name,
        programFolder + QLatin1Char('/') + name,
    };
    for (const QString &dir : candidates) {
        if (!programFolder.isEmpty() && QFileInfo(dir).isDir())
            return QDir::cleanPath(dir);
    }
    return QDir::cleanPath(buildTreeDataFolder(name));
}

QString installedDataFolder(const QString &name)
{
    return installedDataFolderFrom(QCoreApplication::applicationDirPath(), name);
}

} // namespace velmora
