/*
 * Finds and reads the window's pictures. The folder is the one given to setImagesFolder if it is
 * not empty, else the installed images folder. loadPicture joins the file name to that folder and
 * reads the file again on each call, with no cache. On a screen with a device pixel ratio above 1,
 * it first tries an "@2x" sibling and marks it with ratio 2, falling back to the plain file.
 */
#include "pictures.h"

#include "shell/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace velmora {

namespace {

QString &overrideFolder()
{
    // A function-local static, so setImagesFolder and imagesFolder share one string that lives for
    // the whole program.
    static QString folder;
    return folder;
}

QPixmap readPixmap(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // An image that fails to read gives a null pixmap. Callers test isNull rather than getting an
    // error.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

QString imagesFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return installedDataFolder(QStringLiteral("images"));
}

void setImagesFolder(const QString &folder)
{
    overrideFolder() = folder;
}

QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio)
{
    const QString path = imagesFolder() + QLatin1Char('/') + fileName;
    if (devicePixelRatio > 1.0) {
        const QFileInfo info(path);
        const QString hiDpi =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
        QPixmap large = readPixmap(hiDpi);
        if (!large.isNull()) {
            large.setDevicePixelRatio(2.0);
            return large;
        }
    }
    return readPixmap(path);
}

} // namespace velmora
