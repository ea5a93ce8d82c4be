#pragma once

#include "gateway/corpus_index.h"
#include "gateway/search_backend.h"

namespace velmora::gateway {

// The bundled demo pages, ranked by the query's words, so a run needs no network. In process
// they are named by their files' file:// addresses; a gateway served over HTTP serves them
// itself under <pageBase>/pages/.
class DemoBackend : public SearchBackend
{
public:
    // Loads the pages of folder. False with a reason when it holds none.
    bool load(const QString &folder, QString *error = nullptr);

    QString name() const override { return QStringLiteral("demo"); }
    SearchAnswer search(const QString &query, int count, const QString &pageBase,
                        const StopFlag *stop) override;
    const CorpusPage *page(const QString &name) const override { return m_corpus.page(name); }

    // The folder the pages were loaded from, absolute and without symbolic links.
    QString folder() const { return m_folder; }

private:
    CorpusIndex m_corpus;
    QString m_folder;
};

// Where the demo pages are: <exe>/../share/velmora/corpus when installed, else data/corpus of
// the source tree this program was built from.
QString defaultCorpusDir();

// True when address is the file:// address of a demo page: an .html or .htm file that lies
// in the installed demo folder or in the source tree's (symbolic links resolved). The source
// label opens such addresses after a restart; no other file address is opened.
bool isDemoPageAddress(const QUrl &address);

} // namespace velmora::gateway
