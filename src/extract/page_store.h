#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class SentencePool;

// The contents of one page file temp<N>.xml.
struct PageFile
{
    QString keyword;   // text of the first Keyword element
    QString paragraph; // text of the first Paragraph element
    QString link;      // text of the first Link element, untrimmed (" 7")
    // The page's headings, when its digest offered them (today's web rules, no meta keywords):
    // the Heading children of the first Headings element, in order.
    QStringList headings;
};

// Path of the page file of pageIndex in pageFolder: <pageFolder>/temp<pageIndex>.xml.
QString pageFilePath(const QString &pageFolder, int pageIndex);

// Writes the page file of pageIndex, creating pageFolder when needed. An existing page file is
// loaded and only its Keyword and Paragraph texts are replaced (its Link stays). Written
// atomically; returns false on any failure (folder not creatable, existing file not loadable,
// write failed); error, when given, then receives why, naming the file or folder. Safe to call
// from several threads for different page indexes.
//
// Headings, when there are any, go into a Headings element after the three others, one Heading
// element each; they replace the headings of an existing file, whose Headings element goes when
// there are none. Without headings the file is exactly the three elements.
bool SavePageXML(const QString &pageFolder, int pageIndex, const QString &keywordPart,
                 const QString &bodyPart, QString *error = nullptr, const QStringList &headings = {});

// Loads a page file (no DTD, no external entities). nullopt when it cannot be read or parsed
// or its root element has no Keyword/Paragraph/Link child.
std::optional<PageFile> loadPageFile(const QString &path);

// Appends one sentence record per stored sentence of the page to pool, in order. Returns the
// number of records appended (the caller sets its "results found" flag when it is above 0).
int AddPageSentencesToPool(const PageFile &page, SentencePool &pool);

// Deletes every file of pageFolder and then the folder. Does nothing when the folder does not
// exist. Returns false when a file could not be deleted; failing to remove the folder itself
// is ignored.
bool DeleteTempFolder(const QString &pageFolder);

} // namespace velmora
