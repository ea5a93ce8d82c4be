#include "gateway/demo_backend.h"

#include "gateway/gateway_query.h"
#include "velmora_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velmora::gateway {

bool DemoBackend::load(const QString &folder, QString *error)
{
    // canonicalFilePath is empty for a folder that does not exist, so the absolute path is kept
    // for the error message.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    m_folder = canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
    return m_corpus.load(m_folder, error);
}

SearchAnswer DemoBackend::search(const QString &query, int count, const QString &pageBase, const StopFlag *)
{
    SearchAnswer answer;
    answer.ok = true;
    QString base = pageBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QDir folder(m_folder);
    for (const QString &name : m_corpus.search(queryWords(query), count)) {
        if (base.isEmpty())
            answer.urls.append(QUrl::fromLocalFile(folder.filePath(name)).toString(QUrl::FullyEncoded));
        else
            answer.urls.append(base + QStringLiteral("/pages/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(name)));
    }
    // The page folder is given only with file addresses, the case where the pages are read
    // straight from disk.
    if (base.isEmpty())
        answer.pageFolder = m_folder;
    return answer;
}

QString defaultCorpusDir()
{
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/velmora/corpus"));
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(VELMORA_SOURCE_DIR "/data/corpus");
}

bool isDemoPageAddress(const QUrl &address)
{
    if (!address.isLocalFile())
        return false;
    const QFileInfo page(address.toLocalFile());
    const QString suffix = page.suffix().toLower();
    if ((suffix != u"html" && suffix != u"htm") || !page.isFile())
        return false;
    // Compared with links resolved, so a link inside the folder that points outside it does not
    // pass.
    const QString path = page.canonicalFilePath();
    QStringList folders{QStringLiteral(VELMORA_SOURCE_DIR "/data/corpus")};
    if (QCoreApplication::instance())
        folders.append(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/velmora/corpus")));
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps a sibling folder such as "corpus2" from matching "corpus".
        if (!canonical.isEmpty() && path.startsWith(canonical + u'/'))
            return true;
    }
    return false;
}

} // namespace velmora::gateway
