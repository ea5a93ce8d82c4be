#pragma once

#include <QPixmap>
#include <QString>

namespace velmora {

// The window's pictures: files in the "images" folder, read from disk every time one is shown.
// The folder is installedDataFolder("images"): the installed share folder, else "images" beside
// the program, else the source tree's images folder.
QString imagesFolder();
// Points the window at another folder (tests use a folder with missing or changed pictures).
// An empty folder restores the search above.
void setImagesFolder(const QString &folder);

// Reads the picture `fileName` from the images folder. On a high-density screen
// (devicePixelRatio above 1) its "@2x" copy is used where there is one. A missing or unreadable
// file gives a null pixmap.
QPixmap loadPicture(const QString &fileName, qreal devicePixelRatio = 1.0);

} // namespace velmora
