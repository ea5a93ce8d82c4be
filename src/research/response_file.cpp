#include "research/response_file.h"

#include "shell/atomic_file.h"
#include "text/windows1252.h"

#include <QByteArray>
#include <QDir>

namespace velmora {

QString responseFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kResponseFileName));
}

bool WriteResponseFile(const QString &dataFolder, const QString &text)
{
    // A character outside the code page is one "?", also when it takes two code units.
    QByteArray bytes = toWindows1252(text);
    bytes.append("\r\n");

    if (!QDir().mkpath(dataFolder))
        return false;
    return writeFileAtomically(responseFilePath(dataFolder), bytes).ok;
}

} // namespace velmora
