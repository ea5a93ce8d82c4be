/*
 * Works out where the program reads and writes its files: the per-user data folder, which it
 * creates, the documents folder, and the page folder inside a data folder. It also finds the
 * read-only folders shipped with the program, trying paths relative to the program's folder before
 * the source or build tree. fileNameFromText turns typed text into a usable file name.
 */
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
    // Used when no per-user data location is known; mkpath leaves an existing folder as it is.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/velmora");
    QDir().mkpath(folder);
    return folder;
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// Example: "  a/b:: c.  " with the default length. The leading blanks are dropped because name is
// still empty, and "/" and ":" give one blank per run, which yields "a b c. ". Trimming the end
// then leaves "a b c".
QString fileNameFromText(const QString &text, int maxLength)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(qMin<qsizetype>(text.size(), maxLength + 1));
    for (const QChar c : text) {
        const bool blank = c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSpace() || refused.contains(c);
        if (blank) {
            if (!name.isEmpty() && !name.endsWith(u' '))
                name += u' ';
        } else {
            name += c;
        }
        // Stopping one character past maxLength is enough, since truncate then cuts the name to
        // maxLength.
        if (name.size() > maxLength)
            break;
    }
    name.truncate(maxLength);
    // A name cut inside a surrogate pair loses the half.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    // Trimming happens after the cut, so the result can be shorter than maxLength, and a leading
    // dot, as in ".notes", is dropped.
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'.'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'.'))
        name.chop(1);
    return name;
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
        // An empty programFolder would turn both candidates into absolute paths under the root, so
        // neither is tried then.
        if (!programFolder.isEmpty() && QFileInfo(dir).isDir())
            return QDir::cleanPath(dir);
    }
    // The build tree's path is returned even when it does not exist.
    return QDir::cleanPath(buildTreeDataFolder(name));
}

QString installedDataFolder(const QString &name)
{
    return installedDataFolderFrom(QCoreApplication::applicationDirPath(), name);
}

} // namespace velmora
