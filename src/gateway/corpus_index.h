#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::gateway {

// One page of a corpus folder.
struct CorpusPage
{
    QString name;                   // file name, the page's address below /pages/
    QByteArray bytes;               // the file as it is
    QString charset;                // encoding its meta tag declares, as decodePage reads it, or empty
    QString title;                  // text of the title element
    QString description;            // content of the meta description
    QHash<QString, int> wordCounts; // case-folded words of the title, keywords and text
};

// The pages of a folder (*.html, *.htm), ranked for a query by their words. Read-only after
// load(): safe to search from several threads.
class CorpusIndex
{
public:
    // Loads every page of folder. False (with a reason) when the folder holds no page.
    bool load(const QString &folder, QString *error = nullptr);

    // Names of the pages that hold every one of the words or, when no page does, at least one
    // of them; best first: pages holding more of the different words first, then higher scores
    // (title and keyword hits count extra), then by name. At most count names.
    QStringList search(const QStringList &words, int count) const;

    const CorpusPage *page(const QString &name) const;
    qsizetype size() const { return qsizetype(m_pages.size()); }

private:
    std::vector<CorpusPage> m_pages;
    QHash<QString, size_t> m_byName;
};

// Content-Type for a page: "text/html; charset=<its charset>" or "text/html".
QByteArray contentTypeFor(const CorpusPage &page);

} // namespace velmora::gateway
