#include "research/response_file.h"

#include "extract/page_digest.h"
#include "shell/atomic_file.h"

#include <QByteArray>
#include <QDir>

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
    return writeFileAtomically(responseFilePath(dataFolder), bytes).ok;
}

} // namespace velmora
