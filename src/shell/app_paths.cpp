#include "shell/app_paths.h"

#include <QDir>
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

} // namespace velmora
