#pragma once

#include "gateway/corpus_index.h"
#include "gateway/search_backend.h"

namespace velmora::gateway {

// The bundled demo pages: ranked by the query's words and served by the gateway itself, so a
// run needs no network.
class DemoBackend : public SearchBackend
{
public:
    // Loads the pages of folder. False with a reason when it holds none.
    bool load(const QString &folder, QString *error = nullptr);

    QString name() const override { return QStringLiteral("demo"); }
    SearchAnswer search(const QString &query, int count, const QString &pageBase) override;
    const CorpusPage *page(const QString &name) const override { return m_corpus.page(name); }

private:
    CorpusIndex m_corpus;
};

// Where the demo pages are: <exe>/../share/velmora/corpus when installed, else data/corpus of
// the source tree this program was built from.
QString defaultCorpusDir();

} // namespace velmora::gateway
