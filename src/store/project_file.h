#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora {

class SentenceList;
class SubtopicList;
class Workspace;

// The contents of a project file (*.vlm) as read from disk, before it reaches a workspace.
// Reading into this first lets a failed read leave the workspace untouched.
struct ProjectData
{
    QStringList subtopics;
    QString keyword;
    bool hasKeyword = false; // the Keywords text ended with a "__" piece that held the keyword
    QStringList sentences;
    QStringList urls;   // one entry per sentence, in the same order (may differ in count)
    QString article;    // plain text, lines ended by CR LF
    QString articleRtf; // the Article element as stored
};

// The bytes of a project file: the declaration <?xml version="1.0"?>, the root VLM and its
// elements Keywords, Article, Sentences and URL, UTF-8. `article` is the preview's plain text;
// it is stored as RTF. A keyword holding a comma, which the Keywords text cannot carry, is
// written whole in a fifth element, SearchKeyword, and in Keywords with U+201A for each comma,
// so that readers of the four elements show it nearly as typed.
QByteArray projectFileBytes(const QStringList &subtopics, const QString &keyword,
                            const QStringList &sentences, const QStringList &urls, const QString &article);

// Writes the project file to `path` atomically (a failed write leaves an old file intact).
// An empty path writes nothing and succeeds. On failure returns false and, when `errorMessage`
// is given, a sentence for the user naming the file and the reason.
bool SaveProjectFile(const QString &article, const SubtopicList &subtopics, const SentenceList &sentences,
                     const QString &path, const QString &keyword, QString *errorMessage = nullptr);
// The same for a whole workspace, with its keyword box text as keyword.
bool SaveProjectFile(const Workspace &ws, const QString &path, QString *errorMessage = nullptr);

// Project files larger than this are refused unread.
inline constexpr qint64 kMaxProjectFileBytes = qint64(64) << 20;
// A project file may hold at most this many subtopics, and as many sentences and addresses: more
// than three times what a research run keeps, few enough that opening the file stays within ten
// times its size plus 50 MB whatever its entries hold.
inline constexpr qsizetype kMaxProjectEntries = 100000;
// And an article of at most this many lines: each costs the article preview about half a
// kilobyte.
inline constexpr qsizetype kMaxArticleLines = 50000;

// Parses the bytes of a project file. Fails (false, with a reason for the user) on anything
// that is not well-formed XML, has no root element, or lacks one of the four elements, on a
// document type declaration or an element with many attributes (see xmlInputProblem), and on
// more than kMaxProjectEntries entries in a list or kMaxArticleLines lines in the article:
// entities are never expanded.
bool parseProjectFile(const QByteArray &bytes, ProjectData *out, QString *errorMessage = nullptr);
// Reads and parses the file at `path`, refusing one larger than kMaxProjectFileBytes before
// reading it; the message names the file.
bool readProjectFile(const QString &path, ProjectData *out, QString *errorMessage = nullptr);

// Appends the project's contents to the workspace as opening a project does: subtopics and
// sentence rows (with SentenceUrls as the file has it) are added after what is there, the
// keyword box takes the project's keyword when the file holds one, the article preview takes
// the project's article, and the rows are re-coloured.
void applyProjectData(Workspace &ws, const ProjectData &data);

// Reads the project file at `path` into the workspace (adding to what it holds; the Open
// command clears it first). On failure the workspace is left exactly as it was.
bool LoadProjectFile(Workspace &ws, const QString &path, QString *errorMessage = nullptr);

} // namespace velmora
