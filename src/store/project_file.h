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
// it is stored as RTF.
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

// Parses the bytes of a project file. Fails (false, with a reason for the user) on anything
// that is not well-formed XML, has no root element, or lacks one of the four elements, and on a
// document type declaration or an element with many attributes (see xmlInputProblem): entities
// are never expanded.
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
