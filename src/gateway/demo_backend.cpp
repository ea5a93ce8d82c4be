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
    return m_corpus.load(folder, error);
}

SearchAnswer DemoBackend::search(const QString &query, int count, const QString &pageBase)
{
    SearchAnswer answer;
    answer.ok = true;
    QString base = pageBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    for (const QString &name : m_corpus.search(queryWords(query), count))
        answer.urls.append(base + QStringLiteral("/pages/") +
                           QString::fromLatin1(QUrl::toPercentEncoding(name)));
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

} // namespace velmora::gateway
