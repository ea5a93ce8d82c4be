#include "research/response_file.h"

#include "extract/page_digest.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>

namespace velmora {

QString responseFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kResponseFileName));
}

bool WriteResponseFile(const QString &dataFolder, const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the code page is one "?", also when it takes two code units.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        bytes.append(char(windows1252Code(c)));
    }
    bytes.append("\r\n");

    if (!QDir().mkpath(dataFolder))
        return false;
    QSaveFile file(responseFilePath(dataFolder));
    // Unbuffered, so that write() reports bytes that did not reach the disk: QSaveFile commits
    // a file whose buffered bytes failed to be written (a full disk left it empty or cut short).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace velmora
